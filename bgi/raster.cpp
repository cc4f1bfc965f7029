// SPDX-License-Identifier: MIT
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bgi::raster {
namespace {

void put(Pixel& pixel, uint32_t rgb) { pixel.store(rgb, std::memory_order_relaxed); }

// One step of the midpoint circle loop: to the next x, and y down by one
// when the decision d says the outline turned.
template <class Int>
void midpoint_step(Int& x, Int& y, Int& d) {
  if (d < 0) {
    d += 2 * x + 3;
  } else {
    d += 2 * (x - y) + 5;
    --y;
  }
  ++x;
}

// The midpoint loop for a circle whose every pixel lies in the picture: no
// clip tests.
void circle_inside(Pixel* pixels, int width, int cx, int cy, int radius, uint32_t rgb) {
  Pixel* const centre = pixels + static_cast<size_t>(cy) * width + cx;
  int x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    Pixel* const below = centre + y * width;
    Pixel* const above = centre - y * width;
    Pixel* const lower = centre + x * width;
    Pixel* const upper = centre - x * width;
    put(below[x], rgb); put(below[-x], rgb); put(above[x], rgb); put(above[-x], rgb);
    put(lower[y], rgb); put(lower[-y], rgb); put(upper[y], rgb); put(upper[-y], rgb);
    midpoint_step(x, y, d);
  }
}

// The y the midpoint loop holds at step x, for any step it reaches (x <= y):
// the largest y with x^2 + y(y - 1) < r^2. Its decision variable there is
// (x + 1)^2 + y(y - 1) - r^2, so the loop can be entered at any step.
// Every term stays below 2^63 for radii and steps below 2^31.
int64_t midpoint_y(int64_t x, int64_t radius) {
  const int64_t room = radius * radius - x * x;
  if (room <= 0) return 0;
  int64_t y = static_cast<int64_t>(std::sqrt(static_cast<double>(room)) + 0.5);
  while (y > 0 && y * (y - 1) >= room) --y;
  while ((y + 1) * y < room) ++y;
  return y;
}

// The midpoint loop with a clip test per pixel, walking only the steps
// whose pixels can land in the picture. At step x the loop's pixels are
// (cx +- x, cy +- y) and (cx +- y, cy +- x); the first can only show while
// cx +- x is a column of the picture, the second while cy +- x is a row. So
// the steps worth walking are four ranges of x, each no longer than the
// picture's width or height, and the loop jumps between them.
void circle_clipped(Picture picture, int64_t cx, int64_t cy, int64_t radius, uint32_t rgb) {
  const int width = picture.width, height = picture.height;
  Pixel* const pixels = picture.pixels;
  // One unsigned compare per axis: a negative coordinate wraps past the end.
  const uint64_t columns = static_cast<uint64_t>(width), rows = static_cast<uint64_t>(height);
  auto plot = [&](int64_t x, int64_t y) {
    if (static_cast<uint64_t>(x) < columns && static_cast<uint64_t>(y) < rows)
      put(pixels[static_cast<size_t>(y) * width + x], rgb);
  };
  struct Steps {
    int64_t first, last;
  };
  Steps ranges[] = {{-cx, width - 1 - cx}, {cx - width + 1, cx}, {-cy, height - 1 - cy}, {cy - height + 1, cy}};
  std::sort(std::begin(ranges), std::end(ranges), [](Steps a, Steps b) { return a.first < b.first; });

  int64_t x = 0, y = radius, d = 1 - radius;
  for (const Steps& range : ranges) {
    const int64_t first = std::max(range.first, x);
    if (first > range.last) continue;
    if (first > x) {
      x = first;
      y = midpoint_y(x, radius);
      d = (x + 1) * (x + 1) - (radius * radius - y * (y - 1));
    }
    while (x <= range.last && x <= y) {
      plot(cx + x, cy + y); plot(cx - x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy - y);
      plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
      midpoint_step(x, y, d);
    }
    if (x > y) break;
  }
}

// Nothing to draw when the picture lies wholly outside the circle or wholly
// inside it (the outline's pixels lie within a pixel of the true circle,
// hence the margin of 2).
bool misses_picture(int cx, int cy, int radius, int width, int height) {
  const double x0 = cx, y0 = cy, w = width - 1, h = height - 1, r = radius;
  const double near_x = std::max({0.0, -x0, x0 - w}), near_y = std::max({0.0, -y0, y0 - h});
  const double far_x = std::max(std::abs(x0), std::abs(x0 - w)), far_y = std::max(std::abs(y0), std::abs(y0 - h));
  if (near_x * near_x + near_y * near_y > (r + 2) * (r + 2)) return true;
  return r > 2 && far_x * far_x + far_y * far_y < (r - 2) * (r - 2);
}

bool little_endian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

}  // namespace

void horizontal(Picture picture, int x0, int x1, int y, uint32_t rgb) {
  if (y < 0 || y >= picture.height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, picture.width - 1);
  Pixel* const row = picture.pixels + static_cast<size_t>(y) * picture.width;
  for (int x = x0; x <= x1; ++x) put(row[x], rgb);
}

void vertical(Picture picture, int x, int y0, int y1, uint32_t rgb) {
  if (x < 0 || x >= picture.width) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, picture.height - 1);
  Pixel* at = picture.pixels + static_cast<size_t>(y0) * picture.width + x;
  for (int y = y0; y <= y1; ++y, at += picture.width) put(*at, rgb);
}

void fill(Picture picture, uint32_t rgb) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  for (size_t i = 0; i < count; ++i) put(picture.pixels[i], rgb);
}

bool circle(Picture picture, int cx, int cy, int radius, uint32_t rgb) {
  // 64-bit: far-off centres and huge radii must not overflow.
  const int64_t left = int64_t{cx} - radius, right = int64_t{cx} + radius;
  const int64_t top = int64_t{cy} - radius, bottom = int64_t{cy} + radius;
  // A circle wholly in the picture (every ball of the game) needs no more
  // questions; only one that reaches past an edge may miss the picture.
  if (left >= 0 && top >= 0 && right < picture.width && bottom < picture.height) {
    circle_inside(picture.pixels, picture.width, cx, cy, radius, rgb);
  } else if (misses_picture(cx, cy, radius, picture.width, picture.height)) {
    return false;
  } else {
    circle_clipped(picture, cx, cy, radius, rgb);
  }
  return true;
}

// Two relaxed loads per 64-bit store: a copy of single 32-bit values is
// bound by its stores, one per cycle. The pairing puts the first pixel in
// the low half, which comes first in memory only on a little-endian
// machine; the compiler folds the test.
void copy(const Pixel* from, uint32_t* to, size_t count) {
  auto get = [from](size_t at) { return from[at].load(std::memory_order_relaxed); };
  size_t i = 0;
  if (little_endian()) {
    auto pair = [&get](size_t at) { return get(at) | uint64_t{get(at + 1)} << 32; };
    for (; i + 8 <= count; i += 8) {
      const uint64_t p0 = pair(i), p1 = pair(i + 2), p2 = pair(i + 4), p3 = pair(i + 6);
      std::memcpy(to + i, &p0, 8);
      std::memcpy(to + i + 2, &p1, 8);
      std::memcpy(to + i + 4, &p2, 8);
      std::memcpy(to + i + 6, &p3, 8);
    }
  }
  for (; i < count; ++i) to[i] = get(i);
}

}  // namespace bgi::raster
