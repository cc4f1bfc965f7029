// SPDX-License-Identifier: MIT
// A window backend without a window: initwindow attaches a plain canvas and
// remembers how it was called; while a canvas is attached it refuses, as
// the real window refuses a second one.
#ifndef TVHOST_TESTS_STAND_IN_WINDOW_H
#define TVHOST_TESTS_STAND_IN_WINDOW_H

#include <string>

namespace stand_in {

struct WindowCall {
  int calls = 0;
  int width = 0, height = 0;
  std::string title;
  int left = -1, top = -1;
  bool dbflag = true, closeflag = false;
};

extern WindowCall last_window;

}  // namespace stand_in

#endif
