// SPDX-License-Identifier: MIT
// BGI colour numbers to the canvas's 0x00RRGGBB.
#ifndef TVHOST_BGI_PALETTE_H
#define TVHOST_BGI_PALETTE_H

#include <cstdint>

namespace bgi {

inline constexpr uint32_t classic_colors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080,  // BLACK BLUE GREEN CYAN
    0x800000, 0x800080, 0x808000, 0xC0C0C0,  // RED MAGENTA BROWN LIGHTGRAY
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,  // DARKGRAY LIGHTBLUE LIGHTGREEN LIGHTCYAN
    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,  // LIGHTRED LIGHTMAGENTA YELLOW WHITE
};

// 0..15: the classic sixteen colours. Anything else is taken as an RGB value
// in its low 24 bits, red in the lowest byte. Inline: every pixel call asks.
inline uint32_t rgb_of(int color) {
  if (color >= 0 && color <= 15) return classic_colors[color];
  const auto bgr = static_cast<uint32_t>(color);
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

}  // namespace bgi

#endif
