// SPDX-License-Identifier: MIT
#include "sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "backend.h"
#include "ending.h"
#include "keys.h"
#include "pacer.h"
#include "schedule.h"
#include "sdl/platform.h"
#include "sdl/scaled_present.h"
#include "sdl/video.h"

namespace bgi::sdl {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<Uint32> wake_event{0};

std::mutex stats_mutex;
PresentStats stats;
std::atomic<PresentObserver> present_observer{nullptr};

// The paced sketch's side, on the drawing thread alone; set up by open()
// before the drawing calls can reach the canvas.
Canvas* paced_canvas = nullptr;
FramePacer pacer{std::chrono::microseconds(16667)};

// framewait's wait: the frame goes to the window now, and the sketch sleeps
// until its release. The window thread ends the process from its own
// thread whenever it must, also while the sketch sleeps here.
void wait_for_refreshes(int refreshes) {
  paced_canvas->deliver_frame();
  std::this_thread::sleep_until(pacer.release_at(Clock::now(), refreshes));
}

int64_t nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

Key key_of(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP: return Key::up;
    case SDL_SCANCODE_DOWN: return Key::down;
    case SDL_SCANCODE_LEFT: return Key::left;
    case SDL_SCANCODE_RIGHT: return Key::right;
    case SDL_SCANCODE_KP_8: return Key::keypad_8;
    case SDL_SCANCODE_KP_2: return Key::keypad_2;
    case SDL_SCANCODE_KP_4: return Key::keypad_4;
    case SDL_SCANCODE_KP_6: return Key::keypad_6;
    default: return Key::other;
  }
}

class Window {
 public:
  explicit Window(const WindowRequest& request) : request_(request), scaled_(request.width, request.height) {}

  bool open(std::string& error);
  [[noreturn]] void run();

 private:
  void present();
  uint32_t* staging();
  Canvas::Taken take_picture(uint32_t* dst);
  // How long a present waits for the sketch's next frame boundary; a frame
  // that ends later is shown by a later present, unless it takes longer
  // than kFramePatience (then the window shows the picture between calls).
  Clock::duration frame_wait() const { return schedule_.refresh() / 2; }
  static constexpr Clock::duration kFramePatience = std::chrono::milliseconds(100);
  void handle(const SDL_Event& event);
  bool next_event(SDL_Event& event);
  // A paced sketch hands its frames over (Canvas::deliver_frame), and they
  // are shown as they come: a change seen meanwhile wants no present of its
  // own, only a look once the patience is over, in case the sketch stopped.
  void picture_changed(Clock::time_point now);
  std::optional<Clock::time_point> look_again_at_;

  const WindowRequest request_;
  SDL_Window* window_ = nullptr;
  std::vector<uint32_t> staging_;
  SDL_Surface* staging_surface_ = nullptr;
  ScaledPresent scaled_;  // the client area in the desktop's units
  HeldArrows arrows_;
  bool quit_means_lost_ = false;  // SDL's Wayland driver says a lost compositor this way
  PresentSchedule schedule_{std::chrono::microseconds(16667)};
};

bool Window::open(std::string& error) {
  if (!start_video(error)) return false;
  quit_means_lost_ = std::string(SDL_GetCurrentVideoDriver()) == "wayland";
  wake_event.store(SDL_RegisterEvents(1), std::memory_order_relaxed);

  // Hidden until its surface exists: making the surface after showing can
  // recreate the X window and lose its size hints. High DPI: on Wayland
  // SDL then hands the compositor a buffer at the output's scale, its own
  // nearest-neighbour stretch of the surface, so that a compositor that
  // filters does not blur it; X11 and Windows (SDL's DPI scaling off)
  // ignore it.
  window_ = SDL_CreateWindow(request_.title.c_str(), request_.left, request_.top, request_.width,
                             request_.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = "Could not open the window: " + sdl_reason();
    return false;
  }
  platform::window_created(window_);
  scaled_.fit(window_);
  platform::place_outer_corner(window_, request_.left, request_.top);
  if (!SDL_GetWindowSurface(window_)) {
    const std::string surface_error = sdl_reason();
    std::string own_error;
    if (!platform::open_own_presenter(window_, request_.width, request_.height, own_error)) {
      error = "Could not open the window: " + surface_error + "; " + own_error;
      return false;
    }
  }
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    schedule_.set_refresh(std::chrono::microseconds(1000000 / mode.refresh_rate));
  pacer.set_refresh(schedule_.refresh());
  paced_canvas = request_.canvas;
  set_refresh_waiter(wait_for_refreshes);

  platform::before_window_shown(window_);
  SDL_ShowWindow(window_);
  present();
  return true;
}

// Made on first use: a surface in the canvas's own format (every 24-bit
// screen) takes the picture straight, and zeroing a megabyte it never needs
// would hold up the first present.
uint32_t* Window::staging() {
  if (staging_.empty()) {
    staging_.resize(static_cast<size_t>(request_.width) * request_.height);
    staging_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), request_.width, request_.height, 32,
                                                          request_.width * 4, SDL_PIXELFORMAT_RGB888);
  }
  return staging_.data();
}

