// SPDX-License-Identifier: MIT
#include "sdl/scaled_present.h"

#include <algorithm>

#include "sdl/platform.h"

namespace bgi::sdl {

bool ScaledPresent::fit(SDL_Window* window) {
  SDL_Rect work{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &work) != 0) work = SDL_Rect{};
  // The frame too, where its size is known before the window shows (not on X11).
  int top = 0, left = 0, bottom = 0, right = 0;
  if (work.w > 0 && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    work.w = std::max(1, work.w - left - right);
    work.h = std::max(1, work.h - top - bottom);
  }
  const ShownSize size = shown_size(picture_.width, picture_.height, platform::desktop_scale(window), work.w, work.h);
  if (size == wanted_) return false;
  wanted_ = size;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width != size.width || height != size.height) SDL_SetWindowSize(window, size.width, size.height);
  return true;
}

bool ScaledPresent::takes_picture_straight(const SDL_Surface* surface) const {
  return surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w == picture_.width &&
         surface->h == picture_.height && surface->pitch == picture_.width * 4 && !SDL_MUSTLOCK(surface);
}

// To the surface's own size, whatever was asked: a window manager may keep
// the window at another, and the picture still fills it.
void ScaledPresent::show(const uint32_t* picture, SDL_Surface* picture_surface, SDL_Surface* surface) {
  const ShownSize size{surface->w, surface->h};
  if (size == picture_) {
    if (picture_surface) SDL_BlitSurface(picture_surface, nullptr, surface, nullptr);
    return;
  }
  scaler_.set_sizes(picture_, size);
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
    scaler_.scale(picture, surface->pixels, static_cast<size_t>(surface->pitch));
    return;
  }
  // Scaled in the picture's format, then converted by SDL's blit.
  if (!scaled_surface_ || scaled_surface_->w != size.width || scaled_surface_->h != size.height) {
    SDL_FreeSurface(scaled_surface_);
    scaled_.assign(static_cast<size_t>(size.width) * size.height, 0);
    scaled_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(scaled_.data(), size.width, size.height, 32,
                                                         size.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!scaled_surface_) return;
  }
  scaler_.scale(picture, scaled_.data(), static_cast<size_t>(size.width) * 4);
  SDL_BlitSurface(scaled_surface_, nullptr, surface, nullptr);
}

}  // namespace bgi::sdl
