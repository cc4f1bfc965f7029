// SPDX-License-Identifier: MIT
// A lost X connection or a window destroyed under us ends in the one
// lost-display line, never in Xlib's own report and exit().
#include <atomic>

#include "ending.h"
#include "x11.h"

namespace bgi::x11 {
namespace {

int (*sdl_error_handler)(Display*, XErrorEvent*) = nullptr;
std::atomic<unsigned long> our_window{0};

int on_io_error(Display*) { display_lost(); }

// Another client destroying the window leaves SDL drawing into a window
// that is gone; every other error goes on to SDL's handler as before.
int on_error(Display* display, XErrorEvent* error) {
  const unsigned long window = our_window.load(std::memory_order_relaxed);
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable))
    display_lost();
  return sdl_error_handler ? sdl_error_handler(display, error) : 0;
}

}  // namespace

// Xlib's own handler would print its message and exit() on this thread,
// under the drawing thread.
void catch_lost_connection() { XSetIOErrorHandler(on_io_error); }

void watch_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!window_info(window, info)) return;
  our_window.store(info.info.x11.window, std::memory_order_relaxed);
  sdl_error_handler = XSetErrorHandler(on_error);
}

}  // namespace bgi::x11
