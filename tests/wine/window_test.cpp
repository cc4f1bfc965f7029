// SPDX-License-Identifier: MIT
// tvdemo.exe's window as the desktop sees it under Wine, its picture, and
// how it ends: on a close request, and when there is no display at all.
#include <sstream>

#include "wait.h"
#include "wine_session.h"

namespace wine {
namespace {

using WineWindow = WineTvdemo;

TEST_F(WineWindow, TitleSizeAndPlacementAreFixed) {
  ASSERT_NO_FATAL_FAILURE(launch());
  EXPECT_EQ(testx::utf8_property(x(), window(), "_NET_WM_NAME"), "Windows BGI");
  EXPECT_EQ(testx::wm_name(x(), window()), "Windows BGI");
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 480);

  const auto limits = testx::size_limits(x(), window());
  ASSERT_TRUE(limits.has_value()) << "no WM_NORMAL_HINTS";
  EXPECT_EQ(limits->min.width, 600);
  EXPECT_EQ(limits->min.height, 480);
  EXPECT_EQ(limits->max.width, 600);
  EXPECT_EQ(limits->max.height, 480);

  testx::Point outer{-1, -1};
  std::vector<unsigned long> extents;  // left, right, top, bottom
  const bool placed = testx::wait_until(
      [&] {
        extents = testx::cardinals(x(), window(), "_NET_FRAME_EXTENTS");
        if (extents.size() != 4) return false;
        const testx::Point client = testx::origin_in_root(x(), window());
        outer = {client.x - static_cast<int>(extents[0]), client.y - static_cast<int>(extents[2])};
        return outer.x == 0 && outer.y == 0;
      },
      5s);
  EXPECT_TRUE(placed) << "outer top-left at (" << outer.x << "," << outer.y << ")";
}

TEST_F(WineWindow, PictureShowsBallsAndTheChomperAtRest) {
  ASSERT_NO_FATAL_FAILURE(launch());
  testx::Picture picture;
  ASSERT_TRUE(eventually_shows(e2e::kRest, 10s, &picture))
      << "no chomper at " << e2e::to_string(e2e::kRest) << ":" << e2e::blocks_as_text(picture, e2e::kRest);
  // Ten outlines of radius 20 have over a thousand pixels; allow for
  // overlaps and for balls caught while being redrawn.
  ASSERT_TRUE(testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x(), window());
        if (grabbed) picture = *grabbed;
        return e2e::count_colour(picture, e2e::kWhite) > 300;
      },
      10s))
      << "no balls: " << e2e::count_colour(picture, e2e::kWhite) << " white pixels";
  EXPECT_GT(e2e::count_colour(picture, e2e::kBlack), 600 * 480 * 9 / 10);
  EXPECT_EQ(e2e::count_foreign(picture), 0);
}

TEST_F(WineWindow, CloseRequestEndsWithStatusZero) {
  ASSERT_NO_FATAL_FAILURE(launch());
  const int status = close_and_wait();
  EXPECT_TRUE(testx::exited_with(status, 0))
      << testx::describe_wait_status(status) << "; stderr:\n" << game_stderr();
}

TEST_F(WineWindow, WithoutDisplayReportsTheFailureAndEndsWithStatusOne) {
  testx::TempFile errors("tvdemo-exe-stderr");
  testx::SpawnOptions options = wine_options("");
  options.stderr_path = errors.path();
  // Bounded: a message box that could show would wait for a click.
  testx::ChildProcess game(wine_command(TVDEMO_EXE), options);
  const auto status = game.wait_for_exit(60s);
  ASSERT_TRUE(status.has_value()) << "tvdemo.exe still runs with no display";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  std::istringstream lines(errors.contents());
  bool reported = false;
  for (std::string line; std::getline(lines, line);)
    reported = reported || line.rfind("Could not open the window", 0) == 0;
  EXPECT_TRUE(reported) << "stderr:\n" << errors.contents();
}

}  // namespace
}  // namespace wine
