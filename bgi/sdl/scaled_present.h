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
  // The window lost its pixels: the next show sends them all.
  void pixels_lost() { send_all_ = true; }
  // The picture (width x height, 0x00RRGGBB; picture_surface over the same
  // pixels) onto the whole of the window's surface, and to the screen.
  void show(SDL_Window* window, const uint32_t* picture, SDL_Surface* picture_surface, SDL_Surface* surface);

 private:
  // Scaled, the rows that changed since the last show, as few screen
  // rectangles; false when the whole picture must go.
  bool show_changes(SDL_Window* window, const uint32_t* picture, SDL_Surface* surface);

  const ShownSize picture_;
  ShownSize wanted_;
  PresentScaler scaler_;
  std::vector<uint32_t> scaled_;  // for a surface of another format
  SDL_Surface* scaled_surface_ = nullptr;
  // What the surface shows, for sending only the rows that changed.
  std::vector<uint32_t> shown_;
  const SDL_Surface* shown_on_ = nullptr;
  ShownSize shown_at_;
  bool send_all_ = true;
  std::vector<SDL_Rect> changed_;
};

}  // namespace bgi::sdl

#endif
