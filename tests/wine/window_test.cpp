// SPDX-License-Identifier: MIT
// tvdemo.exe's window as the desktop sees it under Wine, its picture, and
// how it ends: on a close request, and when there is no display at all.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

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

  // The program moves its window by the Windows frame's size (in Wine's
  // metrics a 3-pixel border and a 19-pixel caption), which Wine then puts
  // in openbox's frame: the corner lands at the difference of the two, on
  // the screen and no further in than a Windows frame. That it lands at
  // exactly (0, 0) where the frame is drawn as on Windows is desktop_test's.
  constexpr int kWindowsFrameAtMost = 24;
  testx::Point outer{-1, -1};
  std::vector<unsigned long> extents;  // left, right, top, bottom
  const bool placed = testx::wait_until(
      [&] {
        extents = testx::cardinals(x(), window(), "_NET_FRAME_EXTENTS");
        if (extents.size() != 4) return false;
        const testx::Point client = testx::origin_in_root(x(), window());
        outer = {client.x - static_cast<int>(extents[0]), client.y - static_cast<int>(extents[2])};
        return outer.x >= 0 && outer.y >= 0 && outer.x <= kWindowsFrameAtMost && outer.y <= kWindowsFrameAtMost;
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

// A GUI program's stderr goes nowhere on Windows: a failed start shows the
// "Error" box, here for a video driver that does not exist; then the
// sketch's first drawing call, with no window, shows the layer's own box.
TEST_F(WineWindow, FailedStartShowsTheErrorBoxesThenEndsWithStatusOne) {
  testx::TempFile errors("tvdemo-exe-stderr");
  testx::SpawnOptions options = wine_options(display_env());
  options.set_env.push_back("SDL_VIDEODRIVER=nonesuch");
  options.stderr_path = errors.path();
  testx::ChildProcess game(wine_command(TVDEMO_EXE), options);
  Window answered = 0;
  for (const char* box_for : {"the start's failure", "drawing with no window"}) {
    SCOPED_TRACE(box_for);
    Window box = 0;
    const bool shown = testx::wait_until(
        [&] {
          box = testx::find_client(x(), game.pid(), "Error");
          return (box != 0 && box != answered) || game.has_exited();
        },
        60s);
    ASSERT_TRUE(shown && box != 0 && box != answered)
        << "no \"Error\" box; the game " << (game.has_exited() ? "ended" : "still runs") << "; stderr:\n"
        << errors.contents();
    // Answered as a player would: Return on its one button.
    ASSERT_TRUE(testx::give_focus(x(), box, 10s)) << "the box did not get the focus";
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Return"}));
    answered = box;
  }
  const auto status = game.wait_for_exit(30s);
  ASSERT_TRUE(status.has_value()) << "the game still runs after both boxes were answered";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  const std::string lines = errors.contents();
  EXPECT_NE(lines.find("Could not open the window: the video driver set in SDL_VIDEODRIVER=nonesuch"),
            std::string::npos)
      << "stderr:\n" << lines;
  EXPECT_NE(lines.find("Drawing operation was attempted when there was no current window."), std::string::npos)
      << "stderr:\n" << lines;
}

// A display number with no X server: no socket and no lock file.
std::string unused_display() {
  for (int number = 170; number < 270; ++number) {
    const std::string n = std::to_string(number);
    if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 && access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
      return ":" + n;
  }
  return ":269";
}

// No display at all, in the shared prefix and in a fresh one (which Wine
// makes without a display: there SDL starts and only its window fails,
// with a stale Windows error for a reason). The line must name DISPLAY,
// never a Windows error text.
TEST_F(WineWindow, WithoutDisplayNamesTheDisplayAndEndsWithStatusOne) {
  const std::string unused = unused_display();
  struct Case {
    const char* what;
    std::string display_env;
    bool fresh_prefix;
    std::string cause;
  };
  const Case cases[] = {
      {"DISPLAY unset", "", false, "DISPLAY is not set, so Wine has no X display"},
      {"no X server at DISPLAY", "DISPLAY=" + unused, false,
       "Wine could not open a window on the X display at DISPLAY=" + unused},
      {"no X server at DISPLAY, a fresh prefix", "DISPLAY=" + unused, true,
       "Wine could not open a window on the X display at DISPLAY=" + unused},
  };
  for (const Case& c : cases) {
    testx::TempFile errors("tvdemo-exe-stderr");
    testx::TempDirectory fresh("wine-fresh-prefix");
    testx::SpawnOptions options = wine_options(c.display_env);
    if (c.fresh_prefix)
      for (auto& entry : options.set_env)
        if (entry.rfind("WINEPREFIX=", 0) == 0) entry = "WINEPREFIX=" + fresh.path() + "/prefix";
    options.stderr_path = errors.path();
    // Bounded: a message box that could show would wait for a click. A fresh
    // prefix is made first, which takes a while.
    testx::ChildProcess game(wine_command(TVDEMO_EXE), options);
    const auto status = game.wait_for_exit(120s);
    if (c.fresh_prefix) {
      testx::SpawnOptions ending = options;
      ending.stderr_path = "/dev/null";  // the game's stderr stays as it wrote it
      testx::run_command({wineserver_program(), "-k"}, ending, 30s);
    }
    ASSERT_TRUE(status.has_value()) << c.what << ": tvdemo.exe still runs with no display";
    EXPECT_TRUE(testx::exited_with(*status, 1)) << c.what << ": " << testx::describe_wait_status(*status);
    // A fresh prefix's own words come first; then the game's two lines.
    std::vector<std::string> lines;
    std::istringstream text(errors.contents());
    for (std::string line; std::getline(text, line);)
      if (line.rfind("wine: ", 0) != 0) lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
    const std::vector<std::string> expected = {
        "Could not open the window: no display could be reached: " + c.cause +
            ". Run it in a desktop session, or under xvfb-run.",
        "Drawing operation was attempted when there was no current window."};
    EXPECT_EQ(lines, expected) << c.what << "; stderr:\n" << errors.contents();
  }
}

}  // namespace
}  // namespace wine
