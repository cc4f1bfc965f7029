// SPDX-License-Identifier: MIT
// The browser's turn. On a page the sketch's loop runs on the page's only
// thread, so every drawing call starts here: about every 4 ms the loop
// stops (Asyncify unwinds it) and the browser handles events and paints.
// Only at the start of a call, so the page never sees half a shape.
#ifndef TVHOST_BGI_ENTRY_HOOK_H
#define TVHOST_BGI_ENTRY_HOOK_H

namespace bgi {

// Calls left before the clock is read again: a clock read is a call into
// the page, a few times dearer than a single pixel.
extern int calls_until_clock_check;
void browser_turn_if_due();

inline void at_entry_point() {
  if (--calls_until_clock_check <= 0) browser_turn_if_due();
}

}  // namespace bgi

#endif
