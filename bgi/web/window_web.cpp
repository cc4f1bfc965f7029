// SPDX-License-Identifier: MIT
// The window of the web: the page's <canvas>. No thread: the sketch runs on
// the page's thread under Asyncify and gives the browser a turn from the
// drawing calls (entry_hook.h) and in framewait's sleep, so the page's
// events and animation frames only ever come between two drawing calls.
//
// The page shows the canvas's published frame (canvas.h) with putImageData
// at an animation frame, and only a new one: an unchanged picture costs no
// copy and no put. A paced sketch publishes its own frames at framewait
// (web_pacing.h). One that is not paced is asked for a frame at the
// animation frames while its picture changes: its next frame boundary
// publishes it, or, where it marks none, the picture between two calls is.
//
// One chain of animation frames, alive only while there is something to
// show or to ask for, plus the frame after each one shown: two frames in a
// row measure the display's refresh for the pacer, and an idle page costs
// nothing.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "backend.h"
#include "ending.h"
#include "graphics.h"
#include "keys.h"
#include "page.h"
#include "web_pacing.h"

namespace bgi {
namespace {
using Clock = Canvas::Clock;

// How long a sketch may go without marking a frame, or without coming back
// to framewait, before its picture is taken as it stands.
constexpr std::chrono::milliseconds settle_patience{100};

Canvas* canvas = nullptr;
bool close_ends_process = true;
std::unique_ptr<uint32_t[]> picture;  // the published frame, turned into RGBA bytes in place
uint64_t shown_serial = 0;            // of the published frame on the page
bool must_show = false;               // the page lost its pixels: show again, new or not
double frames_done = 0;
HeldArrows arrows;
PresentStats stats;

int64_t ns_of(double ms) { return static_cast<int64_t>(ms * 1e6); }
double ms_until(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - Clock::now()).count(); }

bool has_new_frame() { return must_show || canvas->published_serial() != shown_serial; }

// The first change after a publish, and each publish. A paced sketch's
// drawing needs no animation frame, only a look once it may have stopped
// waiting; its publish does.
void on_picture_changed() {
  if (has_new_frame() || !paced_at(Clock::now(), settle_patience))
    bgi_web_request_animation_frame();
  else
    bgi_web_animation_frame_after(ms_until(paced_until(settle_patience)));
}

// 0x00RRGGBB words to the bytes R, G, B, A that ImageData holds.
void to_rgba(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = 0xff000000u | ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
  }
}

void show_published() {
  const double start = emscripten_get_now();
  const Canvas::Published published = canvas->copy_published(picture.get());
  shown_serial = published.serial;
  must_show = false;
  const int width = canvas->width(), height = canvas->height();
  to_rgba(picture.get(), static_cast<size_t>(width) * height);
  bgi_web_put_picture(reinterpret_cast<const uint8_t*>(picture.get()), width, height);
  const double end = emscripten_get_now();
  const auto since_copy = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - published.copy_start);
  ++stats.count;
  if (published.whole_frame) ++stats.whole_frames;
  stats.last_copy_start_ns = ns_of(end) - since_copy.count();
  stats.last_start_ns = ns_of(start);
  stats.last_end_ns = ns_of(end);
  stats.total_ns += ns_of(end - start);
}

// A sketch that is not paced and whose picture changed: ask for its next
// frame. When to look again, in ms; negative: never, the next change asks.
double ask_for_frame() {
  const Clock::time_point now = Clock::now();
  if (paced_at(now, settle_patience)) return ms_until(paced_until(settle_patience));
  const std::optional<Clock::time_point> again = canvas->request_frame(now, settle_patience);
  return again ? ms_until(*again) : -1;
}

void count_frame() { ++frames_done; }

void show_error_on_page(const char* message) { bgi_web_show_error(message); }

// bgi_web.js names the keys by these numbers.
static_assert(static_cast<int>(Key::up) == 1 && static_cast<int>(Key::right) == 4 &&
                  static_cast<int>(Key::keypad_8) == 5 && static_cast<int>(Key::keypad_6) == 8,
              "bgi_web.js numbers the keys as keys.h does");

Key key_of(int number) {
  return number >= static_cast<int>(Key::up) && number <= static_cast<int>(Key::keypad_6) ? static_cast<Key>(number)
                                                                                          : Key::other;
}

}  // namespace

PresentStats present_stats() { return stats; }

}  // namespace bgi

// Called by bgi_web.js, from the page's events: always between two drawing
// calls, as the program only ever stops in a browser turn or a sleep.
extern "C" {

// The page's animation frame at time_ms (its timestamp); interval_ms: the
// time since the one before, when that one asked for this one (0
// otherwise). Returns 0 to be called at
// the next animation frame, a positive number of ms to be called at an
// animation frame after them, or a negative one to wait for the next
// change.
EMSCRIPTEN_KEEPALIVE double bgi_web_animation_frame(double time_ms, double interval_ms) {
  using namespace bgi;
  if (!canvas) return -1;
  note_animation_frame(time_ms, interval_ms);
  const double again = canvas->changed() ? ask_for_frame() : -1;
  if (!has_new_frame()) return again;
  show_published();
  return 0;  // the next one measures the refresh, and looks again
}

// The <canvas> lost its pixels (its context was lost and restored).
EMSCRIPTEN_KEEPALIVE void bgi_web_repaint() {
  bgi::must_show = true;
  bgi_web_request_animation_frame();
}

// key: a bgi::Key number; keypad_is_arrows: the event's `key` names an
// arrow, which for a keypad key means NumLock is off.
EMSCRIPTEN_KEEPALIVE void bgi_web_key(int key, int down, int keypad_is_arrows) {
  if (down)
    bgi::arrows.press(bgi::key_of(key), keypad_is_arrows == 0);
  else
    bgi::arrows.release(bgi::key_of(key));
}

EMSCRIPTEN_KEEPALIVE void bgi_web_focus_lost() { bgi::arrows.release_all(); }

// The page's Close control: a close request, as the desktop window's.
EMSCRIPTEN_KEEPALIVE void bgi_web_close() {
  if (bgi::canvas && bgi::close_ends_process) bgi::end_process(0);
}

EMSCRIPTEN_KEEPALIVE double bgi_web_frames_done() { return bgi::frames_done; }

}  // extern "C"

int initwindow(int width, int height, const char* title, int /*left*/, int /*top*/, bool /*dbflag*/,
               bool closeflag) {
  using namespace bgi;
  set_error_box(show_error_on_page);
  if (canvas) {
    std::fprintf(stderr, "initwindow: a window is already open; only one is supported.\n");
    return -1;
  }
  if (width <= 0 || height <= 0) {
    report_error("Could not open the window: its width and height must be positive.");
    return -1;
  }
  if (!bgi_web_open(width, height, title ? title : "")) {
    report_error("Could not open the window: the page has no <canvas> to draw on.");
    return -1;
  }
  // Never freed: the page shows it until the program ends.
  canvas = new Canvas(width, height, on_picture_changed);
  picture.reset(new uint32_t[static_cast<size_t>(width) * height]);
  close_ends_process = closeflag;
  set_frame_observer(count_frame);
  start_web_pacing(canvas);
  show_published();  // the black picture, before any drawing
  attach_canvas(canvas);
  reset_drawing_state();
  return 0;
}
