// SPDX-License-Identifier: MIT
// A sketch for the browser test: whole frames for a while, then one pixel
// drawn after the last frame, then only key polling. The settle copy must
// bring that pixel to the page, and the polling must still give the
// browser its turns.
#include "graphics.h"

int main() {
  initwindow(600, 480);
  for (int frame = 0; frame < 200; ++frame) {
    cleardevice();
    setcolor(GREEN);
    rectangle(frame, 10, frame + 50, 60);
    framedone();
  }
  putpixel(300, 240, WHITE);
  for (;;) keyheld(ARROW_UP);
}
