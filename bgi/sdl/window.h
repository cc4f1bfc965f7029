// SPDX-License-Identifier: MIT
// The window on SDL2: made, kept showing the canvas's published frame, its
// events turned into key state and the close request. Everything here runs
// on the thread that opened the window, but wake_window_thread, which the
// canvas calls on the drawing thread.
#ifndef TVHOST_BGI_SDL_WINDOW_H
#define TVHOST_BGI_SDL_WINDOW_H

#include <string>

#include "canvas.h"

namespace bgi::sdl {

struct WindowRequest {
  int width, height;
  std::string title;
  int left, top;
  bool close_ends_process;
  Canvas* canvas;
};

// Starts SDL's video and opens the window, showing the canvas. On failure
// SDL is shut down again and error says why.
bool open_window(const WindowRequest& request, std::string& error);
// Serves the open window until the process ends.
[[noreturn]] void serve_window();

// The canvas's "changed" callback: wakes the window's thread.
void wake_window_thread();

// Whether the last failed start found no display at all (then no error box
// can be shown either).
bool start_found_no_display();

}  // namespace bgi::sdl

#endif
