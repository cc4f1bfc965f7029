// SPDX-License-Identifier: MIT
// The window as the desktop sees it: title, size, fixed size, placement,
// and the picture, also after minimise and restore.
#include <algorithm>

#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

using WindowTest = RunningTvdemo;

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(WindowTest, TitleIsWindowsBGI) {
  EXPECT_EQ(testx::utf8_property(x(), window(), "_NET_WM_NAME"), "Windows BGI");
  EXPECT_EQ(testx::wm_name(x(), window()), "Windows BGI");
}

// The chomper's first frame (its top row is 0x3C: two blue, four green),
// 6 x 6 pixels a bit, centred on a transparent 64 x 64 square, as ARGB.
TEST_F(WindowTest, IconIsTheChomper) {
  const std::vector<unsigned long> icon = testx::cardinals(x(), window(), "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u + 64 * 64) << "no _NET_WM_ICON: taskbars show a generic icon";
  ASSERT_EQ(icon[0], 64u);
  ASSERT_EQ(icon[1], 64u);
  const auto pixel = [&](int px, int py) { return icon[2 + size_t(py) * 64 + size_t(px)] & 0xFFFFFFFFu; };
  const int left = 8, top = 11, scale = 6;
  EXPECT_EQ(pixel(0, 0), 0u) << "the margin is transparent";
  EXPECT_EQ(pixel(left, top), 0xFF000080u) << "a clear bit is blue";
  EXPECT_EQ(pixel(left + 2 * scale, top), 0xFF008000u) << "a set bit is green";
  EXPECT_EQ(pixel(left + 2 * scale + 5, top + 2 * scale + 5), 0xFF008000u) << "row 2 is all green";
}

TEST_F(WindowTest, ClientAreaIs600By480) {
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 480);
}

TEST_F(WindowTest, SizeHintsFixTheSize) {
  const auto limits = testx::size_limits(x(), window());
  ASSERT_TRUE(limits.has_value()) << "no WM_NORMAL_HINTS";
  EXPECT_EQ(limits->min.width, 600);
  EXPECT_EQ(limits->min.height, 480);
  EXPECT_EQ(limits->max.width, 600);
  EXPECT_EQ(limits->max.height, 480);
}

TEST_F(WindowTest, WindowManagerOffersMinimiseButNeitherMaximiseNorResize) {
  std::vector<std::string> actions;
  ASSERT_TRUE(testx::wait_until(
      [&] { return !(actions = testx::atom_names(x(), window(), "_NET_WM_ALLOWED_ACTIONS")).empty(); },
      5s));
  EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_MINIMIZE"));
  EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_RESIZE"));
}

TEST_F(WindowTest, MaximiseRequestLeavesTheSize) {
  testx::request_maximise(x(), window());
  // Nothing to wait for when the request is refused: give the window
  // manager time to act on it, watching the size all along.
  bool resized = false;
  testx::wait_until(
      [&] {
        const testx::Size size = testx::window_size(x(), window());
        resized = size.width != 600 || size.height != 480;
        return resized;
      },
      1s);
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_FALSE(resized) << "now " << size.width << "x" << size.height;
}

TEST_F(WindowTest, OuterTopLeftIsAtScreenOrigin) {
  testx::Point outer{-1, -1};
  std::vector<unsigned long> extents;
  // The window may still be moved into place after it shows.
  const bool placed = testx::wait_until(
      [&] {
        extents = testx::cardinals(x(), window(), "_NET_FRAME_EXTENTS");  // left, right, top, bottom
        if (extents.size() != 4) return false;
        const testx::Point client = testx::origin_in_root(x(), window());
        outer = {client.x - static_cast<int>(extents[0]), client.y - static_cast<int>(extents[2])};
        return outer.x == 0 && outer.y == 0;
      },
      5s);
  ASSERT_EQ(extents.size(), 4u) << "no _NET_FRAME_EXTENTS";
  EXPECT_TRUE(placed) << "outer top-left at (" << outer.x << "," << outer.y << "), frame extents "
                      << extents[0] << "," << extents[1] << "," << extents[2] << "," << extents[3];
}

TEST_F(WindowTest, PictureHoldsMovingBallsAndNoOtherColours) {
  // Ten outlines of radius 20 have over a thousand pixels; allow for
  // overlaps and for balls caught while being redrawn. The game may not
  // have drawn yet when the window first shows.
  testx::Picture first;
  ASSERT_TRUE(testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x(), window());
        if (grabbed) first = *grabbed;
        return count_colour(first, kWhite) > 300;
      },
      5s))
      << "no balls: " << count_colour(first, kWhite) << " white pixels";
  ASSERT_EQ(first.width, 600);
  ASSERT_EQ(first.height, 480);
  EXPECT_EQ(count_foreign(first), 0);
  const bool moved = testx::wait_until(
      [&] {
        const auto later = testx::grab(x(), window());
        return later && later->rgb != first.rgb;
      },
      5s);
  EXPECT_TRUE(moved) << "the picture does not change";
}

TEST_F(WindowTest, ChomperRestsAtCentreAndChomps) {
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(kRest, 5s, &picture))
      << "no chomper at " << to_string(kRest) << ":" << blocks_as_text(picture, kRest);
  // Row 3's right end is green only while the mouth is shut (frames 1 and 4).
  bool seen_shut = false, seen_open = false;
  testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x(), window());
        if (grabbed && shows_chomper(*grabbed, kRest)) {
          const uint32_t mouth = block_colour(*grabbed, kRest, 3, 7);
          seen_shut = seen_shut || mouth == kGreen;
          seen_open = seen_open || mouth == kBlue;
        }
        return seen_shut && seen_open;
      },
      10s, 5ms);
  EXPECT_TRUE(seen_shut) << "mouth never seen shut";
  EXPECT_TRUE(seen_open) << "mouth never seen open";
}

TEST_F(WindowTest, ShowsTheGameAgainAfterMinimiseAndRestore) {
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(kRest, 5s, &picture));

  testx::iconify(x(), window());
  ASSERT_TRUE(testx::wait_until(
      [&] { return testx::wm_state(x(), window()) == testx::WmState::iconic && !testx::is_viewable(x(), window()); },
      5s))
      << "the window did not minimise";

  testx::activate(x(), window());
  ASSERT_TRUE(testx::wait_until(
      [&] { return testx::wm_state(x(), window()) == testx::WmState::normal && testx::is_viewable(x(), window()); },
      5s))
      << "the window did not come back";
  ASSERT_TRUE(eventually_shows(kRest, 5s, &picture))
      << "no chomper after restore:" << blocks_as_text(picture, kRest);
  EXPECT_EQ(count_foreign(picture), 0);
  EXPECT_GT(count_colour(picture, kWhite), 300);
}

}  // namespace
}  // namespace e2e
