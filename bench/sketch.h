// SPDX-License-Identifier: MIT
// The game's own sketch (game/loop.cpp: its loop, its sprite table) run for
// as many frames as a benchmark asks, on one of two hosts: the real one
// (TVout on the BGI calls, the window thread live), or a stand-in TVout
// that draws the same pixels into a plain array (the floor). The sketch's
// loop never returns: at the start of each frame (TV.delay_frame) a hook
// asks whether to go on, and an exception thrown from there leaves loop().
// Each run enters loop() anew, so the balls start again from random places
// (std::rand: seed it to draw the same frames twice).
#ifndef TVHOST_BENCH_SKETCH_H
#define TVHOST_BENCH_SKETCH_H

#include "plain_picture.h"

namespace bench {

// Asked at the start of each frame: true draws one more.
struct FrameHook {
  bool (*go_on)(void* context);
  void* context;
};
void run_with_hook(void (*sketch_loop)(), FrameHook hook);

template <class GoOn>
void run_sketch_while(void (*sketch_loop)(), GoOn go_on) {
  run_with_hook(sketch_loop, FrameHook{[](void* context) { return (*static_cast<GoOn*>(context))(); }, &go_on});
}
// Runs exactly `frames` frames.
inline void run_sketch_frames(void (*sketch_loop)(), long frames) {
  run_sketch_while(sketch_loop, [&frames] { return frames-- > 0; });
}

// Called by either host at each TV.delay_frame: asks the hook, throws to
// stop. Outside a run it does nothing.
void at_frame();

// The real sketch. start_sketch turns frame pacing off and runs its main
// (TV.scale, setup: the window opens and clears) up to its first frame;
// false when no window stands.
bool start_sketch();
void real_sketch_loop();

// The same sketch source on the plain-array TVout. It draws into picture
// when that has the game's size: the floor's per-call rows share it, as the
// layer's share its one canvas, so that both sides find their picture
// equally warm in the caches.
void start_plain_sketch(Raster picture);
void plain_sketch_loop();

// The same sketch source drawn through SDL2_gfx on SDL's software renderer,
// into a surface of its own (no window): a benchmark peer. False when SDL
// gives no renderer.
bool start_gfx_sketch();
void gfx_sketch_loop();

}  // namespace bench

#endif
