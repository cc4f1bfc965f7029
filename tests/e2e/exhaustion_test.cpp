// SPDX-License-Identifier: MIT
// Exhaustion and stalls at the start, tried from outside: a thread or a
// large allocation that cannot be had (a preloaded library makes them
// fail), an X authority file Xlib would read for ever, an X server that
// stops answering after the start's check. Each ends with the game
// playing, its "Error" box, or status 1 and exactly the lines given; never
// a signal, never a silent wait. A box goes with the game when the game is
// ended, and nothing of the game is left.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "hostile.h"
#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

enum class Outcome { plays, box, ends };

struct ExhaustionCase {
  const char* name;
  std::vector<std::string> env;  // "{runtime}" stands for the runtime directory
  bool preloaded;                // the exhaustion library goes first
  Outcome outcome;
  std::vector<std::string> lines;  // box: those before it shows; ends: all
  int end_signal = SIGTERM;        // box: how the game is ended while it shows
};

void PrintTo(const ExhaustionCase& c, std::ostream* out) { *out << c.name; }

// Processes whose parent is pid, from every thread of it.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream list(task.path() / "children");
    for (pid_t child; list >> child;) children.push_back(child);
  }
  return children;
}

// Gone, or ended and waiting only to be reaped.
bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'Z';
}

// A viewable window titled "Error" on the display; 0 when there is none.
Window error_box(Display* x) {
  for (Window w : testx::all_windows(x))
    if (testx::wm_name(x, w) == "Error" && testx::is_viewable(x, w)) return w;
  return 0;
}

std::string filled(std::string text, const std::string& runtime) {
  for (size_t at; (at = text.find("{runtime}")) != std::string::npos;) text.replace(at, 9, runtime);
  return text;
}

class Exhaustion : public testing::TestWithParam<ExhaustionCase> {
 protected:
  testx::XServer server_{false};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
};

TEST_P(Exhaustion, PlaysShowsItsBoxOrEndsTruly) {
  const ExhaustionCase& c = GetParam();
  if (c.preloaded && kSanitized) GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded";
  testx::TempDirectory runtime("tvdemo-runtime");
  ASSERT_EQ(mkfifo((runtime.path() + "/fifo").c_str(), 0600), 0);
  testx::TempFile errors("tvdemo-stderr");
  testx::SpawnOptions options = without_display(runtime);
  options.set_env.push_back(server_.display_env());
  options.stderr_path = errors.path();
  if (c.preloaded) {
    // By name, found on LD_LIBRARY_PATH: LD_PRELOAD splits at spaces, which a build folder may hold.
    const std::filesystem::path preload = EXHAUSTION_PRELOAD_PATH;
    options.set_env.push_back("LD_PRELOAD=" + preload.filename().string());
    options.set_env.push_back("LD_LIBRARY_PATH=" + preload.parent_path().string());
  }
  for (const auto& variable : c.env) options.set_env.push_back(filled(variable, runtime.path()));
  std::vector<std::string> expected;
  for (const auto& line : c.lines) expected.push_back(filled(line, runtime.path()));

  const auto start = Clock::now();
  testx::ChildProcess demo({TVDEMO_PATH}, options);
  // Bounds with slack for a machine whose every core is busy.
  constexpr auto kShown = 4s;
  if (c.outcome == Outcome::plays) {
    const Window window = testx::wait_for_client(x_.get(), demo.pid(), 10000);
    ASSERT_NE(window, 0u) << "no window; stderr:\n" << errors.contents();
    EXPECT_LT(Clock::now() - start, kShown);
    testx::send_close_request(x_.get(), window);
    const auto status = demo.wait_for_exit(10s);
    ASSERT_TRUE(status.has_value()) << "the close request did not end it";
    EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
    EXPECT_TRUE(lines_match(lines_of(errors.contents()), expected));
    return;
  }
  if (c.outcome == Outcome::ends) {
    const auto status = demo.wait_for_exit(10s);
    ASSERT_TRUE(status.has_value()) << "it still runs; stderr:\n" << errors.contents();
    EXPECT_LT(Clock::now() - start, kShown);
    EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
    EXPECT_TRUE(lines_match(lines_of(errors.contents()), expected));
    return;
  }
  Window box = 0;
  testx::wait_until([&] { return (box = error_box(x_.get())) != 0 || demo.has_exited(); }, 10000ms);
  ASSERT_NE(box, 0u) << "no Error box; tvdemo " << (demo.has_exited() ? "ended" : "runs") << ", stderr:\n"
                     << errors.contents();
  EXPECT_LT(Clock::now() - start, kShown);
  EXPECT_TRUE(lines_match(lines_of(errors.contents()), expected));
  const std::vector<pid_t> children = children_of(demo.pid());
  ASSERT_EQ(kill(demo.pid(), c.end_signal), 0);
  const auto status = demo.wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "signal " << c.end_signal << " did not end it while its box showed";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.end_signal) << testx::describe_wait_status(*status);
  EXPECT_TRUE(testx::wait_until([&] { return error_box(x_.get()) == 0; }, 5000ms)) << "the Error box stayed";
  for (const pid_t child : children)
    EXPECT_TRUE(testx::wait_until([&] { return has_ended(child); }, 5000ms)) << "process " << child << " stayed";
}

