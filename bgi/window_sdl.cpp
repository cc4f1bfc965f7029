// The window, on SDL2: the only file that knows SDL. A thread of its own
// creates the window, keeps it showing the canvas, and turns its events
// into key state and the close request.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "backend.h"
#include "graphics.h"
#include "keystate.h"

namespace bgi {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowRequest {
  int width, height;
  std::string title;
  int left, top;
  bool close_ends_process;
  Canvas* canvas;
};

// Start-up handshake between initwindow and the window thread.
std::mutex start_mutex;
std::condition_variable start_changed;
enum class StartState { idle, starting, open, failed } start_state = StartState::idle;
std::string start_error;

std::atomic<Uint32> wake_event{0};

std::mutex stats_mutex;
PresentStats stats;

int64_t nanoseconds(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Called by the canvas on the drawing thread when a clean picture changes.
void wake_window_thread() {
  SDL_Event event{};
  event.type = wake_event.load(std::memory_order_relaxed);
  SDL_PushEvent(&event);
}

void report_start(StartState state, std::string error = {}) {
  std::lock_guard<std::mutex> hold(start_mutex);
  start_state = state;
  start_error = std::move(error);
  start_changed.notify_all();
}

bool arrow_for(SDL_Scancode code, arrow_key& key) {
  switch (code) {
    case SDL_SCANCODE_UP: key = ARROW_UP; return true;
    case SDL_SCANCODE_DOWN: key = ARROW_DOWN; return true;
    case SDL_SCANCODE_LEFT: key = ARROW_LEFT; return true;
    case SDL_SCANCODE_RIGHT: key = ARROW_RIGHT; return true;
    default: return false;
  }
}

// Ends the process from this thread while the drawing thread may be mid-call:
// exit() would run static destructors and atexit work under it.
[[noreturn]] void end_process() {
  std::fflush(nullptr);
  _exit(0);
}

class Window {
 public:
  explicit Window(const WindowRequest& request) : request_(request) {}

  bool open(std::string& error);
  [[noreturn]] void run();

 private:
  void present();
  void handle(const SDL_Event& event);
  bool next_event(SDL_Event& event);

  const WindowRequest request_;
  SDL_Window* window_ = nullptr;
  std::vector<uint32_t> staging_;
  SDL_Surface* staging_surface_ = nullptr;
  Clock::duration refresh_{std::chrono::microseconds(16667)};
  Clock::time_point last_present_{};
  bool present_wanted_ = false;   // the picture changed: present when the refresh allows
  bool present_now_ = false;      // the window lost its pixels: present at once
  bool settle_wanted_ = false;    // one late copy after drawing stops
};

// A fixed-size window should offer no maximise box. SDL only says "not
// resizable" through the size hints, which some window managers (openbox
// among them) answer by disabling the maximise action but still drawing its
// button; the Motif hints name the functions and buttons outright.
void offer_no_maximise(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  enum : unsigned long { functions_flag = 1, decorations_flag = 2 };
  enum : unsigned long { move = 4, minimise = 8, close = 32 };
  enum : unsigned long { border = 2, title = 8, menu = 16, minimise_box = 32 };
  const unsigned long hints[5] = {functions_flag | decorations_flag, move | minimise | close,
                                  border | title | menu | minimise_box, 0, 0};
  Display* display = info.info.x11.display;
  const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, info.info.x11.window, motif_hints, motif_hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
#else
  (void)window;
#endif
}

bool Window::open(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Without this SDL falls back to its invisible "offscreen" driver when no
  // display is reachable. A user's own SDL_VIDEODRIVER still wins.
  // Wayland is only tried where a session could have one; otherwise its
  // client library complains on stderr before giving up. Where SDL has
  // neither (Windows, macOS), its one native driver is the right one.
#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WAYLAND)
  const bool wayland_possible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_possible ? "x11,wayland" : "x11");
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_GetCurrentVideoDriver()) {
    error = std::string("Could not open the window: no X11 or Wayland display could be reached (") +
            SDL_GetError() + "). Set DISPLAY or WAYLAND_DISPLAY, or run it under xvfb-run.";
    return false;
  }
  // On X11, present straight through the window surface (shared memory):
  // SDL's default goes through GL. Wayland has no such path in SDL, so there
  // the default stays.
  if (std::string(SDL_GetCurrentVideoDriver()) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  wake_event.store(SDL_RegisterEvents(1), std::memory_order_relaxed);

  // Hidden until its surface exists: making the surface after showing can
  // recreate the X window and lose its size hints.
  window_ = SDL_CreateWindow(request_.title.c_str(), request_.left, request_.top, request_.width,
                             request_.height, SDL_WINDOW_HIDDEN);
  SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!surface) {
    error = std::string("Could not open the window: ") + SDL_GetError();
    return false;
  }
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh_ = std::chrono::microseconds(1000000 / mode.refresh_rate);

