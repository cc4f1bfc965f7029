// SPDX-License-Identifier: MIT
#include "plain_picture.h"

#include <algorithm>

namespace bench {
namespace {

// Draws outlines and fills by writing pixels straight into the raster's array. Circles walk one
// eighth of the outline here and leave the mirroring to the callback, which either writes
// unchecked or clips each pixel. Rectangles go through the two span helpers, which clip once
// before their loops.
template <class Put>
BENCH_ONE_STORE_PER_PIXEL void midpoint(int radius, Put put) {
  int x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    put(x, y);
    // A negative d keeps y, otherwise y steps inwards. Both updates use the old x and y, so they
    // come before the steps. Radius 3 gives (0,3), (1,3), (2,2).
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
}

BENCH_ONE_STORE_PER_PIXEL void horizontal(Raster picture, int x0, int x1, int y, uint32_t rgb) {
  if (y < 0 || y >= picture.height) return;
  // A span wholly to one side ends up with x0 > x1 and draws nothing: 610 to 620 in a width of 600
  // becomes 610 to 599.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, picture.width - 1);
  uint32_t* const row = picture.pixels + std::size_t(y) * picture.width;
  for (int x = x0; x <= x1; ++x) row[x] = rgb;
}

BENCH_ONE_STORE_PER_PIXEL void vertical(Raster picture, int x, int y0, int y1, uint32_t rgb) {
  if (x < 0 || x >= picture.width) return;
  // Clamped before the pointer is formed, since a negative y0 would wrap in the cast to size_t.
  y0 = std::max(y0, 0);
  y1 = std::min(y1, picture.height - 1);
  uint32_t* at = picture.pixels + std::size_t(y0) * picture.width + x;
  for (int y = y0; y <= y1; ++y, at += picture.width) *at = rgb;
}

}  // namespace

BENCH_ONE_STORE_PER_PIXEL void plain_circle(Raster picture, int cx, int cy, int radius, uint32_t rgb) {
  if (radius < 0) return;
  // In a width of 600, radius 20 fits at cx 579 (579 + 20 = 599) but not at 580.
  const bool inside = cx - radius >= 0 && cy - radius >= 0 && cx + radius < picture.width &&
                      cy + radius < picture.height;
  if (inside) {
    uint32_t* const centre = picture.pixels + std::size_t(cy) * picture.width + cx;
    const int width = picture.width;
    midpoint(radius, [=](int x, int y) {
      uint32_t* const below = centre + y * width;
      uint32_t* const above = centre - y * width;
      uint32_t* const lower = centre + x * width;
      uint32_t* const upper = centre - x * width;
      below[x] = rgb; below[-x] = rgb; above[x] = rgb; above[-x] = rgb;
      lower[y] = rgb; lower[-y] = rgb; upper[y] = rgb; upper[-y] = rgb;
    });
    return;
  }
  midpoint(radius, [=](int x, int y) {
    picture.put(cx + x, cy + y, rgb); picture.put(cx - x, cy + y, rgb);
    picture.put(cx + x, cy - y, rgb); picture.put(cx - x, cy - y, rgb);
    picture.put(cx + y, cy + x, rgb); picture.put(cx - y, cy + x, rgb);
    picture.put(cx + y, cy - x, rgb); picture.put(cx - y, cy - x, rgb);
  });
}

BENCH_ONE_STORE_PER_PIXEL void plain_rectangle(Raster picture, int left, int top, int right, int bottom, uint32_t rgb) {
  // The span loops only count upwards, so the corners are put in order first: (310, 250) to (40,
  // 35) becomes columns 40 to 310 and rows 35 to 250.
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  horizontal(picture, left, right, top, rgb);
  horizontal(picture, left, right, bottom, rgb);
  vertical(picture, left, top, bottom, rgb);
  vertical(picture, right, top, bottom, rgb);
}

BENCH_ONE_STORE_PER_PIXEL void plain_clear(Raster picture, uint32_t rgb) {
  uint32_t* const end = picture.pixels + std::size_t(picture.width) * picture.height;
  for (uint32_t* at = picture.pixels; at != end; ++at) *at = rgb;
}

}  // namespace bench
