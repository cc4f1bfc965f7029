// SPDX-License-Identifier: MIT
#include "sdl/scaled_present.h"

#include <algorithm>
#include <cstring>

#include "sdl/platform.h"

namespace bgi::sdl {
namespace {

// Picture pixels a side of the squares compared with what the screen
// shows: about a ball's size, so a moving ball sends a few.
constexpr int kTile = 32;

}  // namespace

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
void ScaledPresent::show(SDL_Window* window, const uint32_t* picture, SDL_Surface* picture_surface,
                         SDL_Surface* surface) {
  const ShownSize size{surface->w, surface->h};
  if (size == picture_) {
    if (picture_surface) SDL_BlitSurface(picture_surface, nullptr, surface, nullptr);
    SDL_UpdateWindowSurface(window);
    return;
  }
  scaler_.set_sizes(picture_, size);
  if (surface->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surface)) {
    if (show_changes(window, picture, surface)) return;
    scaler_.scale(picture, surface->pixels, static_cast<size_t>(surface->pitch));
    SDL_UpdateWindowSurface(window);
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
  SDL_UpdateWindowSurface(window);
}

// The scaled picture is f * f times the pixels, and most of a game's
// picture stays as it was from one present to the next: only what changed
// in each run of changed tiles along a row of tiles is scaled and sent, as
// one rectangle.
bool ScaledPresent::show_changes(SDL_Window* window, const uint32_t* picture, SDL_Surface* surface) {
  const size_t width = static_cast<size_t>(picture_.width);
  const size_t pixels = width * static_cast<size_t>(picture_.height);
  // A new surface (SDL makes one on a resize) holds nothing yet.
  const ShownSize size{surface->w, surface->h};
  if (send_all_ || surface != shown_on_ || size != shown_at_ || shown_.size() != pixels) {
    send_all_ = false;
    shown_on_ = surface;
    shown_at_ = size;
    shown_.assign(picture, picture + pixels);
    return false;
  }
  changed_.clear();
  const auto send = [&](PresentScaler::Part part) {
    scaler_.scale_part(picture, surface->pixels, static_cast<size_t>(surface->pitch), part);
    const int left = scaler_.first_column_showing(part.left), top = scaler_.first_row_showing(part.top);
    changed_.push_back(SDL_Rect{left, top, scaler_.first_column_showing(part.right) - left,
                                scaler_.first_row_showing(part.bottom) - top});
  };
  using Part = PresentScaler::Part;
  for (int top = 0; top < picture_.height; top += kTile) {
    const int bottom = std::min(picture_.height, top + kTile);
    Part run{};
    bool in_run = false;
    for (int left = 0; left < picture_.width; left += kTile) {
      const int right = std::min(picture_.width, left + kTile);
      const size_t span = static_cast<size_t>(right - left) * sizeof(uint32_t);
      // The tile's changes, to the pixel: a ball's outline crosses a
      // corner of most tiles it touches.
      Part box{right, bottom, left, top};
      for (int y = top; y < bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(left);
        const uint32_t* now = picture + at;
        uint32_t* before = shown_.data() + at;
        if (std::memcmp(now, before, span) == 0) continue;
        int first = 0, last = right - left - 1;
        while (now[first] == before[first]) ++first;
        while (now[last] == before[last]) --last;
        std::memcpy(before, now, span);
        box = {std::min(box.left, left + first), std::min(box.top, y), std::max(box.right, left + last + 1), y + 1};
      }
      const bool changed = box.right > box.left;
      if (changed && in_run) {
        run = {std::min(run.left, box.left), std::min(run.top, box.top), std::max(run.right, box.right),
               std::max(run.bottom, box.bottom)};
      } else if (changed) {
        run = box, in_run = true;
      } else if (in_run) {
        send(run), in_run = false;
      }
    }
    if (in_run) send(run);
  }
  if (!changed_.empty()) SDL_UpdateWindowSurfaceRects(window, changed_.data(), static_cast<int>(changed_.size()));
  return true;
}

}  // namespace bgi::sdl
