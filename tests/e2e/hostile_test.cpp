// SPDX-License-Identifier: MIT
// Hostile or broken environments, tried from outside with only the
// environment, the standard streams and the window system: each start and
// each end is bounded in time and told truly. A table of environments, each
// with what must follow: a window within the bound, or status 1 and exactly
// the lines given, within the bound, never a signal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <fstream>
#include <map>

#include "fake_listener.h"
#include "hostile.h"
#include "tvdemo_fixture.h"
#include "wait.h"
// After GoogleTest: Xlib defines None.
#include "foreign_client.h"

namespace e2e {

::testing::AssertionResult lines_match(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  // The size check comes first and guards the indexing: when the counts differ the loop does not
  // run, so expected[i] stays in range. The loop also stops at the first line that differs.
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) {
    const std::string& want = expected[i];
    // Looking for the prefix with rfind at position 0 tries only the start of the line, so text
    // further in cannot match. An expected "gone (BadGC*" accepts "gone (BadGC, ..." but not a
    // line that merely contains it. The empty() test must come before back(), which is undefined
    // on an empty string; an empty expected line matches only an empty line.
    same = !want.empty() && want.back() == '*' ? actual[i].rfind(want.substr(0, want.size() - 1), 0) == 0
                                               : actual[i] == want;
  }
  if (same) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "printed " << actual.size() << " lines:\n";
  // Cut at 600 bytes, so that a program that echoes a 100 KB variable does not bury the rest of
  // the message.
  for (const auto& line : actual) failure << "  " << line.substr(0, 600) << (line.size() > 600 ? "..." : "") << "\n";
  failure << "expected " << expected.size() << ":\n";
  for (const auto& line : expected) failure << "  " << line << "\n";
  return failure;
}

// The reasons stand in a fixed order, X11 and then Wayland. Neither may end in a full stop, since
// kFindDisplay brings its own. The reasons may still hold words such as {display}, which the test
// fills in later.
std::string no_display(const std::string& x11, const std::string& wayland) {
  return "Could not open the window: no display could be reached: " + x11 + "; " + wayland + kFindDisplay;
}

std::unique_ptr<testx::FakeListener> fake_x_server(std::function<void(testx::FakeListener&, int)> serve,
                                                   std::string& display) {
  // A number is passed over if it has a socket file or a lock file, as a real server would leave.
  // A server with only an abstract socket shows up later, when listening there fails. The search
  // has no upper end.
  for (int number = 6100;; ++number) {
    struct stat info;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    if (stat(name.c_str(), &info) == 0 || stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &info) == 0)
      continue;
    try {
      // serve is copied, not moved, because a taken name sends the loop round again with the same
      // function. display is written only once the listener stands.
      auto fake = std::make_unique<testx::FakeListener>("@" + name, serve);
      display = ":" + std::to_string(number);
      return fake;
    } catch (const std::runtime_error&) {
      continue;  // taken
    }
  }
}

namespace {

using Clock = std::chrono::steady_clock;
using testx::FakeListener;

// What a case starts from: its own X server, runtime directory and folder
// of programs, no display named and no session bus.
struct Stage {
  // Members go in reverse order, so the fakes close before the directories that hold their sockets
  // are removed. The server is only borrowed, from the fixture, which outlives the stage.
  testx::XServer& server;
  testx::TempDirectory runtime{"tvdemo-runtime"};
  testx::TempDirectory programs{"tvdemo-path"};
  testx::SpawnOptions options;
  std::vector<std::string> argv{TVDEMO_PATH};
  std::vector<std::unique_ptr<FakeListener>> fakes;

