// SPDX-License-Identifier: MIT
// Every X error on our connections comes here, never to Xlib's own report
// and exit(), which would end the process from the window thread under the
// drawing thread. A lost connection, a window destroyed under us or a
// graphics context freed by another client end the process with one line;
// any other error is told once and the window goes on.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "ending.h"
#include "x11.h"

namespace bgi::x11 {
namespace {

std::atomic<unsigned long> our_window{0};

std::string error_text(Display* display, const XErrorEvent& error) {
  char text[120] = "";
  XGetErrorText(display, error.error_code, text, sizeof text);
  return std::string(text) + " (error " + std::to_string(error.error_code) + ", request " +
         std::to_string(error.request_code) + "." + std::to_string(error.minor_code) + ")";
}

// Xlib ends here too when it found no memory for what the server sent.
int on_io_error(Display*) {
  if (memory_short()) end_process(1, "Not enough memory to go on with the window.");
  display_lost();
}

int on_error(Display* display, XErrorEvent* error) {
  const unsigned long window = our_window.load(std::memory_order_relaxed);
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable))
    display_lost();
  // Only the window's own drawing uses a graphics context: with it gone the
  // window can show nothing more.
  if (error->error_code == BadGC) {
    const std::string line = "The window can no longer be drawn: its graphics context is gone (" +
                             error_text(display, *error) + ").";
    end_process(1, line.c_str());
  }
  static std::mutex told_mutex;
  static std::set<int> told;  // error and request codes already reported
  std::lock_guard<std::mutex> hold(told_mutex);
  if (told.insert(error->error_code << 16 | error->request_code << 8 | error->minor_code).second)
    tell_user(("X error ignored, the window goes on: " + error_text(display, *error)).c_str());
  return 0;
}

}  // namespace

// Before SDL connects: a connection lost at any time. XInitThreads must
// come before any other Xlib call, and the start makes some before SDL's
// own (which calls it too, too late then: its connections failed now and
// then).
void catch_lost_connection() {
  XInitThreads();
  XSetIOErrorHandler(on_io_error);
}

// Once SDL's video start has put its own handler in place (which passes
// errors on to Xlib's).
void catch_errors() { XSetErrorHandler(on_error); }

void watch_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!window_info(window, info)) return;
  our_window.store(info.info.x11.window, std::memory_order_relaxed);
}

}  // namespace bgi::x11
