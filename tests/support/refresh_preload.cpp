// SPDX-License-Identifier: MIT
// A preload library (LD_PRELOAD) that makes SDL report another display rate:
//   DISPLAY_REFRESH_HZ=N   every current display mode refreshes N times a second
// Test support only: what a player's 30, 144 or 240 Hz monitor tells the
// game, on an X server that reports none of its own.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

extern "C" int SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode* mode) {
  using Real = int (*)(int, SDL_DisplayMode*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetCurrentDisplayMode"));
  const int result = real ? real(display, mode) : -1;
  const char* hz = std::getenv("DISPLAY_REFRESH_HZ");
  if (result == 0 && hz) mode->refresh_rate = std::atoi(hz);
  return result;
}
