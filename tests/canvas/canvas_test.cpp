// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"
#include "palette.h"
#include "picture.h"

namespace {

using Picture = std::vector<std::string>;
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(Canvas, StartsBlack) {
  bgi::Canvas canvas(4, 2);
  EXPECT_EQ(picture_of(canvas), (Picture{"....", "...."}));
}

// The expected picture is the whole 4x3 canvas, so a write that lands on the wrong pixel fails a
// case just as a missing one does.
struct PixelCase {
  int x, y;
  Picture expected;
};

class PutPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(PutPixel, SetsOnePixelOrClips) {
  bgi::Canvas canvas(4, 3);
  canvas.put_pixel(GetParam().x, GetParam().y, kWhite);
  EXPECT_EQ(picture_of(canvas), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Canvas, PutPixel, testing::Values(
    PixelCase{0, 0, {"#...", "....", "...."}},
    PixelCase{3, 2, {"....", "....", "...#"}},
    // Past the right edge must not wrap into the next row, nor the bottom
    // edge past the end of the picture.
    PixelCase{4, 0, {"....", "....", "...."}},
    PixelCase{-1, 1, {"....", "....", "...."}},
    PixelCase{0, 3, {"....", "....", "...."}},
    PixelCase{0, -1, {"....", "....", "...."}}));

TEST(Canvas, CircleOutline) {
  bgi::Canvas canvas(7, 7);
  // Centre 3 and radius 3 span 0 to 6, filling the 7x7 picture exactly. The midpoint steps (0,3),
  // (1,3) and (2,2), mirrored eight ways, give the three-pixel sides and the single corner pixels
  // below.
  canvas.circle(3, 3, 3, kWhite);
  EXPECT_EQ(picture_of(canvas), (Picture{
      "..###..",
      ".#...#.",
      "#.....#",
      "#.....#",
      "#.....#",
      ".#...#.",
      "..###..",
  }));
}

TEST(Canvas, CircleOfRadiusZeroIsItsCentreAndNegativeIsNothing) {
  bgi::Canvas canvas(3, 3);
  canvas.circle(1, 1, 0, kWhite);
  // Drawn on the same canvas as the radius-zero circle, so the one lit pixel must come from the
  // call before.
  canvas.circle(1, 1, -2, kWhite);
  EXPECT_EQ(picture_of(canvas), (Picture{"...", ".#.", "..."}));
}

// A radius-20 circle near the right edge is the unclipped circle cut at
// x = 599, with nothing wrapped into the left columns.
TEST(Canvas, CircleClippedAtTheRightEdge) {
  // The wider canvas has room for the whole circle and serves as the reference for the columns
  // both share.
  bgi::Canvas clipped(600, 480), wide(700, 480);
  clipped.circle(590, 50, 20, kWhite);
  wide.circle(590, 50, 20, kWhite);
  int drawn = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 600; ++x) {
      ASSERT_EQ(clipped.pixel(x, y), wide.pixel(x, y)) << x << "," << y;
      // Counts lit pixels, since two blank pictures would also compare equal.
      drawn += clipped.pixel(x, y) != 0;
    }
  }
  EXPECT_GT(drawn, 0);
  // The leftmost point is 590 - 20 = 570, and the rightmost, 610, exists only on the wide canvas.
  EXPECT_EQ(clipped.pixel(570, 50), kWhite);
  EXPECT_EQ(wide.pixel(610, 50), kWhite);
}

