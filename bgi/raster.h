// SPDX-License-Identifier: MIT
// The raster algorithms of the canvas's shapes, on its pixels: one relaxed
// store a pixel, each clipped to the picture. The picture's fields come as
// arguments so that the loops hold them in registers.
#ifndef TVHOST_BGI_RASTER_H
#define TVHOST_BGI_RASTER_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace bgi::raster {

using Pixel = std::atomic<uint32_t>;

struct Picture {
  Pixel* pixels;
  int width, height;
};

// A row from x0 to x1 and a column from y0 to y1, both ends drawn.
void horizontal(Picture picture, int x0, int x1, int y, uint32_t rgb);
void vertical(Picture picture, int x, int y0, int y1, uint32_t rgb);
void fill(Picture picture, uint32_t rgb);
// The midpoint (Bresenham) outline; radius >= 0. False when it cannot
// touch the picture.
bool circle(Picture picture, int cx, int cy, int radius, uint32_t rgb);

// Copies count pixels to dst.
void copy(const Pixel* from, uint32_t* to, size_t count);

}  // namespace bgi::raster

#endif
