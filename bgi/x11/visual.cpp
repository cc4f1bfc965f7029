// SPDX-License-Identifier: MIT
// The visual the window is made with, on screens whose default visual SDL's
// window surface cannot take.
#include <string>

#include "x11.h"

namespace bgi::x11 {
namespace {

bool eight_bit_channels(const Visual* visual) {
  return visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

// SDL's window surface only knows pixels of 15, 16, 24 (in 32 bits) and 32
// bits, so a 30-bit screen or a colour-mapped 8-bit one gets a visual it
// does know, and when the server offers none, a TrueColor one that the
// window presents to through a conversion of its own. 0: none to show.
VisualID choose_visual(Display* display) {
  Screen* screen = DefaultScreenOfDisplay(display);
  const Visual* for_sdl = nullptr;  // 8-bit channels in 32-bit pixels, depth 24 before 32
  int for_sdl_depth = 0;
  const Visual* for_us = nullptr;   // any other TrueColor visual, the deepest
  int for_us_depth = 0;
  for (int d = 0; d < screen->ndepths; ++d) {
    const Depth& depth = screen->depths[d];
    for (int v = 0; v < depth.nvisuals; ++v) {
      const Visual* visual = &depth.visuals[v];
      if (visual->c_class != TrueColor) continue;
      if ((depth.depth == 24 || depth.depth == 32) && eight_bit_channels(visual)) {
        if (!for_sdl || depth.depth < for_sdl_depth) for_sdl = visual, for_sdl_depth = depth.depth;
      } else if (!for_us || depth.depth > for_us_depth) {
        for_us = visual, for_us_depth = depth.depth;
      }
    }
  }
  if (for_sdl) return for_sdl->visualid;
  if (for_us) return for_us->visualid;
  return 0;  // nothing we can show: opening the window says so
}

}  // namespace

// Picks the visual before SDL makes the window: SDL reads the choice from
// its hint. SDL's desktop format says whether the default visual will do;
// only when it will not, a connection of our own looks at the others.
void prefer_a_visual_sdl_can_show() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN &&
      !SDL_ISPIXELFORMAT_INDEXED(mode.format))
    return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const VisualID choice = choose_visual(display);
  XCloseDisplay(display);
  if (choice != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(choice).c_str());
}

}  // namespace bgi::x11
