// SPDX-License-Identifier: MIT
// One frame of the game as game/loop.cpp draws it: each of the ten balls
// erased, moved and drawn again (20 radius-20 circle outlines), the player's
// rectangle outline erased, and the 8 x 7 chomper painted at scale 5 (1,400
// single-pixel calls). The same frame drives the layer and the floor.
#ifndef TVHOST_BENCH_GAME_FRAME_H
#define TVHOST_BENCH_GAME_FRAME_H

#include <cstdint>

namespace bench {

constexpr int tv_width = 120, tv_height = 96, tv_scale = 5;
constexpr int screen_width = tv_width * tv_scale, screen_height = tv_height * tv_scale;

extern const uint8_t chomper[4][9];

struct GameState {
  uint8_t x[10], y[10];
  int8_t xm[10], ym[10];
  uint8_t px = tv_width / 2, py = tv_height / 2;
  uint8_t sprite = 0, sprite_rate = 0;
};

GameState start_game();  // the balls spread over the field, fixed from run to run

// Painter has draw_circle(x, y, r, colour), draw_rect(x, y, xx, yy, colour),
// bitmap(x, y, sprite) in TV pixels, and analog(pin) for the player's place.
template <class Painter>
void draw_frame(GameState& game, Painter& paint) {
  for (int i = 0; i < 10; i++) {
    paint.draw_circle(game.x[i], game.y[i], 4, false);
    game.x[i] += game.xm[i];
    if (game.x[i] <= 6 || game.x[i] >= tv_width - 7) {
      game.xm[i] = -game.xm[i];
      game.x[i] += game.xm[i];
    }
    game.y[i] += game.ym[i];
    if (game.y[i] <= 6 || game.y[i] >= tv_height - 7) {
      game.ym[i] = -game.ym[i];
      game.y[i] += game.ym[i];
    }
    paint.draw_circle(game.x[i], game.y[i], 4, true);
  }
  paint.draw_rect(game.px, game.py, 8, 7);
  game.px = uint8_t(paint.analog(0) / (1024 / tv_width));
  if (game.px <= 1) game.px = 2;
  else if (game.px >= tv_width - 11) game.px = tv_width - 11;
  game.py = uint8_t(paint.analog(1) / (1024 / tv_height));
  if (game.py <= 1) game.py = 2;
  else if (game.py >= tv_height - 10) game.py = tv_height - 10;
  paint.bitmap(game.px, game.py, chomper[game.sprite]);
  if (++game.sprite_rate > 3) {
    game.sprite_rate = 0;
    game.sprite = uint8_t((game.sprite + 1) % 4);
  }
}

}  // namespace bench

#endif
