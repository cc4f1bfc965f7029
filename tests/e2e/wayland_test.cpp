// SPDX-License-Identifier: MIT
// The game on Wayland: weston runs on the test's own Xvfb (its X11
// backend), the game finds it through WAYLAND_DISPLAY alone, and the title
// bar with its close button comes from libdecor's plugin. At scale 2 the
// window is 600 x 480 of weston's units, each pixel doubled, sharp.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "scaled_picture.h"
#include "tvdemo_fixture.h"
#include "wait.h"

namespace e2e {
namespace {

constexpr int kOutputWidth = 1024, kOutputHeight = 768;
const char kSocket[] = "wayland-tvhost";

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool bright(uint32_t rgb) { return (rgb >> 16 & 0xff) > 200 && (rgb >> 8 & 0xff) > 200 && (rgb & 0xff) > 200; }

class OnWayland : public testing::Test {
 protected:
  // scale: weston's output scale; its X window is the output's size times it.
  explicit OnWayland(int scale = 1)
      : scale_(scale), server_(false, 24, scale == 1 ? "1280x1024" : "2560x1600") {}

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // libdecor's plugin starts pango, whose font-loading thread and the
    // window thread meet inside fontconfig; TSan cannot see that library
    // synchronise them and reports a race there.
    GTEST_SKIP() << "not under ThreadSanitizer: it reports a race inside fontconfig";
#endif
    if (testx::find_program("weston").empty()) GTEST_SKIP() << "weston not found: install the Debian package weston";
    testx::SpawnOptions options;
    options.unset_env = foreign_display_variables();
    options.set_env = {server_.display_env(), "XDG_RUNTIME_DIR=" + runtime_dir_.path()};
    options.stderr_path = weston_log_.path();
    // No animations: a window zooming in or the screen fading would move
    // what the test looks at and clicks.
    {
      std::ofstream config(weston_config_.path());
      config << "[core]\nidle-time=0\n[shell]\nanimation=none\nstartup-animation=none\n"
                "close-animation=none\nfocus-animation=none\n";
    }
    // weston draws its pointer over what it shows: at scale 2 the test
    // looks at every pixel of the window, so the pointer waits outside
    // weston's X window (the screen is larger) before weston starts.
    if (scale_ != 1) {
      ASSERT_EQ(testx::run_xdotool(server_.display_env(), {"mousemove", std::to_string(kOutputWidth * scale_ + 100),
                                                           std::to_string(kOutputHeight * scale_ + 30)}),
                0);
    }
    weston_ = std::make_unique<testx::ChildProcess>(
        std::vector<std::string>{"weston", "--config=" + weston_config_.path(), "--backend=x11-backend.so",
                                 std::string("--socket=") + kSocket,
                                 "--width=" + std::to_string(kOutputWidth),
                                 "--height=" + std::to_string(kOutputHeight), "--scale=" + std::to_string(scale_)},
        options);
    ASSERT_TRUE(testx::wait_until([&] { return output_window() != 0 || weston_->has_exited(); }, 20s) &&
                !weston_->has_exited())
        << "weston did not start; it printed:\n" << weston_log_.contents();
    ASSERT_TRUE(testx::wait_until([&] { return exists(runtime_dir_.path() + "/" + kSocket); }, 20s))
        << "weston made no socket; it printed:\n" << weston_log_.contents();
  }

  void TearDown() override {
    if (demo_) demo_->stop();
    if (weston_) weston_->stop();
  }

  // weston's output: the one viewable window of its size on the Xvfb.
  Window output_window() {
    for (Window w : testx::all_windows(x_.get())) {
      const testx::Size size = testx::window_size(x_.get(), w);
      if (size.width == kOutputWidth * scale_ && size.height == kOutputHeight * scale_ &&
          testx::is_viewable(x_.get(), w))
        return w;
    }
    return 0;
  }

  // The game's client area on weston's output, found from the chomper at
  // rest (its 8 x 7 blocks are all green or blue, nothing else is).
  std::optional<testx::Point> client_origin(const testx::Picture& output) {
    int left = output.width, top = output.height;
    for (int y = 0; y < output.height; ++y)
      for (int x = 0; x < output.width; ++x)
        if (output.at(x, y) == kGreen || output.at(x, y) == kBlue) left = std::min(left, x), top = std::min(top, y);
    if (left == output.width) return std::nullopt;
    return testx::Point{left - kRest.tv_x * kScale * scale_, top - kRest.tv_y * kScale * scale_};
  }

  // Starts the game with only the Wayland display to find.
  void start_game() {
    testx::SpawnOptions options;
    options.unset_env = foreign_display_variables();
    options.set_env = {"XDG_RUNTIME_DIR=" + runtime_dir_.path(), std::string("WAYLAND_DISPLAY=") + kSocket};
    options.stderr_path = demo_stderr_.path();
    demo_ = std::make_unique<testx::ChildProcess>(std::vector<std::string>{TVDEMO_PATH}, options);
  }

