// SPDX-License-Identifier: MIT
#include "TVoutemul.h"

#include <cstdlib>

void TVout::begin(int /*ntsc*/, int x, int y) {
  with = x;
  height = y;
  initwindow(with * scale, height * scale, "Windows BGI", 0, 0, false, true);
}

void TVout::bitmap(int xorg, int yorg, const uint8_t* a) {
  const int s = scale;
  const int width = a[0];
  const int rows = a[1];
  const uint8_t* row = a + 2;
  for (int y = s * yorg; y < s * (yorg + rows); ++row) {
    for (int repeat = 0; repeat < s; ++repeat, ++y) {
      const uint8_t* byte = row;
      uint8_t mask = 0x80;
      for (int x = s * xorg; x < s * (xorg + width);) {
        const int color = (*byte & mask) ? GREEN : BLUE;
        for (int i = 0; i < s; ++i) putpixel(x++, y, color);
        mask >>= 1;
        if (mask == 0) {
          ++byte;
          mask = 0x80;
        }
      }
    }
  }
}

void TVout::set_pixel(int x, int y, int c) { putpixel(x * scale, y * scale, c); }

void TVout::draw_circle(int x, int y, int r, int c) {
  setcolor(c);
  circle(x * scale, y * scale, r * scale);
}

void TVout::draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors /*c2*/) {
  setcolor(c1);
  rectangle(x * scale, y * scale, xx * scale, yy * scale);
}

void TVout::clear_screen() { cleardevice(); }

// The frame just drawn is whole; the next starts. Never waits.
void TVout::delay_frame(int /*frame*/) { framedone(); }

int TVout::hres() { return with; }
int TVout::vres() { return height; }

void SerialCL::begin(int /*baud*/) {}

int random(int maxr) { return std::rand() % maxr; }
int random(int minr, int maxr) { return minr + std::rand() % maxr; }

uint16_t analogRead(int PIN) {
  // Each key is asked when its step is reached, whatever the pin.
  if (keyheld(ARROW_UP) && PIN == 0) return 10000;
  if (keyheld(ARROW_DOWN) && PIN == 0) return 1;
  if (keyheld(ARROW_LEFT) && PIN == 1) return 10000;
  if (keyheld(ARROW_RIGHT) && PIN == 1) return 1;
  return 500;
}
