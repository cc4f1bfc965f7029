// SPDX-License-Identifier: MIT
// SDL's window as Xlib sees it, and the window-manager hints SDL does not
// set.
#include "x11.h"

#include "sdl/platform.h"
#include "xft_dpi.h"

namespace bgi::x11 {

bool window_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// A fixed-size window should offer no maximise box. SDL only says "not
// resizable" through the size hints, which some window managers (openbox
// among them) answer by disabling the maximise action but still drawing its
// button; the Motif hints name the functions and buttons outright.
void offer_no_maximise(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!window_info(window, info)) return;
  enum : unsigned long { functions_flag = 1, decorations_flag = 2 };
  enum : unsigned long { move = 4, minimise = 8, close = 32 };
  enum : unsigned long { border = 2, title = 8, menu = 16, minimise_box = 32 };
  const unsigned long hints[5] = {functions_flag | decorations_flag, move | minimise | close,
                                  border | title | menu | minimise_box, 0, 0};
  Display* display = info.info.x11.display;
  const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, info.info.x11.window, motif_hints, motif_hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace bgi::x11

namespace bgi::platform {

// The resources as the server had them when SDL connected. Without X11
// (Wayland) the compositor scales the window's buffer itself.
double desktop_scale(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11::window_info(window, info)) return 1;
  return x11::scale_from_resources(XResourceManagerString(info.info.x11.display));
}

}  // namespace bgi::platform
