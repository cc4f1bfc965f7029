// SPDX-License-Identifier: MIT
// The game's window on an X11 desktop that scales (Xft.dpi in the server's
// resources, as such desktops publish it): the client area at 600 x 480 of
// the desktop's units, and the picture in it sharp: each picture pixel a
// whole block of the grab, the sprite's blocks 5 x f screen pixels wide.
#include <cmath>
#include <iostream>
#include <ostream>
#include <thread>

#include "scaled_picture.h"
#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

struct DesktopCase {
  const char* what;
  const char* resources;  // the RESOURCE_MANAGER string; empty: none
  testx::Size client;
};

std::ostream& operator<<(std::ostream& out, const DesktopCase& c) { return out << c.what; }

// Lengths of the runs of one colour along a screen row, from x on, while
// the colour is green or blue.
std::vector<int> sprite_runs(const testx::Picture& shown, int x, int y) {
  std::vector<int> runs;
  for (; x < shown.width; ++x) {
    const uint32_t rgb = shown.at(x, y);
    if (rgb != kGreen && rgb != kBlue) break;
    if (runs.empty() || rgb != shown.at(x - 1, y)) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

// The sprite's top row is 0x3C in every animation frame: two blue blocks,
// four green, two blue; each run n blocks, n * 5 * f screen pixels, within
// one where f is not whole.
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

class ScaledDesktop : public TvdemoSession, public testing::WithParamInterface<DesktopCase> {};

TEST_P(ScaledDesktop, ClientAreaInTheDesktopsUnitsAndThePictureSharp) {
  const DesktopCase& c = GetParam();
  testx::set_resources(x(), c.resources);
  ASSERT_NO_FATAL_FAILURE(launch());
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, c.client.width);
  EXPECT_EQ(size.height, c.client.height);
  const double factor = double(c.client.width) / 600;

  // One grab with the chomper at rest and its top row whole (a ball's
  // outline may cross it in some).
  testx::Picture shown, picture;
  Box box{};
  std::string blocks;
  const bool found = testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x(), window());
        if (!grabbed || grabbed->width != c.client.width || grabbed->height != c.client.height) return false;
        shown = *grabbed;
        picture = unscaled(shown, {600, 480});
        box = chomper_box(shown, factor);
        return shows_chomper(picture, kRest) && top_row_blocks_right(shown, box, factor, &blocks);
      },
      10s);
  ASSERT_TRUE(found) << "no sharp chomper at rest in a " << c.client.width << "x" << c.client.height
                     << " grab (last " << shown.width << "x" << shown.height << "); " << blocks << ";"
                     << blocks_as_text(picture, kRest);

  // The sprite 8 x 7 blocks of 5 x f, where the rule puts them.
  EXPECT_NEAR(box.width, 8 * kScale * factor, 1);
  EXPECT_NEAR(box.height, 7 * kScale * factor, 1);
  EXPECT_NEAR(box.left, kRest.tv_x * kScale * factor, 1);
  EXPECT_NEAR(box.top, kRest.tv_y * kScale * factor, 1);
  // Everything else: exactly the picture scaled by the rule, in the game's
  // colours only.
  std::string where;
  EXPECT_EQ(pixels_off_rule(shown, picture, &where), 0) << "screen pixels off the scaled picture at" << where;
  EXPECT_EQ(count_foreign(shown), 0) << "colours that are none of the game's: the picture was filtered";
}

INSTANTIATE_TEST_SUITE_P(
    XftDpi, ScaledDesktop,
    testing::Values(DesktopCase{"no resource", "", {600, 480}},
                    DesktopCase{"Xft.dpi 96", "Xft.dpi:\t96\n", {600, 480}},
                    DesktopCase{"Xft.dpi 120", "Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", {750, 600}},
                    DesktopCase{"Xft.dpi 144", "Xft.dpi:\t144\n", {900, 720}},
                    DesktopCase{"Xft.dpi 192", "Xft.dpi:\t192\n", {1200, 960}}));

// 300 % does not fit the 1280 x 1024 screen: the largest factor that does,
// above 2. The frame's size is known only once the window manager has
// framed it, so the client area may first take the whole screen.
using LargeScaleDesktop = TvdemoSession;

TEST_F(LargeScaleDesktop, ClientAreaNoLargerThanTheScreen) {
  testx::set_resources(x(), "Xft.dpi:\t288\n");
  ASSERT_NO_FATAL_FAILURE(launch());
  std::this_thread::sleep_for(1s);
  const testx::Size size = testx::window_size(x(), window());
  std::cout << "at 300 % on 1280x1024: " << size.width << "x" << size.height << "\n";
  EXPECT_GT(size.width, 1200);
  EXPECT_LE(size.width, 1280);
  EXPECT_LE(size.height, 1024);
  EXPECT_NEAR(size.width * 4, size.height * 5, 5) << "not the picture's shape";
}

}  // namespace
}  // namespace e2e
