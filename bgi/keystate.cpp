// SPDX-License-Identifier: MIT
#include "keystate.h"

#include <atomic>

#include "entry_hook.h"

namespace bgi {
namespace {
std::atomic<bool> held_keys[4];

// Guards the array index: outside ARROW_UP..ARROW_RIGHT, set_key stores nothing and key_is_held
// answers false.
bool known(arrow_key key) { return key >= ARROW_UP && key <= ARROW_RIGHT; }
}  // namespace

void set_key(arrow_key key, bool held) {
  // Relaxed is enough, as each flag stands alone and publishes no other data.
  if (known(key)) held_keys[key].store(held, std::memory_order_relaxed);
}

void release_all_keys() {
  // Cleared one by one, so a concurrent reader may still see some arrows held.
  for (auto& key : held_keys) key.store(false, std::memory_order_relaxed);
}

bool key_is_held(arrow_key key) {
  return known(key) && held_keys[key].load(std::memory_order_relaxed);
}

}  // namespace bgi

bool keyheld(arrow_key key) {
  bgi::at_entry_point();
  return bgi::key_is_held(key);
}
