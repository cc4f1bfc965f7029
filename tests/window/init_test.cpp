// SPDX-License-Identifier: MIT
// initwindow returns only once the window stands and shows its black
// picture: the caller may rely on it from the first drawing call on. The
// picture is grabbed over a magenta root, with the window thread's own
// repaints held back, so only initwindow's own present can make it black.
#include "window_under_test.h"

namespace windowtest {
namespace {

TEST(InitWindow, ReturnsWithTheWindowShowingItsBlackPicture) {
  ASSERT_EQ(window_under_test().background_at_return, kBackground)
      << "the screen around the window is not the test's background: an unpainted window could pass";
  ASSERT_GT(window_under_test().start_up_events_held, 0)
      << "no repaint event was held back: a repaint after initwindow returned could pass";
  const auto& picture = window_under_test().picture_at_return;
  ASSERT_TRUE(picture.has_value()) << "the window was not viewable when initwindow returned";
  ASSERT_EQ(picture->width, kWidth);
  ASSERT_EQ(picture->height, kHeight);
  size_t not_black = 0;
  for (uint32_t rgb : picture->rgb) not_black += rgb != 0;
  EXPECT_EQ(not_black, 0u);
}

}  // namespace
}  // namespace windowtest
