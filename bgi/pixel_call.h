// SPDX-License-Identifier: MIT
// The single-pixel call, inline: putpixel is this, and the TV host's bitmap,
// which paints its area one pixel call at a time, calls it straight, so the
// pixel's path needs no link-time optimisation to be inlined there.
#ifndef TVHOST_BGI_PIXEL_CALL_H
#define TVHOST_BGI_PIXEL_CALL_H

#include "canvas.h"
#include "entry_hook.h"
#include "graphics.h"
#include "palette.h"

namespace bgi {

#ifdef TVHOST_PIXEL_THROUGH_API
// A shared libtvhost_host reaches libtvhost_bgi only through graphics.h,
// the one thing that library exports: there each pixel is a putpixel.
inline Canvas::Raster drawing_raster() { return Canvas::Raster{}; }
inline void draw_pixel(const Canvas::Raster&, int x, int y, int color) { putpixel(x, y, color); }
#else
// The drawing target's raster, for a run of pixels: the attached canvas's,
// or while none is attached a picture of no pixels, so that the common path
// asks one question, whether the pixel lands in the picture. It stays the
// same until the next initwindow on this thread.
Canvas::Raster drawing_raster();
[[noreturn]] void no_window_error();

inline void draw_pixel(const Canvas::Raster& at, int x, int y, int color) {
  at_entry_point();
  // No window opens with no pixels: an empty picture is no window.
  if (!Canvas::put_pixel(at, x, y, rgb_of(color)) && at.width == 0) no_window_error();
}
#endif

}  // namespace bgi

#endif
