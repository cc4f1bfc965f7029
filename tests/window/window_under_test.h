// SPDX-License-Identifier: MIT
// The one real window of this test program, opened by the environment with
// initwindow before any test runs, and seen from a connection of the test's
// own.
#ifndef TVHOST_TESTS_WINDOW_WINDOW_UNDER_TEST_H
#define TVHOST_TESTS_WINDOW_WINDOW_UNDER_TEST_H

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "xwindow.h"

namespace windowtest {

constexpr int kWidth = 600;
constexpr int kHeight = 480;
constexpr uint32_t kBackground = 0xFF00FF;  // the root window's colour

struct WindowUnderTest {
  Display* x = nullptr;  // the test's connection, not the library's
  Window client = 0;     // the library's X window
  uint32_t sdl_id = 0;   // its SDL window id
  // Grabbed the moment initwindow returned; empty if it was not viewable.
  std::optional<testx::Picture> picture_at_return;
  // A screen pixel beside the window at that moment: the server's
  // background, which is not black, so that an unpainted window is seen.
  uint32_t background_at_return = 0;
  // Repaint events held back until that grab (see window_under_test.cpp).
  int start_up_events_held = 0;
};
const WindowUnderTest& window_under_test();

class WindowEnvironment : public testing::Environment {
 public:
  void SetUp() override;
};

}  // namespace windowtest

#endif
