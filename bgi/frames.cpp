// SPDX-License-Identifier: MIT
// The canvas's whole frames: the window asks, the drawing thread copies at
// its next frame boundary (or hands over a paced frame unasked), and the
// window takes what was copied.
#include <cstring>
#include <thread>

#include "canvas.h"
#include "raster.h"

namespace bgi {

// Takes the standing request's destination for a copy that starts now
// (frame_lock_ held).
uint32_t* Canvas::claim_destination() {
  uint32_t* const destination = frame_destination_;
  frame_copy_start_ = Clock::now();
  frame_destination_ = nullptr;
  frame_copied_ = true;
  aside_ready_ = destination == aside_.data();
  frame_state_.fetch_and(~kFrameWanted, std::memory_order_relaxed);
  return destination;
}

// On the drawing thread, which makes every store: none can race the copy,
// so nothing stored before it can miss both the copy and the "changed" mark.
void Canvas::copy_frame(uint32_t* destination) {
  changed_.store(false);
  raster::copy(pixels_.get(), destination, static_cast<size_t>(width_) * height_);
}

// Into the aside copy under frame_lock_, which every take of it holds. Into
// the waiting window's own buffer, the window is woken as the copy starts,
// so that its wake-up overlaps the copy instead of following it; it waits
// out the rest of the copy on frame_copy_done_.
void Canvas::boundary_slow_path() {
  const unsigned before = frame_state_.fetch_or(kBoundarySeen, std::memory_order_relaxed);
  if (!(before & kFrameWanted)) return;
  uint32_t* window_buffer = nullptr;
  {
    std::lock_guard<std::mutex> hold(frame_lock_);
    if (!frame_destination_) return;  // the window gave up on the request
    uint32_t* const destination = claim_destination();
    if (aside_ready_) {
      copy_frame(destination);
    } else {
      window_buffer = destination;
      frame_copy_done_.store(false, std::memory_order_relaxed);
    }
  }
  frame_taken_.notify_one();
  if (!window_buffer) return;
  copy_frame(window_buffer);
  frame_copy_done_.store(true, std::memory_order_release);
}

bool Canvas::deliver_frame() {
  bool aside = false;
  {
    std::lock_guard<std::mutex> hold(frame_lock_);
    last_delivery_ = Clock::now();
    if (!changed_.load(std::memory_order_relaxed)) return false;
    if (!frame_destination_) {
      aside_.resize(static_cast<size_t>(width_) * height_);
      frame_destination_ = aside_.data();
    }
    copy_frame(claim_destination());
    aside = aside_ready_;
  }
  frame_taken_.notify_one();
  // A window that was not waiting for it learns of it as of any change.
  if (aside && on_change_) on_change_();
  return true;
}

Canvas::Taken Canvas::take_picture(uint32_t* dst, Clock::time_point wait_until, Clock::duration patience) {
  {
    std::unique_lock<std::mutex> hold(frame_lock_);
    // Made at the first take, which the window's start makes: memory that
    // runs short fails the start, never a hand-over once the window is open.
    if (aside_.empty()) aside_.resize(static_cast<size_t>(width_) * height_);
    if (aside_ready_) {
      aside_ready_ = false;
      std::memcpy(dst, aside_.data(), aside_.size() * sizeof(uint32_t));
      return {Outcome::whole_frame, frame_copy_start_};
    }
    // A paced sketch hands over its frames itself: asking for one would
    // only hold this thread, and the keys it reads, until the next.
    if (!frame_destination_ && Clock::now() < last_delivery_ + patience) return {Outcome::pending, {}};
    if (frame_destination_) {
      if (Clock::now() < requested_at_ + patience) return {Outcome::pending, {}};
      // No boundary for all that time: the sketch no longer marks frames.
      // "Seen" stays clear until it marks one again.
      frame_destination_ = nullptr;
      frame_state_.fetch_and(~kFrameWanted, std::memory_order_relaxed);
    } else if (frame_state_.load(std::memory_order_relaxed) & kBoundarySeen) {
      requested_at_ = Clock::now();
      frame_destination_ = dst;
      frame_copied_ = false;
      // Clears "seen": whether a boundary comes before the next take tells
      // whether the sketch still marks frames.
      frame_state_.store(kFrameWanted, std::memory_order_relaxed);
      if (frame_taken_.wait_until(hold, wait_until, [this] { return frame_copied_; })) {
        const Clock::time_point copy_start = frame_copy_start_;
        hold.unlock();
        while (!frame_copy_done_.load(std::memory_order_acquire)) std::this_thread::yield();
        return {Outcome::whole_frame, copy_start};
      }
      // A slow frame: its end is copied aside for a later take.
      aside_.resize(static_cast<size_t>(width_) * height_);
      frame_destination_ = aside_.data();
      return {Outcome::pending, {}};
    }
  }
  const Clock::time_point start = Clock::now();
  copy_to(dst);
  return {Outcome::between_calls, start};
}

bool Canvas::frame_waiting() {
  std::lock_guard<std::mutex> hold(frame_lock_);
  return aside_ready_;
}

bool Canvas::hands_over_frames(Clock::time_point now, Clock::duration patience) {
  std::lock_guard<std::mutex> hold(frame_lock_);
  return now < last_delivery_ + patience;
}

}  // namespace bgi
