// SPDX-License-Identifier: MIT
// The Wayland check against sockets that only pretend to be a compositor,
// made here, against the X server's own socket, and against a headless
// weston.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "fake_listener.h"
#include "process.h"
#include "wait.h"
#include "wayland/probe.h"
#include "xserver.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The limit handed to the check. The causes expected below spell it out as "1.0 s", so a change
// here needs those strings changed too.
constexpr auto kPatience = 1000ms;
using testx::FakeListener;

// Runs the check with WAYLAND_DISPLAY set to value, and times it.
struct Outcome {
  // Empty when a compositor answered, as the weston test expects.
  std::string cause;
  Clock::duration took;
};
Outcome probe_at(const std::string& value) {
  // The check takes only a time limit, so the socket's name reaches it through the process
  // environment. Afterwards the variable is unset, not put back to an earlier value.
  setenv("WAYLAND_DISPLAY", value.c_str(), 1);
  const auto start = Clock::now();
  Outcome outcome{bgi::wayland::why_no_compositor(kPatience), {}};
  outcome.took = Clock::now() - start;
  unsetenv("WAYLAND_DISPLAY");
  return outcome;
}

// Looks for cause anywhere in the text, so the wording around it may vary. With the limit at 1 s,
// the time allowed is 2.5 s.
void expect_refused_in_time(const Outcome& outcome, const std::string& cause, const std::string& what) {
  EXPECT_NE(outcome.cause.find(cause), std::string::npos) << what << ": the cause given is \"" << outcome.cause << "\"";
  // The check's own limit plus room for a loaded machine: never a hang.
  EXPECT_LT(outcome.took, kPatience + 1500ms) << what;
}

