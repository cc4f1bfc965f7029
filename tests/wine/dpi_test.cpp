// SPDX-License-Identifier: MIT
// tvdemo.exe at each display scaling (Wine's system DPI, which the program,
// per-monitor DPI aware, reads as its monitor's): the client area is
// 600 x 480 of the desktop's units and the picture in it sharp, and SDL's
// DPI scaling asked for in the environment changes nothing.
#include <ostream>
#include <string>

#include "dpi_setting.h"
#include "scaled_picture.h"
#include "wine_session.h"

namespace wine {
namespace {

struct DpiCase {
  int dpi;
  testx::Size client;
};

std::ostream& operator<<(std::ostream& out, const DpiCase& c) { return out << "DPI " << c.dpi; }

class WineAtDpi : public WineTvdemo, public testing::WithParamInterface<DpiCase> {
 protected:
  void SetUp() override {
    WineTvdemo::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(set_wine_dpi(display_env(), GetParam().dpi));
  }
  void TearDown() override {
    if (IsSkipped()) return;
    // The other tests run at 96 DPI; Wine's processes that read another go.
    end_wine_processes();
    set_wine_dpi(display_env(), 96);
  }
};

TEST_P(WineAtDpi, ClientAreaInTheDesktopsUnitsAndThePictureSharp) {
  const testx::Size client = GetParam().client;
  // SDL scaling the window by the DPI as well would make it larger still.
  ASSERT_NO_FATAL_FAILURE(launch({"SDL_WINDOWS_DPI_SCALING=1"}, client));
  const testx::Size size = testx::window_size(x(), window());
  EXPECT_EQ(size.width, client.width);
  EXPECT_EQ(size.height, client.height);
  testx::Picture shown, picture;
  std::string why;
  ASSERT_TRUE(e2e::wait_for_sharp_chomper(x(), window(), client, 10s, shown, picture, why))
      << "no sharp chomper at rest (last grab " << shown.width << "x" << shown.height << "); " << why << ";"
      << e2e::blocks_as_text(picture, e2e::kRest);
  e2e::expect_sharp(shown, picture);
}

INSTANTIATE_TEST_SUITE_P(Scales, WineAtDpi,
                         testing::Values(DpiCase{96, {600, 480}}, DpiCase{120, {750, 600}}, DpiCase{144, {900, 720}},
                                         DpiCase{192, {1200, 960}}),
                         [](const testing::TestParamInfo<DpiCase>& info) { return "Dpi" + std::to_string(info.param.dpi); });

}  // namespace
}  // namespace wine
