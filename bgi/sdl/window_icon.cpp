// SPDX-License-Identifier: MIT
#include "sdl/window_icon.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace bgi::sdl {
namespace {

// The chomper's first frame from game/loop.cpp (tools/icon reads it out at
// configure time): width, height, then one byte a row per eight pixels.
constexpr uint8_t kBitmap[] = {TVHOST_WINDOW_ICON_BITMAP};
constexpr int kSize = 64;

bool bit(int x, int y) {
  const int width = kBitmap[0], row_bytes = (width + 7) / 8;
  return kBitmap[2 + y * row_bytes + x / 8] & (0x80 >> (x % 8));
}

}  // namespace

// Drawn as tools/icon draws the installed icons: set bits green, clear bits
// blue, each bitmap pixel a square block, centred with a margin on a
// transparent square.
void set_window_icon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  const int width = kBitmap[0], height = kBitmap[1];
  const int scale = kSize / (std::max(width, height) + 2);
  const int left = (kSize - width * scale) / 2, top = (kSize - height * scale) / 2;
  SDL_FillRect(icon, nullptr, SDL_MapRGBA(icon->format, 0, 0, 0, 0));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Uint32 colour = bit(x, y) ? SDL_MapRGBA(icon->format, 0, 128, 0, 255) : SDL_MapRGBA(icon->format, 0, 0, 128, 255);
      SDL_Rect block{left + x * scale, top + y * scale, scale, scale};
      SDL_FillRect(icon, &block, colour);
    }
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace bgi::sdl