TEST(WaylandProbe, SocketsThatAreNoCompositorAreRefusedInTime) {
  testx::TempDirectory dir("wayland-probe");
  struct Case {
    const char* what;
    std::function<void(FakeListener&, int)> serve;
    const char* cause;
  };
    const Case cases[] = {
      {"accepts, then closes", FakeListener::close_at_once, "closed the connection"},
      {"sends garbage, then closes",
       [](FakeListener&, int fd) {
         FakeListener::send_garbage(fd);
         // Keeps the connection open for 200 ms after the garbage, well inside the 1 s limit, so
         // the close and not the timeout is what the check must report.
         usleep(200000);
         close(fd);
       },
       "closed the connection"},
      // Its first message claims more bytes than ever come.
      {"sends garbage and stays",
       [](FakeListener& self, int fd) {
         FakeListener::send_garbage(fd);
         self.keep(fd);
       },
       "did not answer within 1.0 s"},
      // A well-formed message for an object that does not exist.
      {"sends an event for no object",
       [](FakeListener& self, int fd) {
         // Two 32-bit words in Wayland's wire format: the object id, 77, then the size in the
         // upper 16 bits and the opcode in the lower. 8u << 16 means 8 bytes, just this header,
         // with opcode 0.
         const uint32_t event[] = {77, 8u << 16};
         (void)!write(fd, event, sizeof event);
         self.keep(fd);
       },
       "did not answer within 1.0 s"},
      {"never answers", [](FakeListener& self, int fd) { self.keep(fd); }, "did not answer within 1.0 s"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/fake";
    FakeListener listener(path, c.serve);
    expect_refused_in_time(probe_at(path), c.cause, c.what);
  }
  {
    // Listens but never accepts: the connection waits in the queue.
    FakeListener listener(dir.path() + "/queue", [](FakeListener&, int) {}, false);
    expect_refused_in_time(probe_at(dir.path() + "/queue"), "did not answer", "never accepts");
  }
  expect_refused_in_time(probe_at(dir.path() + "/nothing"), "nothing listens at " + dir.path() + "/nothing",
                         "no socket");
}

TEST(WaylandProbe, TheXServersSocketIsNoCompositor) {
  testx::XServer server(false);
  // Drops the colon of the display name: ":5" gives /tmp/.X11-unix/X5.
  const std::string socket = "/tmp/.X11-unix/X" + server.display().substr(1);
  expect_refused_in_time(probe_at(socket), "closed the connection", "the X server's socket");
}

TEST(WaylandProbe, RelativeNamesNeedTheRuntimeDirectory) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied before the environment changes, since setenv and unsetenv may invalidate what getenv
  // returned. After that, saved only tells whether the variable was set at all, so that an empty
  // value is not confused with none.
  const std::string kept = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(probe_at("wayland-7").cause, "XDG_RUNTIME_DIR is not set");
  testx::TempDirectory dir("wayland-runtime");
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  // The name ends in a real newline, and the cause must show it as a backslash and an n, keeping
  // the message on one line.
  EXPECT_EQ(probe_at("wayland-7\n").cause, "nothing listens at " + dir.path() + "/wayland-7\\n");
  if (saved) setenv("XDG_RUNTIME_DIR", kept.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

// Appends one Wayland message: object, opcode, its words (strings already
// laid out as length, bytes and padding).
void put_message(std::vector<uint32_t>& out, uint32_t object, uint32_t opcode, const std::vector<uint32_t>& words) {
  out.push_back(object);
  out.push_back(static_cast<uint32_t>(8 + 4 * words.size()) << 16 | opcode);
  out.insert(out.end(), words.begin(), words.end());
}

// A compositor of just enough protocol: whatever the client asks, it
// answers the check's registry (object 2) with these globals and its sync
// (object 3) with done, and stays.
std::function<void(FakeListener&, int)> announcing(std::vector<std::string> globals) {
  return [globals](FakeListener& self, int fd) {
    std::vector<uint32_t> out;
    uint32_t name = 1;
    for (const std::string& global : globals) {
      const uint32_t length = static_cast<uint32_t>(global.size() + 1);
      std::vector<uint32_t> words{name++, length};
      std::vector<uint32_t> text((length + 3) / 4, 0);
      std::memcpy(text.data(), global.c_str(), global.size());
      words.insert(words.end(), text.begin(), text.end());
      words.push_back(1);  // version
      put_message(out, 2, 0, words);  // wl_registry.global
    }
    put_message(out, 3, 0, {1});  // wl_callback.done
    (void)!write(fd, out.data(), out.size() * sizeof(uint32_t));
    self.keep(fd);
  };
}

// SDL's Wayland driver needs a seat (without one it crashes in its start),
// shared memory and the shell: a compositor without them is told.
TEST(WaylandProbe, ACompositorWithoutWhatTheWindowNeedsIsTold) {
  testx::TempDirectory dir("wayland-probe");
  struct Case {
    std::vector<std::string> globals;
    const char* cause;
  };
  const Case cases[] = {
      {{"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base"}, ""},
      {{"xdg_wm_base", "wl_output", "wl_seat", "wl_shm", "wl_subcompositor", "wl_compositor"}, ""},
      {{"wl_compositor", "wl_shm", "xdg_wm_base", "wl_output"}, "it offers no wl_seat"},
      {{"wl_compositor", "wl_seat"}, "it offers no wl_shm, xdg_wm_base"},
      {{"wl_seat_v2", "wl_shm", "wl_seat", "xdg_wm_base"}, "it offers no wl_compositor"},
      {{}, "it offers no wl_compositor, wl_shm, wl_seat, xdg_wm_base"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/fake";
    FakeListener listener(path, announcing(c.globals));
    std::string offered;
    for (const auto& global : c.globals) offered += global + " ";
    const Outcome outcome = probe_at(path);
    EXPECT_EQ(outcome.cause, c.cause) << "offering " << offered;
    EXPECT_LT(outcome.took, kPatience) << "offering " << offered;
  }
}

// A headless weston answers, and has no seat.
TEST(WaylandProbe, AHeadlessWestonIsToldItHasNoSeat) {
  if (testx::find_program("weston").empty()) GTEST_SKIP() << "weston not found: install the Debian package weston";
  testx::TempDirectory runtime("wayland-weston");
  testx::TempFile log("weston-log");
  testx::SpawnOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.set_env = {"XDG_RUNTIME_DIR=" + runtime.path()};
  options.stderr_path = log.path();
  testx::ChildProcess weston({"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=wayland-probe",
                              "--idle-time=0"},
                             options);
  const std::string socket = runtime.path() + "/wayland-probe";
  struct stat info;
  ASSERT_TRUE(testx::wait_until([&] { return stat(socket.c_str(), &info) == 0 || weston.has_exited(); }, 20s) &&
              !weston.has_exited())
      << "weston made no socket; it printed:\n" << log.contents();
  const Outcome outcome = probe_at(socket);
  EXPECT_EQ(outcome.cause, "it offers no wl_seat") << "weston printed:\n" << log.contents();
}

}  // namespace
