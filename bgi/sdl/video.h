// SPDX-License-Identifier: MIT
// SDL's video start, with the drivers that show a window.
#ifndef TVHOST_BGI_SDL_VIDEO_H
#define TVHOST_BGI_SDL_VIDEO_H

#include <string>

namespace bgi::sdl {

// SDL_Init's video part, refusing drivers that show no window. On failure
// error holds the whole message for the user.
bool start_video(std::string& error);

// SDL's reason for the last failure, or ours when it gives none.
std::string sdl_reason();

}  // namespace bgi::sdl

#endif
