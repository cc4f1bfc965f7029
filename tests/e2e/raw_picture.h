// SPDX-License-Identifier: MIT
// A window's pixels exactly as the X server holds them, in the window's own
// visual, and the pixel a colour must become there: each channel at its
// nearest level. For checking colours on screens of few bits per channel
// without a tolerance.
#ifndef TVHOST_TESTS_E2E_RAW_PICTURE_H
#define TVHOST_TESTS_E2E_RAW_PICTURE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xwindow.h"

namespace e2e {

struct RawPicture {
  int width = 0;
  int height = 0;
  int depth = 0;
  unsigned long red_mask = 0, green_mask = 0, blue_mask = 0;
  std::vector<unsigned long> pixels;  // rows top to bottom, only the channels' bits kept
  unsigned long at(int px, int py) const { return pixels[static_cast<size_t>(py) * width + px]; }
};

// Empty when the window is not viewable or the grab fails.
std::optional<RawPicture> grab_raw(Display* x, Window w);

// The pixel of 0x00RRGGBB in the picture's visual: each 8-bit channel v at
// level (v * top + 127) / 255 of a channel whose largest level is top.
unsigned long pixel_of(const RawPicture& picture, uint32_t rgb);

// "depth 8, masks r 0x7 g 0x38 b 0xc0", for failure messages.
std::string describe_visual(const RawPicture& picture);

}  // namespace e2e

#endif
