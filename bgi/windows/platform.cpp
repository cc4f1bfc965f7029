// SPDX-License-Identifier: MIT
// The SDL window's needs on Windows: SDL's own driver does it all.
#include "sdl/platform.h"

namespace bgi::platform {

void name_window_thread() {}

bool prepare_video_start(const char*& drivers, std::string&) {
  drivers = nullptr;
  return true;
}

std::string no_display_message(const std::string& sdl_reason) {
  return "Could not open the window: " + sdl_reason;
}

const char* display_drivers() { return "windows"; }

void before_window_created(const std::string&) {}
void window_created(SDL_Window*) {}
void before_window_shown(SDL_Window*) {}

// Every Windows desktop format is one SDL's window surface takes.
bool open_own_presenter(SDL_Window*, int, int, std::string& error) {
  error = "the window surface has no pixel format SDL knows";
  return false;
}
bool own_presenter_active() { return false; }
void own_present(const uint32_t*) {}

}  // namespace bgi::platform
