// SPDX-License-Identifier: MIT
#include "sketch.h"

#include "backend.h"

// game/loop.cpp, built into the benchmark with its main renamed.
int game_main();
void loop();

namespace bench {
namespace {

struct SketchStopped {};
FrameHook hook{nullptr, nullptr};  // go_on is nullptr while no run is on

void real_frame_done() { at_frame(); }

}  // namespace

// A frame mark outside a run (a benchmark's own drawing calling framedone)
// goes on as usual.
void at_frame() {
  if (hook.go_on && !hook.go_on(hook.context)) throw SketchStopped{};
}

void run_with_hook(void (*sketch_loop)(), FrameHook next) {
  hook = next;
  try {
    sketch_loop();
  } catch (const SketchStopped&) {
  }
  hook = FrameHook{nullptr, nullptr};
}

// Unpaced: a frame mark returns at once, so that a benchmark times the
// frame itself, not the wait for the next refresh.
bool start_sketch() {
  bgi::set_frame_pacing(false);
  bgi::set_frame_observer(real_frame_done);
  run_sketch_frames([] { game_main(); }, 0);
  return bgi::attached_canvas() != nullptr;
}

void real_sketch_loop() { loop(); }

}  // namespace bench
