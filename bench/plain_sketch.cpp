// SPDX-License-Identifier: MIT
// game/loop.cpp a second time, in a namespace of its own, on a TVout that
// draws into a plain array: the floor runs the very frames the layer runs.
// Each call does what the real host's does, with no lock, no atomics and
// no window: the bitmap pixel by pixel (each one clipped store of its own),
// circles and rectangles through the plain primitives.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "graphics.h"
#include "palette.h"
#include "sketch.h"

namespace bench::plain {
// The host's own declarations, and the sketch's source, inside this namespace:
// the sketch's TV is a plain::TVout whose members are defined below.
#include "TVoutemul.h"
#include "loop.cpp"
}  // namespace bench::plain

namespace bench::plain {
namespace {

std::vector<uint32_t> own_store;
Raster picture{nullptr, 0, 0};  // given by start_plain_sketch, or made by begin
bool held[4] = {false, false, false, false};  // no key: as on the real host with no key down

}  // namespace

void TVout::begin(int /*ntsc*/, int x, int y) {
  with = x;
  height = y;
  if (picture.width == with * scale && picture.height == height * scale) return;
  own_store.assign(std::size_t(with) * scale * height * scale, 0);
  picture = Raster{own_store.data(), with * scale, height * scale};
}

// In the host's order: TV pixel by TV pixel, each a scale x scale block of
// single clipped stores.
BENCH_ONE_STORE_PER_PIXEL void TVout::bitmap(int xorg, int yorg, const uint8_t* a) {
  const Raster at = picture;
  const int s = scale;
  const int columns = a[0];
  const int rows = a[1];
  // As the host paints it: screen row by screen row, each from the left.
  for (int y = s * yorg; y < s * (yorg + rows); ++y) {
    const uint8_t* const row = a + 2 + (y - s * yorg) / s;
    // Unsigned, as the host's: each pixel's byte and bit are then one shift
    // and one mask.
    uint64_t column = 0, repeat = 0;
    const uint64_t repeats = uint64_t(s);
    for (int x = s * xorg; x < s * (xorg + columns); ++x) {
      at.put(x, y, bgi::rgb_of((row[column / 8] & (0x80 >> (column % 8))) ? GREEN : BLUE));
      if (++repeat == repeats) repeat = 0, ++column;
    }
  }
}

void TVout::set_pixel(int x, int y, int c) { picture.put(x * scale, y * scale, bgi::rgb_of(c)); }

void TVout::draw_circle(int x, int y, int r, int c) {
  plain_circle(picture, x * scale, y * scale, r * scale, bgi::rgb_of(c));
}

void TVout::draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors /*c2*/) {
  plain_rectangle(picture, x * scale, y * scale, xx * scale, yy * scale, bgi::rgb_of(c1));
}

void TVout::clear_screen() { plain_clear(picture, bgi::rgb_of(BLACK)); }

void TVout::delay_frame(int /*frame*/) {
  benchmark::ClobberMemory();  // the frame's pixels are stored by now, as the layer's are
  at_frame();
}

int TVout::hres() { return with; }
int TVout::vres() { return height; }

void SerialCL::begin(int /*baud*/) {}

int random(int maxr) { return std::rand() % maxr; }
int random(int minr, int maxr) { return minr + std::rand() % maxr; }

uint16_t analogRead(int PIN) {
  if (held[ARROW_UP] && PIN == 0) return 10000;
  if (held[ARROW_DOWN] && PIN == 0) return 1;
  if (held[ARROW_LEFT] && PIN == 1) return 10000;
  if (held[ARROW_RIGHT] && PIN == 1) return 1;
  return 500;
}

}  // namespace bench::plain

namespace bench {

void start_plain_sketch(Raster picture) {
  plain::picture = picture;
  run_sketch_frames([] { plain::main(); }, 0);
}
void plain_sketch_loop() { plain::loop(); }

}  // namespace bench
