// SPDX-License-Identifier: MIT
// The window's client area at the picture's size in the desktop's units,
// and the picture shown there scaled, sharp. Window thread only.
#ifndef TVHOST_BGI_SDL_SCALED_PRESENT_H
#define TVHOST_BGI_SDL_SCALED_PRESENT_H

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "present_scale.h"

namespace bgi::sdl {

class ScaledPresent {
 public:
  ScaledPresent(int width, int height) : picture_{width, height} {}

  // Sizes the window for the desktop's scale where it is now, within the
  // display's work area; false when it already had that size.
  bool fit(SDL_Window* window);
  // Whether the picture can go straight into this surface, unscaled.
  bool takes_picture_straight(const SDL_Surface* surface) const;
  // The picture (width x height, 0x00RRGGBB; picture_surface over the same
  // pixels) onto the whole surface.
  void show(const uint32_t* picture, SDL_Surface* picture_surface, SDL_Surface* surface);

 private:
  const ShownSize picture_;
  ShownSize wanted_;
  PresentScaler scaler_;
  std::vector<uint32_t> scaled_;  // for a surface of another format
  SDL_Surface* scaled_surface_ = nullptr;
};

}  // namespace bgi::sdl

#endif
