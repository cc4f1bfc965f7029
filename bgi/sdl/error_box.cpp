// SPDX-License-Identifier: MIT
// The "Error" box, through SDL.
#include <SDL.h>

#include "sdl/error_box.h"
#include "sdl/platform.h"
#include "sdl/window.h"

namespace bgi::sdl {

// Without a display SDL falls back to a helper program that prints its own
// warnings, and on a display that shows no window the box would wait for a
// click nobody can give. Before any start (a bad size) the box is tried,
// and always where the desktop always has a display.
void show_error_box(const char* message) {
  if (!platform::error_box_without_display() && start_found_no_display()) return;
  platform::error_box_showing(true);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
  platform::error_box_showing(false);
}

}  // namespace bgi::sdl
