// SPDX-License-Identifier: MIT
#include "game_frame.h"

namespace bench {

// Each sprite starts with its width and height, then one byte per row, highest bit leftmost.
const uint8_t chomper[4][9] = {
    {8, 7, 0x3C, 0x7E, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xF8, 0xF0, 0xF8, 0x7E, 0x3C},
    {8, 7, 0x3C, 0x7E, 0xFC, 0xF0, 0xFC, 0x7E, 0x3C},
};

GameState start_game() {
  GameState game;
  for (int i = 0; i < 10; i++) {
    // Starts stay inside the bounce limits: x in 7 to 112, y in 7 to 88.
    game.x[i] = uint8_t(7 + (i * 37) % (tv_width - 14));
    game.y[i] = uint8_t(7 + (i * 23) % (tv_height - 14));
    game.xm[i] = (i & 1) ? 1 : -1;
    game.ym[i] = (i & 2) ? 1 : -1;
  }
  return game;
}

}  // namespace bench
