// SPDX-License-Identifier: MIT
// Circles against the plain midpoint loop: every shortcut the canvas takes
// (no clip tests inside the picture, skipping the steps that cannot show)
// must draw exactly the pixels of the loop that walks every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The midpoint loop over every step (or the first max_steps), clipped per
// pixel: lit[y * width + x].
std::vector<bool> reference_circle(int width, int height, int64_t cx, int64_t cy, int64_t radius,
                                   int64_t max_steps = INT64_MAX) {
  std::vector<bool> lit(size_t(width) * height);
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < width && y < height) lit[size_t(y) * width + size_t(x)] = true;
  };
  int64_t x = 0, y = radius, d = 1 - radius;
  while (x <= y && x < max_steps) {
    plot(cx + x, cy + y); plot(cx - x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy - y);
    plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
  }
  return lit;
}

// Draws the circle on a fresh canvas and reports the first pixel that
// differs from the reference.
::testing::AssertionResult same_as_reference(int width, int height, int cx, int cy, int radius,
                                             int64_t max_steps = INT64_MAX) {
  bgi::Canvas canvas(width, height);
  canvas.circle(cx, cy, radius, kWhite);
  const std::vector<bool> expected = reference_circle(width, height, cx, cy, radius, max_steps);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((canvas.pixel(x, y) != 0) != expected[size_t(y) * width + x])
        return ::testing::AssertionFailure() << "circle (" << cx << ", " << cy << ") r " << radius << " on "
                                             << width << "x" << height << ": pixel (" << x << ", " << y
                                             << ") should be " << (expected[size_t(y) * width + x] ? "lit" : "dark");
  return ::testing::AssertionSuccess();
}

// Small circles at centres on, near and off every edge and corner of an odd
// sized picture: inside, clipped on one side or several, enclosing it, and
// missing it.
TEST(CircleSweep, SmallRadiiAtCentresAllOverAndAroundThePicture) {
  constexpr int width = 23, height = 17;
  for (int radius = 0; radius <= 30; ++radius)
    for (int cy = -33; cy <= 50; cy += 3)
      for (int cx = -33; cx <= 56; cx += 3) ASSERT_TRUE(same_as_reference(width, height, cx, cy, radius));
}

// Large circles that cross the picture, where only a few steps of the loop
// can show: arcs through each side, through corners, and nearly tangent.
TEST(CircleSweep, LargeRadiiCrossingThePicture) {
  struct Case {
    int cx, cy, radius;
  };
  const Case cases[] = {
      {-1000, 240, 1300},            // arc through the left part
      {1599, 240, 1300},             // through the right part
      {300, -100000, 100300},        // through the top, nearly flat
      {300, 100479, 100000},         // touching the bottom row
      {-70000, -70000, 99300},       // through the top-left corner
      {670000, 550000, 990000},      // beyond the bottom-right corner
      {-2000000, 240, 2000300},      // the far-off centre, its arc halfway in
      {-2000000, 240, 2000000},      // tangent to the left column
      {-2000000, 240, 1999999},      // one short of it: nothing
      {250, 200, 3000},              // encloses the picture
      {-1414213, -1414213, 2000000}, // the diagonal: the loop's last steps
      {-1414213, 240, 1414500},
  };
  for (const Case& c : cases) EXPECT_TRUE(same_as_reference(600, 480, c.cx, c.cy, c.radius));
  // Every radius from a few to a few thousand, the centre off the left edge
  // by a little less than the radius, so that each crosses the picture.
  for (int radius = 5; radius < 5000; radius += 7)
    ASSERT_TRUE(same_as_reference(60, 48, -radius + 30, 24 + radius % 40 - 20, radius));
}

// Radii near the int limit, centres far off: too many steps for the
// reference to walk, but with the centre level with the picture only the
// first steps can show. Step x lights rows cy +- x and cy +- y; a step past
// the picture's height from cy lights rows outside it, and columns cx +- x
// reach the picture only past the loop's last step (x <= r / sqrt 2).
TEST(CircleSweep, HugeRadiiWithTheCentreLevelWithThePicture) {
  struct Case {
    int cx, cy, radius;
  };
  const Case cases[] = {
      {-1000000000, 240, 1000000300},  // arc down the middle
      {-1000000000, 240, 1000000000},  // tangent to the left column
      {1000000599, 100, 1000000000},   // tangent to the right column
      {-2147483000, 479, 2147483047},  // arc near the left edge, centre on the bottom row
      {2147483647, 0, 2147483647},     // the largest centre and radius
  };
  for (const Case& c : cases) EXPECT_TRUE(same_as_reference(600, 480, c.cx, c.cy, c.radius, 1000));
}

}  // namespace
