// A private X server for one test process: Xvfb on a display number that
// Xvfb picks itself (so parallel tests never collide), optionally with the
// openbox window manager, so that frames, placement, focus and iconifying
// behave as on a desktop.
#ifndef TVHOST_TESTS_SUPPORT_XSERVER_H
#define TVHOST_TESTS_SUPPORT_XSERVER_H

#include <memory>
#include <string>

#include "process.h"

namespace testx {

class XServer {
 public:
  // Returns once the server answers (and the window manager has taken the
  // screen). Throws std::runtime_error, saying what is missing or what the
  // server printed, when that does not happen.
  explicit XServer(bool with_window_manager);
  ~XServer();  // ends the window manager, then the server, and reaps both
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }  // ":N"
  std::string display_env() const { return "DISPLAY=" + display_; }

 private:
  void start_server();
  void start_window_manager();

  std::string display_;
  TempFile server_log_{"xvfb-log"};
  TempFile window_manager_log_{"openbox-log"};
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> window_manager_;
};

}  // namespace testx

#endif
