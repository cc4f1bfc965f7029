// SPDX-License-Identifier: MIT
// The scaled present, SDL-free: the client area for each desktop scale and
// work area, and the nearest-neighbour picture against the rule worked out
// here pixel by pixel (destination x shows source x * from / to), on a
// picture whose every pixel differs, so any misplaced pixel shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <vector>

#include "present_scale.h"

namespace {

using bgi::PresentScaler;
using bgi::ShownSize;

// Each case starts from the same 600 x 480 picture. A work area of 0 x 0 stands for none known,
// and then nothing limits the factor.
struct SizeCase {
  const char* what;
  double factor;
  int work_width, work_height;
  ShownSize expected;
};

// GoogleTest prints a failing parameter through this operator. It has to stand in the namespace of
// SizeCase to be found; otherwise the report shows the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.what; }

class ShownSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ShownSizeTest, ClientAreaForTheDesktopScale) {
  const SizeCase& c = GetParam();
  const ShownSize size = bgi::shown_size(600, 480, c.factor, c.work_width, c.work_height);
  EXPECT_EQ(size.width, c.expected.width);
  EXPECT_EQ(size.height, c.expected.height);
}

// A NaN compares false with any number, so a test such as "factor < 1" alone lets it through; an
// infinite factor passes that test too and has no size to give.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A factor that does not fit gives way to the largest one that does, with the picture's shape
// kept: 900 / 480 is 1.875, and 600 * 1.875 is 1125; 1000 / 600 is 5/3, and 480 * 5/3 is 800. The
// result never goes below 600 x 480, even where the work area is smaller. The infinite factor
// comes without a work area, so no limit can hide how it is handled.
INSTANTIATE_TEST_SUITE_P(
    Scales, ShownSizeTest,
    testing::Values(SizeCase{"at 100 percent", 1.0, 1920, 1080, {600, 480}},
                    SizeCase{"at 125 percent", 1.25, 1920, 1080, {750, 600}},
                    SizeCase{"at 150 percent", 1.5, 1920, 1080, {900, 720}},
                    SizeCase{"at 200 percent", 2.0, 3840, 2160, {1200, 960}},
                    SizeCase{"at 200 percent, work area just fits", 2.0, 1200, 960, {1200, 960}},
                    SizeCase{"at 200 percent, work area too low", 2.0, 1920, 900, {1125, 900}},
                    SizeCase{"at 200 percent, work area too narrow", 2.0, 1000, 2000, {1000, 800}},
                    SizeCase{"at 300 percent, the largest that fits", 3.0, 1920, 1080, {1350, 1080}},
                    SizeCase{"work area smaller than the picture", 2.0, 500, 400, {600, 480}},
                    SizeCase{"no work area known", 2.0, 0, 0, {1200, 960}},
                    SizeCase{"factor below 1", 0.5, 1920, 1080, {600, 480}},
                    SizeCase{"factor 0", 0.0, 1920, 1080, {600, 480}},
                    SizeCase{"factor no number", kNaN, 1920, 1080, {600, 480}},
                    SizeCase{"factor infinite", kInfinity, 0, 0, {600, 480}}));

// Every pixel its own value: row in the high half, column in the low.
std::vector<uint32_t> numbered_picture(ShownSize size) {
  std::vector<uint32_t> picture;
  // Rows follow one another without padding, as the scaler is given no pitch for its source. Row
  // 1, column 2 becomes 0x10002; the values stay distinct while both sides are under 65536.
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) picture.push_back(uint32_t(y) << 16 | uint32_t(x));
  return picture;
}

struct ScaleCase {
  ShownSize from, to;
  int extra_pitch;  // pixels past each destination row, left alone
};

std::ostream& operator<<(std::ostream& out, const ScaleCase& c) {
  return out << c.from.width << "x" << c.from.height << " to " << c.to.width << "x" << c.to.height << ", pitch +"
             << c.extra_pitch;
}

class ScalerTest : public testing::TestWithParam<ScaleCase> {};

// Checks the whole destination buffer, padding included, so a write past the end of a row shows as
// well as a wrong pixel.
TEST_P(ScalerTest, EachScreenPixelShowsItsNearestPicturePixel) {
  const ScaleCase& c = GetParam();
  PresentScaler scaler;
  scaler.set_sizes(c.from, c.to);
  // Equal sizes must report that no scaling is needed, yet scale() is still called below and has
  // to deliver the picture unchanged.
  EXPECT_EQ(scaler.scales(), c.from != c.to);
  const std::vector<uint32_t> picture = numbered_picture(c.from);
  const int pitch = c.to.width + c.extra_pitch;
  // Read as a numbered pixel this would be row 57005, far below any picture here, so it cannot be
  // mistaken for a copied one.
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  std::vector<uint32_t> screen(size_t(pitch) * c.to.height, kUntouched);
  // The pitch goes in as bytes, while the indexing here counts pixels: 1200 + 16 pixels are 4864
  // bytes.
  scaler.scale(picture.data(), screen.data(), size_t(pitch) * sizeof(uint32_t));

  int wrong = 0;
  for (int y = 0; y < c.to.height; ++y)
    for (int x = 0; x < pitch; ++x) {
      const uint32_t got = screen[size_t(y) * pitch + x];
      // Both divisions round down, and the product is taken in 64 bits before dividing. From 600
      // to 900 wide, x = 0, 1, 2, 3 show columns 0, 0, 1, 2.
      const uint32_t expected =
          x < c.to.width ? picture[size_t(int64_t{y} * c.from.height / c.to.height) * c.from.width +
                                   size_t(int64_t{x} * c.from.width / c.to.width)]
                         : kUntouched;
      // The count goes up only on a mismatch, since && stops before it otherwise. The first five
      // are reported one by one and the rest only counted, so a shifted picture does not flood the
      // log.
      if (got != expected && ++wrong <= 5)
        ADD_FAILURE() << "screen (" << x << "," << y << "): " << std::hex << got << ", expected " << expected;
    }
  EXPECT_EQ(wrong, 0);
}