  explicit Stage(testx::XServer& x) : server(x) {
    // Variables of the machine running the tests are taken out first, so a case sees only the
    // displays and the bus that its arrange function names.
    options.unset_env = foreign_display_variables();
    options.unset_env.push_back("DBUS_SESSION_BUS_ADDRESS");
    options.set_env = {"XDG_RUNTIME_DIR=" + runtime.path()};
  }
  void set(const std::string& variable) { options.set_env.push_back(variable); }
  void on_the_display() { set(server.display_env()); }
  void fake(const std::string& name, std::function<void(FakeListener&, int)> serve) {
    // The socket lies in the directory that XDG_RUNTIME_DIR names, so a bare
    // WAYLAND_DISPLAY=wayland-fake leads to it just as its full path does.
    fakes.push_back(std::make_unique<FakeListener>(runtime.path() + "/" + name, std::move(serve)));
  }
  // substr(1) drops the colon: display ":99" gives /tmp/.X11-unix/X99.
  std::string x_socket() const { return "/tmp/.X11-unix/X" + server.display().substr(1); }
  // A fake X server at a free display number; DISPLAY names it.
  void fake_x_server(std::function<void(FakeListener&, int)> serve) {
    // This call fills fake_display, so DISPLAY can be set only after it.
    fakes.push_back(e2e::fake_x_server(std::move(serve), fake_display));
    set("DISPLAY=" + fake_display);
  }
  std::string fake_display;
};

// After the window stands: nothing (a close request ends it), or something
// done to it that must end the game.
enum class Then { close, free_its_graphics_contexts };

// arrange is a plain function pointer, so its lambdas capture nothing and whatever a case changes
// goes through the Stage. The lines are compared for window cases too: an empty list there means
// that nothing may be printed to stderr.
struct HostileCase {
  const char* name;
  void (*arrange)(Stage&);
  bool window;  // a window within the bound, else status 1 within it
  // Status 1: the exact lines, after {display}, {runtime} and {xsocket};
  // a line ending in "*" need only start with what comes before it.
  std::vector<std::string> lines;
  Then then = Then::close;
  bool started_without_streams = false;  // then 0..2 must be /dev/null while it runs
  bool few_descriptors = false;          // the sanitizers' runtimes need more of their own
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Replaces each word wherever it occurs: with {display} as ":99", "DISPLAY={display}.7" becomes
// "DISPLAY=:99.7". The search starts from the front again after each replacement, so a value that
// contained its own word would keep it looping.
std::string filled(std::string text, const std::map<std::string, std::string>& words) {
  for (const auto& [word, value] : words)
    for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
  return text;
}

std::string descriptor_target(pid_t pid, int fd) {
  char target[256];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  // readlink adds no terminating zero, so the string is built from the returned length. Any
  // failure reads as "(closed)", also when the process has already gone.
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, size_t(length)) : "(closed)";
}

// Each case gets a fresh server, so one that spoils its client's resources leaves nothing to the
// next. x_ is declared after server_ because it connects to it, and so it is also closed first.
class Hostile : public testing::TestWithParam<HostileCase> {
 protected:
  testx::XServer server_{false};
  testx::DisplayPtr x_ = testx::open_display(server_.display());
};

TEST_P(Hostile, EndsInTimeAndTellsTruly) {
  const HostileCase& c = GetParam();
  if (c.few_descriptors && kSanitized) GTEST_SKIP() << "a sanitizer's runtime fails first with so few descriptors";
  Stage stage(server_);
  c.arrange(stage);
  testx::TempFile errors("tvdemo-stderr");
  stage.options.stderr_path = errors.path();
  // Built after arrange has run, since only then is fake_display known. It stays empty in cases
  // without a fake X server.
  const std::map<std::string, std::string> words = {
      {"{display}", server_.display()},
      {"{runtime}", stage.runtime.path()},
      {"{xsocket}", stage.x_socket()},
      {"{fakedisplay}", stage.fake_display}};

  // Taken before the process is started, so the bound covers the spawn and, in some cases, the
  // shell that comes before the game.
  const auto start = Clock::now();
  testx::ChildProcess demo(stage.argv, stage.options);
  if (c.window) {
    const Window window = testx::wait_for_client(x_.get(), demo.pid(), 2000);
    const auto took = Clock::now() - start;
    ASSERT_NE(window, 0u) << "no window; tvdemo " << (demo.has_exited() ? "ended" : "runs") << ", stderr:\n"
                          << errors.contents();
    EXPECT_LT(took, kBound);
    // Among the window cases only the silent session bus has a fake, so this says that the game
    // had not even tried the bus by the time its window stood.
    for (const auto& fake : stage.fakes) EXPECT_EQ(fake->connections(), 0) << "it connected to a fake service";
    // The descriptors it was started without hold /dev/null, not its
    // connections, which its messages would be written into.
    for (int fd = 0; c.started_without_streams && fd <= 2; ++fd)
      EXPECT_EQ(descriptor_target(demo.pid(), fd), "/dev/null") << "descriptor " << fd;
    if (c.then == Then::free_its_graphics_contexts) {
      free_graphics_contexts(x_.get(), window);
    } else {
      testx::send_close_request(x_.get(), window);
    }
  }
  // After a window the bound runs from the close request or the freed contexts. A failed start is
  // given 10 s instead, so that one ending after, say, 3 s still has its status and lines checked,
  // and the bound is then held against the time measured from the start.
  const auto status = demo.wait_for_exit(c.window ? kBound : 10s);
  const auto took = Clock::now() - start;
  ASSERT_TRUE(status.has_value()) << "tvdemo still runs; stderr:\n" << errors.contents();
  if (!c.window) {
    EXPECT_LT(took, kBound);
  }
  // Only a window that was asked to close ends with 0. A failed start and a window that lost its
  // graphics contexts both end with 1.
  const int expected_status = c.window && c.then == Then::close ? 0 : 1;
  EXPECT_TRUE(testx::exited_with(*status, expected_status)) << testx::describe_wait_status(*status);
  std::vector<std::string> expected;
  for (const auto& line : c.lines) expected.push_back(filled(line, words));
  const std::vector<std::string> lines = lines_of(errors.contents());
  EXPECT_TRUE(lines_match(lines, expected));
  // Checked apart from the match, because a line expected with "*" would match at any length.
  for (const auto& line : lines) EXPECT_LE(line.size(), 600u) << "a line of " << line.size() << " bytes";
  struct stat info;
  EXPECT_NE(stat((stage.programs.path() + "/dbus-launch.ran").c_str(), &info), 0) << "it ran dbus-launch";
}

// A dbus-launch on PATH that would hold the start for 6 s, and says when
// it has been run.
void dbus_launch_stand_in(Stage& stage) {
  const std::string path = stage.programs.path() + "/dbus-launch";
  // The mark is made before the sleep, so it is there even if the script is cut short. $0 is the
  // script's own path, which puts the mark next to it as dbus-launch.ran. The temporary stream
  // closes at the end of this statement, so the script is complete before it can be run.
  std::ofstream(path) << "#!/bin/sh\ntouch \"$0.ran\"\nsleep 6\n";
  chmod(path.c_str(), 0755);
  // The old PATH stays behind the new folder, because the script itself needs touch and sleep from
  // it.
  stage.set("PATH=" + stage.programs.path() + ":" + std::getenv("PATH"));
}

// Fields left out at the end of a row take their defaults: a close request, streams open,
// descriptors unlimited. Long values are expected cut to their first 200 bytes with the full size
// told: DISPLAY as a colon and 100000 sevens is 100001 bytes, of which the colon and 199 sevens
// remain.
const HostileCase kCases[] = {
    {"SessionBusThatNeverAnswers",
     [](Stage& s) {
       s.on_the_display();
       s.fake("bus", [](FakeListener& self, int fd) { self.keep(fd); });
       s.set("DBUS_SESSION_BUS_ADDRESS=unix:path=" + s.runtime.path() + "/bus");
     },
     true, {}},
    {"NoSessionBusAndADbusLaunchOnPath",
     [](Stage& s) {
       // The stage has no bus address, the situation in which libdbus may look for dbus-launch to
       // start a bus.
       s.on_the_display();
       dbus_launch_stand_in(s);
     },
     true, {}},
    {"WaylandSocketThatClosesAtOnce",
     [](Stage& s) {
       s.fake("wayland-fake", FakeListener::close_at_once);
       s.set("WAYLAND_DISPLAY=wayland-fake");
     },
     false,
     {no_display("DISPLAY is not set",
                 "no Wayland compositor answered at WAYLAND_DISPLAY=wayland-fake: it closed the connection before it "
                 "answered"),
      kDrawingLine}},
    {"WaylandSocketThatSendsGarbage",
     [](Stage& s) {
       s.fake("wayland-fake", [](FakeListener& self, int fd) {
         FakeListener::send_garbage(fd);
         // Kept open after the garbage, so the start has to run into its time limit. Closing here
         // would lead to the other message, that the connection was closed.
         self.keep(fd);
       });
       s.set("WAYLAND_DISPLAY=wayland-fake");
     },
     false,
     {no_display("DISPLAY is not set",
                 "no Wayland compositor answered at WAYLAND_DISPLAY=wayland-fake: it did not answer within 1.0 s"),
      kDrawingLine}},
    {"WaylandSocketThatNeverAnswers",
     [](Stage& s) {
       s.fake("wayland-fake", [](FakeListener& self, int fd) { self.keep(fd); });
       // The full path this time, which must come back in the message as it was given.
       s.set("WAYLAND_DISPLAY=" + s.runtime.path() + "/wayland-fake");
     },
     false,
     {no_display("DISPLAY is not set",
                 "no Wayland compositor answered at WAYLAND_DISPLAY={runtime}/wayland-fake: it did not answer "
                 "within 1.0 s"),
      kDrawingLine}},
    {"WaylandDisplayNamingTheXServersSocket", [](Stage& s) { s.set("WAYLAND_DISPLAY=" + s.x_socket()); }, false,
     {no_display("DISPLAY is not set",
                 "no Wayland compositor answered at WAYLAND_DISPLAY={xsocket}: it closed the connection before it "
                 "answered"),
      kDrawingLine}},
    {"XSocketThatNeverAnswers", [](Stage& s) { s.fake_x_server([](FakeListener& self, int fd) { self.keep(fd); }); },
     false,
     {no_display("the X server at DISPLAY={fakedisplay} did not answer within 1.0 s", "WAYLAND_DISPLAY is not set"),
      kDrawingLine}},
    {"XSocketThatSendsGarbage",
     [](Stage& s) {
       s.fake_x_server([](FakeListener& self, int fd) {
         FakeListener::send_garbage(fd);
         self.keep(fd);
       });
     },
     false,
     {no_display("what answers at DISPLAY={fakedisplay} is no X server", "WAYLAND_DISPLAY is not set"), kDrawingLine}},
    {"StandardStreamsClosed",
     [](Stage& s) {
       // With sh -c the word after the command becomes $0, here the game's path. exec keeps the
       // process id, by which the test finds the window and reads /proc.
       s.on_the_display();
       // The shell closes them and becomes the game.
       s.argv = {"/bin/sh", "-c", "exec \"$0\" <&- >&- 2>&-", TVDEMO_PATH};
     },
     true, {}, Then::close, true},
    {"AnotherClientFreesTheGraphicsContext", [](Stage& s) { s.on_the_display(); }, true,
     {"The window can no longer be drawn: its graphics context is gone (BadGC*"},
     Then::free_its_graphics_contexts},
    {"ScreenTheServerDoesNotHave", [](Stage& s) { s.set(s.server.display_env() + ".7"); }, false,
     {no_display("the X server at DISPLAY={display}.7 has no screen 7 (it has 1 screen)", "WAYLAND_DISPLAY is not set"),
      kDrawingLine}},
    {"NewlineInDisplay", [](Stage& s) { s.set(s.server.display_env() + "\nsecond line"); }, false,
     {no_display("DISPLAY={display}\\nsecond line is not a display name (host:display.screen)",
                 "WAYLAND_DISPLAY is not set"),
      kDrawingLine}},
    {"DisplayOf100KB", [](Stage& s) { s.set("DISPLAY=:" + std::string(100000, '7')); }, false,
     {no_display("no X server is running at DISPLAY=:" + std::string(199, '7') + "... (cut, 100001 bytes)",
                 "WAYLAND_DISPLAY is not set"),
      kDrawingLine}},
    {"VideoDriverOf100KB", [](Stage& s) { s.set("SDL_VIDEODRIVER=" + std::string(100000, 'v')); }, false,
     {"Could not open the window: the video driver set in SDL_VIDEODRIVER=" + std::string(200, 'v') +
          "... (cut, 100000 bytes) could not start (" + std::string(200, 'v') + "... (cut, *",
      kDrawingLine}},
    {"OutOfFileDescriptorsForTheCheck",
     [](Stage& s) {
       // The display is a working one, so the descriptor limit is all that can make this start
       // fail.
       s.on_the_display();
       // A limit of 4 allows descriptors 0 to 3. The standard streams take three, which leaves one
       // for the game to open at a time; the next fails with "Too many open files".
       s.argv = {"/bin/sh", "-c", "ulimit -n 4; exec \"$0\"", TVDEMO_PATH};
     },
     false,
     {no_display("no connection to the X server at DISPLAY={display} could be made (Too many open files)",
                 "WAYLAND_DISPLAY is not set"),
      kDrawingLine},
     Then::close, false, true},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Environments, Hostile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