TEST(Canvas, CircleFarOffThePictureOrEnclosingItDrawsNothing) {
  bgi::Canvas canvas(4, 4);
  canvas.circle(2'000'000'000, 2, 5, kWhite);
  canvas.circle(2, 2, 2'000'000'000, kWhite);
  // Centre minus radius is -4,000,000,000 here, which a 32-bit int cannot hold, so the extents
  // need wider arithmetic.
  canvas.circle(-2'000'000'000, -2'000'000'000, 2'000'000'000, kWhite);
  EXPECT_EQ(picture_of(canvas), (Picture{"....", "....", "....", "...."}));
}

TEST(Canvas, LargeCircleFromOffThePictureShowsItsArc) {
  bgi::Canvas canvas(4, 4);
  canvas.circle(-100, 2, 102, kWhite);  // its rightmost point is (2, 2)
  EXPECT_EQ(canvas.pixel(2, 2), kWhite);
  EXPECT_EQ(canvas.pixel(3, 2), 0u);
}

TEST(Canvas, RectangleWithCornersInAnyOrder) {
  const Picture outline{
      "......",
      ".####.",
      ".#..#.",
      ".####.",
      "......",
  };
  // The same two opposite corners in four orders. Both ends are inclusive: x from 1 to 4 lights
  // four pixels.
  const int corners[][4] = {{1, 1, 4, 3}, {4, 3, 1, 1}, {4, 1, 1, 3}, {1, 3, 4, 1}};
  for (const auto& c : corners) {
    bgi::Canvas canvas(6, 5);
    canvas.rectangle(c[0], c[1], c[2], c[3], kWhite);
    EXPECT_EQ(picture_of(canvas), outline) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
  }
}

TEST(Canvas, RectangleClippedAndDegenerate) {
  bgi::Canvas canvas(5, 4);
  canvas.rectangle(-2, 1, 2, 9, kWhite);  // only its top and right sides show
  canvas.rectangle(4, 0, 4, 0, kWhite);   // a single point
  EXPECT_EQ(picture_of(canvas), (Picture{
      "....#",
      "###..",
      "..#..",
      "..#..",
  }));
}

TEST(Canvas, ClearFillsTheWholePicture) {
  bgi::Canvas canvas(3, 2);
  // Leaves lit pixels behind, so the clear has to overwrite them as well as the black ones.
  canvas.circle(1, 1, 1, kWhite);
  canvas.clear(0x000080);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.pixel(x, y), 0x000080u);
}

// At namespace scope because count_wake takes no arguments and captures nothing. Each test that
// uses it sets it to zero first.
std::atomic<int> wakes{0};
void count_wake() { ++wakes; }

TEST(Canvas, WakesOnlyWhenACleanPictureChanges) {
  wakes = 0;
  bgi::Canvas canvas(8, 8, count_wake);
  canvas.put_pixel(9, 9, kWhite);  // clipped away: nothing changed
  canvas.circle(100, 100, 3, kWhite);
  EXPECT_EQ(wakes.load(), 0);
  EXPECT_FALSE(canvas.changed());

  // Four changes in a row give one wake: the first turns an unchanged picture into a changed one,
  // and the others find it already marked.
  canvas.put_pixel(1, 1, kWhite);
  canvas.put_pixel(2, 1, kWhite);
  canvas.rectangle(0, 0, 3, 3, kWhite);
  canvas.clear(0);
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(canvas.changed());

  // Filled with 7, a value never drawn, so the zeros expected below can only come from the copy.
  std::vector<uint32_t> copy(64, 7);
  canvas.copy_to(copy.data());
  EXPECT_FALSE(canvas.changed());
  EXPECT_EQ(copy, std::vector<uint32_t>(64, 0));
  canvas.circle(4, 4, 2, kWhite);
  EXPECT_EQ(wakes.load(), 2);

  // The first pixel after a copy marks the picture again, and only the first.
  canvas.copy_to(copy.data());
  canvas.put_pixel(5, 6, kWhite);
  canvas.put_pixel(6, 6, kWhite);
  EXPECT_TRUE(canvas.changed());
  EXPECT_EQ(wakes.load(), 3);
  canvas.copy_to(copy.data());
  // Rows follow one another, so (5, 6) is at 6 * 8 + 5 = 53. The second pixel woke nobody but must
  // still be in the copy.
  EXPECT_EQ(copy[6 * 8 + 5], kWhite);
  EXPECT_EQ(copy[6 * 8 + 6], kWhite);
}

// A pixel drawn while a copy reads the picture, behind the part already
// read: that copy misses it, so the picture must stay changed for the next.
TEST(Canvas, APixelDrawnDuringACopyLeavesThePictureChangedForTheNext) {
  wakes = 0;
  bgi::Canvas canvas(4, 4, count_wake);
  // The hook draws from inside copy_to on the same thread, so a put_pixel that waited for the copy
  // to finish would hang here.
  canvas.set_copy_hook([](bgi::Canvas& drawn) { drawn.put_pixel(1, 0, kWhite); });
  std::vector<uint32_t> copy(16, 7);
  canvas.copy_to(copy.data());
  EXPECT_EQ(copy[1], 0u) << "the row was read before the pixel came";
  // This holds only if the copy clears the changed mark before it reads the pixels. Clearing it
  // afterwards would wipe out the mark set by the hook, and the pixel would stay unseen until
  // something else was drawn.
  EXPECT_TRUE(canvas.changed());
  EXPECT_EQ(wakes.load(), 1) << "the change after the copy's start must wake the window";

  // With the hook still in place, the next copy would draw again and could leave the picture
  // changed.
  canvas.set_copy_hook(nullptr);
  canvas.copy_to(copy.data());
  EXPECT_EQ(copy[1], kWhite);
  EXPECT_FALSE(canvas.changed());
}

TEST(Canvas, CopyIsThePicture) {
  bgi::Canvas canvas(3, 2);
  canvas.put_pixel(2, 0, 0x123456);
  canvas.put_pixel(0, 1, kWhite);
  std::vector<uint32_t> copy(6);
  canvas.copy_to(copy.data());
  // The end of row 0 and the start of row 1 are neighbours at indexes 2 and 3, so the copy has no
  // padding between rows.
  EXPECT_EQ(copy, (std::vector<uint32_t>{0, 0, 0x123456, kWhite, 0, 0}));
}

TEST(Palette, ClassicNumbersAndRgbAbove15) {
  // Indexed by colour number, each entry as 0xRRGGBB: number 1 is 0x000080, a dark blue.
  const uint32_t classic[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
  for (int color = 0; color < 16; ++color) EXPECT_EQ(bgi::rgb_of(color), classic[color]) << color;

  // Above 15 the number itself holds the colour with red in the lowest byte, so the outer bytes
  // swap: 0x123456 has red 0x56, green 0x34 and blue 0x12, giving 0x563412.
  const struct { int color; uint32_t rgb; } above[] = {
      {16, 0x100000},          // red 16
      {0x0000FF, 0xFF0000},    // red in the lowest byte
      {0x00FF00, 0x00FF00},
      {0xFF0000, 0x0000FF},
      {0x123456, 0x563412},
      {0x7F123456, 0x563412},  // only the low 24 bits count
  };
  for (const auto& c : above) EXPECT_EQ(bgi::rgb_of(c.color), c.rgb) << std::hex << c.color;
}

}  // namespace