  // Waits for the game on weston's output, found where it stays: the shell
  // may still be placing the window.
  void wait_for_game(testx::Picture& picture, std::optional<testx::Point>& origin) {
    const Window output = output_window();
    std::optional<testx::Point> previous;
    testx::wait_until(
        [&] {
          previous = origin;
          const auto grabbed = testx::grab(x_.get(), output);
          if (grabbed) picture = *grabbed, origin = client_origin(picture);
          return origin && previous && origin->x == previous->x && origin->y == previous->y;
        },
        15s, 200ms);
    ASSERT_TRUE(origin.has_value()) << "no game on weston's output; tvdemo "
                                    << (demo_->has_exited() ? "ended" : "runs") << ", stderr:\n"
                                    << demo_stderr_.contents();
  }

  const int scale_;
  testx::XServer server_;
  testx::DisplayPtr x_ = testx::open_display(server_.display());
  testx::TempDirectory runtime_dir_{"tvdemo-runtime"};
  testx::TempFile weston_log_{"weston-log"};
  testx::TempFile weston_config_{"weston-ini"};
  testx::TempFile demo_stderr_{"tvdemo-stderr"};
  std::unique_ptr<testx::ChildProcess> weston_;
  std::unique_ptr<testx::ChildProcess> demo_;
};

TEST_F(OnWayland, TitleBarWithACloseButtonThatEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  const Window output = output_window();
  testx::Picture picture;
  std::optional<testx::Point> origin;
  ASSERT_NO_FATAL_FAILURE(wait_for_game(picture, origin));

  // The title bar: light title text and close button in a band above the
  // client area (without decorations the wallpaper is there, all mid-grey).
  ASSERT_GE(origin->y, 24) << "no room above the client area for a title bar";
  int bright_pixels = 0, rightmost_bright = -1;
  for (int y = origin->y - 24; y < origin->y; ++y) {
    for (int x = origin->x; x < origin->x + 600; ++x) {
      if (!bright(picture.at(x, y))) continue;
      ++bright_pixels;
      if (x > rightmost_bright) rightmost_bright = x;
    }
  }
  EXPECT_GT(bright_pixels, 40) << "no title text above the client area";
  ASSERT_GT(rightmost_bright, origin->x + 600 - 30) << "no close button at the right of the title bar";

  // The close button: the bright pixels near the bar's right end.
  long sum_x = 0, sum_y = 0, count = 0;
  for (int y = origin->y - 24; y < origin->y; ++y)
    for (int x = origin->x + 600 - 30; x < origin->x + 600; ++x)
      if (bright(picture.at(x, y))) sum_x += x, sum_y += y, ++count;
  ASSERT_GT(count, 0);
  const testx::Point output_at = testx::origin_in_root(x_.get(), output);
  const int click_x = output_at.x + static_cast<int>(sum_x / count);
  const int click_y = output_at.y + static_cast<int>(sum_y / count);
  testx::SpawnOptions xdotool;
  xdotool.set_env = {server_.display_env()};
  // A pointer that was already inside weston's X11 window when it appeared
  // was seen to stay at weston's own start place (its panel's launcher got
  // the clicks) until it left the window and came back. So the pointer
  // comes in from outside, and clicks again if a click was lost.
  std::optional<int> status;
  testx::wait_until(
      [&] {
        const std::string x = std::to_string(click_x), y = std::to_string(click_y);
        const std::string outside_x = std::to_string(output_at.x + kOutputWidth + 10);
        const std::string outside_y = std::to_string(output_at.y + kOutputHeight + 10);
        testx::run_command({"xdotool", "mousemove", outside_x, outside_y, "sleep", "0.1", "mousemove", x, y, "sleep",
                            "0.1", "click", "1"},
                           xdotool);
        status = demo_->wait_for_exit(1s);
        return status.has_value();
      },
      15s, 0ms);
  ASSERT_TRUE(status.has_value()) << "the close button did not end the game";
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
}

TEST_F(OnWayland, LosingTheCompositorEndsWithItsMessageAndStatusOne) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  testx::Picture picture;
  std::optional<testx::Point> origin;
  ASSERT_NO_FATAL_FAILURE(wait_for_game(picture, origin));
  kill(weston_->pid(), SIGKILL);
  const auto status = demo_->wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "tvdemo still runs without its compositor";
  EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
  EXPECT_EQ(demo_stderr_.contents(), "The display connection was lost.\n");
}

