// SPDX-License-Identifier: MIT
// The window, on SDL2: the only file that knows SDL. A thread of its own
// creates the window, keeps it showing the canvas, and turns its events
// into key state and the close request. Everything that differs between
// platforms and display systems is kept in this file.
#include <SDL.h>
#include <SDL_syswm.h>  // also brings Xlib where SDL has its X11 driver

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <pthread.h>
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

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

// An error box needs a display: without one SDL falls back to a helper
// program that prints its own warnings, and on a display that shows no
// window the box would wait for a click nobody can give. Set once the video
// start failed; before any start (a bad size) the box is tried as usual.
std::atomic<bool> no_display_for_a_box{false};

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

// Ends the process from this thread while the drawing thread may be mid-call:
// exit() would run static destructors and atexit work under it.
[[noreturn]] void end_process(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// Called where the display connection failed, possibly inside Xlib: only
// a write and the end.
[[noreturn]] void display_lost() {
  static const char message[] = "The display connection was lost.\n";
  std::fflush(stdout);
  std::fwrite(message, 1, sizeof message - 1, stderr);
  end_process(1);
}

// Which physical key stands for an arrow: the arrow keys themselves, or the
// keypad's 8, 2, 4, 6 (with NumLock off they are its arrows).
enum class ArrowSource { none, arrow_keys, keypad };

struct ArrowKey {
  arrow_key arrow;
  ArrowSource source;
};

ArrowKey arrow_for(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_UP: return {ARROW_UP, ArrowSource::arrow_keys};
    case SDL_SCANCODE_DOWN: return {ARROW_DOWN, ArrowSource::arrow_keys};
    case SDL_SCANCODE_LEFT: return {ARROW_LEFT, ArrowSource::arrow_keys};
    case SDL_SCANCODE_RIGHT: return {ARROW_RIGHT, ArrowSource::arrow_keys};
    case SDL_SCANCODE_KP_8: return {ARROW_UP, ArrowSource::keypad};
    case SDL_SCANCODE_KP_2: return {ARROW_DOWN, ArrowSource::keypad};
    case SDL_SCANCODE_KP_4: return {ARROW_LEFT, ArrowSource::keypad};
    case SDL_SCANCODE_KP_6: return {ARROW_RIGHT, ArrowSource::keypad};
    default: return {ARROW_UP, ArrowSource::none};
  }
}

// Held arrows by the key that holds them, so that releasing one of two keys
// for the same arrow keeps it held. Window thread only.
class HeldArrows {
 public:
  void press(const SDL_Keysym& key) {
    const ArrowKey found = arrow_for(key.scancode);
    // With NumLock on the keypad types digits, which the game ignores.
    if (found.source == ArrowSource::none || (found.source == ArrowSource::keypad && (key.mod & KMOD_NUM)))
      return;
    update(found, true);
  }
  // A release counts whatever NumLock is now: it may have been switched on
  // while the key was held.
  void release(const SDL_Keysym& key) {
    const ArrowKey found = arrow_for(key.scancode);
    if (found.source != ArrowSource::none) update(found, false);
  }
  void release_all() {
    for (auto& sources : held_) sources = 0;
    release_all_keys();
  }

 private:
  void update(ArrowKey key, bool held) {
    unsigned& sources = held_[key.arrow];
    const unsigned bit = key.source == ArrowSource::keypad ? 2u : 1u;
    sources = held ? (sources | bit) : (sources & ~bit);
    set_key(key.arrow, sources != 0);
  }
  unsigned held_[4] = {};
};

#if defined(SDL_VIDEO_DRIVER_X11)

int (*sdl_x_error_handler)(Display*, XErrorEvent*) = nullptr;
std::atomic<unsigned long> our_x_window{0};

int on_x_io_error(Display*) { display_lost(); }

// Another client destroying the window leaves SDL drawing into a window
// that is gone; every other error goes on to SDL's handler as before.
int on_x_error(Display* display, XErrorEvent* error) {
  const unsigned long window = our_x_window.load(std::memory_order_relaxed);
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable))
    display_lost();
  return sdl_x_error_handler ? sdl_x_error_handler(display, error) : 0;
}

