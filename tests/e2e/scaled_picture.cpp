// SPDX-License-Identifier: MIT
#include "scaled_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chomper.h"
#include "wait.h"

namespace e2e {
namespace {

// The picture index a screen index shows.
int source_of(int shown_index, int shown_size, int picture_size) {
  // The product is taken in 64 bits before the division, which floors. From 600 to 750, screen
  // index 6 shows 3600 / 750 = 4 and index 7 shows 4200 / 750 = 5.
  return static_cast<int>(int64_t{shown_index} * picture_size / shown_size);
}

// The first screen index that shows a picture index.
int first_shown(int picture_index, int shown_size, int picture_size) {
  // The inverse of source_of, so it rounds up: picture index 5 at 750 over 600 starts at 6.25,
  // hence at screen index 7. The shown size must be at least the picture's; in a smaller one some
  // picture indices have no screen index of their own.
  return static_cast<int>((int64_t{picture_index} * shown_size + picture_size - 1) / picture_size);
}

// Lengths of the runs of one colour along a screen row, from x on, while
// the colour is green or blue.
std::vector<int> sprite_runs(const testx::Picture& shown, int x, int y) {
  std::vector<int> runs;
  for (; x < shown.width; ++x) {
    const uint32_t rgb = shown.at(x, y);
    // Any other colour ends the scan, so a ball's outline across the row cuts the list of runs
    // short.
    if (rgb != kGreen && rgb != kBlue) break;
    // The test for an empty list comes first, so the pixel left of the starting x is never read.
    if (runs.empty() || rgb != shown.at(x - 1, y)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

}  // namespace

// Reading one pixel a block cannot tell whether the rest of the block agrees; pixels_off_rule does
// that by scaling the result up again.
testx::Picture unscaled(const testx::Picture& shown, testx::Size picture) {
  testx::Picture out;
  out.width = picture.width;
  out.height = picture.height;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      out.rgb.push_back(shown.at(first_shown(x, shown.width, picture.width), first_shown(y, shown.height, picture.height)));
  return out;
}

testx::Picture scaled(const testx::Picture& picture, testx::Size shown) {
  testx::Picture out;
  out.width = shown.width;
  out.height = shown.height;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      out.rgb.push_back(picture.at(source_of(x, shown.width, picture.width), source_of(y, shown.height, picture.height)));
  return out;
}

// Returns the full count but names only the first five places, appended to whatever where already
// holds; where may be null.
int pixels_off_rule(const testx::Picture& shown, const testx::Picture& picture, std::string* where) {
  const testx::Picture expected = scaled(picture, {shown.width, shown.height});
  int off = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      if (shown.at(x, y) == expected.at(x, y)) continue;
      if (++off <= 5 && where)
        *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
  return off;
}

// Searching only near the resting place keeps green or blue elsewhere out of the box. The right
// and bottom limits are exclusive and cut to the grab's size.
Box chomper_box(const testx::Picture& shown, double factor) {
  const int left = int((kRest.tv_x - 1) * kScale * factor), top = int((kRest.tv_y - 1) * kScale * factor);
  const int right = std::min(shown.width, int((kRest.tv_x + kSpriteColumns + 1) * kScale * factor));
  const int bottom = std::min(shown.height, int((kRest.tv_y + kSpriteRows + 1) * kScale * factor));
  int min_x = right, min_y = bottom, max_x = -1, max_y = -1;
  for (int y = std::max(0, top); y < bottom; ++y)
    for (int x = std::max(0, left); x < right; ++x) {
      const uint32_t rgb = shown.at(x, y);
      if (rgb != kGreen && rgb != kBlue) continue;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  // max_x still at -1 means no green or blue pixel was met: the box is then empty rather than one
  // of negative size.
  if (max_x < 0) return {0, 0, 0, 0};
  return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

// Reads the row half a block below the box's top, away from the block's edges. At factor 1.25 the
// runs should be 12.5, 25 and 12.5 pixels, so 12 or 13 passes for the outer ones.
bool top_row_blocks_right(const testx::Picture& shown, const Box& box, double factor, std::string* why) {
  const std::vector<int> runs = sprite_runs(shown, box.left, box.top + int(kScale * factor / 2));
  const int blocks[] = {2, 4, 2};
  std::string seen;
  for (int run : runs) seen += " " + std::to_string(run);
  *why = "runs along the sprite's top row:" + seen;
  if (runs.size() != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (std::abs(runs[size_t(i)] - blocks[i] * kScale * factor) > 1) return false;
  return true;
}


bool wait_for_sharp_chomper(Display* x, Window window, testx::Size client, std::chrono::milliseconds timeout,
                            testx::Picture& shown, testx::Picture& picture, std::string& why) {
  const double factor = double(client.width) / 600;
  // A ball's outline may cross the sprite's top row in some grabs.
  return testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x, window);
        // The factor and the 600 x 480 reading hold only at the expected client size, so a grab of
        // another size is dropped and leaves shown and picture as they were.
        if (!grabbed || grabbed->width != client.width || grabbed->height != client.height) return false;
        shown = *grabbed;
        picture = unscaled(shown, {600, 480});
        // The row is examined only once the chomper is found, so after a timeout why may stem from
        // an earlier grab than picture, or be untouched.
        return shows_chomper(picture, kRest) && top_row_blocks_right(shown, chomper_box(shown, factor), factor, &why);
      },
      timeout);
}

// Takes the factor from the grab's own width. At 900 pixels it is 1.5, so the box should be 60
// wide and 52.5 high, and the tolerance of one accepts 52 or 53.
void expect_sharp(const testx::Picture& shown, const testx::Picture& picture) {
  const double factor = double(shown.width) / 600;
  const Box box = chomper_box(shown, factor);
  EXPECT_NEAR(box.width, 8 * kScale * factor, 1);
  EXPECT_NEAR(box.height, 7 * kScale * factor, 1);
  EXPECT_NEAR(box.left, kRest.tv_x * kScale * factor, 1);
  EXPECT_NEAR(box.top, kRest.tv_y * kScale * factor, 1);
  std::string where;
  EXPECT_EQ(pixels_off_rule(shown, picture, &where), 0) << "screen pixels off the scaled picture at" << where;
  EXPECT_EQ(count_foreign(shown), 0) << "colours that are none of the game's: the picture was filtered";
}

}  // namespace e2e
