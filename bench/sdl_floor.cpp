// SPDX-License-Identifier: MIT
// The floor for the window's start and present: a plain SDL program with one
// 600 x 480 window surface, on the same path the layer takes on X11 (the
// window surface, framebuffer acceleration off: SDL's default would go
// through GL, which costs a present several times more).
//
//   bench_sdl_floor --start            opens the window, presents it black once,
//                                      and waits for a close request (exit 0)
//   bench_sdl_floor --presents SECONDS presents a full picture once a refresh
//                                      and prints "@present<TAB>ms" for each
//                                      (copy of a plain picture into the
//                                      surface + SDL_UpdateWindowSurface)
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int width = 600, height = 480;

// The layer's own shortcuts for SDL's video start: both D-Bus buses get an
// address that fails at once (SDL would ask the session bus for input
// methods and the screensaver, and libdbus would run dbus-launch), and
// Xlib's input method gets an empty table of compose sequences instead of
// parsing the locale's Compose file.
void start_as_the_layer_does() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
  setenv("XCOMPOSEFILE", "/dev/null", 1);
}

int start() {
  start_as_the_layer_does();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL floor", 0, 0, width, height, 0);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return 1;
  SDL_FillRect(surface, nullptr, 0);
  SDL_UpdateWindowSurface(window);
  for (SDL_Event event; SDL_WaitEvent(&event);)
    if (event.type == SDL_QUIT) return 0;
  return 1;
}

// Draws a few lines into a plain picture between presents, so that the
// copy reads memory as the layer's does: written since the last present.
void scribble(std::vector<uint32_t>& picture, int frame) {
  for (int y = 0; y < height; y += 8) picture[size_t(y) * width + size_t(frame * 7 + y) % width] ^= 0xFFFFFF;
}

int presents(double seconds) {
  start_as_the_layer_does();
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL floor", 0, 0, width, height, 0);
  if (!window || !SDL_GetWindowSurface(window)) {
    std::fprintf(stderr, "no window surface: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<uint32_t> picture(size_t(width) * height);
  const SDL_PixelFormatEnum format = SDL_PIXELFORMAT_RGB888;
  SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), width, height, 32, width * 4, format);
  const auto refresh = std::chrono::microseconds(16667);
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  Clock::time_point next = Clock::now();
  for (int frame = 0; Clock::now() < end; ++frame) {
    for (SDL_Event event; SDL_PollEvent(&event);) {
    }
    scribble(picture, frame);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const Clock::time_point begin = Clock::now();
    // As the layer does: straight into the surface when it has the
    // picture's format, else through a conversion blit.
    if (surface->format->format == format && surface->pitch == width * 4)
      std::memcpy(surface->pixels, picture.data(), picture.size() * 4);
    else
      SDL_BlitSurface(plain, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    std::printf("@present\t%.6f\n", ms);
    next += refresh;
    std::this_thread::sleep_until(next);
  }
  std::fflush(stdout);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--start") == 0) return start();
  if (argc == 3 && std::strcmp(argv[1], "--presents") == 0) return presents(std::atof(argv[2]));
  std::fprintf(stderr, "usage: %s --start | --presents SECONDS\n", argv[0]);
  return 2;
}