// The X11 side of SDL's window, when there is one.
bool x11_info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// Xlib's own handler would print its message and exit() on this thread,
// under the drawing thread. Process-wide, so set before SDL connects.
void catch_lost_x_connection() { XSetIOErrorHandler(on_x_io_error); }

void watch_x_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x11_info(window, info)) return;
  our_x_window.store(info.info.x11.window, std::memory_order_relaxed);
  sdl_x_error_handler = XSetErrorHandler(on_x_error);
}

bool direct_colour(const Visual* visual) {
  return visual->c_class == TrueColor || visual->c_class == DirectColor;
}

bool eight_bit_channels(const Visual* visual) {
  return visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
}

// SDL's window surface only knows pixels of 15, 16, 24 (in 32 bits) and 32
// bits, so a 30-bit screen or a colour-mapped 8-bit one gets a visual it
// does know, and when the server offers none, a TrueColor one that the
// window presents to through a conversion of its own. 0: none to show.
VisualID choose_visual(Display* display) {
  Screen* screen = DefaultScreenOfDisplay(display);
  const Visual* for_sdl = nullptr;  // 8-bit channels in 32-bit pixels, depth 24 before 32
  int for_sdl_depth = 0;
  const Visual* for_us = nullptr;   // any other TrueColor visual, the deepest
  int for_us_depth = 0;
  for (int d = 0; d < screen->ndepths; ++d) {
    const Depth& depth = screen->depths[d];
    for (int v = 0; v < depth.nvisuals; ++v) {
      const Visual* visual = &depth.visuals[v];
      if (visual->c_class != TrueColor) continue;
      if ((depth.depth == 24 || depth.depth == 32) && eight_bit_channels(visual)) {
        if (!for_sdl || depth.depth < for_sdl_depth) for_sdl = visual, for_sdl_depth = depth.depth;
      } else if (!for_us || depth.depth > for_us_depth) {
        for_us = visual, for_us_depth = depth.depth;
      }
    }
  }
  if (for_sdl) return for_sdl->visualid;
  if (for_us) return for_us->visualid;
  return 0;  // nothing we can show: opening the window says so
}

// Picks the visual before SDL makes the window: SDL reads the choice from
// its hint. SDL's desktop format says whether the default visual will do;
// only when it will not, a connection of our own looks at the others.
void prefer_a_visual_sdl_can_show() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.format != SDL_PIXELFORMAT_UNKNOWN &&
      !SDL_ISPIXELFORMAT_INDEXED(mode.format))
    return;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  const VisualID choice = choose_visual(display);
  XCloseDisplay(display);
  if (choice != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(choice).c_str());
}

// One channel of a TrueColor pixel: where it sits and how many bits it has.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  // The nearest level to an 8-bit value.
  unsigned long place(uint32_t value) const {
    const uint32_t top = (1u << bits) - 1;
    return static_cast<unsigned long>((value * top + 127) / 255) << shift;
  }
};

