// SPDX-License-Identifier: MIT
#include "xwindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>

#include "wait.h"

namespace testx {
namespace {

// Written by the process-wide Xlib error handler, which may run on whichever thread is reading
// replies, hence atomic.
std::atomic<int> last_error_code{0};

// Xlib's default handler prints the error and ends the process. This one returns, so a window that
// vanishes between two requests makes the later call fail and its caller sees an empty or zero
// result. Xlib ignores the value returned here.
int record_error(Display*, XErrorEvent* error) {
  last_error_code.store(error->error_code);
  return 0;
}

Atom atom(Display* x, const char* name) { return XInternAtom(x, name, False); }

// Memory that Xlib hands out must go back through XFree, not delete, so the unique_ptrs here carry
// this deleter.
struct XFreeDeleter {
  void operator()(void* p) const {
    if (p) XFree(p);
  }
};

// The raw items of a property; format is 8, 16 or 32 (32-bit items come
// back as longs, as Xlib does).
struct RawProperty {
  std::unique_ptr<unsigned char, XFreeDeleter> data;
  unsigned long count = 0;
  int format = 0;
};

// A missing property, a failed request or another type than asked for leaves count and format at
// 0. Callers therefore need only check format before they touch data, which may be null. The
// length is counted in 32-bit units, so at most 4 MiB is read.
RawProperty read_property(Display* x, Window w, const char* property, Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  RawProperty result;
  const int status = XGetWindowProperty(x, w, atom(x, property), 0, 1 << 20, False, type,
                                        &actual_type, &format, &count, &after, &data);
  // Taken over before the checks, so that the buffer is freed on every path, also when the type
  // does not match.
  result.data.reset(data);
  if (status == Success && actual_type != None && (type == AnyPropertyType || actual_type == type)) {
    result.count = count;
    result.format = format;
  }
  return result;
}

// Requests to a window manager go to the root window under these two masks, which is where it
// listens; the event's own window field names the window meant. The fifth data item stays 0. The
// call only flushes: the effect comes later and has to be polled for.
void send_to_root(Display* x, Window w, const char* message, long l0, long l1, long l2,
                  long l3 = 0) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = atom(x, message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(x);
}

// One channel of a pixel, read back as 8 bits: a 5-bit 31 is 255.
struct Channel {
  unsigned long mask;
  int shift = 0;
  unsigned long top = 0;
  // Finds where the mask starts and its largest value: 0xF800 gives shift 11 and top 31. A zero
  // mask, as visuals without colour masks have, skips the loop and leaves top at 0.
  explicit Channel(unsigned long m) : mask(m) {
    while (m && !(m & 1)) {
      m >>= 1;
      ++shift;
    }
    top = m;
  }
  // Scales with rounding to the nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132. The test
  // for top 0 prevents a division by zero.
  uint32_t eight_bits(unsigned long pixel) const {
    if (top == 0) return 0;
    return static_cast<uint32_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
  }
};

// Depth first, each window before its children, without the parent itself. If a window is gone by
// the time it is queried, its subtree is simply left out.
void collect_below(Display* x, Window parent, std::vector<Window>& out) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, parent, &root, &up, &children, &count)) return;
  std::unique_ptr<Window, XFreeDeleter> hold(children);
  for (unsigned int i = 0; i < count; ++i) {
    out.push_back(children[i]);
    collect_below(x, children[i], out);
  }
}

}  // namespace

void DisplayCloser::operator()(Display* x) const {
  if (x) XCloseDisplay(x);
}

// The error handler belongs to the whole process, so it is set once, before the first connection
// opened here. Null when the server does not answer, which lets a caller poll while the server
// starts.
DisplayPtr open_display_or_null(const std::string& name) {
  static std::once_flag quiet_errors;
  std::call_once(quiet_errors, [] { XSetErrorHandler(record_error); });
  return DisplayPtr(XOpenDisplay(name.c_str()));
}

DisplayPtr open_display(const std::string& name) {
  DisplayPtr x = open_display_or_null(name);
  if (!x) throw std::runtime_error("cannot open X display " + name);
  return x;
}

// The property's type must match the given one exactly, else the result is empty. Items are read
// as unsigned long because Xlib stores 32-bit items in longs, 8 bytes each on 64-bit Linux.
std::vector<unsigned long> cardinals(Display* x, Window w, const char* property, const char* type) {
  const RawProperty raw = read_property(x, w, property, atom(x, type));
  if (raw.format != 32) return {};
  const auto* items = reinterpret_cast<const unsigned long*>(raw.data.get());
  return std::vector<unsigned long>(items, items + raw.count);
}

