// SPDX-License-Identifier: MIT
// Watching another program's window through an Xlib connection of our own:
// its map, and small grabs of its client area.
#ifndef TVHOST_BENCH_X_WATCH_H
#define TVHOST_BENCH_X_WATCH_H

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace bench {

// The next top-level window mapped, or 0 at deadline_ns (steady clock).
// The root must have SubstructureNotifyMask selected before the program
// starts.
Window wait_for_map(Display* display, int64_t deadline_ns);

// The area's pixels as 0x00RRGGBB, rows top to bottom (a 24-bit TrueColor
// server); empty when the grab fails, e.g. once the window is gone.
std::vector<uint32_t> grab_area(Display* display, Window window, int x, int y, int width, int height);

}  // namespace bench

#endif
