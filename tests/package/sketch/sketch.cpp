// SPDX-License-Identifier: MIT
// A sketch of its own on tvhost: a frame and a circle, redrawn until the
// window is closed.
#include "TVoutemul.h"

// Only the two public headers reach a sketch.
#if __has_include("canvas.h") || __has_include("backend.h") || __has_include("keystate.h") || \
    __has_include("palette.h")
#error "tvhost's internal headers are visible to its users"
#endif

TVout TV;

int main() {
  TV.scale = 4;
  TV.begin(0, 100, 80);
  TV.clear_screen();
  for (;;) {
    uint8_t left = 1, top = 1;
    TV.draw_rect(left, top, 98, 78, WHITE, BLACK);
    TV.draw_circle(50, 40, 20, WHITE);
    TV.delay_frame(1);
  }
}
