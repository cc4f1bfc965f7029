// SPDX-License-Identifier: MIT
// TV calls with coordinates, lengths and scales anywhere in the int range:
// each must draw exactly what the unclamped 128-bit reference draws on a
// small picture, with no overflow (the suite also runs under UBSan).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <sstream>

#include "TVoutemul.h"
#include "backend.h"
#include "wide_reference.h"

namespace {

using reference::Picture;
using reference::Wide;

constexpr int kWidth = 60, kHeight = 50;  // TV 12 x 10 at scale 5
constexpr int kBig = 500000000;           // times 5 is beyond INT_MAX

const uint8_t kRound[] = {8, 7, 0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C};

// The first pixel where the canvas and the expected picture differ.
::testing::AssertionResult same_picture(const bgi::Canvas& canvas, const Picture& expected) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((canvas.pixel(x, y) != 0) != expected[size_t(y) * kWidth + x])
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") should be "
                                             << (expected[size_t(y) * kWidth + x] ? "lit" : "dark");
  return ::testing::AssertionSuccess();
}

// Where two pictures of the same size first differ.
::testing::AssertionResult same_lit(const Picture& actual, const Picture& expected, int width) {
  for (size_t i = 0; i < expected.size(); ++i)
    if (actual[i] != expected[i])
      return ::testing::AssertionFailure() << "pixel (" << i % width << ", " << i / width << ") should be "
                                           << (expected[i] ? "lit" : "dark");
  return ::testing::AssertionSuccess();
}

bool any_lit(const Picture& picture) {
  for (bool lit : picture)
    if (lit) return true;
  return false;
}

// A 12 x 10 TV opened at scale 5; each call is drawn on a fresh 60 x 50
// canvas. The scale may change after begin: the picture stays the one
// begin opened.
class Extreme : public testing::Test {
 protected:
  void SetUp() override {
    tv.scale = 5;
    tv.begin(1, 12, 10);
    fresh_canvas();
  }
  void TearDown() override { bgi::attach_canvas(nullptr); }

  void fresh_canvas() {
    canvas = std::make_unique<bgi::Canvas>(kWidth, kHeight);
    bgi::attach_canvas(canvas.get());
  }

  std::unique_ptr<bgi::Canvas> canvas;
  TVout tv{};
};

// The reference itself: pixel by pixel it lights exactly what the plain
// loop over every step lights, for circles of every kind on a small picture.
TEST(WideReference, CircleIsThePlainMidpointLoop) {
  for (int radius = 0; radius <= 40; ++radius)
    for (int cy = -45; cy <= 62; cy += 4)
      for (int cx = -45; cx <= 68; cx += 4)
        ASSERT_TRUE(same_lit(reference::circle(23, 17, cx, cy, radius),
                             reference::loop_circle(23, 17, cx, cy, radius, INT64_MAX), 23))
            << cx << "," << cy << " r " << radius;
  for (int radius = 41; radius < 6000; radius += 37)
    ASSERT_TRUE(same_lit(reference::circle(23, 17, -radius + 11, radius % 17, radius),
                         reference::loop_circle(23, 17, -radius + 11, radius % 17, radius, INT64_MAX), 23))
        << "r " << radius;
}

// Circles whose screen centre or radius is beyond the int range: those that
// cross the picture must show the very arc the true circle has there (no
// int circle has it), the others nothing.
TEST_F(Extreme, CirclesBeyondTheIntRangeDrawTheirTrueArc) {
  struct Case {
    int scale, x, y, r;
    bool shows;
    const char* what;
  };
  const int k = 353553390;  // the centre 2.5e9 / sqrt 2 off both edges
  const Case cases[] = {
      {5, -kBig, 5, kBig + 6, true, "an arc down the middle, the centre level with the picture"},
      {5, -kBig, 5, kBig, true, "tangent to the left column"},
      {5, -kBig, 5, kBig - 1, false, "five pixels short of the left column"},
      {5, kBig + 11, 5, kBig, true, "tangent to the right column"},
      {5, 5, -kBig, kBig + 4, true, "a nearly flat arc through the top"},
      {5, 6, kBig + 9, kBig, true, "touching the bottom row"},
      {5, -k, -k, 500000007, true, "the diagonal through the picture: the loop's last steps"},
      {5, k + 12, k + 10, 500000007, true, "the diagonal from the far corner"},
      {5, 5, 5, kBig, false, "enclosing the picture"},
      {5, INT_MAX, INT_MAX, 3, false, "a small circle far off"},
      {5, INT_MIN, 5, INT_MAX, false, "the lowest centre, the largest radius"},
      {INT_MAX, 2, 0, 2, true, "the largest scale: tangent to the left column at the top row"},
      {5, -kBig, 5, -kBig, false, "a negative radius"},
  };
  for (const Case& c : cases) {
    fresh_canvas();
    tv.scale = c.scale;
    tv.draw_circle(c.x, c.y, c.r, WHITE);
    const Wide s = c.scale, cx = s * c.x, cy = s * c.y, radius = s * c.r;
    const Picture expected = reference::circle(kWidth, kHeight, cx, cy, radius);
    EXPECT_EQ(any_lit(expected), c.shows) << c.what;
    EXPECT_TRUE(same_picture(*canvas, expected)) << c.what;
  }
}

