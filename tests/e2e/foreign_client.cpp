// SPDX-License-Identifier: MIT
#include "foreign_client.h"

#include <X11/Xlibint.h>  // a GC's id

namespace e2e {

// The client's ids share its window's client base. Xlib frees only GCs of
// its own, so each request goes out through a GC of ours given the id.
void free_graphics_contexts(Display* x, Window window) {
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // most ids are no GC
  const unsigned long base = window & ~0x1FFFFFul;
  for (unsigned long id = base + 1; id < base + 512; ++id) {
    GC ours = XCreateGC(x, DefaultRootWindow(x), 0, nullptr);
    ours->gid = id;
    XFreeGC(x, ours);
  }
  XSync(x, False);
  XSetErrorHandler(previous);
}

}  // namespace e2e
