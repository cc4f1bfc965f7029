// SPDX-License-Identifier: MIT
// game/loop.cpp a third time, in a namespace of its own, on a TVout drawn
// through SDL2_gfx on SDL's software renderer: what a sketch author might
// use instead of this layer. A benchmark peer only, not a floor: SDL2_gfx
// is Debian's prebuilt library, not built with our flags. Each call is what
// a sketch author would write: circleRGBA, rectangleRGBA, and pixelRGBA
// for every screen pixel of the bitmap; the frame mark flushes the
// renderer, so that the frame's pixels are drawn by then, as the layer's
// are.
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include <cstdint>
#include <cstdlib>

#include "graphics.h"
#include "palette.h"
#include "sketch.h"

namespace bench::gfx {
#include "TVoutemul.h"
#include "loop.cpp"
}  // namespace bench::gfx

namespace bench::gfx {
namespace {

SDL_Surface* surface = nullptr;
SDL_Renderer* renderer = nullptr;

struct Rgb {
  Uint8 r, g, b;
};
Rgb rgb(int colour) {
  const uint32_t value = bgi::rgb_of(colour);
  return Rgb{Uint8(value >> 16), Uint8(value >> 8), Uint8(value)};
}

}  // namespace

void TVout::begin(int /*ntsc*/, int x, int y) {
  with = x;
  height = y;
  if (renderer) return;
  surface = SDL_CreateRGBSurfaceWithFormat(0, with * scale, height * scale, 32, SDL_PIXELFORMAT_RGB888);
  renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

// In the host's order: screen row by screen row, one pixel call each.
void TVout::bitmap(int xorg, int yorg, const uint8_t* a) {
  const int s = scale;
  const Rgb set = rgb(GREEN), clear = rgb(BLUE);
  for (int y = s * yorg; y < s * (yorg + a[1]); ++y) {
    const uint8_t* const row = a + 2 + (y - s * yorg) / s;
    for (int x = s * xorg; x < s * (xorg + a[0]); ++x) {
      const int column = (x - s * xorg) / s;
      const Rgb c = (row[column / 8] & (0x80 >> (column % 8))) ? set : clear;
      pixelRGBA(renderer, Sint16(x), Sint16(y), c.r, c.g, c.b, 255);
    }
  }
}

void TVout::set_pixel(int x, int y, int c) {
  const Rgb value = rgb(c);
  pixelRGBA(renderer, Sint16(x * scale), Sint16(y * scale), value.r, value.g, value.b, 255);
}

void TVout::draw_circle(int x, int y, int r, int c) {
  const Rgb value = rgb(c);
  circleRGBA(renderer, Sint16(x * scale), Sint16(y * scale), Sint16(r * scale), value.r, value.g, value.b, 255);
}

void TVout::draw_rect(uint8_t& x, uint8_t& y, int xx, int yy, colors c1, colors /*c2*/) {
  const Rgb value = rgb(c1);
  rectangleRGBA(renderer, Sint16(x * scale), Sint16(y * scale), Sint16(xx * scale), Sint16(yy * scale), value.r,
                value.g, value.b, 255);
}

void TVout::clear_screen() {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
}

void TVout::delay_frame(int /*frame*/) {
  SDL_RenderFlush(renderer);
  at_frame();
}

int TVout::hres() { return with; }
int TVout::vres() { return height; }

void SerialCL::begin(int /*baud*/) {}

int random(int maxr) { return std::rand() % maxr; }
int random(int minr, int maxr) { return minr + std::rand() % maxr; }

uint16_t analogRead(int /*PIN*/) { return 500; }  // no key held

}  // namespace bench::gfx

namespace bench {

bool start_gfx_sketch() {
  run_sketch_frames([] { gfx::main(); }, 0);
  return gfx::renderer != nullptr;
}
void gfx_sketch_loop() { gfx::loop(); }

}  // namespace bench