// With the centre level with the picture only the loop's first steps can
// show, so the plain loop itself is the reference.
TEST_F(Extreme, CirclesLevelWithThePictureAreThePlainLoop) {
  const int lengths[] = {kBig - 1, kBig, kBig + 1, kBig + 6, kBig + 12};
  for (int r : lengths) {
    fresh_canvas();
    tv.draw_circle(-kBig, 4, r, WHITE);
    const Wide radius = Wide{5} * r;
    EXPECT_TRUE(same_picture(*canvas, reference::loop_circle(kWidth, kHeight, Wide{-5} * kBig, 20, radius, 200)))
        << "r " << r;
  }
}

TEST_F(Extreme, RectanglesWithFarCornersAreClippedAtThePictureEdge) {
  struct Case {
    int scale;
    uint8_t x, y;
    int xx, yy;
  };
  const Case cases[] = {
      {5, 0, 0, INT_MAX, INT_MAX},    // top and left edges only
      {5, 3, 2, INT_MIN, INT_MAX},    // the right edge at column 15, from row 10 down
      {5, 255, 255, 2, 3},            // the far corner far off: the near edges
      {5, 2, 200, INT_MIN, INT_MIN},  // wholly above and left: nothing
      {INT_MAX, 1, 0, 0, 1},          // scaled beyond the range both ways
      {INT_MIN, 0, 1, 0, -1},
      {-7, 0, 0, -5, -5},             // a negative scale mirrors it
  };
  for (const Case& c : cases) {
    fresh_canvas();
    tv.scale = c.scale;
    uint8_t x = c.x, y = c.y;
    tv.draw_rect(x, y, c.xx, c.yy, WHITE, BLACK);
    const Wide s = c.scale;
    EXPECT_TRUE(same_picture(*canvas, reference::rectangle(kWidth, kHeight, s * c.x, s * c.y, s * c.xx, s * c.yy)))
        << "scale " << c.scale << " (" << int(c.x) << ", " << int(c.y) << ") to (" << c.xx << ", " << c.yy << ")";
  }
}

TEST_F(Extreme, PixelsBeyondTheIntRangeAreClipped) {
  struct Case {
    int scale, x, y;
  };
  const Case cases[] = {{5, INT_MAX, 0},   {5, 0, INT_MIN}, {5, 429496730, 1}, {5, -429496730, 1},
                        {INT_MAX, 1, 0}, {INT_MAX, 0, 0}, {INT_MIN, -1, 0},  {5, 11, 9}};
  for (const Case& c : cases) {
    fresh_canvas();
    tv.scale = c.scale;
    tv.set_pixel(c.x, c.y, WHITE);
    const Wide s = c.scale;
    EXPECT_TRUE(same_picture(*canvas, reference::point(kWidth, kHeight, s * c.x, s * c.y)))
        << "scale " << c.scale << " at " << c.x << "," << c.y;
  }
}

// The bitmap as the reference paints it, screen pixel by screen pixel.
::testing::AssertionResult same_bitmap(const bgi::Canvas& canvas, const uint8_t* a, int xorg, int yorg,
                                       int scale) {
  const uint32_t colours[] = {0x000000, 0x008000, 0x000080};  // none, GREEN, BLUE
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (canvas.pixel(x, y) != colours[reference::bitmap_at(a, xorg, yorg, scale, x, y)])
        return ::testing::AssertionFailure() << "bitmap at " << xorg << "," << yorg << " scale " << scale
                                             << ": pixel (" << x << ", " << y << ")";
  return ::testing::AssertionSuccess();
}

