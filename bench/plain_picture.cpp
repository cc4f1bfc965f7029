// SPDX-License-Identifier: MIT
#include "plain_picture.h"

#include <algorithm>

namespace bench {

void plain_circle(Raster picture, int cx, int cy, int radius, uint32_t rgb) {
  int x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    picture.put(cx + x, cy + y, rgb); picture.put(cx - x, cy + y, rgb);
    picture.put(cx + x, cy - y, rgb); picture.put(cx - x, cy - y, rgb);
    picture.put(cx + y, cy + x, rgb); picture.put(cx - y, cy + x, rgb);
    picture.put(cx + y, cy - x, rgb); picture.put(cx - y, cy - x, rgb);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

// Clipped once per span, as the canvas does.
static void horizontal(Raster picture, int x0, int x1, int y, uint32_t rgb) {
  if (y < 0 || y >= picture.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, picture.width - 1);
  for (int x = x0; x <= x1; ++x) picture.pixels[std::size_t(y) * picture.width + x] = rgb;
}

static void vertical(Raster picture, int x, int y0, int y1, uint32_t rgb) {
  if (x < 0 || x >= picture.width) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, picture.height - 1);
  for (int y = y0; y <= y1; ++y) picture.pixels[std::size_t(y) * picture.width + x] = rgb;
}

void plain_rectangle(Raster picture, int left, int top, int right, int bottom, uint32_t rgb) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  horizontal(picture, left, right, top, rgb);
  horizontal(picture, left, right, bottom, rgb);
  vertical(picture, left, top, bottom, rgb);
  vertical(picture, right, top, bottom, rgb);
}

void plain_clear(Raster picture, uint32_t rgb) {
  std::fill(picture.pixels, picture.pixels + std::size_t(picture.width) * picture.height, rgb);
}

void plain_bitmap(Raster picture, int xorg, int yorg, const uint8_t* sprite, int scale, uint32_t set_rgb,
                  uint32_t clear_rgb) {
  const int width = sprite[0], rows = sprite[1];
  const uint8_t* row = sprite + 2;
  for (int y = scale * yorg; y < scale * (yorg + rows); ++row) {
    for (int repeat = 0; repeat < scale; ++repeat, ++y) {
      const uint8_t* byte = row;
      uint8_t mask = 0x80;
      for (int x = scale * xorg; x < scale * (xorg + width);) {
        const uint32_t rgb = (*byte & mask) ? set_rgb : clear_rgb;
        for (int i = 0; i < scale; ++i) picture.put(x++, y, rgb);
        mask >>= 1;
        if (mask == 0) {
          ++byte;
          mask = 0x80;
        }
      }
    }
  }
}

}  // namespace bench
