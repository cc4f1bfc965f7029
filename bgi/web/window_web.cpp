// SPDX-License-Identifier: MIT
// The window of the web: the page's <canvas>. No thread: the sketch runs on
// the page's thread under Asyncify and gives the browser a turn from the
// drawing calls (entry_hook.h). The picture is shown with putImageData at
// most once per animation frame, and then only whole frames: an animation
// frame asks for a picture, and the next framedone() shows it. When whole
// frames stop coming while the picture still changes (a sketch that never
// calls framedone, or stopped), the picture is shown as it stands, once a
// short settle time has passed since the last frame.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "backend.h"
#include "graphics.h"
#include "page.h"
#include "web_keys.h"
#include "web_window.h"

namespace bgi {
namespace {
constexpr double settle_ms = 100.0;

Canvas* canvas = nullptr;
bool close_ends_process = true;
std::unique_ptr<uint32_t[]> picture;  // the present's copy, turned into RGBA bytes in place
bool frame_wanted = false;            // an animation frame passed since the last present
double last_frame_done_ms = -1e300;
uint64_t frames_done = 0;
PresentStats stats;

int64_t ms_to_ns(double ms) { return static_cast<int64_t>(ms * 1e6); }

void on_picture_changed() { bgi_web_request_animation_frame(); }

// 0x00RRGGBB words to the bytes R, G, B, A that ImageData holds.
void to_rgba(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    pixels[i] = 0xff000000u | ((p >> 16) & 0xffu) | (p & 0xff00u) | ((p & 0xffu) << 16);
  }
}

void present() {
  const double start = emscripten_get_now();
  const int width = canvas->width(), height = canvas->height();
  canvas->copy_to(picture.get());
  to_rgba(picture.get(), static_cast<size_t>(width) * height);
  bgi_web_put_picture(reinterpret_cast<const uint8_t*>(picture.get()), width, height);
  frame_wanted = false;
  const double end = emscripten_get_now();
  ++stats.count;
  stats.last_copy_start_ns = ms_to_ns(start);
  stats.last_end_ns = ms_to_ns(end);
  stats.total_ns += ms_to_ns(end - start);
}

bool frames_coming(double now) { return now - last_frame_done_ms < settle_ms; }

}  // namespace

void web_frame_done() {
  ++frames_done;
  last_frame_done_ms = emscripten_get_now();
  if (frame_wanted && canvas) present();
}

PresentStats present_stats() { return stats; }

void show_error(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  bgi_web_show_error(message);
}

}  // namespace bgi

extern "C" {

// The page's animation frame. Returns whether it wants the next one too.
EMSCRIPTEN_KEEPALIVE int bgi_web_animation_frame() {
  using namespace bgi;
  if (!canvas || !canvas->dirty()) {
    frame_wanted = false;
    return 0;  // nothing new: the next change asks again
  }
  if (frames_coming(emscripten_get_now())) {
    frame_wanted = true;
    return 1;
  }
  present();
  return 0;
}

EMSCRIPTEN_KEEPALIVE void bgi_web_key(int key, int down, int keypad_is_arrows) {
  bgi::web_key(static_cast<bgi::WebKey>(key), down != 0, keypad_is_arrows != 0);
}

EMSCRIPTEN_KEEPALIVE void bgi_web_focus_lost() { bgi::web_release_all_keys(); }

// The page's Close control: a close request, as the desktop window's.
EMSCRIPTEN_KEEPALIVE void bgi_web_close() {
  if (bgi::canvas && bgi::close_ends_process) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
}

EMSCRIPTEN_KEEPALIVE double bgi_web_frames_done() { return static_cast<double>(bgi::frames_done); }

}  // extern "C"

int initwindow(int width, int height, const char* title, int /*left*/, int /*top*/, bool /*dbflag*/,
               bool closeflag) {
  using namespace bgi;
  if (canvas) {
    std::fprintf(stderr, "initwindow: a window is already open; only one is supported.\n");
    return -1;
  }
  if (width <= 0 || height <= 0) {
    show_error("Could not open the window: its width and height must be positive.");
    return -1;
  }
  if (!bgi_web_open(width, height, title ? title : "")) {
    show_error("Could not open the window: the page has no <canvas> to draw on.");
    return -1;
  }
  // Never freed: the page shows it until the program ends.
  canvas = new Canvas(width, height, on_picture_changed);
  picture.reset(new uint32_t[static_cast<size_t>(width) * height]);
  close_ends_process = closeflag;
  present();
  attach_canvas(canvas);
  reset_drawing_state();
  return 0;
}
