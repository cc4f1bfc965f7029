// SPDX-License-Identifier: MIT
#ifndef TVHOST_BGI_SDL_ERROR_BOX_H
#define TVHOST_BGI_SDL_ERROR_BOX_H

namespace bgi::sdl {

// A message box titled "Error", where one can be shown.
void show_error_box(const char* message);

}  // namespace bgi::sdl

#endif
