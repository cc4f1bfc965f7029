// BGI colour numbers to the canvas's 0x00RRGGBB.
#ifndef TVHOST_BGI_PALETTE_H
#define TVHOST_BGI_PALETTE_H

#include <cstdint>

namespace bgi {

// 0..15: the classic sixteen colours. Anything else is taken as an RGB value
// in its low 24 bits, red in the lowest byte.
uint32_t rgb_of(int color);

}  // namespace bgi

#endif
