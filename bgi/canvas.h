// SPDX-License-Identifier: MIT
// The off-screen picture the window shows. Knows nothing of windows: it is
// drawn into by one thread (the sketch's) and copied out by another.
//
// Pixel format: 0x00RRGGBB in a std::atomic<uint32_t>, rows top to bottom,
// no padding. Every call clips to the picture.
//
// Sharing, in three rules:
// - A single pixel is one relaxed store and takes no lock.
// - Calls that touch many pixels (shapes, clear) and copies hold the
//   canvas's lock, so a copy never shows half a shape. A copy that waits
//   for it gets the picture before the next shape, so no sketch can starve
//   the window however it draws.
// - "changed" is one atomic word: set by every drawing call, cleared by a
//   copy before it reads the picture, so a call made during a copy leaves
//   the picture changed for the next one. The first change after a copy
//   calls on_change, which wakes the window. A relaxed single pixel gives
//   no order against a copy: one stored as a copy starts may read the word
//   still set and miss that copy; the window's settle copy, a refresh after
//   the last, brings it (schedule.h).
//
// Whole frames (frames.cpp): the canvas keeps one published frame, the
// picture the window shows, and shows again whenever it loses its pixels.
// The drawing thread publishes it at a frame boundary when the window has
// asked for a frame, and at every paced frame; where the sketch marks no
// frames, the window publishes the picture as it stands between two calls.
// Neither thread ever waits for the other but for the lock of one copy.
#ifndef TVHOST_BGI_CANVAS_H
#define TVHOST_BGI_CANVAS_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "graphics.h"

namespace bgi {

class Canvas {
 public:
  // on_change: called on the drawing thread when the picture goes from
  // unchanged to changed since the last copy, and after each frame it
  // publishes: it wakes the window. nullptr: nothing is called.
  Canvas(int width, int height, void (*on_change)() = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // What a run of single pixels needs, for a caller that keeps it in
  // variables of its own: the compiler takes every atomic store for a
  // change to all memory, and would load the canvas's fields again after
  // each pixel.
  struct Raster {
    std::atomic<uint32_t>* pixels;
    size_t width, height;
    Canvas* canvas;
  };
  Raster raster() { return {pixels_.get(), static_cast<size_t>(width_), static_cast<size_t>(height_), this}; }

  // One pixel; false when (x, y) lies outside. Inline: a TV bitmap paints
  // its area one pixel call at a time.
  static bool put_pixel(const Raster& at, int x, int y, uint32_t rgb) {
    if (static_cast<unsigned>(x) >= at.width || static_cast<unsigned>(y) >= at.height) return false;
    at.pixels[static_cast<size_t>(y) * at.width + static_cast<unsigned>(x)].store(rgb, std::memory_order_relaxed);
    if (!at.canvas->changed_.load(std::memory_order_relaxed)) at.canvas->mark_changed();
    return true;
  }
  bool put_pixel(int x, int y, uint32_t rgb) { return put_pixel(raster(), x, y, rgb); }
  // Midpoint (Bresenham) outline, one pixel wide. Radius 0 is the centre
  // pixel; a negative radius draws nothing. The cost is bounded by the
  // picture, not the radius.
  void circle(int cx, int cy, int radius, uint32_t rgb);
  // Outline through (left, top), (right, top), (right, bottom), (left,
  // bottom); corners may come in either order.
  void rectangle(int left, int top, int right, int bottom, uint32_t rgb);
  void clear(uint32_t rgb);

  uint32_t pixel(int x, int y) const;  // 0 outside the picture

  // Copies the whole picture to dst (width() * height() pixels) and marks
  // it unchanged.
  void copy_to(uint32_t* dst);
  bool changed() const { return changed_.load(std::memory_order_acquire); }

  // For tests that must place a drawing call inside a copy: called by
  // every copy_to with half the picture read, on the copying thread, under
  // the copy's lock (so it may draw single pixels only). nullptr: none.
  void set_copy_hook(void (*hook)(Canvas&)) { copy_hook_ = hook; }

  // --- Whole frames (frames.cpp) ---

  using Clock = std::chrono::steady_clock;

  // Drawing thread, between two calls: the picture is a whole frame now.
  // One relaxed load while the window wants no frame and boundaries keep
  // coming.
  void frame_boundary() {
    if (frame_state_.load(std::memory_order_relaxed) != kBoundarySeen) boundary_slow_path();
  }
  // Drawing thread, at a paced sketch's frame mark (after frame_boundary):
  // publishes the frame whether or not the window asked, and wakes it.
  // False when nothing changed since the last publish, so that a sketch
  // that only waits costs no copy and no present.
  bool publish_frame();

  // Window thread: asks for the next whole frame, which the drawing thread
  // publishes at its next boundary. Where no boundary came since the last
  // request (the sketch marks no frames), or a request found none for
  // `patience` while the picture changed, publishes the picture as it
  // stands between calls at once instead. Returns when to ask again while
  // a request stands, for a sketch that may have stopped marking.
  std::optional<Clock::time_point> request_frame(Clock::time_point now, Clock::duration patience);

  struct Published {
    uint64_t serial;              // 0: the black picture the canvas starts with
    bool whole_frame;             // published at a frame boundary
    Clock::time_point copy_start; // every call made before it is in the frame
  };
  // Window thread: the serial number of the latest publish, which tells
  // whether there is a new frame to show.
  uint64_t published_serial() const { return published_serial_.load(std::memory_order_acquire); }
  // Window thread: copies the published frame to dst (width() * height()
  // pixels).
  Published copy_published(uint32_t* dst);
  // Window thread: waits until a frame newer than `serial` is published, or
  // until `until`; whether one was. For a frame just asked of a sketch that
  // marks frames as fast as it draws: it comes within moments, sooner than
  // the wake-up through the window's event queue.
  bool wait_for_publish(uint64_t serial, Clock::time_point until);

 private:
  void mark_changed();  // the inlined single pixel calls it
  void mark_shape_drawn();
  void lock_for_shape();
  void lock_for_copy();
  void unlock() { locked_.store(false, std::memory_order_release); }
  void boundary_slow_path();
  void publish_at_boundary();
  void publish_between_calls(Clock::time_point now);

  const int width_;
  const int height_;
  struct FreePixels {
    void operator()(void* pixels) const;
  };
  std::unique_ptr<std::atomic<uint32_t>[], FreePixels> pixels_;
  void (*const on_change_)();
  void (*copy_hook_)(Canvas&) = nullptr;
  std::atomic<bool> changed_{false};
  std::atomic<bool> locked_{false};     // a shape or a copy holds the picture
  std::atomic<int> copies_waiting_{0};  // copies waiting for the lock: shapes give way

  // frame_state_ bits: the window wants a frame at the next boundary; a
  // boundary came since the window's last request.
  static constexpr unsigned kFrameWanted = 1, kBoundarySeen = 2;
  std::atomic<unsigned> frame_state_{0};
  std::mutex published_lock_;  // guards the published frame and the members below
  std::condition_variable published_cv_;  // a frame was published
  std::unique_ptr<uint32_t[], FreePixels> published_;
  std::atomic<uint64_t> published_serial_{0};
  bool published_whole_ = true;          // the black start is a whole frame
  Clock::time_point published_copy_start_{};
  Clock::time_point requested_at_{};     // of the standing request
};

}  // namespace bgi

#endif
