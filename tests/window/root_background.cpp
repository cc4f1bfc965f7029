// SPDX-License-Identifier: MIT
#include "root_background.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windowtest {

void paint_root(Display* x, uint32_t rgb) {
  const Window root = DefaultRootWindow(x);
  XSetWindowBackground(x, root, rgb);
  // Setting the background alone changes no pixels; the clear paints it.
  XClearWindow(x, root);
  // Waits until the server has handled both buffered requests.
  XSync(x, False);
}

uint32_t screen_pixel(Display* x, int px, int py) {
  XImage* image = XGetImage(x, DefaultRootWindow(x), px, py, 1, 1, AllPlanes, ZPixmap);
  // A failed read gives 0, the same as a black pixel.
  if (!image) return 0;
  const uint32_t rgb = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return rgb;
}

}  // namespace windowtest
