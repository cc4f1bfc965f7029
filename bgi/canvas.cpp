// SPDX-License-Identifier: MIT
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <thread>

#include "heavy_fence.h"

namespace bgi {
namespace {

// The drawing loops take the picture's fields as arguments, held in
// registers: after each atomic store the compiler would otherwise reload
// them from the object.
using Pixel = std::atomic<uint32_t>;

void put(Pixel& pixel, uint32_t rgb) { pixel.store(rgb, std::memory_order_relaxed); }
uint32_t get(const Pixel& pixel) { return pixel.load(std::memory_order_relaxed); }

void horizontal(Pixel* pixels, int width, int height, int x0, int x1, int y, uint32_t rgb) {
  if (y < 0 || y >= height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width - 1);
  Pixel* const row = pixels + static_cast<size_t>(y) * width;
  for (int x = x0; x <= x1; ++x) put(row[x], rgb);
}

void vertical(Pixel* pixels, int width, int height, int x, int y0, int y1, uint32_t rgb) {
  if (x < 0 || x >= width) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height - 1);
  Pixel* at = pixels + static_cast<size_t>(y0) * width + x;
  for (int y = y0; y <= y1; ++y, at += width) put(*at, rgb);
}

// Under a shape's hold the drawing thread is alone at the picture: copies
// wait, and single pixels come from this same thread. So where plain
// accesses stand in for the relaxed atomics, a fill may be the library's,
// many pixels a store.
void fill(Pixel* pixels, size_t count, uint32_t rgb) {
#if TVHOST_PLAIN_ATOMICS
  std::fill_n(reinterpret_cast<uint32_t*>(pixels), count, rgb);
#else
  for (size_t i = 0; i < count; ++i) put(pixels[i], rgb);
#endif
}

// One step of the midpoint (Bresenham) circle loop: to the next x, and y
// down by one when the decision d says the outline turned.
template <class Int>
void midpoint_step(Int& x, Int& y, Int& d) {
  if (d < 0) {
    d += 2 * x + 3;
  } else {
    d += 2 * (x - y) + 5;
    --y;
  }
  ++x;
}

// The midpoint loop, for a circle whose every pixel lies in the picture: no
// clip tests.
void circle_inside(Pixel* pixels, int width, int cx, int cy, int radius, uint32_t rgb) {
  Pixel* const centre = pixels + static_cast<size_t>(cy) * width + cx;
  int x = 0, y = radius, d = 1 - radius;
  while (x <= y) {
    Pixel* const below = centre + y * width;
    Pixel* const above = centre - y * width;
    Pixel* const lower = centre + x * width;
    Pixel* const upper = centre - x * width;
    put(below[x], rgb); put(below[-x], rgb); put(above[x], rgb); put(above[-x], rgb);
    put(lower[y], rgb); put(lower[-y], rgb); put(upper[y], rgb); put(upper[-y], rgb);
    midpoint_step(x, y, d);
  }
}

// The y the midpoint loop holds at step x, for any step it reaches (x <= y):
// the largest y with x^2 + y(y - 1) < r^2. Its decision variable there is
// (x + 1)^2 + y(y - 1) - r^2, so the loop can be entered at any step.
// Every term stays below 2^63 for radii and steps below 2^31.
int64_t midpoint_y(int64_t x, int64_t radius) {
  const int64_t room = radius * radius - x * x;
  if (room <= 0) return 0;
  int64_t y = static_cast<int64_t>(std::sqrt(static_cast<double>(room)) + 0.5);
  while (y > 0 && y * (y - 1) >= room) --y;
  while ((y + 1) * y < room) ++y;
  return y;
}

// The midpoint loop with a clip test per pixel, walking only the steps
// whose pixels can land in the picture. At step x the loop's pixels are
// (cx +- x, cy +- y) and (cx +- y, cy +- x); the first can only show while
// cx +- x is a column of the picture, the second while cy +- x is a row. So
// the steps worth walking are four ranges of x, each no longer than the
// picture's width or height, and the loop jumps between them.
void circle_clipped(Pixel* pixels, int width, int height, int64_t cx, int64_t cy, int64_t radius,
                    uint32_t rgb) {
  // One unsigned compare per axis: a negative coordinate wraps past the end.
  const uint64_t columns = static_cast<uint64_t>(width), rows = static_cast<uint64_t>(height);
  auto plot = [&](int64_t x, int64_t y) {
    if (static_cast<uint64_t>(x) < columns && static_cast<uint64_t>(y) < rows)
      put(pixels[static_cast<size_t>(y) * width + x], rgb);
  };
  struct Steps {
    int64_t first, last;
  };
  Steps ranges[] = {{-cx, width - 1 - cx}, {cx - width + 1, cx}, {-cy, height - 1 - cy}, {cy - height + 1, cy}};
  std::sort(std::begin(ranges), std::end(ranges), [](Steps a, Steps b) { return a.first < b.first; });

  int64_t x = 0, y = radius, d = 1 - radius;
  for (const Steps& range : ranges) {
    const int64_t first = std::max(range.first, x);
    if (first > range.last) continue;
    if (first > x) {
      x = first;
      y = midpoint_y(x, radius);
      d = (x + 1) * (x + 1) - (radius * radius - y * (y - 1));
    }
    while (x <= range.last && x <= y) {
      plot(cx + x, cy + y); plot(cx - x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy - y);
      plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
      midpoint_step(x, y, d);
    }
    if (x > y) break;
  }
}

// Two relaxed loads per 64-bit store: a copy of single 32-bit values is
// bound by its stores, one per cycle, and the loads must stay atomic
// because single pixels are stored without the lock.
// The pairing puts the first pixel in the low half, which comes first in
// memory only on a little-endian machine. The compiler folds the test.
bool little_endian() {
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

void copy_pixels(const Pixel* from, uint32_t* to, size_t count) {
  size_t i = 0;
  if (little_endian()) {
    auto pair = [from](size_t at) { return get(from[at]) | uint64_t{get(from[at + 1])} << 32; };
    for (; i + 8 <= count; i += 8) {
      const uint64_t p0 = pair(i), p1 = pair(i + 2), p2 = pair(i + 4), p3 = pair(i + 6);
      std::memcpy(to + i, &p0, 8);
      std::memcpy(to + i + 2, &p1, 8);
      std::memcpy(to + i + 4, &p2, 8);
      std::memcpy(to + i + 6, &p3, 8);
    }
  }
  for (; i < count; ++i) to[i] = get(from[i]);
}

// Nothing to draw when the picture lies wholly outside the circle or wholly
// inside it (the outline's pixels lie within a pixel of the true circle,
// hence the margin of 2).
bool misses_picture(int cx, int cy, int radius, int width, int height) {
  const double x0 = cx, y0 = cy, w = width - 1, h = height - 1, r = radius;
  const double near_x = std::max({0.0, -x0, x0 - w}), near_y = std::max({0.0, -y0, y0 - h});
  const double far_x = std::max(std::abs(x0), std::abs(x0 - w)), far_y = std::max(std::abs(y0), std::abs(y0 - h));
  if (near_x * near_x + near_y * near_y > (r + 2) * (r + 2)) return true;
  return r > 2 && far_x * far_x + far_y * far_y < (r - 2) * (r - 2);
}

// The picture starts black, all bits zero. calloc hands out pages the
// system has zeroed and maps them only as they are touched: a
// value-initialised array would first write a megabyte, about a millisecond
// of page faults before the window can open.
static_assert(sizeof(Pixel) == sizeof(uint32_t) && Pixel::is_always_lock_free &&
                  std::is_trivially_default_constructible_v<Pixel> &&
                  std::is_trivially_destructible_v<Pixel>,
              "a pixel must be its 32 bits and nothing more, so that zeroed memory holds black pixels");

std::atomic<uint32_t>* zeroed_pixels(size_t count) {
  void* memory = std::calloc(std::max<size_t>(count, 1), sizeof(Pixel));
  if (!memory) throw std::bad_alloc();
  return static_cast<Pixel*>(memory);
}

}  // namespace

void Canvas::FreePixels::operator()(std::atomic<uint32_t>* pixels) const { std::free(pixels); }

Canvas::Canvas(int width, int height, void (*on_dirty)())
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(zeroed_pixels(static_cast<size_t>(width_) * height_)),
      changed_(on_dirty ? std::make_unique<ChangeSignal>(on_dirty) : nullptr),
      copy_fences_for_shapes_(heavy_fence_available()) {}

void Canvas::circle(int cx, int cy, int radius, uint32_t rgb) {
  if (radius < 0) return;
  const int width = width_, height = height_;
  // 64-bit: far-off centres and huge radii must not overflow.
  const int64_t left = int64_t{cx} - radius, right = int64_t{cx} + radius;
  const int64_t top = int64_t{cy} - radius, bottom = int64_t{cy} + radius;
  // A circle wholly in the picture (every ball of the game) needs no more
  // questions; only one that reaches past an edge may miss the picture.
  const bool inside = left >= 0 && top >= 0 && right < width && bottom < height;
  if (!inside && misses_picture(cx, cy, radius, width, height)) return;
  Pixel* const pixels = pixels_.get();
  {
    const ShapeHold hold = hold_for_shape();
    if (inside)
      circle_inside(pixels, width, cx, cy, radius, rgb);
    else
      circle_clipped(pixels, width, height, cx, cy, radius, rgb);
  }
  mark_dirty();
}

void Canvas::rectangle(int left, int top, int right, int bottom, uint32_t rgb) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int width = width_, height = height_;
  Pixel* const pixels = pixels_.get();
  {
    const ShapeHold hold = hold_for_shape();
    horizontal(pixels, width, height, left, right, top, rgb);
    horizontal(pixels, width, height, left, right, bottom, rgb);
    vertical(pixels, width, height, left, top, bottom, rgb);
    vertical(pixels, width, height, right, top, bottom, rgb);
  }
  mark_dirty();
}