// Copies the picture into dst, a whole frame if the sketch marks frames.
Canvas::Taken Window::take_picture(uint32_t* dst) {
  const Canvas::Taken taken = request_.canvas->take_picture(dst, Clock::now() + frame_wait(), kFramePatience);
  if (taken.outcome == Canvas::Outcome::pending) return taken;
  if (const PresentObserver observer = present_observer.load())
    observer(dst, taken.outcome == Canvas::Outcome::whole_frame);
  return taken;
}

// A pending take leaves the buffer as the last present filled it, and that
// is shown again, for a window that lost its pixels.
void Window::present() {
  const Clock::time_point started = Clock::now();
  // Where the picture goes: straight into the window surface when it has
  // the canvas's format, else into the staging buffer.
  SDL_Surface* surface = nullptr;
  bool direct = false;
  if (!platform::own_presenter_active()) {
    surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    direct = scaled_.takes_picture_straight(surface);
  }
  const Canvas::Taken taken = take_picture(direct ? static_cast<uint32_t*>(surface->pixels) : staging());
  if (taken.outcome == Canvas::Outcome::pending) {
    // The frame comes with a later take, a refresh after this one or more;
    // until then the screen keeps the last one.
    picture_changed(Clock::now());
    return;
  }
  if (!surface) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    platform::own_present(staging(), width, height);
  } else if (direct) {
    SDL_UpdateWindowSurface(window_);
  } else {
    scaled_.show(window_, staging(), staging_surface_, surface);
  }

  // The refresh period runs from copy to copy; a copy at a boundary starts
  // later than the present was due, a copy set aside earlier.
  schedule_.presented(std::max(started, taken.copy_start));
  const int64_t start_ns = nanoseconds(taken.copy_start), shown_ns = nanoseconds(Clock::now());
  std::lock_guard<std::mutex> hold(stats_mutex);
  ++stats.count;
  if (taken.outcome == Canvas::Outcome::whole_frame) ++stats.whole_frames;
  stats.last_copy_start_ns = start_ns;
  stats.last_end_ns = shown_ns;
  stats.total_ns += shown_ns - start_ns;
}

void Window::handle(const SDL_Event& event) {
  if (event.type == wake_event.load(std::memory_order_relaxed)) {
    picture_changed(Clock::now());
  } else if (event.type == SDL_QUIT) {
    if (quit_means_lost_) display_lost();
  } else if (event.type == SDL_KEYDOWN) {
    arrows_.press(key_of(event.key.keysym.scancode), (event.key.keysym.mod & KMOD_NUM) != 0);
  } else if (event.type == SDL_KEYUP) {
    arrows_.release(key_of(event.key.keysym.scancode));
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        if (request_.close_ends_process) end_process(0);
        break;
      // The server may keep no copy of the window's pixels.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        schedule_.pixels_lost();
        scaled_.pixels_lost();
        break;
      // On a monitor of another scale: the new size, the same picture.
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (scaled_.fit(window_)) schedule_.pixels_lost(), scaled_.pixels_lost();
        break;
      // A key released while another window has the focus never reports here.
      case SDL_WINDOWEVENT_FOCUS_LOST:
        arrows_.release_all();
        break;
      default:
        break;
    }
  }
}

void Window::picture_changed(Clock::time_point now) {
  if (request_.canvas->hands_over_frames(now, kFramePatience)) {
    look_again_at_ = now + kFramePatience;
    return;
  }
  schedule_.picture_changed();
}

// Waits for the next event, but no longer than until the schedule's next look.
bool Window::next_event(SDL_Event& event) {
  const Clock::time_point now = Clock::now();
  auto due = schedule_.wake_at(now);
  if (look_again_at_ && (!due || *look_again_at_ < *due)) due = look_again_at_;
  if (!due) return SDL_WaitEvent(&event) == 1;  // idle
  // SDL waits in whole milliseconds: wait those, then sleep out the rest.
  const auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(*due - now).count();
  if (whole_ms > 0) return SDL_WaitEventTimeout(&event, int(whole_ms)) == 1;
  if (*due > now) std::this_thread::sleep_until(*due);
  return SDL_PollEvent(&event) == 1;
}

void Window::run() {
  for (;;) {
    SDL_Event event;
    bool got = next_event(event);
    while (got) {
      handle(event);
      got = SDL_PollEvent(&event) == 1;
    }
    const Clock::time_point now = Clock::now();
    if (look_again_at_ && now >= *look_again_at_) {
      look_again_at_.reset();
      if (request_.canvas->changed()) picture_changed(now);
    }
    if (request_.canvas->frame_waiting() || schedule_.take_present(now)) present();
  }
}

Window* the_window = nullptr;  // the one window; owned by its thread

}  // namespace

void wake_window_thread() {
  SDL_Event event{};
  event.type = wake_event.load(std::memory_order_relaxed);
  SDL_PushEvent(&event);
}

bool open_window(const WindowRequest& request, std::string& error) {
  auto* window = new Window(request);
  if (!window->open(error)) {
    delete window;
    SDL_Quit();
    return false;
  }
  the_window = window;  // never freed: it serves until the process ends
  return true;
}

void serve_window() { the_window->run(); }

}  // namespace bgi::sdl

namespace bgi {

PresentStats present_stats() {
  std::lock_guard<std::mutex> hold(sdl::stats_mutex);
  return sdl::stats;
}

void set_present_observer(PresentObserver observer) { sdl::present_observer.store(observer); }

}  // namespace bgi
