// SPDX-License-Identifier: MIT
// A sketch for the browser test that animates by clearing and redrawing,
// with no frame marks: every present must show its ball, moving.
#include "graphics.h"

int main() {
  initwindow(600, 480);
  for (int x = 100;; x = x >= 500 ? 100 : x + 5) {
    cleardevice();
    setcolor(WHITE);
    circle(x, 240, 20);
  }
}
