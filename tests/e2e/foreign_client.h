// SPDX-License-Identifier: MIT
// What another X client can do to the game's resources.
#ifndef TVHOST_TESTS_E2E_FOREIGN_CLIENT_H
#define TVHOST_TESTS_E2E_FOREIGN_CLIENT_H

#include <X11/Xlib.h>

namespace e2e {

// Frees every graphics context among the resources of the client that
// made window: X lets any client free any resource whose id it names.
void free_graphics_contexts(Display* x, Window window);

}  // namespace e2e

#endif
