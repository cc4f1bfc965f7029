// SPDX-License-Identifier: MIT
// The floor for the drawing costs: the same pixels the layer writes, into a
// plain uint32_t array with no atomics, no lock and no window, taking every
// shortcut the layer itself may take. Built with the layer's own flags (and
// link-time optimisation when the layer has it), in the same program.
#ifndef TVHOST_BENCH_PLAIN_PICTURE_H
#define TVHOST_BENCH_PLAIN_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

// On the floor's pixel loops: one store per pixel, as the layer makes (its
// relaxed atomic stores are never merged). Without it the compiler joins a
// bitmap's runs into vector stores and turns a black span into memset,
// which no per-pixel store of the layer can be.
#define BENCH_ONE_STORE_PER_PIXEL \
  __attribute__((optimize("no-tree-vectorize", "no-store-merging", "no-tree-loop-distribute-patterns")))

namespace bench {

// Passed by value, so that the compiler keeps its fields in registers: a
// store through pixels could otherwise alias an int member and force reloads.
struct Raster {
  uint32_t* pixels;
  int width, height;

  // One clipped store: what a single pixel call has to do at the least,
  // with the layer's own shortcut (one unsigned compare per axis). Inlined
  // into its callers, as the layer's single pixel is into the bitmap, so
  // the compiler may take the same liberties with both (a row's y tested
  // once for the row, say).
  void put(int x, int y, uint32_t rgb) const {
    if (unsigned(x) < unsigned(width) && unsigned(y) < unsigned(height))
      pixels[std::size_t(y) * width + x] = rgb;
  }
};

// The midpoint outline: without clip tests when the circle lies wholly in
// the picture, one clip test per pixel otherwise.
BENCH_ONE_STORE_PER_PIXEL void plain_circle(Raster picture, int cx, int cy, int radius, uint32_t rgb);
// Spans clipped once.
BENCH_ONE_STORE_PER_PIXEL void plain_rectangle(Raster picture, int left, int top, int right, int bottom, uint32_t rgb);
// One store per pixel: the layer's pixels are atomics, which no library
// fill may write.
BENCH_ONE_STORE_PER_PIXEL void plain_clear(Raster picture, uint32_t rgb);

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
