// SPDX-License-Identifier: MIT
// A sketch that logs a line on stdout every frame while a ball moves, as
// sketches do when their author debugs them: for the tests of how the
// process ends when nobody reads that output.
#include <cstdio>

#include "TVoutemul.h"

TVout TV;

int main() {
  TV.scale = 5;
  TV.begin(1, 120, 96);
  TV.clear_screen();
  int x = 10;
  for (long frame = 0;; ++frame) {
    TV.draw_circle(x, 48, 4, BLACK);
    x = 10 + static_cast<int>(frame % 100);
    TV.draw_circle(x, 48, 4, WHITE);
    std::printf("frame %ld: ball at %d\n", frame, x);
    TV.delay_frame(1);
  }
}
