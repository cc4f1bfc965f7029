// SPDX-License-Identifier: MIT
// The two ways a benchmark draws the game's frame: through the real layer
// (TVout on the BGI calls, window thread live) or into the plain floor array.
#ifndef TVHOST_BENCH_PAINTERS_H
#define TVHOST_BENCH_PAINTERS_H

#include "TVoutemul.h"
#include "game_frame.h"
#include "plain_picture.h"

namespace bench {

// The BGI palette's values, so the floor writes what the layer writes.
constexpr uint32_t black_rgb = 0x000000, white_rgb = 0xFFFFFF, green_rgb = 0x008000, blue_rgb = 0x000080;

struct LayerPainter {
  TVout& tv;
  void draw_circle(int x, int y, int r, bool lit) { tv.draw_circle(x, y, r, lit ? WHITE : BLACK); }
  void draw_rect(uint8_t& x, uint8_t& y, int xx, int yy) { tv.draw_rect(x, y, xx, yy, BLACK, BLACK); }
  void bitmap(int x, int y, const uint8_t* sprite) { tv.bitmap(x, y, sprite); }
  int analog(int pin) { return analogRead(pin); }
};

struct FloorPainter {
  Raster picture;
  void draw_circle(int x, int y, int r, bool lit) {
    plain_circle(picture, x * tv_scale, y * tv_scale, r * tv_scale, lit ? white_rgb : black_rgb);
  }
  void draw_rect(int x, int y, int xx, int yy) {
    plain_rectangle(picture, x * tv_scale, y * tv_scale, xx * tv_scale, yy * tv_scale, black_rgb);
  }
  void bitmap(int x, int y, const uint8_t* sprite) {
    plain_bitmap(picture, x, y, sprite, tv_scale, green_rgb, blue_rgb);
  }
  int analog(int) { return 500; }  // no key held, as analogRead says
};

// Opens the game's 600 x 480 "Windows BGI" window through TVout::begin, as
// the game does. Returns nullptr (the reason is on stderr) when it failed.
TVout* open_game_window();

}  // namespace bench

#endif
