// SPDX-License-Identifier: MIT
// The BGI drawing calls: colour numbers and the current colour, on top of
// the attached canvas.
#include "backend.h"
#include "ending.h"
#include "entry_hook.h"
#include "graphics.h"
#include "palette.h"
#include "pixel_call.h"

namespace bgi {
namespace {
// No window: no canvas at all, so that nothing is allocated before main
// (where a shortage could be told to no one).
Canvas* target = nullptr;
int draw_color = WHITE;
void (*frame_observer)() = nullptr;
void (*frame_waiter)(int) = nullptr;
bool frame_pacing = true;

Canvas& canvas_or_die() {
  if (!target) no_window_error();
  return *target;
}
}  // namespace

void no_window_error() {
  static const char message[] = "Drawing operation was attempted when there was no current window.";
  report_error(message);
  end_process(1);
}

// With no window, a picture of no pixels, which no pixel lands in.
Canvas::Raster drawing_raster() { return target ? target->raster() : Canvas::Raster{nullptr, 0, 0, nullptr}; }

void attach_canvas(Canvas* canvas) { target = canvas; }
Canvas* attached_canvas() { return target; }
void reset_drawing_state() { draw_color = WHITE; }
void set_frame_observer(void (*observer)()) { frame_observer = observer; }
void set_frame_waiter(void (*waiter)(int frames)) { frame_waiter = waiter; }
void set_frame_pacing(bool paced) { frame_pacing = paced; }

}  // namespace bgi

using bgi::canvas_or_die;
using bgi::rgb_of;

void putpixel(int x, int y, int color) { bgi::draw_pixel(bgi::drawing_raster(), x, y, color); }

void setcolor(int color) {
  bgi::at_entry_point();
  bgi::draw_color = color;
}

int getcolor() {
  bgi::at_entry_point();
  return bgi::draw_color;
}

void circle(int x, int y, int radius) {
  bgi::at_entry_point();
  canvas_or_die().circle(x, y, radius, rgb_of(bgi::draw_color));
}

void rectangle(int left, int top, int right, int bottom) {
  bgi::at_entry_point();
  canvas_or_die().rectangle(left, top, right, bottom, rgb_of(bgi::draw_color));
}

// The picture just before a clear is the last whole frame.
void cleardevice() {
  bgi::at_entry_point();
  bgi::Canvas& canvas = canvas_or_die();
  canvas.frame_boundary();
  canvas.clear(rgb_of(BLACK));
}

void framedone() {
  bgi::at_entry_point();
  if (!bgi::target) return;
  bgi::target->frame_boundary();
  if (bgi::frame_observer) bgi::frame_observer();
}

void framewait(int frames) {
  framedone();
  if (frames <= 0 || !bgi::frame_pacing || !bgi::frame_waiter || !bgi::target) return;
  bgi::frame_waiter(frames);
}
