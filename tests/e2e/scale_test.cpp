// SPDX-License-Identifier: MIT
// The game's window on an X11 desktop that scales (Xft.dpi in the server's
// resources, as such desktops publish it): the client area at 600 x 480 of
// the desktop's units, and the picture in it sharp: each picture pixel a
// whole block of the grab, the sprite's blocks 5 x f screen pixels wide.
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

}  // namespace
}  // namespace e2e
