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
#include "paced_wait.h"
#include "schedule.h"
#include "sdl/platform.h"
#include "sdl/scaled_present.h"
#include "sdl/video.h"
#include "sdl/window_icon.h"

namespace bgi::sdl {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<Uint32> wake_event{0};

std::mutex stats_mutex;
PresentStats stats;
std::atomic<PresentObserver> present_observer{nullptr};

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
  // Shows the canvas's published frame.
  void present();
  uint32_t* staging();
  // Asks the canvas for a frame; a sketch that marks none is copied at once.
  void ask_for_frame(Clock::time_point now);
  // How long a request waits for the sketch's frame boundary while the
  // picture changes; then the window shows the picture between calls.
  static constexpr Clock::duration kFramePatience = std::chrono::milliseconds(100);
  void read_refresh();
  void handle(const SDL_Event& event);
  bool next_event(SDL_Event& event);

  const WindowRequest request_;
  SDL_Window* window_ = nullptr;
  std::vector<uint32_t> staging_;
  SDL_Surface* staging_surface_ = nullptr;
  ScaledPresent scaled_;  // the client area in the desktop's units
  HeldArrows arrows_;
  bool quit_means_lost_ = false;  // SDL's Wayland driver says a lost compositor this way
  PresentSchedule schedule_{std::chrono::microseconds(16667)};
  uint64_t shown_serial_ = 0;
  bool pixels_lost_ = false;  // show the published frame again at once
  std::optional<Clock::time_point> ask_again_at_;  // a request stands until then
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
  set_window_icon(window_);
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
  read_refresh();
  start_pacing(request_.canvas);

  platform::before_window_shown(window_);
  SDL_ShowWindow(window_);
  present();
  schedule_.presented(Clock::now());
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

// The display's rate, at the start and whenever the window may have moved
// to another display; 60 Hz where none is reported.
void Window::read_refresh() {
  Clock::duration refresh = std::chrono::microseconds(16667);
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh = std::chrono::nanoseconds(1000000000 / mode.refresh_rate);
  schedule_.set_refresh(refresh);
  set_display_refresh(refresh);
}

// A sketch that marks its frames as fast as it draws them publishes the one
// asked for within moments: waiting a little for it here shows it sooner
// than the wake-up through SDL's event queue (a round trip to the X
// server), and holds the events up no longer than a quarter of a refresh.
void Window::ask_for_frame(Clock::time_point now) {
  ask_again_at_ = request_.canvas->request_frame(now, kFramePatience);
  if (ask_again_at_) request_.canvas->wait_for_publish(shown_serial_, now + schedule_.refresh() / 4);
}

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
  uint32_t* const picture = direct ? static_cast<uint32_t*>(surface->pixels) : staging();
  const Canvas::Published shown = request_.canvas->copy_published(picture);
  shown_serial_ = shown.serial;
  pixels_lost_ = false;
  if (const PresentObserver observer = present_observer.load()) observer(picture, shown.whole_frame);
  if (!surface) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    platform::own_present(picture, width, height);
  } else if (direct) {
    SDL_UpdateWindowSurface(window_);
  } else {
    scaled_.show(window_, staging(), staging_surface_, surface);
  }

  const int64_t start_ns = nanoseconds(started), shown_ns = nanoseconds(Clock::now());
  std::lock_guard<std::mutex> hold(stats_mutex);
  ++stats.count;
  if (shown.whole_frame) ++stats.whole_frames;
  stats.last_copy_start_ns = nanoseconds(shown.copy_start);
  stats.last_start_ns = start_ns;
  stats.last_end_ns = shown_ns;
  stats.total_ns += shown_ns - start_ns;
}

void Window::handle(const SDL_Event& event) {
  if (event.type == wake_event.load(std::memory_order_relaxed)) {
    schedule_.picture_changed();
  } else if (event.type == SDL_QUIT) {
    if (quit_means_lost_) display_lost();
  } else if (event.type == SDL_KEYDOWN) {
    arrows_.press(key_of(event.key.keysym.scancode), (event.key.keysym.mod & KMOD_NUM) != 0);
  } else if (event.type == SDL_KEYUP) {
    arrows_.release(key_of(event.key.keysym.scancode));
  } else if (event.type == SDL_DISPLAYEVENT) {
    read_refresh();
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        if (request_.close_ends_process) end_process(0);
        break;
      // The server may keep no copy of the window's pixels.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        pixels_lost_ = true;
        scaled_.pixels_lost();
        break;
      // Another display: its rate, and for its scale the new size, the
      // same picture.
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        read_refresh();
        if (scaled_.fit(window_)) {
          pixels_lost_ = true;
          scaled_.pixels_lost();
        }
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

// Waits for the next event, but no longer than until the next look.
bool Window::next_event(SDL_Event& event) {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> due = schedule_.wake_at(now);
  if (ask_again_at_ && (!due || *ask_again_at_ < *due)) due = ask_again_at_;
  if (!due) return SDL_WaitEvent(&event) == 1;  // idle
  // SDL waits in whole milliseconds: wait those, then sleep out the rest.
  const auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(*due - now).count();
  if (whole_ms > 0) return SDL_WaitEventTimeout(&event, int(whole_ms)) == 1;
  if (*due > now) std::this_thread::sleep_until(*due);
  return SDL_PollEvent(&event) == 1;
}

// The window never waits for the sketch: it asks for a frame when the
// schedule allows one, and shows whatever was published last, at once when
// something new was, and again whenever its pixels are lost.
void Window::run() {
  for (;;) {
    SDL_Event event;
    bool got = next_event(event);
    while (got) {
      handle(event);
      got = SDL_PollEvent(&event) == 1;
    }
    const Clock::time_point now = Clock::now();
    if (ask_again_at_ && now >= *ask_again_at_) ask_for_frame(now);
    if (schedule_.take_present(now)) ask_for_frame(now);
    if (pixels_lost_ || request_.canvas->published_serial() != shown_serial_) present();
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
