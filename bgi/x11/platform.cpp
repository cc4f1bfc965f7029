// SPDX-License-Identifier: MIT
// The SDL window's needs on an X11 desktop (Linux and the like), where
// Wayland may stand in for X11.
#include <pthread.h>
#include <strings.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include "quote.h"
#include "sdl/platform.h"
#include "wayland/probe.h"
#include "x11.h"

namespace bgi::platform {
namespace {

constexpr std::chrono::milliseconds wayland_patience{1000};

// What the start found, for the message when no display takes us.
std::string x11_cause, wayland_cause;  // window thread only

// Why Wayland will not do, for a message; empty when a compositor answered.
std::string check_wayland() {
  const std::string cause = wayland::why_no_compositor(wayland_patience);
  if (cause.empty()) return "";
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // One answered, without what the window needs.
  if (cause.rfind("it offers no", 0) == 0) {
    const std::string where =
        name && *name ? "WAYLAND_DISPLAY=" + quote_value(name) : "wayland-0 (WAYLAND_DISPLAY is not set)";
    return "the Wayland compositor at " + where + " cannot show the window: " + cause;
  }
  if (name && *name) return "no Wayland compositor answered at WAYLAND_DISPLAY=" + quote_value(name) + ": " + cause;
  // The default socket: not being there is the usual case.
  if (cause.rfind("nothing listens", 0) == 0 || cause == "XDG_RUNTIME_DIR is not set")
    return "WAYLAND_DISPLAY is not set";
  return "no Wayland compositor answered at wayland-0 (WAYLAND_DISPLAY is not set): " + cause;
}

// The user's own SDL_VIDEODRIVER list without Wayland, in the same order.
std::string without_wayland(const std::string& list, bool& had_wayland) {
  std::istringstream drivers(list);
  std::string driver, rest;
  had_wayland = false;
  while (std::getline(drivers, driver, ',')) {
    if (strcasecmp(driver.c_str(), "wayland") == 0) {
      had_wayland = true;
    } else if (!driver.empty()) {
      rest += (rest.empty() ? "" : ",") + driver;
    }
  }
  return rest;
}

// A user's SDL_VIDEODRIVER wins, but SDL never reaches a Wayland socket
// that did not answer.
bool prepare_users_drivers(const char* chosen, const char*& drivers, std::string& error) {
  static std::string rest;
  bool had_wayland = false;
  rest = without_wayland(chosen, had_wayland);
  if (!had_wayland) return true;
  wayland_cause = check_wayland();
  if (wayland_cause.empty()) return true;
  if (rest.empty()) {
    error = "Could not open the window: the video driver set in SDL_VIDEODRIVER=" + quote_value(chosen) +
            " could not start (" + wayland_cause + "). Unset SDL_VIDEODRIVER to let the game find a display.";
    return false;
  }
  drivers = rest.c_str();
  return true;
}

// The drivers SDL may try, or false with the whole message when none will do.
bool choose_drivers(const char*& drivers, std::string& error) {
  drivers = nullptr;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) return prepare_users_drivers(chosen, drivers, error);

  // X11 wins when it takes us. Otherwise SDL tries only Wayland, and only
  // once a compositor has answered: without a list SDL falls back to its
  // invisible "offscreen" driver, and SDL's Wayland driver crashes on a
  // socket that is no compositor.
  x11_cause = x11::cause_of_no_connection();
  if (x11_cause.empty()) {
    drivers = "x11";
    // SDL lists the screens' monitors from screen 0 on, and puts a window
    // at (left, top) on the first that holds that point. Without XRandR it
    // knows only DISPLAY's own screen. Its cost, a refresh rate SDL may not
    // know, is paid only on a screen other than 0.
    if (x11::screen_of_display() > 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    return true;
  }
  x11::release_checking_connection();
  const bool wayland_possible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  wayland_cause = wayland_possible ? check_wayland() : "WAYLAND_DISPLAY is not set";
  if (wayland_cause.empty()) {
    drivers = "wayland";
    return true;
  }
  error = "Could not open the window: no display could be reached: " + x11_cause + "; " + wayland_cause +
          ". Run it in a desktop session, or under xvfb-run.";
  return false;
}

}  // namespace

void name_window_thread() { pthread_setname_np(pthread_self(), "bgi-window"); }

bool prepare_video_start(const char*& drivers, std::string& error) {
  x11::keep_standard_descriptors_open();
  // A connection the server dropped must end in our message, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  x11::catch_lost_connection();
  x11::keep_off_session_buses();
  // Xlib reads the authority file for every connection, the check's own too.
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    const std::string cause = x11::authority_file_problem();
    if (!cause.empty()) {
      error = "Could not open the window: " + cause + ".";
      return false;
    }
  }
  if (!choose_drivers(drivers, error)) return false;
  // Only where SDL starts Xlib's input method: libxkbcommon, which reads
  // the same setting on Wayland, cannot map /dev/null and says so.
  if (drivers && std::strcmp(drivers, "x11") == 0) x11::skip_compose_table();
  return true;
}

void video_start_over() {
  x11::release_checking_connection();
  x11::give_back_compose_setting();
}

// SDL failed where the start found a display that takes us.
std::string no_display_message(const std::string& sdl_reason) {
  const char* name = std::getenv("DISPLAY");
  const std::string where = x11_cause.empty() && name && *name
                                ? "the X server at DISPLAY=" + quote_value(name)
                                : "the display found";
  if (x11::memory_short()) return "Could not open the window: not enough memory to connect to " + where + ".";
  const std::string shortage = x11::shortage_of_descriptors();
  return "Could not open the window: SDL's video start failed on " + where + " (" +
         (shortage.empty() ? "" : shortage + "; ") + "SDL: " + sdl_reason + ").";
}

std::string awaited_display() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return "the X server at DISPLAY=" + quote_value(display);
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) return "the Wayland compositor at WAYLAND_DISPLAY=" + quote_value(wayland);
  return "the display";
}

const char* display_drivers() { return "x11, wayland"; }

void before_window_created(const std::string& driver) {
  if (driver != "x11") return;
  x11::catch_errors();
  x11::prefer_a_visual_sdl_can_show();
}

void window_created(SDL_Window* window) { x11::watch_window(window); }

// The window manager places the frame; SDL's position is already its ask.
void place_outer_corner(SDL_Window*, int, int) {}

// Without a display SDL's box falls back to a helper program; see error_box.cpp.
bool error_box_without_display() { return false; }

// SDL shows its X11 box from a process it forks (and its fallback box from
// a program it runs), which would stay on screen after the game ended. A
// process forked while the box shows asks to die with the thread that
// forked it, which waits for the box until the process ends.
namespace {
std::atomic<bool> box_showing{false};
std::atomic<pid_t> game_process{0};

void die_with_the_game() {
  if (!box_showing.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The game may have ended before the request was made.
  if (getppid() != game_process.load()) _exit(1);
}
}  // namespace

void error_box_showing(bool showing) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    game_process.store(getpid());
    pthread_atfork(nullptr, nullptr, die_with_the_game);
  });
  box_showing.store(showing);
}

void before_window_shown(SDL_Window* window) { x11::offer_no_maximise(window); }

}  // namespace bgi::platform
