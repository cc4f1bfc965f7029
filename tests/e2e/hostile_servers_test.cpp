// SPDX-License-Identifier: MIT
// X servers the shared fixture does not make, started here: one with two
// screens, and one that checks cookies.
#include <unistd.h>

#include "hostile.h"
#include "tvdemo_fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb of the test's own making, for servers the shared fixture does not
// make: several screens, or one that checks cookies.
class OwnXvfb {
 public:
  // Lets the server choose its own display number and waits until it has told it. With -displayfd
  // the server writes that number to descriptor 3 once it is ready for connections, so a finished
  // constructor means a display that can be opened at once, without sleeping or retrying.
  explicit OwnXvfb(std::vector<std::string> arguments) {
    int ready[2];
    if (pipe(ready) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testx::SpawnOptions options;
    options.pass_fd = ready[1];
    options.stderr_path = log_.path();
    server_ = std::make_unique<testx::ChildProcess>(argv, options);
    // The server holds its own copy of the write end by now. Ours must be closed before the loop
    // below: while it stayed open, a server that died early would never bring the end of file, and
    // the read would wait for ever.
    close(ready[1]);
    // Collects the digits up to the newline, so "7\n" becomes display ":7". A server that ends
    // first leaves this empty, and the exception then carries its log.
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start: " + log_.contents());
    display_ = ":" + number;
  }
  const std::string& display() const { return display_; }

 private:
  // Declared before server_ and so destroyed after it: the log file outlives the process object
  // that was given its path.
  testx::TempFile log_{"xvfb-log"};
  std::unique_ptr<testx::ChildProcess> server_;
  std::string display_;
};

testx::SpawnOptions game_options(const testx::TempDirectory& runtime, const std::string& display,
                                 const std::string& stderr_path) {
  testx::SpawnOptions options = without_display(runtime);
  options.set_env.push_back("DISPLAY=" + display);
  options.stderr_path = stderr_path;
  return options;
}

// Both connections reach one server and differ in their default screen: ":7.1" means screen 1 and
// ":7.0" screen 0. Finding the window through the first and not through the second shows where it
// opened.
TEST(HostileServers, TheWindowOpensOnTheScreenDisplayNames) {
  OwnXvfb server({"-screen", "0", "640x480x24", "-screen", "1", "800x600x24"});
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile errors("tvdemo-stderr");
  testx::ChildProcess demo({TVDEMO_PATH}, game_options(runtime, server.display() + ".1", errors.path()));
  const testx::DisplayPtr second = testx::open_display(server.display() + ".1");
  const testx::DisplayPtr first = testx::open_display(server.display() + ".0");
  const Window window = testx::wait_for_client(second.get(), demo.pid(), 2000);
  ASSERT_NE(window, 0u) << "no window on screen 1; on screen 0: " << testx::find_client(first.get(), demo.pid())
                        << "; stderr:\n" << errors.contents();
  EXPECT_EQ(testx::find_client(first.get(), demo.pid()), 0u);
  testx::send_close_request(second.get(), window);
  const auto status = demo.wait_for_exit(kBound);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
}

// The game's own check before SDL connects must find a server the way Xlib
// does: Linux's abstract socket first, with no file in /tmp/.X11-unix.
TEST(HostileServers, AServerWithOnlyItsAbstractSocketIsFound) {
  // This drops the socket file. As OwnXvfb already turns TCP off, the abstract socket is the one
  // way in, for the game and for the test's own connection alike.
  OwnXvfb server({"-nolisten", "unix", "-screen", "0", "640x480x24"});
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile errors("tvdemo-stderr");
  testx::ChildProcess demo({TVDEMO_PATH}, game_options(runtime, server.display(), errors.path()));
  const testx::DisplayPtr x = testx::open_display(server.display());
  const Window window = testx::wait_for_client(x.get(), demo.pid(), 2000);
  ASSERT_NE(window, 0u) << "no window; stderr:\n" << errors.contents();
  testx::send_close_request(x.get(), window);
  const auto status = demo.wait_for_exit(kBound);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
}

TEST(HostileServers, ARefusedCookieSaysWhatTheServerSaidAndToCheckXauthority) {
  if (testx::find_program("xauth").empty()) GTEST_SKIP() << "xauth not found: install the Debian package xauth";
  testx::TempFile cookies("xvfb-auth"), empty("no-cookies");
  // The cookie file must exist before the server starts, when its display number is still unknown,
  // hence the plain ":0". That does no harm: the server accepts the cookies in its -auth file
  // whatever display they are filed under.
  ASSERT_EQ(testx::run_command({"xauth", "-f", cookies.path(), "add", ":0", ".", "00112233445566778899aabbccddeeff"}),
            0);
  OwnXvfb server({"-auth", cookies.path(), "-screen", "0", "640x480x24"});
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile errors("tvdemo-stderr");
  testx::SpawnOptions options = game_options(runtime, server.display(), errors.path());
  // A file without entries gives Xlib no cookie to send, which is what makes the server answer
  // with the text expected below.
  options.set_env.push_back("XAUTHORITY=" + empty.path());
  const auto start = Clock::now();
  testx::ChildProcess demo({TVDEMO_PATH}, options);
  // Waits far longer than the bound, so that a start that is merely late still yields its status
  // and its lines; the bound itself is checked separately.
  const auto status = demo.wait_for_exit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_LT(Clock::now() - start, kBound);
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  EXPECT_TRUE(lines_match(lines_of(errors.contents()),
                          {no_display("the X server at DISPLAY=" + server.display() +
                                          " refused the connection (Authorization required, but no authorization "
                                          "protocol specified: check XAUTHORITY)",
                                      "WAYLAND_DISPLAY is not set"),
                           kDrawingLine}));
}

}  // namespace
}  // namespace e2e
