// SPDX-License-Identifier: MIT
// The canvas's published frame: the drawing thread publishes at its frame
// boundaries, the window where the sketch marks none, and the window shows
// whatever was published last.
#include <cstring>

#include "canvas.h"
#include "raster.h"

namespace bgi {

void Canvas::boundary_slow_path() {
  const unsigned before = frame_state_.fetch_or(kBoundarySeen, std::memory_order_relaxed);
  if (before & kFrameWanted) publish_at_boundary();
}

bool Canvas::publish_frame() {
  if (!changed_.load(std::memory_order_relaxed)) return false;
  publish_at_boundary();
  return true;
}

// On the drawing thread, which makes every store: nothing stored before the
// copy can miss both the copy and the "changed" mark, so the copy needs no
// lock against shapes, only against the window reading the frame.
void Canvas::publish_at_boundary() {
  {
    std::lock_guard<std::mutex> hold(published_lock_);
    frame_state_.fetch_and(~kFrameWanted, std::memory_order_relaxed);
    published_copy_start_ = Clock::now();
    changed_.store(false);
    raster::copy(pixels_.get(), published_.get(), static_cast<size_t>(width_) * height_);
    published_whole_ = true;
    published_serial_.fetch_add(1, std::memory_order_release);
  }
  published_cv_.notify_all();
  if (on_change_) on_change_();
}

// published_lock_ held. copy_to marks the picture unchanged and takes the
// canvas's lock, so the copy never shows half a shape.
void Canvas::publish_between_calls(Clock::time_point now) {
  published_copy_start_ = now;
  copy_to(published_.get());
  published_whole_ = false;
  published_serial_.fetch_add(1, std::memory_order_release);
}

std::optional<Canvas::Clock::time_point> Canvas::request_frame(Clock::time_point now, Clock::duration patience) {
  std::lock_guard<std::mutex> hold(published_lock_);
  const unsigned state = frame_state_.load(std::memory_order_relaxed);
  if (!changed()) {
    // Nothing new, but a copy between calls may have missed a single pixel
    // stored as it started (canvas.h): the settle copy takes it. A frame the
    // drawing thread published missed nothing.
    if (!published_whole_) publish_between_calls(now);
    return std::nullopt;
  }
  if (state & kFrameWanted) {
    if (now < requested_at_ + patience) return requested_at_ + patience;
    // No boundary for all that time while the picture changed: the sketch
    // no longer marks frames. "Seen" stays clear until it marks one again.
    frame_state_.fetch_and(~kFrameWanted, std::memory_order_relaxed);
    publish_between_calls(now);
    return std::nullopt;
  }
  if (state & kBoundarySeen) {
    // Clears "seen": whether a boundary comes before the next request tells
    // whether the sketch still marks frames.
    requested_at_ = now;
    frame_state_.store(kFrameWanted, std::memory_order_relaxed);
    return now + patience;
  }
  publish_between_calls(now);
  return std::nullopt;
}

bool Canvas::wait_for_publish(uint64_t serial, Clock::time_point until) {
  std::unique_lock<std::mutex> hold(published_lock_);
  return published_cv_.wait_until(hold, until, [&] { return published_serial() != serial; });
}

Canvas::Published Canvas::copy_published(uint32_t* dst) {
  std::lock_guard<std::mutex> hold(published_lock_);
  std::memcpy(dst, published_.get(), static_cast<size_t>(width_) * height_ * sizeof(uint32_t));
  return {published_serial_.load(std::memory_order_relaxed), published_whole_, published_copy_start_};
}

}  // namespace bgi
