// SPDX-License-Identifier: MIT
// Microcontroller services and TV output for the sketch, hosted on the BGI
// window. The sketch works in TV pixels; each is scale x scale screen pixels.
#ifndef TVHOST_TVOUTEMUL_H
#define TVHOST_TVOUTEMUL_H

#include <cstdint>

#include "graphics.h"

class TVHOST_API TVout {
  int with;    // horizontal resolution, TV pixels
  int height;  // vertical resolution, TV pixels

 public:
  int scale;  // screen pixels per TV pixel; set before begin

  void begin(int ntsc, int x, int y);  // opens the with*scale x height*scale window
  // Paints an 8-pixel-wide bitmap {width, height, row bytes...} (bit 7 is the
  // leftmost pixel) with its top-left at TV (xorg, yorg): set bits GREEN,
  // clear bits BLUE, each TV pixel a solid block.
  void bitmap(int xorg, int yorg, const uint8_t* a);
  void set_pixel(int x, int y, int c);  // the top-left screen pixel of the block only
  void draw_circle(int x, int y, int r, int c);
  // (xx, yy) is the far corner in TV pixels, not a size; c2 is not used.
  void draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors c2);
  void clear_screen();
  // Marks a whole frame, shows it, and waits until `frame` of the TV's
  // frames (1/60 s each) have passed since the last one was due
  // (framewait), whatever the display's rate. frame <= 0: no wait.
  void delay_frame(int frame);
  int hres();
  int vres();
};

class TVHOST_API SerialCL {
 public:
  void begin(int baud);  // no serial port: does nothing
};

// rand() % maxr, and minr + rand() % maxr (so up to minr + maxr - 1).
TVHOST_API int random(int maxr);
TVHOST_API int random(int minr, int maxr);

// Pin 0: 10000 with Up held, else 1 with Down held; pin 1: 10000 with Left
// held, else 1 with Right held; otherwise 500.
TVHOST_API uint16_t analogRead(int PIN);

#endif
