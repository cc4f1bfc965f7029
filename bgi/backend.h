// SPDX-License-Identifier: MIT
// What the drawing calls and the window backend need of each other. The
// backend (the SDL window, or a test's stand-in) owns the canvas and attaches
// it as the drawing target once its window stands.
#ifndef TVHOST_BGI_BACKEND_H
#define TVHOST_BGI_BACKEND_H

#include <cstdint>

#include "canvas.h"

namespace bgi {

// Implemented by the drawing calls.
void attach_canvas(Canvas* canvas);  // nullptr detaches
Canvas* attached_canvas();
void reset_drawing_state();          // drawing colour back to WHITE
// Called at each framedone(), on the drawing thread; for benchmarks that
// run the sketch for a number of frames (an exception the observer throws
// leaves the sketch's loop through framedone: that is how they stop it),
// and for the web window, which counts frames. nullptr: none.
void set_frame_observer(void (*observer)());
// Called by framewait(frames), frames > 0, on the drawing thread after the
// frame boundary: the backend's showing of the frame and its wait for the
// game's clock (pacer.h). nullptr: framewait does not wait.
void set_frame_waiter(void (*waiter)(int frames));
// For the benchmarks alone: with pacing off, framewait marks the frame and
// returns at once, so that the unpaced frame can be measured.
void set_frame_pacing(bool paced);

// Counters of the window's presents, for measuring the layer. Times are
// steady_clock nanoseconds; a present "contains" every drawing call made
// before the copy that published its frame began.
struct PresentStats {
  uint64_t count = 0;
  uint64_t whole_frames = 0;  // of them, published at a frame boundary
  int64_t last_copy_start_ns = 0;  // the publishing copy's start
  int64_t last_start_ns = 0;       // the window's own start: its copy, then the show
  int64_t last_end_ns = 0;
  int64_t total_ns = 0;  // the window's own time (copy + show) over all presents
};
PresentStats present_stats();

// Called on the window thread with each picture it presents (width * height
// pixels, 0x00RRGGBB, as the canvas holds them) and whether it was taken at
// a frame boundary; for tests that check what the presents show. nullptr:
// none.
using PresentObserver = void (*)(const uint32_t* pixels, bool whole_frame);
void set_present_observer(PresentObserver observer);

}  // namespace bgi

#endif
