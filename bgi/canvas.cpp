#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace bgi {

Canvas::Canvas(int width, int height, void (*on_dirty)())
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      on_dirty_(on_dirty),
      pixels_(new std::atomic<uint32_t>[static_cast<size_t>(width_) * height_]()) {}

void Canvas::horizontal(int x0, int x1, int y, uint32_t rgb) {
  if (y < 0 || y >= height_) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_ - 1);
  for (int x = x0; x <= x1; ++x) store(x, y, rgb);
}

void Canvas::vertical(int x, int y0, int y1, uint32_t rgb) {
  if (x < 0 || x >= width_) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height_ - 1);
  for (int y = y0; y <= y1; ++y) store(x, y, rgb);
}

void Canvas::circle(int cx, int cy, int radius, uint32_t rgb) {
  if (radius < 0) return;
  // Nothing to draw when the picture lies wholly outside the circle or
  // wholly inside it; this also keeps huge radii from costing their length.
  const double x0 = cx, y0 = cy, w = width_ - 1, h = height_ - 1, r = radius;
  const double near_x = std::max({0.0, -x0, x0 - w}), near_y = std::max({0.0, -y0, y0 - h});
  const double far_x = std::max(std::abs(x0), std::abs(x0 - w)), far_y = std::max(std::abs(y0), std::abs(y0 - h));
  if (near_x * near_x + near_y * near_y > (r + 2) * (r + 2)) return;
  if (r > 2 && far_x * far_x + far_y * far_y < (r - 2) * (r - 2)) return;

  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) store(int(x), int(y), rgb);
  };
  {
    // 64-bit so that far-off centres and huge radii cannot overflow.
    std::lock_guard<std::mutex> hold(shape_lock_);
    int64_t x = 0, y = radius, d = 1 - int64_t{radius};
    while (x <= y) {
      plot(cx + x, cy + y); plot(cx - x, cy + y); plot(cx + x, cy - y); plot(cx - x, cy - y);
      plot(cx + y, cy + x); plot(cx - y, cy + x); plot(cx + y, cy - x); plot(cx - y, cy - x);
      if (d < 0) {
        d += 2 * x + 3;
      } else {
        d += 2 * (x - y) + 5;
        --y;
      }
      ++x;
    }
  }
  mark_dirty();
}

void Canvas::rectangle(int left, int top, int right, int bottom, uint32_t rgb) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  {
    std::lock_guard<std::mutex> hold(shape_lock_);
    horizontal(left, right, top, rgb);
    horizontal(left, right, bottom, rgb);
    vertical(left, top, bottom, rgb);
    vertical(right, top, bottom, rgb);
  }
  mark_dirty();
}

void Canvas::clear(uint32_t rgb) {
  {
    std::lock_guard<std::mutex> hold(shape_lock_);
    const size_t count = static_cast<size_t>(width_) * height_;
    for (size_t i = 0; i < count; ++i) pixels_[i].store(rgb, std::memory_order_relaxed);
  }
  mark_dirty();
}

uint32_t Canvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x].load(std::memory_order_relaxed);
}

void Canvas::copy_to(uint32_t* dst) {
  // Cleared before copying: anything drawn during the copy marks the
  // picture changed again and so reaches the next copy.
  dirty_.store(false);
  std::lock_guard<std::mutex> hold(shape_lock_);
  const size_t count = static_cast<size_t>(width_) * height_;
  for (size_t i = 0; i < count; ++i) dst[i] = pixels_[i].load(std::memory_order_relaxed);
}

}  // namespace bgi
