// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "TVoutemul.h"
#include "backend.h"
#include "stand_in_window.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x000080, kGreen = 0x008000, kWhite = 0xFFFFFF;

// A TV at scale 5 drawing into a fresh 600 x 480 canvas.
class Host : public testing::Test {
 protected:
  void SetUp() override {
    tv.scale = 5;
    tv.begin(1, 120, 96);  // the 600 x 480 picture the bitmap is clipped to
    bgi::attach_canvas(&canvas);
    bgi::reset_drawing_state();
  }
  // The canvas dies with the fixture, so the backend must not keep its pointer, and the next begin
  // needs none attached.
  void TearDown() override { bgi::attach_canvas(nullptr); }

  // Every pixel is black except where `expected` says otherwise.
  template <typename Expected>
  void expect_picture(Expected expected) {
    // A failed ASSERT leaves this helper at the first wrong pixel instead of reporting up to
    // 288000 of them; the calling test still runs on.
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        ASSERT_EQ(canvas.pixel(x, y), expected(x, y)) << "at " << x << "," << y;
  }

  bgi::Canvas canvas{600, 480};
  TVout tv{};
};

TEST(HostBegin, OpensTheScaledWindowAndSetsTheResolution) {
  TVout tv{};
  EXPECT_EQ(tv.hres(), 0);
  EXPECT_EQ(tv.vres(), 0);
  tv.scale = 5;
  tv.begin(1, 120, 96);
  const auto& call = stand_in::last_window;
  // The count is never reset, so 1 requires that no window was asked for earlier in the process.
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.width, 600);
  EXPECT_EQ(call.height, 480);
  EXPECT_EQ(call.title, "Windows BGI");
  EXPECT_EQ(call.left, 0);
  EXPECT_EQ(call.top, 0);
  EXPECT_FALSE(call.dbflag);
  EXPECT_TRUE(call.closeflag);
  EXPECT_EQ(tv.hres(), 120);
  EXPECT_EQ(tv.vres(), 96);
  EXPECT_EQ(getcolor(), WHITE);
  bgi::attach_canvas(nullptr);
}

// A sketch that restarts by calling its setup again: the second begin is
// refused, hres and vres follow its arguments, and the window already open
// keeps drawing everything, bitmaps as well as shapes, over all of itself.
TEST(HostBegin, ASecondBeginLeavesTheOpenWindowDrawingEverything) {
  const uint8_t square[] = {8, 2, 0xFF, 0xFF};
  struct Case {
    int width, height;
    const char* what;
  };
  // At scale 5 the smaller size would be a 100 x 50 picture, so a bitmap clipped to the second
  // begin's size would lose the one painted at pixel (550, 450).
  const Case cases[] = {{120, 96, "the same size"}, {20, 10, "a smaller one"}, {240, 200, "a larger one"}};
  for (const Case& c : cases) {
    TVout tv{};
    tv.scale = 5;
    tv.begin(1, 120, 96);
    bgi::Canvas* const opened = bgi::attached_canvas();
    ASSERT_NE(opened, nullptr);
    const int calls = stand_in::last_window.calls;
    tv.begin(1, c.width, c.height);
    EXPECT_EQ(stand_in::last_window.calls, calls + 1) << "the second begin did not ask for a window";
    ASSERT_EQ(bgi::attached_canvas(), opened) << c.what;
    EXPECT_EQ(tv.hres(), c.width) << c.what;
    EXPECT_EQ(tv.vres(), c.height) << c.what;
    tv.bitmap(110, 90, square);  // near the far corner of the open picture
    tv.draw_circle(2, 2, 1, WHITE);
    EXPECT_EQ(opened->pixel(550, 450), kGreen) << c.what << ": the bitmap's first pixel";
    EXPECT_EQ(opened->pixel(589, 459), kGreen) << c.what << ": the bitmap's last pixel";
    EXPECT_EQ(opened->pixel(15, 10), kWhite) << c.what << ": the circle";
    bgi::attach_canvas(nullptr);
  }
}

// The benchmarks stop a sketch's endless loop by throwing from the frame
// observer: the exception must leave through delay_frame, not end the
// process.
struct StopTheSketch {};
void stop_the_sketch() { throw StopTheSketch{}; }

TEST_F(Host, AnExceptionFromTheFrameObserverLeavesThroughDelayFrame) {
  bgi::set_frame_observer(stop_the_sketch);
  bool stopped = false;
  try {
    tv.delay_frame(1);
  } catch (const StopTheSketch&) {
    stopped = true;
  }
  // Cleared before the check, as a leftover observer would throw from delay_frame in later tests.
  bgi::set_frame_observer(nullptr);
  EXPECT_TRUE(stopped);
}

TEST_F(Host, SetPixelSetsTheTopLeftPixelOfTheBlockOnly) {
  tv.set_pixel(3, 4, 15);
  expect_picture([](int x, int y) { return x == 15 && y == 20 ? kWhite : kBlack; });
}

TEST_F(Host, SetPixelOutsideThePictureIsClipped) {
  // 120 * 5 = 600 and 96 * 5 = 480 are the first column and row past the edge.
  tv.set_pixel(120, 0, 15);
  tv.set_pixel(0, 96, 15);
  tv.set_pixel(-1, 0, 15);
  expect_picture([](int, int) { return kBlack; });
}

TEST_F(Host, DrawCircleScalesAndKeepsItsColour) {
  // The centre lands at 590 with radius 20, so the circle runs to 610 and its right side is cut
  // off at 599.
  tv.draw_circle(118, 10, 4, 15);
  bgi::Canvas reference(600, 480);
  reference.circle(590, 50, 20, kWhite);
  expect_picture([&](int x, int y) { return reference.pixel(x, y); });
  EXPECT_EQ(canvas.pixel(570, 50), kWhite);
  EXPECT_EQ(getcolor(), 15);
}

