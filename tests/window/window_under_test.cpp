#include "window_under_test.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>

#include "graphics.h"
#include "root_background.h"
#include "wait.h"

namespace windowtest {
namespace {

WindowUnderTest shown;
testx::DisplayPtr connection;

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

  ASSERT_EQ(initwindow(kWidth, kHeight, "Windows BGI", 0, 0, false, true), 0);
  if (const Window at_return = testx::find_client(shown.x, getpid(), "Windows BGI"))
    shown.picture_at_return = testx::grab(shown.x, at_return);
  shown.background_at_return = screen_pixel(shown.x, kWidth + 100, kHeight + 100);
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
