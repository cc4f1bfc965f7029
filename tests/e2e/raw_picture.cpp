// SPDX-License-Identifier: MIT
#include "raw_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sstream>

namespace e2e {
namespace {

// Scales an 8-bit value to the channel's range and moves it to the channel's place. With mask 0x38
// the shift is 3 and top is 7, so 128 gives (896 + 127) / 255 = 4, placed as 0x20. A zero mask
// returns early because the loop would find no set bit to stop at.
unsigned long level_in(unsigned long mask, uint32_t value) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const unsigned long top = mask >> shift;
  return ((value * top + 127) / 255) << shift;
}

}  // namespace

std::optional<RawPicture> grab_raw(Display* x, Window w) {
  XImage* image = testx::grab_image(x, w);
  if (!image) return std::nullopt;
  RawPicture picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.depth = image->depth;
  picture.red_mask = image->red_mask;
  picture.green_mask = image->green_mask;
  picture.blue_mask = image->blue_mask;
  // Bits outside the three masks are dropped, since pixel_of() sets none of them and the two
  // values are compared whole.
  const unsigned long channels = image->red_mask | image->green_mask | image->blue_mask;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  for (int py = 0; py < picture.height; ++py)
    for (int px = 0; px < picture.width; ++px)
      picture.pixels[static_cast<size_t>(py) * picture.width + px] = XGetPixel(image, px, py) & channels;
  XDestroyImage(image);
  return picture;
}

unsigned long pixel_of(const RawPicture& picture, uint32_t rgb) {
  return level_in(picture.red_mask, rgb >> 16 & 0xff) | level_in(picture.green_mask, rgb >> 8 & 0xff) |
         level_in(picture.blue_mask, rgb & 0xff);
}

// std::hex stays in force on the stream, so the decimal depth has to be written first.
std::string describe_visual(const RawPicture& picture) {
  std::ostringstream text;
  text << "depth " << picture.depth << ", masks r 0x" << std::hex << picture.red_mask << " g 0x" << picture.green_mask
       << " b 0x" << picture.blue_mask;
  return text.str();
}

}  // namespace e2e
