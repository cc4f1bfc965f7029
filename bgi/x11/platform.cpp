// SPDX-License-Identifier: MIT
// The SDL window's needs on an X11 desktop (Linux and the like), where
// Wayland may stand in for X11.
#include <pthread.h>

#include <csignal>
#include <cstdlib>

#include "sdl/platform.h"
#include "x11.h"

namespace bgi::platform {

void name_window_thread() { pthread_setname_np(pthread_self(), "bgi-window"); }

const char* prepare_video_start() {
  // A connection the server dropped must end in our message, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  x11::catch_lost_connection();
  // Without a list SDL falls back to its invisible "offscreen" driver when
  // no display is reachable. A user's own SDL_VIDEODRIVER still wins.
  // Wayland is only tried where a session could have one; otherwise its
  // client library complains on stderr before giving up.
  const bool wayland_possible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  return wayland_possible ? "x11,wayland" : "x11";
}

std::string no_display_message(const std::string& sdl_reason) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string causes =
      x11::cause_of_no_connection() + "; " +
      (wayland && *wayland ? "no Wayland compositor answered at WAYLAND_DISPLAY=" + std::string(wayland)
                           : "WAYLAND_DISPLAY is not set");
  return "Could not open the window: no display could be reached: " + causes + " (SDL: " + sdl_reason +
         "). Run it in a desktop session, or under xvfb-run.";
}

const char* display_drivers() { return "x11, wayland"; }

void before_window_created(const std::string& driver) {
  if (driver == "x11") x11::prefer_a_visual_sdl_can_show();
}

void window_created(SDL_Window* window) { x11::watch_window(window); }

// The window manager places the frame; SDL's position is already its ask.
void place_outer_corner(SDL_Window*, int, int) {}

// Without a display SDL's box falls back to a helper program; see error_box.cpp.
bool error_box_without_display() { return false; }

void before_window_shown(SDL_Window* window) { x11::offer_no_maximise(window); }

}  // namespace bgi::platform
