// SPDX-License-Identifier: MIT
// A private X server for one test process: Xvfb on a display number that
// Xvfb picks itself (so parallel tests never collide), optionally with the
// openbox window manager, so that frames, placement, focus and iconifying
// behave as on a desktop.
#ifndef TVHOST_TESTS_SUPPORT_XSERVER_H
#define TVHOST_TESTS_SUPPORT_XSERVER_H

#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace testx {

// Runs xdotool (XTest key presses and the like) on the display of
// display_env ("DISPLAY=:N"); its exit code.
int run_xdotool(const std::string& display_env, const std::vector<std::string>& commands);

class XServer {
 public:
  // Returns once the server answers (and the window manager has taken the
  // screen). Throws std::runtime_error, saying what is missing or what the
  // server printed, when that does not happen.
  // depth: of the screen's default visual (8, 16, 24, 30, ...); screen:
  // its size, "WIDTHxHEIGHT".
  explicit XServer(bool with_window_manager, int depth = 24, std::string screen = "1280x1024");
  ~XServer();  // ends the window manager, then the server, and reaps both
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  std::string display_env() const { return "DISPLAY=" + display_; }

  // Ends the server at once with SIGKILL, as a crash would, and reaps it;
  // the window manager goes with its connection.
  void kill_server();

 private:
  void start_server();
  void start_window_manager();

  int depth_;
  std::string screen_;
  std::string display_;
  TempFile server_log_{"xvfb-log"};
  TempFile window_manager_log_{"openbox-log"};
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> window_manager_;
};

}  // namespace testx

#endif