TEST_F(Host, DrawRectUsesTheFarCornerNotASize) {
  canvas.clear(kWhite);
  uint8_t x = 60, y = 48;
  // The corners scale to (300, 240) and (40, 35), given in reverse order; read as a size, 8 x 7
  // would instead reach right and down from (300, 240).
  tv.draw_rect(x, y, 8, 7, BLACK, BLACK);
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 48);
  EXPECT_EQ(getcolor(), BLACK);
  const auto on_outline = [](int px, int py) {
    const bool in_x = px >= 40 && px <= 300, in_y = py >= 35 && py <= 240;
    return (in_x && (py == 35 || py == 240)) || (in_y && (px == 40 || px == 300));
  };
  expect_picture([&](int px, int py) { return on_outline(px, py) ? kBlack : kWhite; });
}

TEST_F(Host, ColoursAboveFifteenAreRgb) {
  tv.set_pixel(0, 0, 0x0000FF);
  tv.draw_circle(10, 10, 1, 0x00FF00);
  // The colour argument has red in its low byte while the canvas keeps red in the high one, so
  // 0x0000FF reads back as 0xFF0000.
  EXPECT_EQ(canvas.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(canvas.pixel(55, 50), 0x00FF00u);
}

TEST_F(Host, ClearScreenLeavesTheWholePictureBlack) {
  tv.draw_circle(60, 48, 4, WHITE);
  tv.set_pixel(1, 1, GREEN);
  tv.clear_screen();
  expect_picture([](int, int) { return kBlack; });
}

// Width, height, then one byte per row with the leftmost column in the high bit: 0x3C lights
// columns 2 to 5.
const uint8_t kRound[] = {8, 7, 0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C};

// The colour the round bitmap gives screen pixel (x, y) when painted at TV
// (xorg, yorg), or black outside it.
uint32_t round_at(int xorg, int yorg, int x, int y) {
  // Division rounds toward zero, which finds the right block only because canvas coordinates are
  // never negative.
  const int column = x / 5 - xorg, row = y / 5 - yorg;
  if (column < 0 || column >= 8 || row < 0 || row >= 7) return kBlack;
  return (kRound[2 + row] & (0x80 >> column)) ? kGreen : kBlue;
}

TEST_F(Host, BitmapPaintsBlocksOfGreenAndBlue) {
  tv.bitmap(0, 0, kRound);
  for (int y = 0; y <= 4; ++y) {
    for (int x = 0; x < 40; ++x) {
      // Spelled out without round_at, so a mistake in that helper can't hide: columns 2 to 5 cover
      // x from 10 to 29.
      const uint32_t expected = x < 10 || x >= 30 ? kBlue : kGreen;
      ASSERT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
    }
  }
  for (int y = 10; y <= 24; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(canvas.pixel(x, y), kGreen) << x << "," << y;
  expect_picture([](int x, int y) { return round_at(0, 0, x, y); });
}

TEST_F(Host, BitmapLeavesTheOldPictureWhenPaintedElsewhere) {
  tv.bitmap(10, 10, kRound);
  tv.bitmap(30, 20, kRound);
  // OR merges the two pictures because they don't overlap and black is 0.
  expect_picture([](int x, int y) { return round_at(10, 10, x, y) | round_at(30, 20, x, y); });
}

TEST_F(Host, BitmapAtTheCornerIsClippedWithoutWrapping) {
  // Five of the eight columns and six of the seven rows fit; wrapped pixels would show up where
  // round_at gives black.
  tv.bitmap(115, 90, kRound);
  expect_picture([](int x, int y) { return round_at(115, 90, x, y); });
}

TEST(HostRandom, StaysInItsRange) {
  std::set<int> coin;
  int lowest = 1000, highest = -1000;
  // Enough draws that missing either end of the 113 possible values is practically impossible.
  for (int n = 0; n < 20000; ++n) {
    coin.insert(random(2));
    const int r = random(6, 113);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_EQ(coin, (std::set<int>{0, 1}));
  EXPECT_EQ(lowest, 6);
  EXPECT_EQ(highest, 118);  // minr + maxr - 1, not maxr - 1
}

TEST(HostDrawing, WithNoWindowEndsWithAnErrorAndStatus1) {
  bgi::attach_canvas(nullptr);
  TVout tv{};
  tv.scale = 5;
  // EXPECT_EXIT runs the call in a child process, so the exit doesn't end the test run, and
  // matches the message against its stderr.
  EXPECT_EXIT(tv.clear_screen(), testing::ExitedWithCode(1),
              "Drawing operation was attempted when there was no current window\\.");
  EXPECT_EXIT(tv.set_pixel(1, 1, WHITE), testing::ExitedWithCode(1), "no current window");
  // Calls that may find nothing of theirs in the picture.
  EXPECT_EXIT(tv.set_pixel(INT_MAX, 0, WHITE), testing::ExitedWithCode(1), "no current window");
  // The bitmap lies wholly off the picture, yet the window check must still come first: a call
  // that returned early on clipping would not exit, and this would fail.
  EXPECT_EXIT(tv.bitmap(INT_MIN, 0, kRound), testing::ExitedWithCode(1), "no current window");
  EXPECT_EXIT(tv.draw_circle(INT_MAX, 0, 1, WHITE), testing::ExitedWithCode(1), "no current window");
}

}  // namespace
