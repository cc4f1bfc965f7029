// SPDX-License-Identifier: MIT
#include "TVoutemul.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "pixel_call.h"

// TV coordinates are scaled in 64 bits: a sketch may pass any int, and
// x * scale overflows an int long before it stops being a coordinate. The
// BGI calls take ints, so what reaches them is clamped, and only where the
// clamp cannot change a pixel of the picture (which lies within
// [0, INT_MAX)).
namespace {

using Wide = __int128;  // squares of 64-bit radii

int64_t scaled(int64_t tv, int scale) { return tv * scale; }

bool fits_int(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// A coordinate past either end of the int range becomes that end: still off
// the picture, and a line from it still crosses the picture where the true
// line does.
int clamp_to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// Clipped everywhere; like every drawing call it ends the process when no
// window is open, for the calls that may find nothing to draw.
void require_window() { putpixel(-1, -1, BLACK); }

// floor(sqrt(n)), digit by digit: exact for every n >= 0 that 128 bits hold.
Wide isqrt(Wide n) {
  Wide root = 0, bit = Wide{1} << 126;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The y the midpoint circle loop holds at step x: the largest y with
// x^2 + y(y - 1) < r^2, that is (2y - 1)^2 <= 4(r^2 - x^2). The loop walks
// step x only while x <= y.
Wide midpoint_y(Wide x, Wide radius) {
  const Wide room = radius * radius - x * x;
  if (room <= 0) return 0;
  return (isqrt(4 * room) + 1) / 2;
}

void plot_wide(Wide x, Wide y, int64_t width, int64_t height, int color) {
  if (x >= 0 && y >= 0 && x < width && y < height) putpixel(static_cast<int>(x), static_cast<int>(y), color);
}

// A circle whose centre or radius lies beyond the int range, drawn exactly
// as the midpoint loop would draw it. Step x of the loop lights columns
// cx +- x at rows cy +- y, and rows cy +- x at columns cx +- y, so each
// column and each row of the picture needs one step only. Its pixels are
// single stores: unlike circle(), a present may show part of it. Walked
// over the open picture only, so its cost is bounded by what can show.
void wide_circle(Wide cx, Wide cy, Wide radius, int color) {
  require_window();
  if (radius < 0) return;
  const bgi::Canvas::Raster picture = bgi::drawing_raster();
  const auto width = static_cast<int64_t>(picture.width), height = static_cast<int64_t>(picture.height);
  auto abs_wide = [](Wide v) { return v < 0 ? -v : v; };
  for (int64_t column = 0; column < width; ++column) {
    const Wide x = abs_wide(column - cx), y = midpoint_y(x, radius);
    if (x > y) continue;
    plot_wide(column, cy + y, width, height, color);
    plot_wide(column, cy - y, width, height, color);
  }
  for (int64_t row = 0; row < height; ++row) {
    const Wide x = abs_wide(row - cy), y = midpoint_y(x, radius);
    if (x > y) continue;
    plot_wide(cx + y, row, width, height, color);
    plot_wide(cx - y, row, width, height, color);
  }
}

// The first and one-past-last of the screen pixels [origin, origin + size)
// that lie within [0, extent).
struct Span {
  int first, end;
};
Span clip(int64_t origin, int64_t size, int64_t extent) {
  const int64_t first = std::clamp<int64_t>(origin, 0, extent);
  const int64_t end = std::clamp<int64_t>(origin + size, first, extent);
  return {static_cast<int>(first), static_cast<int>(end)};
}

}  // namespace

void TVout::begin(int /*ntsc*/, int x, int y) {
  with = x;
  height = y;
  const int width = clamp_to_int(scaled(with, scale)), tall = clamp_to_int(scaled(height, scale));
  // A second begin is refused by initwindow; the window already open goes
  // on, and the calls keep drawing into it.
  initwindow(width, tall, "Windows BGI", 0, 0, false, true);
}

// Painted screen row by screen row from the top, each row from the left,
// one putpixel per screen pixel (its inline form, on the raster taken once): each TV pixel becomes a scale x scale
// block. Only the pixels inside the picture are visited, so the cost is
// bounded by the open picture whatever the sketch passes. TV row r reads its
// bits from a[2 + r], one byte per eight columns.
void TVout::bitmap(int xorg, int yorg, const uint8_t* a) {
  require_window();
  if (scale <= 0) return;
  const int s = scale;
  const int64_t left = scaled(xorg, s), top = scaled(yorg, s);
  const bgi::Canvas::Raster at = bgi::drawing_raster();
  const Span xs = clip(left, int64_t{a[0]} * s, static_cast<int64_t>(at.width));
  const Span ys = clip(top, int64_t{a[1]} * s, static_cast<int64_t>(at.height));
  if (xs.first == xs.end) return;
  // Unsigned: the clip starts at or after left, and the compiler then finds
  // each pixel's byte and bit with one shift and one mask.
  const uint64_t repeats = uint64_t(s), skipped = uint64_t(xs.first - left);
  const uint64_t first_column = skipped / repeats, first_repeat = skipped % repeats;
  for (int y = ys.first; y < ys.end; ++y) {
    const uint8_t* const row = a + 2 + (y - top) / s;
    uint64_t column = first_column, repeat = first_repeat;
    for (int x = xs.first; x < xs.end; ++x) {
      bgi::draw_pixel(at, x, y, (row[column / 8] & (0x80 >> (column % 8))) ? GREEN : BLUE);
      if (++repeat == repeats) repeat = 0, ++column;
    }
  }
}

void TVout::set_pixel(int x, int y, int c) {
  const int64_t sx = scaled(x, scale), sy = scaled(y, scale);
  // Beyond the int range is beyond the picture: nothing to draw, but the
  // call still needs a window, as every drawing call does.
  putpixel(fits_int(sx) ? static_cast<int>(sx) : -1, fits_int(sy) ? static_cast<int>(sy) : -1, c);
}

void TVout::draw_circle(int x, int y, int r, int c) {
  setcolor(c);
  const int64_t cx = scaled(x, scale), cy = scaled(y, scale), radius = scaled(r, scale);
  if (fits_int(cx) && fits_int(cy) && fits_int(radius)) {
    circle(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(radius));
    return;
  }
  // No int circle has this one's pixels: moving its centre or changing its
  // radius moves the arc that crosses the picture.
  wide_circle(cx, cy, radius, c);
}

void TVout::draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors /*c2*/) {
  setcolor(c1);
  rectangle(clamp_to_int(scaled(x, scale)), clamp_to_int(scaled(y, scale)), clamp_to_int(scaled(xx, scale)),
            clamp_to_int(scaled(yy, scale)));
}

void TVout::clear_screen() { cleardevice(); }

void TVout::delay_frame(int frame) { framewait(frame); }

int TVout::hres() { return with; }
int TVout::vres() { return height; }

void SerialCL::begin(int /*baud*/) {}

int random(int maxr) { return std::rand() % maxr; }
int random(int minr, int maxr) { return minr + std::rand() % maxr; }

uint16_t analogRead(int PIN) {
  // Each key is asked when its step is reached, whatever the pin.
  if (keyheld(ARROW_UP) && PIN == 0) return 10000;
  if (keyheld(ARROW_DOWN) && PIN == 0) return 1;
  if (keyheld(ARROW_LEFT) && PIN == 1) return 10000;
  if (keyheld(ARROW_RIGHT) && PIN == 1) return 1;
  return 500;
}
