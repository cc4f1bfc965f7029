// SPDX-License-Identifier: MIT
// tvdemo.exe in Wine's virtual desktop (explorer /desktop), where Wine draws
// the window frames itself, as Windows does, instead of a window manager:
// asked for (0, 0), the outer corner of the frame must be there, with the
// title bar on the screen above the client area; at 100 % and at 150 %,
// where the client area is 900 x 720.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "dpi_setting.h"
#include "scaled_picture.h"
#include "wait.h"
#include "wine_session.h"

namespace wine {
namespace {

// The X window of the named desktop, once it is there.
Window find_desktop(Display* x, const std::string& name, testx::Size desktop_size) {
  for (Window w : testx::all_windows(x)) {
    const testx::Size size = testx::window_size(x, w);
    if (testx::wm_name(x, w).rfind(name, 0) == 0 && size.width == desktop_size.width &&
        size.height == desktop_size.height && testx::is_viewable(x, w))
      return w;
  }
  return 0;
}

// The client area's origin on the desktop, from the sprite's top row, 0x3C
// in every frame: two blue blocks, then green ones, each block 5 x factor
// screen pixels. The icon in the title bar is the chomper too, but smaller
// than one block a pixel.
std::optional<testx::Point> client_origin(const testx::Picture& desktop, double factor) {
  const int block = int(e2e::kScale * factor);  // the narrowest block
  for (int y = 0; y + block <= desktop.height; ++y)
    for (int x = 2 * block; x + block <= desktop.width; ++x) {
      bool found = desktop.at(x - 2 * block, y) == e2e::kBlue && desktop.at(x - 1, y) == e2e::kBlue;
      for (int i = 0; found && i < block; ++i)
        found = desktop.at(x + i, y) == e2e::kGreen && desktop.at(x, y + i) == e2e::kGreen;
      if (found)
        return testx::Point{x - int(std::lround((e2e::kRest.tv_x + 2) * e2e::kScale * factor)),
                            y - int(std::lround(e2e::kRest.tv_y * e2e::kScale * factor))};
    }
  return std::nullopt;
}

// The grab as a PPM file beside the test program, for a failure to be looked at.
std::string save_ppm(const testx::Picture& picture, const std::string& name) {
  const std::string path = name + ".ppm";
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (uint32_t rgb : picture.rgb) out.put(char(rgb >> 16)).put(char(rgb >> 8)).put(char(rgb));
  return std::filesystem::absolute(path).string();
}

testx::Picture crop(const testx::Picture& from, testx::Point origin, testx::Size size) {
  testx::Picture out;
  out.width = size.width;
  out.height = size.height;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      const int fx = origin.x + x, fy = origin.y + y;
      const bool inside = fx >= 0 && fy >= 0 && fx < from.width && fy < from.height;
      out.rgb.push_back(inside ? from.at(fx, fy) : 0xFF00FF);
    }
  return out;
}

// tvdemo.exe in a desktop of the given size, its client area of the given
// size at DPI 96 x factor (the prefix's DPI set by the caller).
void expect_outer_corner_at_origin(Display* x, const std::string& display_env, testx::Size desktop_size,
                                   testx::Size client_size) {
  const int kDesktopWidth = desktop_size.width, kDesktopHeight = desktop_size.height;
  const int kClientWidth = client_size.width, kClientHeight = client_size.height;
  const double factor = double(kClientWidth) / 600;
  const std::string name = "tvdemo-test";
  testx::SpawnOptions options = wine_options(display_env);
  testx::TempFile errors("tvdemo-desktop-stderr");
  options.stderr_path = errors.path();
  testx::ChildProcess desktop_run(
      {wine_program(), "explorer", "/desktop=" + name + "," + std::to_string(kDesktopWidth) + "x" +
                                       std::to_string(kDesktopHeight),
       TVDEMO_EXE},
      options);
  struct EndAll {
    ~EndAll() { end_wine_processes(); }
  } end_all;

  Window desktop = 0;
  ASSERT_TRUE(testx::wait_until([&] { return (desktop = find_desktop(x, name, desktop_size)) != 0; }, 60s))
      << "no Wine desktop window; stderr:\n" << errors.contents();

  // The frame and the chomper at rest, in one grab of the whole desktop.
  testx::Picture picture;
  std::optional<testx::Point> client;
  const bool shown = testx::wait_until(
      [&] {
        const auto grabbed = testx::grab(x, desktop);
        if (!grabbed) return false;
        picture = *grabbed;
        client = client_origin(picture, factor);
        return client && e2e::shows_chomper(e2e::unscaled(crop(picture, *client, client_size), {600, 480}),
                                            e2e::kRest);
      },
      60s);
  ASSERT_TRUE(shown) << "no chomper at rest on the desktop (the last grab: " << save_ppm(picture, "desktop-grab")
                     << "); stderr:\n" << errors.contents();
  const int left = client->x, top = client->y;
  std::cout << "Wine desktop: client area at (" << left << "," << top << ")\n";

  // A title bar above the client area and a border beside it: the client
  // starts lower than it starts to the right.
  EXPECT_GT(left, 0) << "the left border is off the screen";
  EXPECT_GT(top, left) << "the title bar is off the screen: client area at (" << left << "," << top
                       << "); the grab: " << save_ppm(picture, "desktop-grab");

  // The frame's outer corner at (0, 0): its left column and top row are
  // frame, not desktop, and it is as wide on the right as on the left and as
  // deep at the bottom, so nothing of it lies off the screen.
  const uint32_t background = picture.at(kDesktopWidth - 1, kDesktopHeight / 2);
  const int right = left + kClientWidth, bottom = top + kClientHeight;  // one past the client
  EXPECT_NE(picture.at(0, 0), background) << "desktop at (0, 0): the frame starts further in";
  EXPECT_NE(picture.at(0, top + kClientHeight / 2), background) << "no frame in the desktop's left column";
  EXPECT_NE(picture.at(left + kClientWidth / 2, 0), background) << "no title bar in the desktop's top row";
  EXPECT_NE(picture.at(right + left - 1, top + kClientHeight / 2), background) << "right border narrower than left";
  EXPECT_EQ(picture.at(right + left, top + kClientHeight / 2), background) << "right border wider than left";
  EXPECT_NE(picture.at(left + kClientWidth / 2, bottom + left - 1), background) << "bottom border narrower";
  EXPECT_EQ(picture.at(left + kClientWidth / 2, bottom + left), background) << "bottom border wider";
}

using WineDesktop = WineTvdemo;

TEST_F(WineDesktop, OuterCornerAtOriginWithTheTitleBarOnScreen) {
  expect_outer_corner_at_origin(x(), display_env(), {1024, 768}, {600, 480});
}

// The window grows by the DPI from its corner: the corner stays at (0, 0).
TEST_F(WineDesktop, OuterCornerAtOriginAt150Percent) {
  ASSERT_NO_FATAL_FAILURE(set_wine_dpi(display_env(), 144));
  struct BackTo96 {
    std::string display_env;
    ~BackTo96() {
      end_wine_processes();
      set_wine_dpi(display_env, 96);
    }
  } back_to_96{display_env()};
  expect_outer_corner_at_origin(x(), display_env(), {1200, 900}, {900, 720});
}

}  // namespace
}  // namespace wine
