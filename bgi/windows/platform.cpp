// SPDX-License-Identifier: MIT
// The SDL window's needs on Windows: SDL's own driver does most of it.
#include "sdl/platform.h"

#include <windows.h>

#include <cstdlib>

#include "quote.h"

namespace bgi::platform {

void name_window_thread() {}

bool prepare_video_start(const char*& drivers, std::string&) {
  // The window sizes itself by the monitor's DPI and scales the picture
  // sharp (desktop_scale): the manifest declares the program per-monitor
  // DPI aware (so Windows does not stretch it, blurred), and SDL must
  // neither scale the window by the DPI nor change the awareness, whatever
  // the environment asks for. The awareness is also set here for programs
  // built without our manifest.
  SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_SCALING, "0", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2", SDL_HINT_OVERRIDE);
  drivers = nullptr;  // SDL's own Windows driver
  return true;
}

namespace {

// Wine's ntdll has this export; Windows' has not.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

// Under Wine the desktop is an X display, which Wine could not open: its
// DISPLAY is the cause, and the reason SDL gives there is no help.
std::string no_display_message(const std::string& sdl_reason) {
  if (under_wine()) {
    const char* display = std::getenv("DISPLAY");
    const std::string cause = display && *display
                                  ? "Wine could not open a window on the X display at DISPLAY=" + quote_value(display)
                                  : std::string("DISPLAY is not set, so Wine has no X display");
    return "Could not open the window: no display could be reached: " + cause +
           ". Run it in a desktop session, or under xvfb-run.";
  }
  return "Could not open the window: Windows gave the game no window" +
         (sdl_reason.empty() ? std::string() : " (" + sdl_reason + ")") +
         ". Start it from the Windows desktop, not from a service or a session without one.";
}

const char* display_drivers() { return "windows"; }

void video_start_over() {}

void before_window_created(const std::string&) {}
void window_created(SDL_Window*) {}

// SDL places the client area at the asked position, which would put the
// title bar and the left border off the screen at (0, 0).
void place_outer_corner(SDL_Window* window, int left, int top) {
  int border_top = 0, border_left = 0;
  // Without the frame's size the client area stays at the asked corner.
  if (SDL_GetWindowBordersSize(window, &border_top, &border_left, nullptr, nullptr) != 0) return;
  SDL_SetWindowPosition(window, left + border_left, top + border_top);
}

void before_window_shown(SDL_Window*) {}

// The monitor's own DPI (SDL asks GetDpiForMonitor, as the program is
// per-monitor aware); 96 is 100 %.
double desktop_scale(SDL_Window* window) {
  float dpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || !(dpi > 0)) return 1;
  return dpi / 96.0;
}

// A GUI program's stderr goes nowhere, and Windows always has a desktop
// for the box, whatever failed.
bool error_box_without_display() { return true; }
// The box is the process's own window: it goes with the process.
void error_box_showing(bool) {}

std::string awaited_display() { return "the Windows desktop"; }

// Every Windows desktop format is one SDL's window surface takes.
bool open_own_presenter(SDL_Window*, int, int, std::string& error) {
  error = "the window surface has no pixel format SDL knows";
  return false;
}
bool own_presenter_active() { return false; }
void own_present(const uint32_t*, int, int) {}

}  // namespace bgi::platform
