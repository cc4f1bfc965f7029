// SPDX-License-Identifier: MIT
// A picture drawn once, then left on screen: the sketch idles in
// delay_frame, which waits for the display and so costs no CPU. (An empty
// for (;;) {} would be undefined behaviour, which a compiler may delete.)
#include "TVoutemul.h"

TVout TV;

// An 8 x 8 bitmap: {width, height, one byte a row}, bit 7 the leftmost
// pixel. Set bits are painted GREEN, clear bits BLUE.
const uint8_t smile[] = {8, 8, 0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C};

int main() {
  TV.scale = 5;
  TV.begin(0, 120, 96);  // 600 x 480 screen pixels
  uint8_t left = 10, top = 10;
  TV.draw_rect(left, top, 109, 85, LIGHTRED, BLACK);  // (109, 85) is the far corner
  TV.draw_circle(60, 48, 30, WHITE);
  TV.bitmap(56, 44, smile);
  for (;;) TV.delay_frame(1);
}
