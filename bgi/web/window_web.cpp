// SPDX-License-Identifier: MIT
// The window of the web: the page's <canvas>. No thread: the sketch runs on
// the page's thread under Asyncify and gives the browser a turn from the
// drawing calls (entry_hook.h), so the page's events and animation frames
// only ever come between two drawing calls.
//
// The picture is shown with putImageData at most once per animation frame,
// and only whole frames, taken as the desktop window takes them: an
// animation frame asks the canvas for the picture, the sketch's next frame
// boundary (framedone, the start of cleardevice) copies it aside, and the
// next animation frame shows it and asks again. A sketch that marks no
// frames, or has stopped marking them for settle_patience, is copied as it
// stands between two calls; with one thread that copy is never torn.
//
// A paced sketch (framewait, that is TV.delay_frame) shows its own frames:
// at framewait the picture is a whole frame, so it is shown there and the
// sketch sleeps until the page's next animation frame(s), and draws its
// next frame inside that one. The browser then sets the pace: one picture a
// refresh, and none in a hidden tab, where animation frames stop.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "backend.h"
#include "ending.h"
#include "graphics.h"
#include "keys.h"
#include "page.h"
#include "web_turns.h"

namespace bgi {
namespace {
constexpr std::chrono::milliseconds settle_patience{100};
constexpr double settle_patience_ms = std::chrono::duration<double, std::milli>(settle_patience).count();

Canvas* canvas = nullptr;
bool close_ends_process = true;
std::unique_ptr<uint32_t[]> picture;  // the present's copy, turned into RGBA bytes in place
bool frame_pending = false;           // the canvas owes us a frame from its next boundary
double frames_done = 0;
HeldArrows arrows;
PresentStats stats;
double last_paced_wait_ms = -1e12;  // when the sketch last came back from framewait's wait

int64_t ns_of(double ms) { return static_cast<int64_t>(ms * 1e6); }

void on_picture_changed() { bgi_web_request_animation_frame(); }

// 0x00RRGGBB words to the bytes R, G, B, A that ImageData holds.
void to_rgba(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = 0xff000000u | ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
  }
}

void show(Canvas::Clock::time_point copy_start) {
  const double start = emscripten_get_now();
  const int width = canvas->width(), height = canvas->height();
  to_rgba(picture.get(), static_cast<size_t>(width) * height);
  bgi_web_put_picture(reinterpret_cast<const uint8_t*>(picture.get()), width, height);
  const double end = emscripten_get_now();
  const auto since_copy = std::chrono::duration_cast<std::chrono::nanoseconds>(Canvas::Clock::now() - copy_start);
  ++stats.count;
  stats.last_copy_start_ns = ns_of(end) - since_copy.count();
  stats.last_end_ns = ns_of(end);
  stats.total_ns += ns_of(end - start);
}

// Whether the page should come back at its next animation frame.
bool take_and_show() {
  const Canvas::Taken taken = canvas->take_picture(picture.get(), Canvas::Clock::now(), settle_patience);
  frame_pending = taken.outcome == Canvas::Outcome::pending;
  if (frame_pending) return true;
  show(taken.copy_start);
  if (taken.outcome == Canvas::Outcome::whole_frame) {
    // Ask for the next frame now, so that the sketch's next boundary fills
    // it before the next animation frame.
    frame_pending = canvas->take_picture(picture.get(), Canvas::Clock::now(), settle_patience).outcome ==
                    Canvas::Outcome::pending;
  }
  return frame_pending || canvas->changed();
}

void count_frame() { ++frames_done; }

// A sketch that waited lately shows its frames itself; one that stops
// waiting falls back to the animation frames' takes after settle_patience.
bool paced_recently() { return emscripten_get_now() - last_paced_wait_ms < settle_patience_ms; }

// framewait's wait, right after the frame boundary: the picture is a whole
// frame now.
void show_frame_and_wait(int refreshes) {
  const Canvas::Clock::time_point copy_start = Canvas::Clock::now();
  if (frame_pending) {
    // A take asked for this frame before the sketch paced itself: the
    // boundary has just copied it aside, and the take brings that copy.
    const Canvas::Taken taken = canvas->take_picture(picture.get(), copy_start, settle_patience);
    frame_pending = taken.outcome == Canvas::Outcome::pending;
    if (frame_pending) canvas->copy_to(picture.get());
    show(frame_pending ? copy_start : taken.copy_start);
  } else {
    canvas->copy_to(picture.get());
    show(copy_start);
  }
  ++stats.whole_frames;
  last_paced_wait_ms = emscripten_get_now();
  wait_for_animation_frames(refreshes);
  last_paced_wait_ms = emscripten_get_now();
}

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
// calls, as the program only ever stops in a browser turn.
extern "C" {

// The page's animation frame. Returns whether it wants the next one too.
EMSCRIPTEN_KEEPALIVE int bgi_web_animation_frame() {
  using namespace bgi;
  if (!canvas || (!canvas->changed() && !frame_pending)) return 0;  // the next change asks again
  if (paced_recently()) return 1;  // the sketch shows its own frames; look again in case it stops
  return take_and_show() ? 1 : 0;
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
  set_refresh_waiter(show_frame_and_wait);
  const Canvas::Clock::time_point first_copy = Canvas::Clock::now();
  canvas->copy_to(picture.get());
  show(first_copy);  // the black picture, before any drawing
  attach_canvas(canvas);
  reset_drawing_state();
  return 0;
}
