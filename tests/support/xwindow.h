// SPDX-License-Identifier: MIT
// Small Xlib helpers for looking at a program's window from the outside:
// finding it, reading its properties, asking the window manager for things,
// and grabbing its client area.
#ifndef TVHOST_TESTS_SUPPORT_XWINDOW_H
#define TVHOST_TESTS_SUPPORT_XWINDOW_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Xlib's own names, declared here without Xlib.h, whose macros (None, Bool,
// Status) clash with GoogleTest's.
typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef struct _XImage XImage;

namespace testx {

struct DisplayCloser {
  void operator()(Display* x) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The first call also replaces Xlib's error handler, which would end the
// process, with one that only records the error: a window that goes away
// while a test looks at it must fail the test, not kill it.
DisplayPtr open_display(const std::string& name);  // throws std::runtime_error
DisplayPtr open_display_or_null(const std::string& name);

// 32-bit items of a property of the given type (CARDINAL, WINDOW, ATOM, ...).
std::vector<unsigned long> cardinals(Display* x, Window w, const char* property,
                                     const char* type = "CARDINAL");
std::vector<std::string> atom_names(Display* x, Window w, const char* property);
std::string utf8_property(Display* x, Window w, const char* property);  // e.g. _NET_WM_NAME
std::string wm_name(Display* x, Window w);                               // WM_NAME

bool is_viewable(Display* x, Window w);
enum class WmState { unset, withdrawn, normal, iconic };
WmState wm_state(Display* x, Window w);  // ICCCM WM_STATE, set by the window manager

// Every window below the root, frames and their clients included.
std::vector<Window> all_windows(Display* x);
// The viewable window whose _NET_WM_PID is pid (and, if given, whose
// _NET_WM_NAME is title); 0 when there is none yet.
Window find_client(Display* x, pid_t pid, const std::string& title = "");
// Waits for it, at most timeout_ms.
Window wait_for_client(Display* x, pid_t pid, int timeout_ms, const std::string& title = "");

struct Point {
  int x, y;
};
struct Size {
  int width, height;
};
Point origin_in_root(Display* x, Window w);
Size window_size(Display* x, Window w);

// The minimum and maximum size in WM_NORMAL_HINTS; 0x0 when not given.
struct SizeLimits {
  Size min, max;
};
std::optional<SizeLimits> size_limits(Display* x, Window w);  // empty: no hints

// A client area's pixels as 0x00RRGGBB, rows top to bottom, each channel
// scaled to 8 bits whatever the window's visual holds.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int px, int py) const { return rgb[static_cast<size_t>(py) * width + px]; }
};
// Empty when the window is not viewable or the grab fails.
std::optional<Picture> grab(Display* x, Window w);

// The points of a midpoint circle outline of the given radius around (0, 0),
// each once, in order: what the layer's circle() lights.
std::vector<Point> circle_outline(int radius);
// The whole window as the server holds it, in its own pixel format, for
// the caller to XDestroyImage; nullptr when it is not viewable or the grab
// fails.
XImage* grab_image(Display* x, Window w);

// WM_PROTOCOLS / WM_DELETE_WINDOW, what a window manager sends when the
// user clicks the close button.
void send_close_request(Display* x, Window w);
// Through the window manager: iconify (ICCCM WM_CHANGE_STATE), and activate
// (EWMH _NET_ACTIVE_WINDOW), which also restores an iconified window and
// gives it the focus.
void iconify(Display* x, Window w);
void activate(Display* x, Window w);
// Straight, as a program hides and shows its own window: the window
// manager lets go of it and takes it back.
void unmap(Display* x, Window w);
void map(Display* x, Window w);
// EWMH _NET_WM_STATE request to add both maximised states.
void request_maximise(Display* x, Window w);
Window input_focus(Display* x);
// Waits until the window manager has taken w on: in its normal state and
// framed (_NET_FRAME_EXTENTS set); false at the timeout.
bool wait_until_managed(Display* x, Window w, std::chrono::milliseconds timeout);
// Activates w and waits until it has the input focus; false at the timeout.
bool give_focus(Display* x, Window w, std::chrono::milliseconds timeout);
// XKillClient: the server closes the connection of the client owning w.
void kill_client(Display* x, Window w);
// Whether NumLock is on (the server's Mod2 lock, where Num_Lock sits).
bool num_lock_on(Display* x);

// The root window's RESOURCE_MANAGER string, as xrdb sets it ("Xft.dpi:\t192\n");
// empty removes it. Programs read it when they connect.
void set_resources(Display* x, const std::string& resources);

// An unmanaged window of one colour laid over the given root area, mapped
// and painted by the time this returns; destroy_window takes it away again.
Window map_cover(Display* x, Point origin, Size size, uint32_t rgb);
void destroy_window(Display* x, Window w);

}  // namespace testx

#endif