std::vector<std::string> atom_names(Display* x, Window w, const char* property) {
  std::vector<std::string> names;
  for (unsigned long item : cardinals(x, w, property, "ATOM")) {
    std::unique_ptr<char, XFreeDeleter> name(XGetAtomName(x, static_cast<Atom>(item)));
    if (name) names.emplace_back(name.get());
  }
  return names;
}

std::string utf8_property(Display* x, Window w, const char* property) {
  const RawProperty raw = read_property(x, w, property, atom(x, "UTF8_STRING"));
  if (raw.format != 8) return "";
  return std::string(reinterpret_cast<const char*>(raw.data.get()), raw.count);
}

// Accepts any type, since WM_NAME may be STRING, UTF8_STRING or another encoding; the bytes come
// back undecoded.
std::string wm_name(Display* x, Window w) {
  const RawProperty raw = read_property(x, w, "WM_NAME", AnyPropertyType);
  if (raw.format != 8) return "";
  return std::string(reinterpret_cast<const char*>(raw.data.get()), raw.count);
}

// IsViewable also requires every ancestor to be mapped, so a mapped window inside an unmapped
// frame does not count.
bool is_viewable(Display* x, Window w) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(x, w, &attributes) && attributes.map_state == IsViewable;
}

// The property has its own name as its type, and its first item is the state. Unset means that no
// such property could be read, as before a window manager has taken the window.
WmState wm_state(Display* x, Window w) {
  const auto items = cardinals(x, w, "WM_STATE", "WM_STATE");
  if (items.empty()) return WmState::unset;
  switch (items[0]) {
    case NormalState: return WmState::normal;
    case IconicState: return WmState::iconic;
    default: return WmState::withdrawn;
  }
}

std::vector<Window> all_windows(Display* x) {
  std::vector<Window> windows;
  collect_below(x, DefaultRootWindow(x), windows);
  return windows;
}

// Returns the first viewable window whose _NET_WM_PID is pid, or 0. An empty title matches any
// window of that process.
Window find_client(Display* x, pid_t pid, const std::string& title) {
  for (Window w : all_windows(x)) {
    const auto owner = cardinals(x, w, "_NET_WM_PID");
    if (owner.size() != 1 || owner[0] != static_cast<unsigned long>(pid)) continue;
    if (!title.empty() && utf8_property(x, w, "_NET_WM_NAME") != title) continue;
    if (is_viewable(x, w)) return w;
  }
  return 0;
}

// The predicate stores its latest result in found, so a timeout leaves 0 there.
Window wait_for_client(Display* x, pid_t pid, int timeout_ms, const std::string& title) {
  Window found = 0;
  wait_until([&] { return (found = find_client(x, pid, title)) != 0; },
             std::chrono::milliseconds(timeout_ms));
  return found;
}

// Translates the window's own corner instead of reading its x and y, which are relative to the
// parent and so to the frame once a window manager has reparented it.
Point origin_in_root(Display* x, Window w) {
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  return {rx, ry};
}

void set_resources(Display* x, const std::string& resources) {
  const Window root = DefaultRootWindow(x);
  if (resources.empty()) {
    XDeleteProperty(x, root, atom(x, "RESOURCE_MANAGER"));
  } else {
    XChangeProperty(x, root, atom(x, "RESOURCE_MANAGER"), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  }
  // Waits until the server has handled the change, so a program started afterwards reads the new
  // resources.
  XSync(x, False);
}

Size window_size(Display* x, Window w) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, w, &attributes)) return {0, 0};
  return {attributes.width, attributes.height};
}

// No value when the window has no normal hints at all; a limit whose flag is not set stays {0, 0}.
std::optional<SizeLimits> size_limits(Display* x, Window w) {
  XSizeHints hints{};
  long supplied = 0;
  if (!XGetWMNormalHints(x, w, &hints, &supplied)) return std::nullopt;
  SizeLimits limits{{0, 0}, {0, 0}};
  if (hints.flags & PMinSize) limits.min = {hints.min_width, hints.min_height};
  if (hints.flags & PMaxSize) limits.max = {hints.max_width, hints.max_height};
  return limits;
}

// The caller owns the image and must release it with XDestroyImage. The check comes first because
// XGetImage fails with BadMatch on a window that is not viewable.
XImage* grab_image(Display* x, Window w) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x, w, &attributes) || attributes.map_state != IsViewable) return nullptr;
  return XGetImage(x, w, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height),
                   AllPlanes, ZPixmap);
}

