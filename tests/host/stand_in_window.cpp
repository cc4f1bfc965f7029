// SPDX-License-Identifier: MIT
#include "stand_in_window.h"

#include <memory>

#include "backend.h"
#include "graphics.h"

namespace stand_in {
// Stands in for the window: initwindow records its arguments and attaches a fresh canvas.
WindowCall last_window;
}

// Like the real window, a second one is refused while one is open (a
// canvas attached), and the open one stays.
int initwindow(int width, int height, const char* title, int left, int top, bool dbflag, bool closeflag) {
  static std::unique_ptr<bgi::Canvas> canvas;
  stand_in::last_window = {stand_in::last_window.calls + 1, width, height, title, left, top, dbflag, closeflag};
  if (bgi::attached_canvas()) return -1;
  canvas = std::make_unique<bgi::Canvas>(width, height);
  bgi::attach_canvas(canvas.get());
  bgi::reset_drawing_state();
  return 0;
}
