// SPDX-License-Identifier: MIT
#include <emscripten.h>

#include "entry_hook.h"
#include "page.h"
#include "web_turns.h"

namespace bgi {
namespace {
// Long enough that the turn (about 0.05 ms) costs little of the drawing,
// short enough that a key or an animation frame waits at most that long.
constexpr double turn_every_ms = 4.0;
constexpr int calls_per_clock_check = 64;
double next_turn_ms = 0.0;
}  // namespace

int calls_until_clock_check = calls_per_clock_check;

void browser_turn_if_due() {
  calls_until_clock_check = calls_per_clock_check;
  const double now = emscripten_get_now();
  if (now < next_turn_ms) return;
  bgi_web_yield();
  next_turn_ms = emscripten_get_now() + turn_every_ms;
}

void wait_for_animation_frames(int refreshes) {
  bgi_web_wait_animation_frames(refreshes);
  // The sketch now runs inside the animation frame: its next frame is drawn
  // and shown there, not cut in two by a turn that would push the rest of
  // it past this frame's paint.
  next_turn_ms = emscripten_get_now() + turn_every_ms;
  calls_until_clock_check = calls_per_clock_check;
}

}  // namespace bgi