// Midpoint circle: walks one octant and mirrors it, giving offsets from the centre. Radius 2
// visits (0, 2) and (1, 2), which mirror to 4 and 8 points, 12 in all. The set drops the
// duplicates that arise on the axes and diagonals; radius 0 gives the single point (0, 0).
std::vector<Point> circle_outline(int radius) {
  std::set<std::pair<int, int>> points;
  for (int x = 0, y = radius, d = 1 - radius; x <= y; ++x) {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) points.insert({sx * x, sy * y}), points.insert({sx * y, sy * x});
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
  }
  std::vector<Point> result;
  for (const auto& [x, y] : points) result.push_back({x, y});
  return result;
}

std::optional<Picture> grab(Display* x, Window w) {
  XImage* image = grab_image(x, w);
  if (!image) return std::nullopt;
  Picture picture;
  picture.width = image->width;
  picture.height = image->height;
  picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height);
  // The masks come from the image itself, so 16-bit and 30-bit TrueColor screens also end up as
  // 0xRRGGBB.
  const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
  for (int py = 0; py < picture.height; ++py) {
    for (int px = 0; px < picture.width; ++px) {
      const unsigned long pixel = XGetPixel(image, px, py);
      picture.rgb[static_cast<size_t>(py) * picture.width + px] =
          red.eight_bits(pixel) << 16 | green.eight_bits(pixel) << 8 | blue.eight_bits(pixel);
    }
  }
  XDestroyImage(image);
  return picture;
}

// Sent to the window itself with an empty mask, so it reaches the client that created it. The
// program decides how to respond, unlike with kill_client, which has the server cut its
// connection.
void send_close_request(Display* x, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = atom(x, "WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom(x, "WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, w, False, NoEventMask, &event);
  XFlush(x);
}

void kill_client(Display* x, Window w) {
  XKillClient(x, w);
  XSync(x, False);
}

// Reads the modifier state that comes with the pointer query; Num Lock sits on Mod2 in the usual X
// keyboard mapping.
bool num_lock_on(Display* x) {
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return mask & Mod2Mask;
}

// Sends a request to the root window, so it takes a window manager to act on it.
void iconify(Display* x, Window w) {
  XIconifyWindow(x, w, DefaultScreen(x));
  XFlush(x);
}

void activate(Display* x, Window w) {
  // Source 2: a pager, which window managers obey without focus-stealing
  // checks.
  send_to_root(x, w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void unmap(Display* x, Window w) {
  XUnmapWindow(x, w);
  XFlush(x);
}

void map(Display* x, Window w) {
  XMapWindow(x, w);
  XFlush(x);
}

// Both directions travel in one message, so the window manager can apply them together; the final
// 2 again names a pager as the source.
void request_maximise(Display* x, Window w) {
  const long add = 1;
  send_to_root(x, w, "_NET_WM_STATE", add, static_cast<long>(atom(x, "_NET_WM_STATE_MAXIMIZED_HORZ")),
               static_cast<long>(atom(x, "_NET_WM_STATE_MAXIMIZED_VERT")), 2);
}

// May also be None (0) or PointerRoot (1), which are not windows.
Window input_focus(Display* x) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(x, &focus, &revert);
  return focus;
}

// Waits for both properties, as they can appear at different moments. The extents need only be
// present with four items; zeros count too.
bool wait_until_managed(Display* x, Window w, std::chrono::milliseconds timeout) {
  return wait_until(
      [&] { return wm_state(x, w) == WmState::normal && cardinals(x, w, "_NET_FRAME_EXTENTS").size() == 4; },
      timeout);
}

// Only focus on w itself counts, not on a child of it.
bool give_focus(Display* x, Window w, std::chrono::milliseconds timeout) {
  activate(x, w);
  return wait_until([&] { return input_focus(x) == w; }, timeout);
}

// The server paints the background when the window is mapped, so no drawing is needed. The cover
// lives until destroy_window or until x is closed.
Window map_cover(Display* x, Point origin, Size size, uint32_t rgb) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // the window manager leaves it where it is
  attributes.background_pixel = rgb;    // as is on a 24-bit TrueColor screen
  const Window cover = XCreateWindow(
      x, DefaultRootWindow(x), origin.x, origin.y, static_cast<unsigned>(size.width),
      static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(x, cover);
  XSync(x, False);
  return cover;
}

void destroy_window(Display* x, Window w) {
  XDestroyWindow(x, w);
  XSync(x, False);
}

}  // namespace testx