// Presents through an XImage of the window's own visual, for the visuals
// SDL's window surface cannot take (8-bit TrueColor, say): colours are the
// nearest levels of each channel.
class XImagePresenter {
 public:
  bool open(SDL_Window* window, int width, int height, std::string& error) {
    SDL_SysWMinfo info;
    XWindowAttributes attributes;
    if (!x11_info(window, info) || !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
      error = "the window's X11 details are not available";
      return false;
    }
    if (!direct_colour(attributes.visual)) {
      error = "the X screen offers no TrueColor visual, which the window needs";
      return false;
    }
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    red_ = Channel(attributes.visual->red_mask);
    green_ = Channel(attributes.visual->green_mask);
    blue_ = Channel(attributes.visual->blue_mask);
    image_ = XCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                          nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) {
      error = "no image of the window's visual could be made";
      return false;
    }
    bytes_.resize(static_cast<size_t>(image_->bytes_per_line) * height);
    image_->data = bytes_.data();
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    return true;
  }

  void show(const uint32_t* rgb) {
    const bool native_order = image_->byte_order == (host_is_lsb_first() ? LSBFirst : MSBFirst);
    switch (native_order ? image_->bits_per_pixel : 0) {
      case 8: convert<uint8_t>(rgb); break;
      case 16: convert<uint16_t>(rgb); break;
      case 32: convert<uint32_t>(rgb); break;
      default: convert_pixel_by_pixel(rgb); break;
    }
    XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(image_->width),
              static_cast<unsigned>(image_->height));
    XFlush(display_);
  }

  bool active() const { return image_ != nullptr; }

 private:
  static bool host_is_lsb_first() {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
  }

  unsigned long to_pixel(uint32_t rgb) const {
    return red_.place(rgb >> 16 & 0xff) | green_.place(rgb >> 8 & 0xff) | blue_.place(rgb & 0xff);
  }

  // The picture is mostly runs of one colour: each run converts once.
  template <class Pixel>
  void convert(const uint32_t* rgb) {
    uint32_t last_rgb = 0;
    Pixel last_pixel = static_cast<Pixel>(to_pixel(0));
    for (int y = 0; y < image_->height; ++y) {
      auto* row = reinterpret_cast<Pixel*>(image_->data + static_cast<size_t>(y) * image_->bytes_per_line);
      const uint32_t* from = rgb + static_cast<size_t>(y) * image_->width;
      for (int x = 0; x < image_->width; ++x) {
        if (from[x] != last_rgb) last_rgb = from[x], last_pixel = static_cast<Pixel>(to_pixel(from[x]));
        row[x] = last_pixel;
      }
    }
  }

  void convert_pixel_by_pixel(const uint32_t* rgb) {
    for (int y = 0; y < image_->height; ++y)
      for (int x = 0; x < image_->width; ++x)
        image_->f.put_pixel(image_, x, y, to_pixel(rgb[static_cast<size_t>(y) * image_->width + x]));
  }

  Display* display_ = nullptr;
  ::Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;  // its data is bytes_; never destroyed: it lives as long as the window
  std::vector<char> bytes_;
  Channel red_{0}, green_{0}, blue_{0};
};

// Why no X server took us: the display name, and whether anything listens
// at a local display's socket (a server that answers but refuses us did not
// accept our authorisation).
std::string x11_cause() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "DISPLAY is not set";
  const std::string display(name);
  const std::string quoted = "DISPLAY=" + display;
  const size_t colon = display.rfind(':');
  const std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
  if (colon == std::string::npos || !(host.empty() || host == "unix"))
    return "no X server accepted the connection to " + quoted;
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + number;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool listening = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);
  if (!listening) return "no X server is running at " + quoted;
  return "the X server at " + quoted + " refused the connection (not authorised: check XAUTHORITY)";
}

#else

void catch_lost_x_connection() {}
void watch_x_window(SDL_Window*) {}
void prefer_a_visual_sdl_can_show() {}

// Only X11 has visuals that SDL's window surface cannot take.
class XImagePresenter {
 public:
  bool open(SDL_Window*, int, int, std::string& error) {
    error = "the window surface has no pixel format SDL knows";
    return false;
  }
  void show(const uint32_t*) {}
  bool active() const { return false; }
};

#endif  // SDL_VIDEO_DRIVER_X11

// SDL's reason, or ours when it gives none.
std::string sdl_reason() {
  const char* reason = SDL_GetError();
  return reason && *reason ? reason : "SDL gave no reason";
}

bool shows_no_window(const std::string& driver) {
  return driver == "dummy" || driver == "offscreen" || driver == "evdev";
}

// Names what was tried and why it failed, for the message when SDL found no
// display.
std::string no_display_message() {
  const std::string reason = sdl_reason();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen)
    return std::string("Could not open the window: the video driver set in SDL_VIDEODRIVER=") + chosen +
           " could not start (" + reason + "). Unset SDL_VIDEODRIVER to let the game find a display.";
  std::string causes;
#if defined(SDL_VIDEO_DRIVER_X11)
  causes = x11_cause();
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  causes += std::string(causes.empty() ? "" : "; ") +
            (wayland && *wayland ? "no Wayland compositor answered at WAYLAND_DISPLAY=" + std::string(wayland)
                                 : "WAYLAND_DISPLAY is not set");
#endif
#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WAYLAND)
  return "Could not open the window: no display could be reached: " + causes + " (SDL: " + reason +
         "). Run it in a desktop session, or under xvfb-run.";
#else
  return "Could not open the window: " + reason;
#endif
}

class Window {
 public:
  explicit Window(const WindowRequest& request) : request_(request) {}

