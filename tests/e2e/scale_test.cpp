// SPDX-License-Identifier: MIT
// The game's window on an X11 desktop that scales (Xft.dpi in the server's
// resources, as such desktops publish it): the client area at 600 x 480 of
// the desktop's units, and the picture in it sharp: each picture pixel a
// whole block of the grab, the sprite's blocks 5 x f screen pixels wide.
#include <iostream>
#include <ostream>
#include <set>
#include <thread>

#include "scaled_picture.h"
#include "sketch_session.h"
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

class ScaledDesktop : public TvdemoSession, public testing::WithParamInterface<DesktopCase> {};

TEST_P(ScaledDesktop, ClientAreaInTheDesktopsUnitsAndThePictureSharp) {
  const DesktopCase& c = GetParam();
  testx::set_resources(x(), c.resources);
  ASSERT_NO_FATAL_FAILURE(launch());
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, c.client.width);
  EXPECT_EQ(size.height, c.client.height);
  testx::Picture shown, picture;
  std::string why;
  ASSERT_TRUE(wait_for_sharp_chomper(x(), window(), c.client, 10s, shown, picture, why))
      << "no sharp chomper at rest in a " << c.client.width << "x" << c.client.height << " grab (last "
      << shown.width << "x" << shown.height << "); " << why << ";" << blocks_as_text(picture, kRest);
  expect_sharp(shown, picture);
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

// A sketch that clears and redraws its moving circle each frame, scaled:
// every grab shows one whole circle and nothing of an earlier one, and the
// circle moves, so every part of the picture that changed reached the
// screen.
class ScaledFrames : public SketchSession {};

TEST_F(ScaledFrames, EachGrabShowsTheCircleAndNothingOfAnEarlierOne) {
  testx::set_resources(x_.get(), "Xft.dpi:\t192\n");
  ASSERT_NO_FATAL_FAILURE(start({FRAMES_SKETCH_PATH, "clear-mark"}));
  const testx::Size size = testx::window_size(x_.get(), window_);
  ASSERT_EQ(size.width, 1200);
  ASSERT_EQ(size.height, 960);
  const size_t circle_pixels = testx::circle_outline(10 * kScale).size();
  int whole_circles = 0, grabs = 0;
  std::set<int> places;  // screen x of the circle's centre
  for (const testx::Picture& shown : grab_many(100)) {
    if (shown.width != size.width || shown.height != size.height) continue;
    ++grabs;
    const testx::Picture picture = unscaled(shown, {600, 480});
    std::string where;
    EXPECT_EQ(pixels_off_rule(shown, picture, &where), 0) << "grab " << grabs << ": off the scaled picture at" << where;
    const int white = count_colour(picture, kWhite);
    EXPECT_LE(size_t(white), circle_pixels) << "grab " << grabs << ": white left of an earlier circle";
    const int at = circle_at(picture, kWhite);
    whole_circles += size_t(white) == circle_pixels && at >= 0;
    if (at >= 0) places.insert(at);
  }
  EXPECT_GE(grabs, 90);
  EXPECT_GE(places.size(), 20u) << "the circle hardly moved on screen";
  EXPECT_GE(whole_circles, grabs * 9 / 10) << "of " << grabs << " grabs";
}

}  // namespace
}  // namespace e2e