const char kNoThread[] = "Could not start a thread of the window: Resource temporarily unavailable.";
const char kNoMemory[] = "Not enough memory to open the window.";
const std::string kAuthorityAdvice = ", not an X authority file; point XAUTHORITY at the file or unset it.";

const ExhaustionCase kCases[] = {
    {"FirstThreadFails", {"EXHAUST_THREAD=1"}, true, Outcome::box, {kNoThread}, SIGTERM},
    {"SecondThreadFails", {"EXHAUST_THREAD=2"}, true, Outcome::plays, {}},
    {"ThirdThreadFails", {"EXHAUST_THREAD=3"}, true, Outcome::plays, {}},
    {"FourthThreadFails", {"EXHAUST_THREAD=4"}, true, Outcome::plays, {}},
    // So short that libstdc++ had no reserve to throw from: told in words,
    // with no box (it would need memory too), never by SIGABRT.
    {"EveryAllocationFails", {"EXHAUST_ALLOC_FROM=1"}, true, Outcome::ends, {kNoMemory, kDrawingLine}},
    {"AllocationsOfAQuarterMegabyteFail", {"EXHAUST_ALLOC_FROM=262144"}, true, Outcome::ends,
     {kNoMemory, kDrawingLine}},
    {"AllocationsOfHalfAMegabyteFail", {"EXHAUST_ALLOC_FROM=524288"}, true, Outcome::box, {kNoMemory}, SIGINT},
    {"AllocationsOfAMegabyteFail", {"EXHAUST_ALLOC_FROM=1048576"}, true, Outcome::box, {kNoMemory}, SIGHUP},
    {"AllocationsOfFourMegabytesFail", {"EXHAUST_ALLOC_FROM=4194304"}, true, Outcome::plays, {}},
    // The picture is had, and memory runs out on the next large allocation:
    // the copy the sketch's first frame is handed over in. The start tells
    // it; nothing throws out of the sketch's frame.
    {"MemoryRunsOutAfterThePicture", {"EXHAUST_ALLOC_FROM=1048576", "EXHAUST_ALLOC_SPARE=1"}, true, Outcome::box,
     {kNoMemory}, SIGTERM},
    // Once the window is open, the game plays on with no large allocation.
    {"MemoryRunsOutOnceTheWindowIsOpen", {"EXHAUST_ALLOC_FROM=1048576", "EXHAUST_ALLOC_SPARE=2"}, true,
     Outcome::plays, {}},
    {"AuthorityFileIsAFifo", {"XAUTHORITY={runtime}/fifo"}, false, Outcome::ends,
     {"Could not open the window: XAUTHORITY={runtime}/fifo is a FIFO" + kAuthorityAdvice, kDrawingLine}},
    {"AuthorityFileIsDevZero", {"XAUTHORITY=/dev/zero"}, false, Outcome::ends,
     {"Could not open the window: XAUTHORITY=/dev/zero is a device" + kAuthorityAdvice, kDrawingLine}},
    {"AuthorityFileIsDevUrandom", {"XAUTHORITY=/dev/urandom"}, false, Outcome::ends,
     {"Could not open the window: XAUTHORITY=/dev/urandom is a device" + kAuthorityAdvice, kDrawingLine}},
};

