// SPDX-License-Identifier: MIT
// The window's icon: the chomper, as the desktop's launchers and the .exe
// show it, so that taskbars and Alt-Tab show it too (_NET_WM_ICON on X11).
#ifndef TVHOST_BGI_SDL_WINDOW_ICON_H
#define TVHOST_BGI_SDL_WINDOW_ICON_H

struct SDL_Window;

namespace bgi::sdl {

// Best effort: a window without its icon still plays.
void set_window_icon(SDL_Window* window);

}  // namespace bgi::sdl

#endif
