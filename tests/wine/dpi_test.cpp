// SPDX-License-Identifier: MIT
// tvdemo.exe at 150 % display scaling (Wine's system DPI at 144) with
// SDL's DPI scaling asked for in the environment: the window must stay
// 600 x 480 screen pixels, one window pixel to one screen pixel.
#include "wine_session.h"

namespace wine {
namespace {

// Wine's system DPI, where its configuration program keeps it. Run on the
// display: the first Wine program of a session starts Wine's desktop
// process, which without a display leaves later programs unable to make
// windows.
void set_wine_dpi(const std::string& display_env, int dpi) {
  const int status = testx::run_command({wine_program(), "reg", "add", "HKCC\\Software\\Fonts", "/v", "LogPixels",
                                         "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                                        wine_options(display_env), 60s);
  ASSERT_EQ(status, 0) << "wine reg could not set the DPI to " << dpi;
}

class WineAt150Percent : public WineTvdemo {
 protected:
  void SetUp() override {
    WineTvdemo::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(set_wine_dpi(display_env(), 144));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The other tests run at 96 DPI; Wine's processes that read 144 go.
    end_wine_processes();
    set_wine_dpi(display_env(), 96);
  }
};

TEST_F(WineAt150Percent, EnvironmentCannotScaleTheWindow) {
  // launch() waits for a black 600 x 480 picture: a window SDL scaled by
  // the DPI is 900 x 720 and fails there.
  ASSERT_NO_FATAL_FAILURE(launch({"SDL_WINDOWS_DPI_SCALING=1"}));
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, 600);
  EXPECT_EQ(size.height, 480);
  // The sprite's blocks are five screen pixels wide: nothing stretched.
  testx::Picture picture;
  EXPECT_TRUE(eventually_shows(e2e::kRest, 10s, &picture))
      << "no chomper at " << e2e::to_string(e2e::kRest) << ":" << e2e::blocks_as_text(picture, e2e::kRest);
}

}  // namespace
}  // namespace wine
