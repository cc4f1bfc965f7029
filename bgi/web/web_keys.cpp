// SPDX-License-Identifier: MIT
#include "web_keys.h"

#include "keystate.h"

namespace bgi {
namespace {
struct Arrow {
  arrow_key arrow;
  bool keypad;
};

bool arrow_for(WebKey key, Arrow& found) {
  switch (key) {
    case WebKey::arrow_up: found = {ARROW_UP, false}; return true;
    case WebKey::arrow_down: found = {ARROW_DOWN, false}; return true;
    case WebKey::arrow_left: found = {ARROW_LEFT, false}; return true;
    case WebKey::arrow_right: found = {ARROW_RIGHT, false}; return true;
    case WebKey::keypad_8: found = {ARROW_UP, true}; return true;
    case WebKey::keypad_2: found = {ARROW_DOWN, true}; return true;
    case WebKey::keypad_4: found = {ARROW_LEFT, true}; return true;
    case WebKey::keypad_6: found = {ARROW_RIGHT, true}; return true;
  }
  return false;
}

// Which keys hold each arrow: releasing one of two keys keeps it held.
unsigned held_by[4];
}  // namespace

void web_key(WebKey key, bool down, bool keypad_is_arrows) {
  Arrow found;
  if (!arrow_for(key, found)) return;
  // With NumLock on the keypad types digits. A release counts whatever
  // NumLock is now: it may have changed while the key was held.
  if (down && found.keypad && !keypad_is_arrows) return;
  unsigned& sources = held_by[found.arrow];
  const unsigned bit = found.keypad ? 2u : 1u;
  sources = down ? (sources | bit) : (sources & ~bit);
  set_key(found.arrow, sources != 0);
}

void web_release_all_keys() {
  for (auto& sources : held_by) sources = 0;
  release_all_keys();
}

}  // namespace bgi