  bool open(std::string& error);
  [[noreturn]] void run();

 private:
  bool start_video(std::string& error);
  void present();
  void handle(const SDL_Event& event);
  bool next_event(SDL_Event& event);

  const WindowRequest request_;
  SDL_Window* window_ = nullptr;
  std::vector<uint32_t> staging_;
  SDL_Surface* staging_surface_ = nullptr;
  XImagePresenter ximage_;
  HeldArrows arrows_;
  bool quit_means_lost_ = false;  // SDL's Wayland driver says a lost compositor this way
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
  if (!x11_info(window, info)) return;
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

// SDL_Init with the drivers that show a window, in our order of preference.
bool Window::start_video(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Close requests are ours to answer (closeflag), not a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#ifdef SIGPIPE
  // A connection the server dropped must end in our message, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SDL_VIDEO_DRIVER_X11) || defined(SDL_VIDEO_DRIVER_WAYLAND)
#if !defined(_WIN32) && !defined(__APPLE__)
  // Without this SDL falls back to its invisible "offscreen" driver when no
  // display is reachable. A user's own SDL_VIDEODRIVER still wins.
  // Wayland is only tried where a session could have one; otherwise its
  // client library complains on stderr before giving up.
  const bool wayland_possible = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland_possible ? "x11,wayland" : "x11");
#endif
#endif
  catch_lost_x_connection();
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_GetCurrentVideoDriver()) {
    no_display_for_a_box.store(true);
    error = no_display_message();
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver();
  if (shows_no_window(driver)) {
    no_display_for_a_box.store(true);
    error = "Could not open the window: the video driver set in SDL_VIDEODRIVER=" + driver +
            " shows no window. Unset SDL_VIDEODRIVER, or set it to a display's driver (x11, wayland).";
    return false;
  }
  if (driver == "x11") {
    // Present straight through the window surface (shared memory): SDL's
    // default goes through GL. Wayland has no such path in SDL, so there
    // the default stays.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    prefer_a_visual_sdl_can_show();
  }
  return true;
}

bool Window::open(std::string& error) {
  if (!start_video(error)) return false;
  quit_means_lost_ = std::string(SDL_GetCurrentVideoDriver()) == "wayland";
  wake_event.store(SDL_RegisterEvents(1), std::memory_order_relaxed);

  // Hidden until its surface exists: making the surface after showing can
  // recreate the X window and lose its size hints.
  window_ = SDL_CreateWindow(request_.title.c_str(), request_.left, request_.top, request_.width,
                             request_.height, SDL_WINDOW_HIDDEN);
  if (!window_) {
    error = "Could not open the window: " + sdl_reason();
    return false;
  }
  watch_x_window(window_);
  if (!SDL_GetWindowSurface(window_)) {
    const std::string surface_error = sdl_reason();
    std::string ximage_error;
    if (!ximage_.open(window_, request_.width, request_.height, ximage_error)) {
      error = "Could not open the window: " + surface_error + "; " + ximage_error;
      return false;
    }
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
  // The refresh schedule runs from copy to copy, so the present's own time
  // does not stretch the period.
  last_present_ = Clock::now();
  if (ximage_.active()) {
    request_.canvas->copy_to(staging_.data());
    ximage_.show(staging_.data());
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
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
  }

  const int64_t start_ns = nanoseconds(last_present_), shown_ns = nanoseconds(Clock::now());
  std::lock_guard<std::mutex> hold(stats_mutex);
  ++stats.count;
  stats.last_copy_start_ns = start_ns;
  stats.last_end_ns = shown_ns;
  stats.total_ns += shown_ns - start_ns;
}

void Window::handle(const SDL_Event& event) {
  if (event.type == wake_event.load(std::memory_order_relaxed)) {
    present_wanted_ = true;
  } else if (event.type == SDL_QUIT) {
    if (quit_means_lost_) display_lost();
  } else if (event.type == SDL_KEYDOWN) {
    arrows_.press(event.key.keysym);
  } else if (event.type == SDL_KEYUP) {
    arrows_.release(event.key.keysym);
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_CLOSE:
        if (request_.close_ends_process) end_process(0);
        break;
      // The server may keep no copy of the window's pixels.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        present_now_ = true;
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
  if (!no_display_for_a_box.load()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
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
