// SPDX-License-Identifier: MIT
#include "x_watch.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

#include "report.h"

namespace bench {

Window wait_for_map(Display* display, int64_t deadline_ns) {
  constexpr int64_t ms = 1000000;
  while (now_ns() < deadline_ns) {
    // Empties Xlib's own queue before sleeping: events already read off the socket would not wake
    // poll.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) return event.xmap.window;
    }
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    // At least 1 ms: with 0.4 ms left the division gives 0, which would spin, and a negative
    // timeout would wait without end.
    poll(&ready, 1, int(std::max<int64_t>(1, (deadline_ns - now_ns()) / ms)));
  }
  return 0;
}

std::vector<uint32_t> grab_area(Display* display, Window window, int x, int y, int width, int height) {
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  // Reached on a failed request only if the installed X error handler returns; Xlib's default one
  // exits the process.
  if (!image) return pixels;
  pixels.reserve(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column)
      pixels.push_back(uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

}  // namespace bench