// A compositor SDL cannot take (a headless weston has no seat, and SDL's
// start crashes without one): no X server either, so the game ends with
// status 1 and says why; with an X server it plays there.
TEST(OnHeadlessWayland, TheGameSaysWhyOrUsesX11) {
  if (testx::find_program("weston").empty()) GTEST_SKIP() << "weston not found: install the Debian package weston";
  testx::TempDirectory runtime("tvdemo-runtime");
  testx::TempFile weston_log("weston-log");
  testx::SpawnOptions weston_options;
  weston_options.unset_env = foreign_display_variables();
  weston_options.set_env = {"XDG_RUNTIME_DIR=" + runtime.path()};
  weston_options.stderr_path = weston_log.path();
  testx::ChildProcess weston({"weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
                              std::string("--socket=") + kSocket},
                             weston_options);
  ASSERT_TRUE(testx::wait_until([&] { return exists(runtime.path() + "/" + kSocket) || weston.has_exited(); }, 20s) &&
              !weston.has_exited())
      << "weston made no socket; it printed:\n" << weston_log.contents();

  testx::TempFile errors("tvdemo-stderr");
  testx::SpawnOptions options = without_display(runtime);
  options.set_env.push_back(std::string("WAYLAND_DISPLAY=") + kSocket);
  options.stderr_path = errors.path();
  {
    testx::ChildProcess demo({TVDEMO_PATH}, options);
    const auto status = demo.wait_for_exit(10s);
    ASSERT_TRUE(status.has_value()) << "it still runs; stderr:\n" << errors.contents();
    EXPECT_TRUE(testx::exited_with(*status, 1)) << testx::describe_wait_status(*status);
    EXPECT_EQ(errors.contents(),
              std::string("Could not open the window: no display could be reached: DISPLAY is not set; the Wayland "
                          "compositor at WAYLAND_DISPLAY=") +
                  kSocket +
                  " cannot show the window: it offers no wl_seat. Run it in a desktop session, or under "
                  "xvfb-run.\nDrawing operation was attempted when there was no current window.\n");
  }

  testx::XServer server(false);
  testx::DisplayPtr x = testx::open_display(server.display());
  options.set_env.push_back(server.display_env());
  options.set_env.push_back("SDL_VIDEODRIVER=wayland,x11");  // Wayland first: struck, as SDL cannot take it
  testx::ChildProcess demo({TVDEMO_PATH}, options);
  const Window window = testx::wait_for_client(x.get(), demo.pid(), 10000);
  ASSERT_NE(window, 0u) << "no window on X11; stderr:\n" << errors.contents();
  testx::send_close_request(x.get(), window);
  const auto status = demo.wait_for_exit(10s);
  ASSERT_TRUE(status.has_value()) << "the close request did not end it";
  EXPECT_TRUE(testx::exited_with(*status, 0)) << testx::describe_wait_status(*status);
}

class OnWaylandAtScale2 : public OnWayland {
 protected:
  OnWaylandAtScale2() : OnWayland(2) {}
};

// weston draws the game's 600 x 480 buffer at twice its size: 1200 x 960
// pixels of its X window, each picture pixel a 2 x 2 block, and the
// compositor's own pixels right beside them.
TEST_F(OnWaylandAtScale2, WindowIs600x480InTheCompositorsUnitsAndSharp) {
  ASSERT_NO_FATAL_FAILURE(start_game());
  testx::Picture output;
  std::optional<testx::Point> origin;
  ASSERT_NO_FATAL_FAILURE(wait_for_game(output, origin));
  ASSERT_GE(origin->x, 0);
  ASSERT_LE(origin->x + 1200, output.width) << "the window lies partly off weston's output";
  ASSERT_LE(origin->y + 960, output.height) << "the window lies partly off weston's output";
  testx::Picture client;
  client.width = 1200;
  client.height = 960;
  for (int y = 0; y < client.height; ++y)
    for (int x = 0; x < client.width; ++x) client.rgb.push_back(output.at(origin->x + x, origin->y + y));
  const testx::Picture picture = unscaled(client, {600, 480});
  EXPECT_TRUE(shows_chomper(picture, kRest)) << blocks_as_text(picture, kRest);
  std::string where;
  EXPECT_EQ(pixels_off_rule(client, picture, &where), 0) << "not doubled pixel for pixel at" << where;
  EXPECT_EQ(count_foreign(client), 0) << "colours that are none of the game's: filtered, or more than the window";
  // Just past the client area, right and below, the game's black ends.
  int black_right = 0, black_below = 0;
  for (int y = 0; y < 960; ++y) black_right += output.at(origin->x + 1200, origin->y + y) == kBlack;
  if (origin->y + 960 < output.height)
    for (int x = 0; x < 1200; ++x) black_below += output.at(origin->x + x, origin->y + 960) == kBlack;
  EXPECT_LT(black_right, 960 / 2) << "the window is wider than 600 units";
  EXPECT_LT(black_below, 1200 / 2) << "the window is taller than 480 units";
}

}  // namespace
}  // namespace e2e
