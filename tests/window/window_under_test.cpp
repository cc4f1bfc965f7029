// SPDX-License-Identifier: MIT
#include "window_under_test.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "graphics.h"
#include "root_background.h"
#include "wait.h"

namespace windowtest {
namespace {

WindowUnderTest shown;
testx::DisplayPtr connection;

// Until the window has been grabbed at return, the "shown" and "exposed"
// events, on which the window thread would repaint, are held back: the
// picture seen then is the one initwindow itself put up.
std::atomic<bool> holding_start_up_events{false};
std::atomic<int> held_events{0};

int hold_start_up_events(void*, SDL_Event* event) {
  if (!holding_start_up_events.load() || event->type != SDL_WINDOWEVENT) return 1;
  if (event->window.event != SDL_WINDOWEVENT_SHOWN && event->window.event != SDL_WINDOWEVENT_EXPOSED) return 1;
  held_events.fetch_add(1);
  return 0;
}

uint32_t find_sdl_window_id() {
  for (uint32_t id = 1; id < 64; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

}  // namespace

const WindowUnderTest& window_under_test() { return shown; }

void WindowEnvironment::SetUp() {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr) << "DISPLAY is not set";
  // Opened before SDL starts, so that SDL's X error handler passes on to
  // the quiet one this installs.
  connection = testx::open_display(display);
  shown.x = connection.get();

  paint_root(shown.x, kBackground);

  holding_start_up_events.store(true);
  SDL_SetEventFilter(hold_start_up_events, nullptr);
  const int opened = initwindow(kWidth, kHeight, "Windows BGI", 0, 0, false, true);
  if (const Window at_return = testx::find_client(shown.x, getpid(), "Windows BGI"))
    shown.picture_at_return = testx::grab(shown.x, at_return);
  shown.background_at_return = screen_pixel(shown.x, kWidth + 100, kHeight + 100);
  shown.start_up_events_held = held_events.load();
  holding_start_up_events.store(false);
  SDL_SetEventFilter(nullptr, nullptr);
  ASSERT_EQ(opened, 0);
  shown.client = testx::wait_for_client(shown.x, getpid(), 10000, "Windows BGI");
  ASSERT_NE(shown.client, 0u) << "initwindow returned but no window shows";
  ASSERT_TRUE(testx::wait_until(
      [] { return testx::wm_state(shown.x, shown.client) == testx::WmState::normal; },
      std::chrono::seconds(10)))
      << "openbox did not take on the window";
  shown.sdl_id = find_sdl_window_id();
  ASSERT_NE(shown.sdl_id, 0u) << "no SDL window";
}

}  // namespace windowtest
