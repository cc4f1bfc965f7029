// SPDX-License-Identifier: MIT
// The off-screen picture the window shows. Knows nothing of windows: it is
// drawn into by one thread and copied out by another.
//
// Pixel format: 0x00RRGGBB in a uint32_t, rows top to bottom, no padding.
// Every call clips to the picture.
//
// A single pixel is one relaxed 32-bit store and takes no lock. Calls that
// touch many pixels and copy_to exclude each other (ShapeHold), so a copy
// never sees half of a shape; a copy that asks gets the picture before the
// next such call starts, so no sketch can starve the copy, however it draws.
//
// Relaxed stores give no ordering against the copy: a pixel stored while a
// copy starts can miss both that copy and the "changed" mark (the copy clears
// the mark as the store reads it still set). Nothing then wakes the window
// for it; it reaches the screen only through the window's settle copy, a
// second copy one refresh after the last.
//
// Whole frames: the drawing thread calls frame_boundary() wherever its
// picture is a whole frame (the sketch's frame mark, the start of a clear).
// The window thread asks for a picture with take_picture(); the drawing
// thread, at its next boundary, copies the picture into the window's buffer
// itself (or aside, for a later take, when the window stopped waiting), so
// that copy shows exactly what the sketch held there. A sketch that marks
// no frames, or has stopped marking them, is copied between calls, as
// copy_to does.
#ifndef TVHOST_BGI_CANVAS_H
#define TVHOST_BGI_CANVAS_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "change_signal.h"
#include "plain_atomics.h"