TEST_F(Extreme, BitmapsAnywhereAreClippedToThePicture) {
  struct Case {
    int scale, x, y;
  };
  const Case cases[] = {{5, INT_MAX, 0},     {5, INT_MIN, INT_MIN}, {5, -3, -2},  {5, 429496729, 0},
                        {5, -429496730, 0},  {1 << 20, 0, 0},       {1 << 20, -1, 0}, {INT_MAX, 0, 0},
                        {0, 0, 0},           {-5, 0, 0},            {7, 6, 5}};
  for (const Case& c : cases) {
    fresh_canvas();
    tv.scale = c.scale;
    tv.bitmap(c.x, c.y, kRound);
    EXPECT_TRUE(same_bitmap(*canvas, kRound, c.x, c.y, c.scale));
  }
}

// Random calls of every kind with extreme values, each on a fresh picture
// against the reference, for a bounded time (the seed is printed with the
// first call that differs).
TEST_F(Extreme, RandomCallsWithExtremeValuesDrawWhatTheReferenceDraws) {
  const auto seed = static_cast<uint32_t>(std::random_device{}());
  std::mt19937 rng(seed);
  auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  const int scales[] = {1, 2, 3, 5, 8, 0, -1, -5, 46341, 1 << 20, INT_MAX, INT_MIN};
  // Mostly values where the scaled result lies near the picture or near
  // the int limits, where faults hide.
  auto value = [&](int scale) -> int {
    switch (any(0, 5)) {
      case 0: return any(INT_MIN, INT_MAX);
      case 1: return any(-20, 80);
      case 2: return any(0, 1) ? INT_MAX - any(0, 3) : INT_MIN + any(0, 3);
      case 3: {  // where value * scale leaves the int range
        const int64_t edge = INT_MAX / std::max<int64_t>(std::abs(int64_t{scale}), 1) + any(-3, 3);
        return static_cast<int>(std::clamp<int64_t>(any(0, 1) ? edge : -edge, INT_MIN, INT_MAX));
      }
      case 4: return any(-kBig, kBig);
      default: return kBig + any(-20, 20);
    }
  };
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  long calls = 0;
  for (; calls < 200000 && std::chrono::steady_clock::now() < stop; ++calls) {
    fresh_canvas();
    const int scale = any(0, 2) ? scales[any(0, 4)] : scales[any(0, 11)];
    tv.scale = scale;
    const Wide s = scale;
    std::ostringstream call;
    Picture expected;
    switch (any(0, 3)) {
      case 0: {
        int x = value(scale), y = value(scale), r = value(scale);
        if (any(0, 1)) r = static_cast<int>(std::min<int64_t>(INT_MAX, std::abs(int64_t{x}) + any(-15, 15)));
        call << "draw_circle(" << x << ", " << y << ", " << r << ")";
        tv.draw_circle(x, y, r, WHITE);
        expected = reference::circle(kWidth, kHeight, s * x, s * y, s * r);
        break;
      }
      case 1: {
        uint8_t x = static_cast<uint8_t>(any(0, 255)), y = static_cast<uint8_t>(any(0, 255));
        const int xx = value(scale), yy = value(scale);
        call << "draw_rect(" << int(x) << ", " << int(y) << ", " << xx << ", " << yy << ")";
        tv.draw_rect(x, y, xx, yy, WHITE, BLACK);
        expected = reference::rectangle(kWidth, kHeight, s * x, s * y, s * xx, s * yy);
        break;
      }
      case 2: {
        const int x = value(scale), y = value(scale);
        call << "set_pixel(" << x << ", " << y << ")";
        tv.set_pixel(x, y, WHITE);
        expected = reference::point(kWidth, kHeight, s * x, s * y);
        break;
      }
      default: {
        const int x = any(0, 1) ? any(-10, 14) : value(scale), y = any(0, 1) ? any(-10, 12) : value(scale);
        tv.bitmap(x, y, kRound);
        ASSERT_TRUE(same_bitmap(*canvas, kRound, x, y, scale)) << "seed " << seed;
        continue;
      }
    }
    ASSERT_TRUE(same_picture(*canvas, expected)) << call.str() << " at scale " << scale << ", seed " << seed;
  }
  std::printf("%ld random calls\n", calls);
}

}  // namespace
