// SPDX-License-Identifier: MIT
// Key events to held arrows: the arrow keys, and the keypad's 8, 2, 4 and 6
// while NumLock is off (then they are the keypad's arrows). Knows no window
// system: each backend names its keys in these terms.
#ifndef TVHOST_BGI_KEYS_H
#define TVHOST_BGI_KEYS_H

#include "graphics.h"

namespace bgi {

enum class Key { other, up, down, left, right, keypad_8, keypad_2, keypad_4, keypad_6 };

// Held arrows by the key that holds them, so that releasing one of two keys
// for the same arrow keeps it held. Publishes to the key state that keyheld()
// reads. Used by the window's event thread only.
class HeldArrows {
 public:
  void press(Key key, bool num_lock);
  // A release counts whatever NumLock is now: it may have been switched on
  // while the key was held.
  void release(Key key);
  void release_all();  // the window lost the focus: no release will come

 private:
  unsigned held_[4] = {};  // per arrow: bit 0 arrow key, bit 1 keypad key
};

}  // namespace bgi

#endif
