// SPDX-License-Identifier: MIT
// The X server's own background, so that a window that never painted its
// picture shows something other than black.
#ifndef TVHOST_TESTS_WINDOW_ROOT_BACKGROUND_H
#define TVHOST_TESTS_WINDOW_ROOT_BACKGROUND_H

#include <cstdint>

#include "xwindow.h"

namespace windowtest {

// Paints the root window in one 0xRRGGBB colour (24-bit TrueColor screen).
void paint_root(Display* x, uint32_t rgb);
// One pixel of the screen as 0xRRGGBB.
uint32_t screen_pixel(Display* x, int px, int py);

}  // namespace windowtest

#endif
