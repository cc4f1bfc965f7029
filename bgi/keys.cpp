// SPDX-License-Identifier: MIT
#include "keys.h"

#include "keystate.h"

namespace bgi {
namespace {

struct Source {
  bool known;
  arrow_key arrow;
  unsigned bit;  // which of an arrow's keys: 1 the arrow key, 2 the keypad's
};

Source source_of(Key key) {
  switch (key) {
    case Key::up: return {true, ARROW_UP, 1};
    case Key::down: return {true, ARROW_DOWN, 1};
    case Key::left: return {true, ARROW_LEFT, 1};
    case Key::right: return {true, ARROW_RIGHT, 1};
    case Key::keypad_8: return {true, ARROW_UP, 2};
    case Key::keypad_2: return {true, ARROW_DOWN, 2};
    case Key::keypad_4: return {true, ARROW_LEFT, 2};
    case Key::keypad_6: return {true, ARROW_RIGHT, 2};
    case Key::other: break;
  }
  return {false, ARROW_UP, 0};
}

}  // namespace

void HeldArrows::press(Key key, bool num_lock) {
  const Source source = source_of(key);
  // With NumLock on the keypad types digits, which the game ignores.
  if (!source.known || (source.bit == 2 && num_lock)) return;
  held_[source.arrow] |= source.bit;
  set_key(source.arrow, true);
}

void HeldArrows::release(Key key) {
  const Source source = source_of(key);
  if (!source.known) return;
  held_[source.arrow] &= ~source.bit;
  set_key(source.arrow, held_[source.arrow] != 0);
}

void HeldArrows::release_all() {
  for (auto& sources : held_) sources = 0;
  release_all_keys();
}

}  // namespace bgi