  staging_.resize(static_cast<size_t>(request_.width) * request_.height);
  staging_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), request_.width, request_.height,
                                                        32, request_.width * 4, SDL_PIXELFORMAT_RGB888);
  offer_no_maximise(window_);
  SDL_ShowWindow(window_);
  present();
  return true;
}

void Window::present() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // The refresh schedule runs from copy to copy, so the present's own time
  // does not stretch the period.
  last_present_ = Clock::now();
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->w == request_.width &&
                      surface->h == request_.height && surface->pitch == request_.width * 4 &&
                      !SDL_MUSTLOCK(surface);
  if (direct) {
    request_.canvas->copy_to(static_cast<uint32_t*>(surface->pixels));
  } else {
    request_.canvas->copy_to(staging_.data());
    if (staging_surface_) SDL_BlitSurface(staging_surface_, nullptr, surface, nullptr);
  }
  SDL_UpdateWindowSurface(window_);

  const int64_t start_ns = nanoseconds(last_present_), shown_ns = nanoseconds(Clock::now());
  std::lock_guard<std::mutex> hold(stats_mutex);
  ++stats.count;
  stats.last_copy_start_ns = start_ns;
  stats.last_end_ns = shown_ns;
  stats.total_ns += shown_ns - start_ns;
}

void Window::handle(const SDL_Event& event) {
  arrow_key key;
  if (event.type == wake_event.load(std::memory_order_relaxed)) {
    present_wanted_ = true;
  } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
    if (arrow_for(event.key.keysym.scancode, key)) set_key(key, event.type == SDL_KEYDOWN);
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        if (request_.close_ends_process) end_process();
        break;
      // The server may keep no copy of the window's pixels.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        present_now_ = true;
        break;
      // A key released while another window has the focus never reports here.
      case SDL_WINDOWEVENT_FOCUS_LOST:
        release_all_keys();
        break;
      default:
        break;
    }
  }
}

// Waits for the next event, but no longer than until the next present is due.
bool Window::next_event(SDL_Event& event) {
  if (!present_now_ && !present_wanted_ && !settle_wanted_) return SDL_WaitEvent(&event) == 1;  // idle
  const Clock::time_point now = Clock::now();
  const Clock::time_point due = present_now_ ? now : last_present_ + refresh_;
  // SDL waits in whole milliseconds: wait those, then sleep out the rest.
  const auto whole_ms = std::chrono::floor<std::chrono::milliseconds>(due - now).count();
  if (whole_ms > 0) return SDL_WaitEventTimeout(&event, int(whole_ms)) == 1;
  if (due > now) std::this_thread::sleep_until(due);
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
    const bool refresh_passed = now >= last_present_ + refresh_;
    if (present_now_ || (present_wanted_ && refresh_passed)) {
      // A pixel stored while this copy starts can miss it without marking
      // the picture changed again; the settle copy a refresh later takes it.
      settle_wanted_ = present_wanted_ || settle_wanted_;
      present_now_ = present_wanted_ = false;
      present();
    } else if (settle_wanted_ && refresh_passed) {
      settle_wanted_ = false;
      present();
    }
  }
}

void run_window(WindowRequest request) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "bgi-window");  // so tools can tell it from the drawing thread
#endif
  Window window(request);
  std::string error;
  if (!window.open(error)) {
    SDL_Quit();
    report_start(StartState::failed, error);
    return;
  }
  report_start(StartState::open);
  window.run();
}

}  // namespace

PresentStats present_stats() {
  std::lock_guard<std::mutex> hold(stats_mutex);
  return stats;
}

void show_error(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
}

}  // namespace bgi

int initwindow(int width, int height, const char* title, int left, int top, bool /*dbflag*/,
               bool closeflag) {
  using namespace bgi;
  {
    std::lock_guard<std::mutex> hold(start_mutex);
    if (start_state == StartState::starting || start_state == StartState::open) {
      std::fprintf(stderr, "initwindow: a window is already open; only one is supported.\n");
      return -1;
    }
    start_state = StartState::starting;
  }
  if (width <= 0 || height <= 0) {
    report_start(StartState::idle);
    show_error("Could not open the window: its width and height must be positive.");
    return -1;
  }
  // Never freed: the window thread reads it until the process ends.
  auto* canvas = new Canvas(width, height, wake_window_thread);
  std::thread thread;
  try {
    thread = std::thread(run_window, WindowRequest{width, height, title ? title : "", left, top, closeflag, canvas});
  } catch (const std::system_error& failure) {
    delete canvas;
    report_start(StartState::idle);
    show_error((std::string("Could not start the window thread: ") + failure.what()).c_str());
    return -1;
  }

  std::unique_lock<std::mutex> hold(start_mutex);
  start_changed.wait(hold, [] { return start_state != StartState::starting; });
  if (start_state == StartState::failed) {
    const std::string error = start_error;
    start_state = StartState::idle;
    hold.unlock();
    thread.join();
    delete canvas;
    show_error(error.c_str());
    return -1;
  }
  hold.unlock();
  thread.detach();
  attach_canvas(canvas);
  reset_drawing_state();
  return 0;
}