namespace bgi {

class Canvas {
 public:
  // on_dirty is called each time the picture goes from unchanged to changed
  // since the last copy_to, soon after the change, through a ChangeSignal
  // (see there for the thread).
  Canvas(int width, int height, void (*on_dirty)() = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // The picture's address and size, for a caller that keeps them beside the
  // canvas, where the compiler can hold them in registers over a run of
  // single pixels (the drawing calls keep them in a variable of their own).
  struct Raster {
    std::atomic<uint32_t>* pixels;
    size_t width, height;
  };
  Raster raster() const { return {pixels_.get(), static_cast<size_t>(width_), static_cast<size_t>(height_)}; }

  // Inline: the TV bitmap paints area one pixel call at a time. `at` is
  // this canvas's raster(). False when (x, y) lies outside.
  //
  // The common path is one unsigned compare per axis and the store: the
  // width it clips x to reads 0 while the picture is marked unchanged, so
  // that the first pixel after a copy takes the other path, which clips it
  // again, marks the picture and signals the change. No path makes a call
  // (see ChangeSignal) except for a pixel outside the picture.
  bool put_pixel(Raster at, int x, int y, uint32_t rgb) {
    const size_t index = static_cast<size_t>(y) * at.width + static_cast<unsigned>(x);
    if (likely((static_cast<unsigned>(x) < load_relaxed(marked_width_)) & (static_cast<unsigned>(y) < at.height))) {
      store_relaxed(at.pixels[index], rgb);
      return true;
    }
    if (static_cast<unsigned>(x) >= at.width || static_cast<unsigned>(y) >= at.height) return false;
    store_relaxed(at.pixels[index], rgb);
    mark_changed();
    return true;
  }
  bool put_pixel(int x, int y, uint32_t rgb) { return put_pixel(raster(), x, y, rgb); }
  // Midpoint (Bresenham) outline, one pixel wide. Radius 0 is the centre
  // pixel; a negative radius draws nothing. The cost is bounded by the
  // picture, not the radius: of a circle that crosses the picture only the
  // steps whose pixels can land in it are walked.
  void circle(int cx, int cy, int radius, uint32_t rgb);
  // Outline through (left, top), (right, top), (right, bottom), (left, bottom);
  // corners may come in either order.
  void rectangle(int left, int top, int right, int bottom, uint32_t rgb);
  void clear(uint32_t rgb);

  uint32_t pixel(int x, int y) const;  // 0 outside the picture

  // Copies the whole picture to dst (width() * height() pixels) and marks
  // it unchanged.
  void copy_to(uint32_t* dst);
  bool dirty() const { return dirty_.load(std::memory_order_acquire); }

  // Drawing thread, between two calls: the picture is a whole frame now.
  // One relaxed load while no picture is wanted and boundaries keep coming.
  void frame_boundary() {
    if (frame_state_.load(std::memory_order_relaxed) != kBoundarySeen) boundary_slow_path();
  }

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
  // - When a boundary came since the last take (the sketch marks frames),
  //   waits for the next one until `wait_until` and takes the picture
  //   there. A frame that takes longer leaves the request standing: the
  //   drawing thread copies its next boundary aside, and the take says
  //   "pending".
  // - While a request stands, a take brings that copy once it is there;
  //   until `patience` has passed since the request it says "pending"
  //   again, and after that (the sketch stopped marking, or stopped
  //   drawing) it gives the request up and copies between calls.
  // - Without a boundary since the last take, copies between calls at once.
  Taken take_picture(uint32_t* dst, Clock::time_point wait_until, Clock::duration patience);

 private:
  // The hold between multi-pixel calls and copy_to, a Dekker pair: a shape
  // says it is busy and then looks for a waiting copy; a copy says it waits
  // and then looks for a busy shape. Each side's store comes before its
  // load, so at least one sees the other, and the shape gives way: the copy
  // that asked first gets the picture before the next shape. Copies may run
  // together; they only read.
  //
  // Each side needs a barrier between its store and its load. Where the
  // heavy fence works, the copy (60 a second at most) makes both, and a
  // shape pays for a compiler barrier only, where it took a locked
  // instruction before. Elsewhere each side makes its own (seq_cst).
  class ShapeHold {
   public:
    explicit ShapeHold(std::atomic<bool>& busy) : busy_(busy) {}
    ~ShapeHold() { busy_.store(false, std::memory_order_release); }
    ShapeHold(const ShapeHold&) = delete;
    ShapeHold& operator=(const ShapeHold&) = delete;

   private:
    std::atomic<bool>& busy_;
  };
  ShapeHold hold_for_shape() {
    for (;;) {
      if (copy_fences_for_shapes_) {
        shape_busy_.store(true, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
      } else {
        shape_busy_.store(true);
      }
      if (copies_waiting_.load() == 0) return ShapeHold(shape_busy_);
      shape_busy_.store(false, std::memory_order_release);
      while (copies_waiting_.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
    }
  }
  // The copy's side: says it waits, then waits out a shape under way; the
  // copy is over when the hold ends.
  class CopyHold {
   public:
    explicit CopyHold(std::atomic<int>& waiting) : waiting_(waiting) {}
    ~CopyHold() { waiting_.fetch_sub(1, std::memory_order_release); }
    CopyHold(const CopyHold&) = delete;
    CopyHold& operator=(const CopyHold&) = delete;

   private:
    std::atomic<int>& waiting_;
  };
  CopyHold hold_for_copy();
  void mark_dirty() {
    if (!dirty_.load(std::memory_order_relaxed)) mark_changed();
  }
  // Width first; a copy clears the mark first and the width after it
  // (mark_unchanged), so the two never end as "unchanged" with the width
  // set, which would let single pixels by unmarked. A width cleared behind
  // a mark sends the next single pixel back here, to set it again.
  void mark_changed() {
    store_relaxed(marked_width_, static_cast<uint32_t>(width_));
    if (!exchange_true(dirty_) && changed_) changed_->raise();
  }
  void mark_unchanged() {
    dirty_.store(false);
    marked_width_.store(0);
  }
  static bool likely(bool condition) {
#if defined(__GNUC__)
    return __builtin_expect(condition, true);
#else
    return condition;
#endif
  }

  const int width_;
  const int height_;
  struct FreePixels {
    void operator()(std::atomic<uint32_t>* pixels) const;
  };
  std::unique_ptr<std::atomic<uint32_t>[], FreePixels> pixels_;
  std::atomic<bool> shape_busy_{false};
  std::atomic<int> copies_waiting_{0};
  std::atomic<bool> dirty_{false};
  std::atomic<uint32_t> marked_width_{0};  // width_ while dirty_, 0 while not
  std::unique_ptr<ChangeSignal> changed_;  // calls on_dirty; none without it
  const bool copy_fences_for_shapes_;      // the heavy fence works here

  // frame_state_ bits: the window wants a picture at the next boundary; a
  // boundary came since the window's last request.
  static constexpr unsigned kFrameWanted = 1, kBoundarySeen = 2;
  void boundary_slow_path();
  std::atomic<unsigned> frame_state_{0};
  std::mutex frame_lock_;  // guards the members below
  std::condition_variable frame_taken_;
  // Where the next boundary copies to: the waiting window's buffer, or the
  // aside copy while a request stands; nullptr: nowhere.
  uint32_t* frame_destination_ = nullptr;
  bool frame_copied_ = false;
  Clock::time_point frame_copy_start_{};
  std::vector<uint32_t> aside_;  // made on the first standing request
  bool aside_ready_ = false;
  Clock::time_point requested_at_{};
};

}  // namespace bgi

#endif
