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
Canvas no_window(0, 0);
Canvas* target = &no_window;
int draw_color = WHITE;
void (*frame_observer)() = nullptr;
void (*frame_waiter)(int) = nullptr;
bool frame_pacing = true;

Canvas& canvas_or_die() {
  if (target == &no_window) no_window_error();
  return *target;
}
}  // namespace

void no_window_error() {
  static const char message[] = "Drawing operation was attempted when there was no current window.";
  report_error(message);
  end_process(1);
}

Canvas::Raster drawing_raster() { return target->raster(); }

void attach_canvas(Canvas* canvas) { target = canvas ? canvas : &no_window; }
Canvas* attached_canvas() { return target == &no_window ? nullptr : target; }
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
  if (bgi::target == &bgi::no_window) return;
  bgi::target->frame_boundary();
  if (bgi::frame_observer) bgi::frame_observer();
}

void framewait(int frames) {
  framedone();
  if (frames > 0 && bgi::frame_pacing && bgi::frame_waiter && bgi::target != &bgi::no_window)
    bgi::frame_waiter(frames);
}
