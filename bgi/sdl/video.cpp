// SPDX-License-Identifier: MIT
#include "sdl/video.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "quote.h"
#include "sdl/platform.h"
#include "sdl/window.h"

namespace bgi::sdl {
namespace {

std::atomic<bool> no_display{false};

bool shows_no_window(const std::string& driver) {
  return driver == "dummy" || driver == "offscreen" || driver == "evdev";
}

// Names what was tried and why it failed.
std::string no_display_message() {
  const std::string reason = sdl_reason();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen)
    return "Could not open the window: the video driver set in SDL_VIDEODRIVER=" + quote_value(chosen) +
           " could not start (" + reason + "). Unset SDL_VIDEODRIVER to let the game find a display.";
  return platform::no_display_message(reason);
}

// Windows' driver starts where there is no desktop to show a window on (a
// service's session; Wine without an X display), and SDL's window then
// fails with a stale Windows error for its reason. A hidden window of no
// consequence, made and gone at once, tells first.
bool takes_a_window() {
  SDL_Window* trial = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (!trial) return false;
  SDL_DestroyWindow(trial);
  return true;
}

}  // namespace

std::string sdl_reason() {
  const char* reason = SDL_GetError();
  // SDL's words may carry an environment value (a driver's name).
  return reason && *reason ? quote_value(reason) : "SDL gave no reason";
}

bool start_found_no_display() { return no_display.load(); }

bool start_video(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Close requests are ours to answer (closeflag), not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const char* drivers = nullptr;
  if (!platform::prepare_video_start(drivers, error)) {
    no_display.store(true);
    return false;
  }
  // Over a user's SDL_VIDEODRIVER too: the platform may have struck a
  // driver of it that would not start safely.
  if (drivers) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE);
  const bool started = SDL_Init(SDL_INIT_VIDEO) == 0 && SDL_GetCurrentVideoDriver();
  platform::video_start_over();
  if (!started) {
    no_display.store(true);
    error = no_display_message();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (shows_no_window(driver)) {
    no_display.store(true);
    error = "Could not open the window: the video driver set in SDL_VIDEODRIVER=" + quote_value(driver.c_str()) +
            " shows no window. Unset SDL_VIDEODRIVER, or set it to a display's driver (" +
            platform::display_drivers() + ").";
    return false;
  }
  if (driver == "windows" && !takes_a_window()) {
    no_display.store(true);
    error = platform::no_display_message("");
    return false;
  }
  if (driver == "x11") {
    // Present straight through the window surface (shared memory): SDL's
    // default goes through GL. Wayland has no such path in SDL, so there
    // the default stays.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  platform::before_window_created(driver);
  return true;
}

}  // namespace bgi::sdl
