// SPDX-License-Identifier: MIT
// A ball bouncing inside a frame: the picture is cleared and drawn again
// each frame, and delay_frame(1) paces it at the TV's 60 frames a second.
#include "TVoutemul.h"

TVout TV;

int main() {
  TV.scale = 4;            // each TV pixel is a 4 x 4 block of screen pixels
  TV.begin(0, 150, 120);   // a 600 x 480 window
  int x = 20, y = 30, dx = 1, dy = 1;
  for (;;) {
    TV.clear_screen();
    uint8_t left = 0, top = 0;  // draw_rect takes its first corner by reference
    TV.draw_rect(left, top, TV.hres() - 1, TV.vres() - 1, WHITE, BLACK);
    TV.draw_circle(x, y, 8, YELLOW);
    if (x + dx < 9 || x + dx > TV.hres() - 10) dx = -dx;
    if (y + dy < 9 || y + dy > TV.vres() - 10) dy = -dy;
    x += dx;
    y += dy;
    TV.delay_frame(1);
  }
}
