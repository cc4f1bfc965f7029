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
// Whole frames (frames.cpp): the drawing thread says where its picture is a
// whole frame, and the window takes its pictures there; a paced sketch
// hands its frames over itself.
#ifndef TVHOST_BGI_CANVAS_H
#define TVHOST_BGI_CANVAS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "graphics.h"

namespace bgi {

class Canvas {
 public:
  // on_change: called on the drawing thread when the picture goes from
  // unchanged to changed since the last copy. nullptr: nothing is called.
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

  // Drawing thread, between two calls: the picture is a whole frame now.
  // One relaxed load while no picture is wanted and boundaries keep coming.
  void frame_boundary() {
    if (frame_state_.load(std::memory_order_relaxed) != kBoundarySeen) boundary_slow_path();
  }
  // Drawing thread, at a paced sketch's frame mark (after frame_boundary):
  // hands the frame to the window whether or not it asked, for its next
  // take, and wakes it. False when nothing changed since the last copy, so
  // that a sketch that only waits costs no copy and no present.
  bool deliver_frame();

  using Clock = std::chrono::steady_clock;
  enum class Outcome {
    whole_frame,    // the picture at a boundary
    between_calls,  // the picture as it stood between two calls
    pending,        // nothing copied yet: the next take brings the frame
  };
  struct Taken {
    Outcome outcome;
    Clock::time_point copy_start;  // every call made before it is in the copy
  };
  // Window thread: copies the picture into dst (width() * height() pixels)
  // and marks it unchanged.
  // - A frame copied aside (delivered, or a late boundary) is taken first.
  // - While the sketch delivers its frames (a paced mark within
  //   `patience`), says "pending" until the next comes.
  // - When a boundary came since the last take (the sketch marks frames),
  //   waits for the next one until `wait_until` and takes the picture
  //   there. A frame that takes longer leaves the request standing: the
  //   drawing thread copies its next boundary aside, and the take says
  //   "pending".
  // - While a request stands, a take says "pending" until `patience` has
  //   passed since the request; then (the sketch stopped marking, or
  //   stopped drawing) it gives the request up and copies between calls.
  // - Without a boundary since the last take, copies between calls at once.
  Taken take_picture(uint32_t* dst, Clock::time_point wait_until, Clock::duration patience);
  // Window thread: a frame is copied aside for the next take.
  bool frame_waiting();
  // Window thread: the sketch handed over a frame within `patience`.
  bool hands_over_frames(Clock::time_point now, Clock::duration patience);

 private:
  void mark_changed();  // the inlined single pixel calls it
  void mark_shape_drawn();
  void lock_for_shape();
  void lock_for_copy();
  void unlock() { locked_.store(false, std::memory_order_release); }
  void boundary_slow_path();
  uint32_t* claim_destination();
  void copy_frame(uint32_t* destination);

  const int width_;
  const int height_;
  struct FreePixels {
    void operator()(std::atomic<uint32_t>* pixels) const;
  };
  std::unique_ptr<std::atomic<uint32_t>[], FreePixels> pixels_;
  void (*const on_change_)();
  void (*copy_hook_)(Canvas&) = nullptr;
  std::atomic<bool> changed_{false};
  std::atomic<bool> locked_{false};     // a shape or a copy holds the picture
  std::atomic<int> copies_waiting_{0};  // copies waiting for the lock: shapes give way

  // frame_state_ bits: the window wants a picture at the next boundary; a
  // boundary came since the window's last request.
  static constexpr unsigned kFrameWanted = 1, kBoundarySeen = 2;
  std::atomic<unsigned> frame_state_{0};
  std::mutex frame_lock_;  // guards the members below
  std::condition_variable frame_taken_;
  // Where the next boundary copies to: the waiting window's buffer, or the
  // aside copy while a request stands; nullptr: nowhere.
  uint32_t* frame_destination_ = nullptr;
  bool frame_copied_ = false;
  // A copy into the window's buffer, made outside frame_lock_, is over.
  std::atomic<bool> frame_copy_done_{true};
  Clock::time_point frame_copy_start_{};
  std::vector<uint32_t> aside_;  // made on first use
  bool aside_ready_ = false;
  Clock::time_point requested_at_{};
  Clock::time_point last_delivery_ = Clock::time_point::min();  // a paced sketch's last frame mark
};

}  // namespace bgi

#endif
