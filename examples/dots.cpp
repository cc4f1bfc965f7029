// SPDX-License-Identifier: MIT
// A grid of dots drifting to the right, set one pixel at a time, and a line
// of text on standard output each frame.
#include <cstdio>

#include "TVoutemul.h"

TVout TV;

constexpr int kSpacing = 8;  // TV pixels between dots

int main() {
  TV.scale = 2;
  TV.begin(0, 300, 240);  // 600 x 480
  for (int frame = 0;; ++frame) {
    TV.clear_screen();
    int dots = 0;
    for (int y = 0; y < TV.vres(); y += kSpacing) {
      for (int x = frame % kSpacing; x < TV.hres(); x += kSpacing) {
        // At scale 2 this lights one screen pixel, the top-left of the
        // dot's 2 x 2 block.
        TV.set_pixel(x, y, LIGHTCYAN);
        ++dots;
      }
    }
    std::printf("frame %d: %d dots\n", frame, dots);
    TV.delay_frame(1);
  }
}
