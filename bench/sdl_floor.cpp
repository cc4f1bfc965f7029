// SPDX-License-Identifier: MIT
// Plain SDL programs beside the layer: one 600 x 480 window surface, on the
// same path the layer takes on X11 (the window surface, framebuffer
// acceleration off: SDL's default would go through GL, which costs a
// present several times more).
//
//   bench_sdl_floor --start            opens the window, presents it black once,
//                                      and waits for a close request (exit 0),
//                                      as anyone writes it: D-Bus and the
//                                      Compose file left as they are
//   bench_sdl_floor --start-shortcuts  the same with the layer's start shortcuts
//   bench_sdl_floor --presents SECONDS presents a full picture once a refresh
//                                      (drawing on between presents) and
//                                      prints "@present<TAB>ms" for each
//                                      (copy of a plain picture into the
//                                      surface + SDL_UpdateWindowSurface)
//   bench_sdl_floor --keys             the key-to-picture peer: a 40 x 35 green
//                                      block at the chomper's place for the
//                                      arrow keys held, on black, drawn and
//                                      presented every frame, 16 ms apart
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

int start(bool with_shortcuts) {
  if (with_shortcuts) start_as_the_layer_does();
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

// Draws a few pixels into a plain picture between presents, so that the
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
    // Drawing on until the next refresh, as the layer's sketch does while
    // its window presents: a core that slept between presents would make
    // each one slower, in favour of the layer.
    next += refresh;
    for (int more = 1; Clock::now() < next; ++more) scribble(picture, frame + more);
  }
  std::fflush(stdout);
  SDL_Quit();
  return 0;
}

// The game's nine places (game/loop.cpp at scale 5): Up wins over Down for
// x, Left over Right for y.
SDL_Rect chomper_place(const Uint8* held) {
  const int x = held[SDL_SCANCODE_UP] ? 545 : held[SDL_SCANCODE_DOWN] ? 10 : 310;
  const int y = held[SDL_SCANCODE_LEFT] ? 430 : held[SDL_SCANCODE_RIGHT] ? 10 : 250;
  return SDL_Rect{x, y, 40, 35};
}

int keys() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL keys", 0, 0, width, height, 0);
  if (!window || !SDL_GetWindowSurface(window)) {
    std::fprintf(stderr, "no window surface: %s\n", SDL_GetError());
    return 1;
  }
  for (;;) {
    for (SDL_Event event; SDL_PollEvent(&event);)
      if (event.type == SDL_QUIT) return 0;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect place = chomper_place(SDL_GetKeyboardState(nullptr));
    SDL_FillRect(surface, &place, SDL_MapRGB(surface->format, 0, 0x80, 0));
    SDL_UpdateWindowSurface(window);
    SDL_Delay(16);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--start") == 0) return start(false);
  if (argc == 2 && std::strcmp(argv[1], "--start-shortcuts") == 0) return start(true);
  if (argc == 3 && std::strcmp(argv[1], "--presents") == 0) return presents(std::atof(argv[2]));
  if (argc == 2 && std::strcmp(argv[1], "--keys") == 0) return keys();
  std::fprintf(stderr, "usage: %s --start | --start-shortcuts | --presents SECONDS | --keys\n", argv[0]);
  return 2;
}
