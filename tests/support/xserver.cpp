// SPDX-License-Identifier: MIT
#include "xserver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "wait.h"
#include "xwindow.h"

namespace testx {
namespace {

constexpr std::chrono::seconds kStartTimeout{20};

void require_program(const std::string& name, const std::string& package) {
  if (find_program(name).empty())
    throw std::runtime_error(name + " not found in PATH: install the Debian package " + package);
}

// Reads what Xvfb writes to -displayfd: the display number and a newline,
// once it accepts connections. Empty on timeout or when Xvfb quits first.
std::string read_display_number(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[32];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return "";
    text.append(chunk, static_cast<size_t>(got));
  }
  return text.substr(0, text.find('\n'));
}

// The EWMH handshake: the root names a check window that names itself.
bool window_manager_ready(Display* x) {
  const Window root = DefaultRootWindow(x);
  const auto check = cardinals(x, root, "_NET_SUPPORTING_WM_CHECK", "WINDOW");
  if (check.size() != 1) return false;
  const auto self = cardinals(x, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", "WINDOW");
  return self.size() == 1 && self[0] == check[0];
}

// openbox names its check window early in its start-up, before it answers
// map requests, and one made then can go unanswered for good (SDL then
// waits for its window to map without a limit). A window of our own that
// gets managed shows that it is at work; a fresh one is tried each second.
bool manages_new_windows(Display* x, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(x, probe);
    XFlush(x);
    const bool managed = wait_until([&] { return wm_state(x, probe) == WmState::normal; },
                                    std::chrono::seconds(1));
    XDestroyWindow(x, probe);
    XSync(x, False);
    if (managed) return true;
  }
  return false;
}

}  // namespace

int run_xdotool(const std::string& display_env, const std::vector<std::string>& commands) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), commands.begin(), commands.end());
  SpawnOptions options;
  options.set_env = {display_env};
  return run_command(argv, options);
}

XServer::XServer(bool with_window_manager, int depth, std::string screen)
    : depth_(depth), screen_(std::move(screen)) {
  require_program("Xvfb", "xvfb");
  if (with_window_manager) require_program("openbox", "openbox");
  start_server();
  if (with_window_manager) start_window_manager();
}

XServer::~XServer() {
  window_manager_.reset();
  server_.reset();
}

void XServer::start_server() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  SpawnOptions options;
  options.pass_fd = pipe_fds[1];
  options.stderr_path = server_log_.path();
  try {
    // -noreset: the server would otherwise start over whenever its last
    // client leaves, e.g. between two test programs' connections. -bs: a
    // window that was hidden comes back with no pixels, so only its
    // program's repaint can fill it, as on many desktops.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                 screen_ + "x" + std::to_string(depth_),
                                 "-nolisten", "tcp", "-noreset", "-bs"},
        options);
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw;
  }
  close(pipe_fds[1]);
  const std::string number = read_display_number(pipe_fds[0], kStartTimeout);
  close(pipe_fds[0]);
  if (number.empty()) {
    server_.reset();
    throw std::runtime_error("Xvfb did not report a display; it printed:\n" + server_log_.contents());
  }
  display_ = ":" + number;
  const bool answers = wait_until([this] { return open_display_or_null(display_) != nullptr; },
                                  kStartTimeout, std::chrono::milliseconds(50));
  if (!answers) throw std::runtime_error("Xvfb on " + display_ + " does not accept connections");
}

void XServer::kill_server() {
  if (!server_) return;
  kill(server_->pid(), SIGKILL);
  server_->wait_for_exit(std::chrono::seconds(10));
}

void XServer::start_window_manager() {
  SpawnOptions options;
  options.set_env = {display_env()};
  options.unset_env = {"SESSION_MANAGER"};
  options.stderr_path = window_manager_log_.path();
  window_manager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"openbox", "--sm-disable"}, options);
  DisplayPtr x = open_display(display_);
  const bool ready = wait_until(
      [&] { return window_manager_ready(x.get()) || window_manager_->has_exited(); },
      kStartTimeout, std::chrono::milliseconds(50));
  if (!ready || window_manager_->has_exited() || !manages_new_windows(x.get(), kStartTimeout))
    throw std::runtime_error("openbox did not take the screen " + display_ + "; it printed:\n" +
                             window_manager_log_.contents());
}

}  // namespace testx
