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

void sleep_until_ms(double release_ms) {
  const double ms = release_ms - emscripten_get_now();
  // A sketch behind its clock keeps the turns of its drawing calls.
  if (ms <= 0) return;
  bgi_web_sleep(ms);
  // The sleep was the browser's turn: the sketch draws its next frame
  // whole before the next one.
  next_turn_ms = emscripten_get_now() + turn_every_ms;
  calls_until_clock_check = calls_per_clock_check;
}

}  // namespace bgi