void Canvas::clear(uint32_t rgb) {
  Pixel* const pixels = pixels_.get();
  const size_t count = static_cast<size_t>(width_) * height_;
  {
    const ShapeHold hold = hold_for_shape();
    fill(pixels, count, rgb);
  }
  mark_dirty();
}

uint32_t Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return get(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void Canvas::copy_to(uint32_t* dst) {
  // Cleared before copying, so that a call that completes during the copy
  // marks the picture changed again (a lone pixel may still slip through;
  // see the class comment).
  mark_unchanged();
  const CopyHold hold = hold_for_copy();
  copy_pixels(pixels_.get(), dst, static_cast<size_t>(width_) * height_);
}

Canvas::CopyHold Canvas::hold_for_copy() {
  copies_waiting_.fetch_add(1);
  if (copy_fences_for_shapes_) heavy_fence();
  while (shape_busy_.load()) std::this_thread::yield();
  return CopyHold(copies_waiting_);
}

void Canvas::boundary_slow_path() {
  const unsigned before = frame_state_.fetch_or(kBoundarySeen, std::memory_order_relaxed);
  if (!(before & kFrameWanted)) return;
  {
    std::lock_guard<std::mutex> hold(frame_lock_);
    if (!frame_destination_) return;  // the window gave up on the request
    // This thread makes every store: none can race the copy, so nothing
    // stored before it can miss both the copy and the "changed" mark.
    frame_copy_start_ = Clock::now();
    mark_unchanged();
    copy_pixels(pixels_.get(), frame_destination_, static_cast<size_t>(width_) * height_);
    aside_ready_ = frame_destination_ == aside_.data();
    frame_destination_ = nullptr;
    frame_copied_ = true;
    frame_state_.fetch_and(~kFrameWanted, std::memory_order_relaxed);
  }
  frame_taken_.notify_one();
}

Canvas::Taken Canvas::take_picture(uint32_t* dst, Clock::time_point wait_until, Clock::duration patience) {
  {
    std::unique_lock<std::mutex> hold(frame_lock_);
    if (aside_ready_) {
      aside_ready_ = false;
      std::memcpy(dst, aside_.data(), aside_.size() * sizeof(uint32_t));
      return {Outcome::whole_frame, frame_copy_start_};
    }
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
      if (frame_taken_.wait_until(hold, wait_until, [this] { return frame_copied_; }))
        return {Outcome::whole_frame, frame_copy_start_};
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

}  // namespace bgi