// Looks at the result without the formula used above: no picture column or row may vanish, and
// none may be shown wider or taller than its neighbours by more than one pixel.
TEST_P(ScalerTest, BlocksAreTheFloorOrCeilingOfTheFactor) {
  const ScaleCase& c = GetParam();
  PresentScaler scaler;
  scaler.set_sizes(c.from, c.to);
  const std::vector<uint32_t> picture = numbered_picture(c.from);
  std::vector<uint32_t> screen(size_t(c.to.width) * c.to.height);
  scaler.scale(picture.data(), screen.data(), size_t(c.to.width) * sizeof(uint32_t));
  // Screen pixels per picture column along the top row, per picture row
  // down the left column.
  std::map<uint32_t, int> widths, heights;
  // One row and one column are enough, because the low half of a pixel names its column and the
  // high half its row.
  for (int x = 0; x < c.to.width; ++x) ++widths[screen[size_t(x)] & 0xFFFF];
  for (int y = 0; y < c.to.height; ++y) ++heights[screen[size_t(y) * c.to.width] >> 16];
  const double fx = double(c.to.width) / c.from.width, fy = double(c.to.height) / c.from.height;
  // The map holds only columns that were seen, so a smaller size means a lost one. This needs a
  // destination at least as large as the picture, which holds for the sizes listed below.
  EXPECT_EQ(widths.size(), size_t(c.from.width)) << "a picture column is missing";
  EXPECT_EQ(heights.size(), size_t(c.from.height)) << "a picture row is missing";
  // At 600 to 900 the factor is 1.5 and a column takes 1 or 2 pixels; at a whole factor such as 2,
  // floor and ceiling agree and exactly 2 is allowed.
  for (const auto& [column, width] : widths)
    EXPECT_TRUE(width == int(std::floor(fx)) || width == int(std::ceil(fx))) << "column " << column << ": " << width;
  for (const auto& [row, height] : heights)
    EXPECT_TRUE(height == int(std::floor(fy)) || height == int(std::ceil(fy))) << "row " << row << ": " << height;
}

// The small sizes can be followed by hand: from 5 to 7 wide the columns shown are 0 0 1 2 2 3 4,
// and from 3 to 5 high the rows are 0 0 1 1 2.
INSTANTIATE_TEST_SUITE_P(Sizes, ScalerTest,
                         testing::Values(ScaleCase{{600, 480}, {600, 480}, 0},    // 100 %
                                         ScaleCase{{600, 480}, {750, 600}, 0},    // 125 %
                                         ScaleCase{{600, 480}, {900, 720}, 0},    // 150 %
                                         ScaleCase{{600, 480}, {1200, 960}, 0},   // 200 %
                                         ScaleCase{{600, 480}, {1800, 1440}, 0},  // 300 %
                                         ScaleCase{{600, 480}, {2400, 1920}, 0},  // 400 %
                                         ScaleCase{{600, 480}, {960, 768}, 0},    // fitted to a work area
                                         ScaleCase{{600, 480}, {1200, 960}, 16},  // a surface's wider rows
                                         ScaleCase{{600, 480}, {900, 720}, 3},
                                         ScaleCase{{5, 3}, {7, 5}, 0},            // odd sizes
                                         ScaleCase{{1, 1}, {3, 3}, 0}));

// A window moved to a monitor of another scale: the same scaler, new maps.
TEST(ScalerResized, NewSizesTakeNewMaps) {
  PresentScaler scaler;
  const std::vector<uint32_t> picture = numbered_picture({4, 2});
  scaler.set_sizes({4, 2}, {8, 4});
  // The second call has to replace the maps of the first completely. With the column map for 8
  // left in place, the top row would start 0 0 1 1 instead of 0 0 1 2.
  scaler.set_sizes({4, 2}, {6, 3});
  std::vector<uint32_t> screen(6 * 3);
  scaler.scale(picture.data(), screen.data(), 6 * sizeof(uint32_t));
  // Columns are x * 4 / 6 and rows y * 2 / 3, both rounded down, so picture row 0 is shown twice
  // and row 1 once.
  const std::vector<uint32_t> expected = {0x0, 0x0, 0x1, 0x2, 0x2, 0x3,   //
                                          0x0, 0x0, 0x1, 0x2, 0x2, 0x3,   //
                                          0x10000, 0x10000, 0x10001, 0x10002, 0x10002, 0x10003};
  EXPECT_EQ(screen, expected);
}

}  // namespace
