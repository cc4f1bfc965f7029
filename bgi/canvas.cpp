// SPDX-License-Identifier: MIT
#include "canvas.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <thread>
#include <type_traits>

#include "raster.h"

namespace bgi {
namespace {

using Pixel = std::atomic<uint32_t>;

// The picture starts black, all bits zero. calloc hands out pages the
// system has zeroed and maps them only as they are touched: a
// value-initialised array would first write a megabyte, about a millisecond
// of page faults before the window can open.
static_assert(sizeof(Pixel) == sizeof(uint32_t) && Pixel::is_always_lock_free &&
                  std::is_trivially_default_constructible_v<Pixel> &&
                  std::is_trivially_destructible_v<Pixel>,
              "a pixel must be its 32 bits and nothing more, so that zeroed memory holds black pixels");

void* zeroed(size_t count) {
  void* memory = std::calloc(std::max<size_t>(count, 1), sizeof(Pixel));
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

void Canvas::FreePixels::operator()(void* pixels) const { std::free(pixels); }

Canvas::Canvas(int width, int height, void (*on_change)())
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<Pixel*>(zeroed(static_cast<size_t>(width_) * height_))),
      on_change_(on_change),
      published_(static_cast<uint32_t*>(zeroed(static_cast<size_t>(width_) * height_))) {}

void Canvas::mark_changed() {
  if (!changed_.exchange(true) && on_change_) on_change_();
}

// A shape waits while a copy waits, so that the copy that asked gets the
// picture before the next shape.
void Canvas::lock_for_shape() {
  for (;;) {
    while (copies_waiting_.load() != 0) std::this_thread::yield();
    if (!locked_.exchange(true, std::memory_order_acquire)) return;
    std::this_thread::yield();
  }
}

void Canvas::lock_for_copy() {
  copies_waiting_.fetch_add(1);
  while (locked_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  copies_waiting_.fetch_sub(1);
}

// Each shape marks the picture changed once it is drawn: marked before, a
// copy between the mark and the shape would clear the mark and miss it.
// Unlike a single pixel's, the shape's look at the mark is ordered against
// every copy: a copy clears it before it takes the lock, so either it took
// the lock first, and the shape's look sees the mark cleared, or it takes
// the lock after the shape and copies all of it.
void Canvas::mark_shape_drawn() {
  if (!changed_.load(std::memory_order_relaxed)) mark_changed();
}
void Canvas::circle(int cx, int cy, int radius, uint32_t rgb) {
  if (radius < 0) return;
  lock_for_shape();
  const bool drawn = raster::circle({pixels_.get(), width_, height_}, cx, cy, radius, rgb);
  unlock();
  if (drawn) mark_shape_drawn();
}

void Canvas::rectangle(int left, int top, int right, int bottom, uint32_t rgb) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const raster::Picture picture{pixels_.get(), width_, height_};
  lock_for_shape();
  raster::horizontal(picture, left, right, top, rgb);
  raster::horizontal(picture, left, right, bottom, rgb);
  raster::vertical(picture, left, top, bottom, rgb);
  raster::vertical(picture, right, top, bottom, rgb);
  unlock();
  mark_shape_drawn();
}

void Canvas::clear(uint32_t rgb) {
  lock_for_shape();
  raster::fill({pixels_.get(), width_, height_}, rgb);
  unlock();
  mark_shape_drawn();
}

uint32_t Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x].load(std::memory_order_relaxed);
}

// Unchanged before the copy reads anything, so that a call made while it
// reads leaves the picture changed for the next copy. The hook runs with
// half the rows read, where a single pixel can land behind the copy.
void Canvas::copy_to(uint32_t* dst) {
  changed_.store(false);
  const size_t count = static_cast<size_t>(width_) * height_;
  const size_t first_half = static_cast<size_t>(width_) * (height_ / 2);
  lock_for_copy();
  raster::copy(pixels_.get(), dst, first_half);
  if (copy_hook_) copy_hook_(*this);
  raster::copy(pixels_.get() + first_half, dst + first_half, count - first_half);
  unlock();
}

}  // namespace bgi
