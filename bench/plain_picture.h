// SPDX-License-Identifier: MIT
// The floor for the drawing costs: the same pixel writes as the layer makes,
// into a plain uint32_t array with no atomics, no lock and no window.
#ifndef TVHOST_BENCH_PLAIN_PICTURE_H
#define TVHOST_BENCH_PLAIN_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Passed by value, so that the compiler keeps its fields in registers: a
// store through pixels could otherwise alias an int member and force reloads.
struct Raster {
  uint32_t* pixels;
  int width, height;

  // Clipped like the layer: a pixel write still has to check its bounds.
  void put(int x, int y, uint32_t rgb) const {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[std::size_t(y) * width + x] = rgb;
  }
};

void plain_circle(Raster picture, int cx, int cy, int radius, uint32_t rgb);  // the canvas's midpoint outline
void plain_rectangle(Raster picture, int left, int top, int right, int bottom, uint32_t rgb);
void plain_clear(Raster picture, uint32_t rgb);
// TVout::bitmap's loop: each TV pixel a scale x scale block of put calls.
void plain_bitmap(Raster picture, int xorg, int yorg, const uint8_t* sprite, int scale, uint32_t set_rgb,
                  uint32_t clear_rgb);

class PlainPicture {
 public:
  PlainPicture(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}
  Raster raster() { return Raster{pixels_.data(), width_, height_}; }

 private:
  int width_, height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace bench

#endif
