// SPDX-License-Identifier: MIT
#include "wide_reference.h"

#include <cmath>
#include <utility>

namespace reference {
namespace {

// Works out which pixels a drawing call should light, in 128-bit numbers so that far-off
// coordinates do not overflow. The circle comes in two forms: one walks the midpoint loop and
// plots eight mirrored points a step, the other asks of each pixel whether the loop would reach
// it, so its cost follows the picture's size and not the radius.
Wide abs_wide(Wide v) { return v < 0 ? -v : v; }

// The loop's y at step x: r at the start, then the largest y >= 0 with
// x^2 + y(y - 1) < r^2, or -1 when there is none: a float estimate, then
// walked to the exact answer.
Wide step_y(Wide x, Wide radius) {
  // Radius 0 needs this: its room is 0, which the test below would refuse, yet the loop plots the
  // centre.
  if (x == 0) return radius;
  const Wide room = radius * radius - x * x;
  auto below = [room](Wide y) { return y * (y - 1) < room; };
  if (!below(0)) return -1;
  // For x = 2 and radius 5, room is 21 and the estimate 4; 5 * 4 = 20 still fits, so y is walked
  // up to 5.
  Wide y = static_cast<Wide>(std::sqrt(static_cast<long double>(room)));
  while (y > 0 && !below(y)) --y;
  while (below(y + 1)) ++y;
  return y;
}

bool reached(Wide step, Wide radius) {
  const Wide y = step_y(step, radius);
  return y >= 0 && step <= y;
}

}  // namespace

Picture loop_circle(int width, int height, Wide cx, Wide cy, Wide radius, Wide max_steps) {
  Picture lit(size_t(width) * height);
  auto plot = [&](Wide x, Wide y) {
    // Compared while still wide; a cast to size_t first could bring a far-off point back into the
    // picture.
    if (x >= 0 && y >= 0 && x < width && y < height) lit[size_t(y) * width + size_t(x)] = true;
  };
  Wide x = 0, y = radius, d = 1 - radius;
  while (x <= y && x < max_steps) {
    plot(cx + x, cy + y); plot(cx - x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy - y);
    plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      // Uses x and y from before this step, so both change only afterwards.
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  return lit;
}

Picture circle(int width, int height, Wide cx, Wide cy, Wide radius) {
  Picture lit(size_t(width) * height);
  // Squaring loses the sign, so a negative radius would otherwise light pixels.
  if (radius < 0) return lit;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Wide dx = abs_wide(x - cx), dy = abs_wide(y - cy);
      lit[size_t(y) * width + x] = (reached(dx, radius) && step_y(dx, radius) == dy) ||
                                   (reached(dy, radius) && step_y(dy, radius) == dx);
    }
  }
  return lit;
}

Picture rectangle(int width, int height, Wide left, Wide top, Wide right, Wide bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  Picture lit(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool across = x >= left && x <= right, down = y >= top && y <= bottom;
      lit[size_t(y) * width + x] = (across && (y == top || y == bottom)) || (down && (x == left || x == right));
    }
  }
  return lit;
}

Picture point(int width, int height, Wide x, Wide y) {
  Picture lit(size_t(width) * height);
  if (x >= 0 && y >= 0 && x < width && y < height) lit[size_t(y) * width + size_t(x)] = true;
  return lit;
}

int bitmap_at(const uint8_t* a, int64_t xorg, int64_t yorg, int64_t scale, int64_t x, int64_t y) {
  if (scale <= 0) return 0;
  // floor((x - scale * xorg) / scale), in 128 bits.
  auto block = [scale](Wide at, Wide origin) {
    const Wide offset = at - origin * scale;
    // Rounds down, not towards zero: at scale 5 and origin 0, pixel -1 is in block -1, where plain
    // division would put it in block 0.
    return offset >= 0 ? offset / scale : -((-offset + scale - 1) / scale);
  };
  const Wide column = block(x, xorg), row = block(y, yorg);
  if (column < 0 || column >= a[0] || row < 0 || row >= a[1]) return 0;
  const int c = static_cast<int>(column), r = static_cast<int>(row);
  return (a[2 + r + c / 8] & (0x80 >> (c % 8))) ? 1 : 2;
}

}  // namespace reference
