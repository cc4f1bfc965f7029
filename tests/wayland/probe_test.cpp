// SPDX-License-Identifier: MIT
// The Wayland check against sockets that only pretend to be a compositor,
// made here, against the X server's own socket, and against a real weston.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "process.h"
#include "wait.h"
#include "wayland/probe.h"
#include "xserver.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = 1000ms;
const char kGarbage[] = "HTTP/1.1 400 Bad Request\r\n\r\nthis is no compositor at all";

// A listening socket whose every connection gets `serve` on a thread of
// its own, until the listener is destroyed.
class FakeListener {
 public:
  FakeListener(const std::string& path, std::function<void(int)> serve, bool accept_any = true)
      : path_(path), serve_(std::move(serve)) {
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
      throw std::runtime_error("cannot listen at " + path);
    if (accept_any) thread_ = std::thread([this] { accept_all(); });
  }
  ~FakeListener() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
    unlink(path_.c_str());
  }

 private:
  void accept_all() {
    while (!stopping_) {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      serve_(fd);
    }
  }

  std::string path_;
  std::function<void(int)> serve_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Runs the check with WAYLAND_DISPLAY set to value, and times it.
struct Outcome {
  std::string cause;
  Clock::duration took;
};
Outcome probe_at(const std::string& value) {
  setenv("WAYLAND_DISPLAY", value.c_str(), 1);
  const auto start = Clock::now();
  Outcome outcome{bgi::wayland::why_no_compositor(kPatience), {}};
  outcome.took = Clock::now() - start;
  unsetenv("WAYLAND_DISPLAY");
  return outcome;
}

void expect_refused_in_time(const Outcome& outcome, const std::string& cause, const std::string& what) {
  EXPECT_NE(outcome.cause.find(cause), std::string::npos) << what << ": the cause given is \"" << outcome.cause << "\"";
  // The check's own limit plus room for a loaded machine: never a hang.
  EXPECT_LT(outcome.took, kPatience + 1500ms) << what;
}

TEST(WaylandProbe, SocketsThatAreNoCompositorAreRefusedInTime) {
  testx::TempDirectory dir("wayland-probe");
  struct Case {
    const char* what;
    std::function<void(int)> serve;
    const char* cause;
  };
  std::vector<int> held;  // connections left open and silent
  const Case cases[] = {
      {"accepts, then closes", [](int fd) { close(fd); }, "closed the connection"},
      {"sends garbage, then closes",
       [](int fd) {
         (void)!write(fd, kGarbage, sizeof kGarbage);
         usleep(200000);
         close(fd);
       },
       "closed the connection"},
      // Its first message claims more bytes than ever come.
      {"sends garbage and stays", [&held](int fd) { (void)!write(fd, kGarbage, sizeof kGarbage); held.push_back(fd); },
       "did not answer within 1.0 s"},
      // A well-formed message for an object that does not exist.
      {"sends an event for no object",
       [&held](int fd) {
         const uint32_t event[] = {77, 8u << 16};
         (void)!write(fd, event, sizeof event);
         held.push_back(fd);
       },
       "did not answer within 1.0 s"},
      {"never answers", [&held](int fd) { held.push_back(fd); }, "did not answer within 1.0 s"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/fake";
    FakeListener listener(path, c.serve);
    expect_refused_in_time(probe_at(path), c.cause, c.what);
  }
  {
    // Listens but never accepts: the connection waits in the queue.
    FakeListener listener(dir.path() + "/queue", [](int) {}, false);
    expect_refused_in_time(probe_at(dir.path() + "/queue"), "did not answer", "never accepts");
  }
  for (int fd : held) close(fd);
  expect_refused_in_time(probe_at(dir.path() + "/nothing"), "nothing listens at " + dir.path() + "/nothing",
                         "no socket");
}

TEST(WaylandProbe, TheXServersSocketIsNoCompositor) {
  testx::XServer server(false);
  const std::string socket = "/tmp/.X11-unix/X" + server.display().substr(1);
  expect_refused_in_time(probe_at(socket), "closed the connection", "the X server's socket");
}

TEST(WaylandProbe, RelativeNamesNeedTheRuntimeDirectory) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(probe_at("wayland-7").cause, "XDG_RUNTIME_DIR is not set");
  testx::TempDirectory dir("wayland-runtime");
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(probe_at("wayland-7\n").cause, "nothing listens at " + dir.path() + "/wayland-7\\n");
  if (saved) setenv("XDG_RUNTIME_DIR", kept.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
}

TEST(WaylandProbe, ARealCompositorAnswers) {
  if (testx::find_program("weston").empty()) GTEST_SKIP() << "weston not found: install the Debian package weston";
  testx::TempDirectory runtime("wayland-weston");
  testx::TempFile log("weston-log");
  testx::SpawnOptions options;
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  options.set_env = {"XDG_RUNTIME_DIR=" + runtime.path()};
  options.stderr_path = log.path();
  testx::ChildProcess weston({"weston", "--backend=headless-backend.so", "--socket=wayland-probe", "--idle-time=0"},
                             options);
  const std::string socket = runtime.path() + "/wayland-probe";
  struct stat info;
  ASSERT_TRUE(testx::wait_until([&] { return stat(socket.c_str(), &info) == 0 || weston.has_exited(); }, 20s) &&
              !weston.has_exited())
      << "weston made no socket; it printed:\n" << log.contents();
  const Outcome outcome = probe_at(socket);
  EXPECT_EQ(outcome.cause, "") << "weston printed:\n" << log.contents();
}

}  // namespace
