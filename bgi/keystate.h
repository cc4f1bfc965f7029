// SPDX-License-Identifier: MIT
// Which arrow keys are held, written by the window thread from its key
// events and read by keyheld() on the drawing thread.
#ifndef TVHOST_BGI_KEYSTATE_H
#define TVHOST_BGI_KEYSTATE_H

#include "graphics.h"

namespace bgi {

void set_key(arrow_key key, bool held);
void release_all_keys();
bool key_is_held(arrow_key key);

}  // namespace bgi

#endif