INSTANTIATE_TEST_SUITE_P(Environments, Exhaustion, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExhaustionCase>& info) { return info.param.name; });

// An X server that answers the start's own check and then nothing more, as
// one stopped just after it: the game says so at 2 s, and gives up at 30 s.
TEST(StalledXServer, IsToldAfterTwoSecondsAndGivenUpAfterThirty) {
  std::string display;
  const auto fake = fake_x_server(
      [](testx::FakeListener& self, int fd) {
        if (self.connections() == 1) {
          // A connection setup's success, as far as the check reads it: one screen.
          unsigned char success[32] = {1, 0, 11, 0};
          success[28] = 1;
          if (write(fd, success, sizeof success) != static_cast<ssize_t>(sizeof success)) return;
        }
        self.keep(fd);
      },
      display);
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile errors("tvdemo-stderr");
  testx::SpawnOptions options = without_display(runtime);
  options.set_env.push_back("DISPLAY=" + display);
  options.stderr_path = errors.path();
  const std::string waiting = "Waiting for the X server at DISPLAY=" + display + " to answer.";

  const auto start = Clock::now();
  testx::ChildProcess demo({TVDEMO_PATH}, options);
  ASSERT_TRUE(testx::wait_until([&] { return !errors.contents().empty(); }, 4000ms))
      << "nothing said after 4 s; tvdemo " << (demo.has_exited() ? "ended" : "runs");
  EXPECT_GE(Clock::now() - start, 1900ms) << "told before it had waited 2 s";
  EXPECT_TRUE(lines_match(lines_of(errors.contents()), {waiting}));
  EXPECT_FALSE(demo.has_exited());
  const auto status = demo.wait_for_exit(45s);
  ASSERT_TRUE(status.has_value()) << "it still waits after 45 s";
  EXPECT_GE(Clock::now() - start, 29s);
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  EXPECT_TRUE(lines_match(lines_of(errors.contents()),
                          {waiting, "Could not open the window: the X server at DISPLAY=" + display +
                                        " did not answer within 30 s."}));
}

// A TCP listener on 127.0.0.1 at a free X display number that takes
// connections into its queue and never answers: a remote display frozen.
class FrozenRemoteDisplay {
 public:
  FrozenRemoteDisplay() {
    for (int number = 6200; number < 6300 && display_.empty(); ++number) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(6000 + number));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0) {
        display_ = "127.0.0.1:" + std::to_string(number);
      } else {
        close(fd_);
        fd_ = -1;
      }
    }
    if (display_.empty()) throw std::runtime_error("no free TCP port for a display");
  }
  ~FrozenRemoteDisplay() { close(fd_); }
  const std::string& display() const { return display_; }

 private:
  int fd_ = -1;
  std::string display_;
};

TEST(StalledXServer, RemoteDisplayIsToldAfterTwoSecondsAndTheUserCanEndIt) {
  FrozenRemoteDisplay remote;
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile errors("tvdemo-stderr");
  testx::SpawnOptions options = without_display(runtime);
  options.set_env.push_back("DISPLAY=" + remote.display());
  options.stderr_path = errors.path();

  testx::ChildProcess demo({TVDEMO_PATH}, options);
  ASSERT_TRUE(testx::wait_until([&] { return !errors.contents().empty(); }, 4000ms))
      << "nothing said after 4 s; tvdemo " << (demo.has_exited() ? "ended" : "runs");
  EXPECT_TRUE(lines_match(lines_of(errors.contents()),
                          {"Waiting for the X server at DISPLAY=" + remote.display() + " to answer."}));
  ASSERT_FALSE(demo.has_exited());
  ASSERT_EQ(kill(demo.pid(), SIGINT), 0);
  const auto status = demo.wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "SIGINT did not end it while it waited";
}

}  // namespace
}  // namespace e2e
