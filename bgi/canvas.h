// The off-screen picture the window shows. Knows nothing of windows: it is
// drawn into by one thread and copied out by another.
//
// Pixel format: 0x00RRGGBB in a uint32_t, rows top to bottom, no padding.
// Every call clips to the picture. A single pixel is one relaxed 32-bit
// store; calls that touch many pixels hold the lock that copy_to takes, so a
// copy never sees half of a shape.
#ifndef TVHOST_BGI_CANVAS_H
#define TVHOST_BGI_CANVAS_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace bgi {

class Canvas {
 public:
  // on_dirty is called (on the drawing thread) each time the picture goes
  // from unchanged to changed since the last copy_to.
  Canvas(int width, int height, void (*on_dirty)() = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // Inline: the TV bitmap paints area one pixel call at a time.
  void put_pixel(int x, int y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    store(x, y, rgb);
    mark_dirty();
  }
  // Midpoint (Bresenham) outline, one pixel wide. Radius 0 is the centre
  // pixel; a negative radius draws nothing.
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

 private:
  void store(int x, int y, uint32_t rgb) {
    pixels_[static_cast<size_t>(y) * width_ + x].store(rgb, std::memory_order_relaxed);
  }
  void horizontal(int x0, int x1, int y, uint32_t rgb);  // clipped span
  void vertical(int x, int y0, int y1, uint32_t rgb);
  void mark_dirty() {
    if (!dirty_.load(std::memory_order_relaxed) && !dirty_.exchange(true) && on_dirty_) on_dirty_();
  }

  const int width_;
  const int height_;
  void (*const on_dirty_)();
  std::unique_ptr<std::atomic<uint32_t>[]> pixels_;
  std::mutex shape_lock_;
  std::atomic<bool> dirty_{false};
};

}  // namespace bgi

#endif
