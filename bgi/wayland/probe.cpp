// SPDX-License-Identifier: MIT
// libwayland-client is loaded at run time, as SDL loads it: the game needs
// it only where Wayland is tried, and links nothing of it.
#include "wayland/probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quote.h"

namespace bgi::wayland {
namespace {

using Clock = std::chrono::steady_clock;

// The library's entry points, looked up by load_library and called through this table. Each type
// comes from the header's own declaration by decltype, so calls are checked like direct ones,
// while nothing here makes a reference the linker would have to resolve.
struct Library {
  decltype(&wl_display_connect_to_fd) connect_to_fd;
  decltype(&wl_display_disconnect) disconnect;
  decltype(&wl_display_flush) flush;
  decltype(&wl_display_prepare_read) prepare_read;
  decltype(&wl_display_read_events) read_events;
  decltype(&wl_display_cancel_read) cancel_read;
  decltype(&wl_display_dispatch_pending) dispatch_pending;
  decltype(&wl_display_get_error) get_error;
  decltype(&wl_proxy_marshal_flags) marshal_flags;
  decltype(&wl_proxy_add_listener) add_listener;
  decltype(&wl_proxy_destroy) destroy;
  decltype(&wl_log_set_handler_client) set_log_handler;
  // These two are data symbols, not functions: dlsym gives the address of the interface object
  // itself.
  const wl_interface* callback_interface;
  const wl_interface* registry_interface;
};

// T is deduced from the field being filled, so the cast matches it. A missing symbol gives null
// and false, which ends the && chain in load_library.
template <class T>
bool find(void* handle, const char* name, T& into) {
  into = reinterpret_cast<T>(dlsym(handle, name));
  return into != nullptr;
}

const Library* load_library() {
  static Library library;
  // Runs once, at the first call, and a failure is remembered as well as a success. The handle is
  // never closed, so the pointers stay good until the process ends. After a failure the table may
  // be half filled, which is why callers get null instead of it.
  static const bool loaded = [] {
    void* handle = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle && find(handle, "wl_display_connect_to_fd", library.connect_to_fd) &&
           find(handle, "wl_display_disconnect", library.disconnect) &&
           find(handle, "wl_display_flush", library.flush) &&
           find(handle, "wl_display_prepare_read", library.prepare_read) &&
           find(handle, "wl_display_read_events", library.read_events) &&
           find(handle, "wl_display_cancel_read", library.cancel_read) &&
           find(handle, "wl_display_dispatch_pending", library.dispatch_pending) &&
           find(handle, "wl_display_get_error", library.get_error) &&
           find(handle, "wl_proxy_marshal_flags", library.marshal_flags) &&
           find(handle, "wl_proxy_add_listener", library.add_listener) &&
           find(handle, "wl_proxy_destroy", library.destroy) &&
           find(handle, "wl_log_set_handler_client", library.set_log_handler) &&
           find(handle, "wl_callback_interface", library.callback_interface) &&
           find(handle, "wl_registry_interface", library.registry_interface);
  }();
  return loaded ? &library : nullptr;
}

// libwayland-client's complaints about what it read: during the probe they
// are its cause (the caller prints one line); afterwards stderr, as before.
std::string complaint;  // the probing thread only
void keep_complaint(const char* format, va_list args) {
  // A longer message is cut to 199 characters.
  char text[200];
  std::vsnprintf(text, sizeof text, format, args);
  // The first complaint wins; later ones are dropped until why_no_compositor clears it. Trailing
  // newlines go because failure() puts the text inside parentheses.
  if (complaint.empty()) complaint = text;
  while (!complaint.empty() && complaint.back() == '\n') complaint.pop_back();
}
void print_complaint(const char* format, va_list args) { std::vfprintf(stderr, format, args); }

// The socket path libwayland-client would connect to, or why there is none.
bool socket_path(std::string& path, std::string& cause) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, here and for XDG_RUNTIME_DIR below.
  if (!name || !*name) name = "wayland-0";
  if (name[0] == '/') {
    path = name;
  } else {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
      cause = "XDG_RUNTIME_DIR is not set";
      return false;
    }
    path = std::string(runtime) + "/" + name;
  }
  // Refusing equality leaves room for the terminating NUL: where sun_path has 108 bytes, as on
  // Linux, 107 characters pass and 108 do not. connect_socket's memcpy relies on this check.
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
    cause = "its socket path is too long: " + quote_value(path.c_str());
    return false;
  }
  return true;
}

// A non-blocking connect: a listener whose queue is full would otherwise
// hold us. -1 with the cause on failure.
int connect_socket(const std::string& path, std::string& cause) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    cause = std::string("no socket could be made (") + std::strerror(errno) + ")";
    return -1;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The terminator is not copied; it is there because address was zeroed and the path is shorter
  // than sun_path.
  std::memcpy(address.sun_path, path.c_str(), path.size());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Kept at once, since close and the string building below may change errno.
    const int error = errno;
    close(fd);
    if (error == ENOENT || error == ECONNREFUSED)
      cause = "nothing listens at " + quote_value(path.c_str());
    else
      cause = "connecting to " + quote_value(path.c_str()) + " failed (" + std::strerror(error) + ")";
    return -1;
  }
  return fd;
}

// What SDL's Wayland driver needs of a compositor: without a seat (a
// headless weston has none) SDL 2.26 crashes inside its video start; without
// shared memory or the shell it can show no window.
constexpr const char* needed_globals[] = {"wl_compositor", "wl_shm", "wl_seat", "xdg_wm_base"};
constexpr size_t needed_count = sizeof needed_globals / sizeof needed_globals[0];

// What the listeners below write through their data pointer. offered[i] stands for
// needed_globals[i], so the two arrays must keep the same order and length.
struct Answers {
  bool done = false;
  bool offered[needed_count] = {};
};

// Called once for each global announced. Names not in the list are passed over, and one announced
// twice merely sets its flag again.
void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  for (size_t i = 0; i < needed_count; ++i)
    if (std::strcmp(interface, needed_globals[i]) == 0) static_cast<Answers*>(data)->offered[i] = true;
}

// "it offers no wl_seat, xdg_wm_base", or empty when it offers them all.
std::string what_is_missing(const Answers& answers) {
  std::string missing;
  for (size_t i = 0; i < needed_count; ++i)
    if (!answers.offered[i]) missing += (missing.empty() ? "" : ", ") + std::string(needed_globals[i]);
  return missing.empty() ? missing : "it offers no " + missing;
}
// Does nothing but must exist: libwayland-client aborts on an event whose listener slot is null.
void on_global_remove(void*, wl_registry*, uint32_t) {}
void on_done(void* data, wl_callback*, uint32_t) { static_cast<Answers*>(data)->done = true; }

// Static because add_listener keeps the pointer and does not copy the table. The functions stand
// in the order of the interface's events.
const wl_registry_listener registry_listener = {on_global, on_global_remove};
const wl_callback_listener callback_listener = {on_done};

// The library's own complaint comes before the error number, being more exact. `what` ends the
// sentence, as in "it closed the connection before it answered".
std::string failure(const Library& wl, wl_display* display, const char* what) {
  const int error = wl.get_error(display);
  if (!complaint.empty()) return "it answered with something that is not the Wayland protocol (" + complaint + ")";
  if (error == EPIPE || error == ECONNRESET || error == 0)
    return std::string("it closed the connection ") + what;
  return std::string("the connection failed ") + what + " (" + std::strerror(error) + ")";
}

// The registry and a sync after it: when the sync's done arrives, every
// global has been announced.
std::string round_trip(const Library& wl, wl_display* display, int fd, std::chrono::milliseconds patience,
                       Clock::time_point deadline) {
  // A wl_display is itself a proxy. The requests are marshalled by hand because the header's
  // inline wrappers would name the library's symbols directly. In each call 1 is the version, 0
  // the flags, and nullptr holds the new object's place among the arguments.
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  auto* registry = wl.marshal_flags(proxy, WL_DISPLAY_GET_REGISTRY, wl.registry_interface, 1, 0, nullptr);
  auto* callback = wl.marshal_flags(proxy, WL_DISPLAY_SYNC, wl.callback_interface, 1, 0, nullptr);
  Answers answers;
  std::string cause;
  if (!registry || !callback) {
    cause = "no request could be made";
  } else {
    // Both listeners are set before anything is read, so no event is dispatched without one. They
    // point at answers on this stack frame, so both proxies must be destroyed before returning.
    wl.add_listener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&registry_listener)),
                    &answers);
    wl.add_listener(callback, reinterpret_cast<void (**)(void)>(const_cast<wl_callback_listener*>(&callback_listener)),
                    &answers);
  }
  while (cause.empty() && !answers.done) {
    // Non-zero means events are already queued and must be dispatched before more may be read.
    // After a zero, exactly one of read_events or cancel_read has to follow, and each branch below
    // sees to that.
    if (wl.prepare_read(display) != 0) {
      if (wl.dispatch_pending(display) < 0) cause = failure(wl, display, "while it answered");
      continue;
    }
    // EAGAIN means only that the socket takes no more just now; the next pass flushes again.
    const bool flushed = wl.flush(display) >= 0 || errno == EAGAIN;
    // Counted afresh from the one deadline, so a peer sending a little at a time gets no extra
    // patience. Under a millisecond truncates to 0 and counts as run out; a negative value must
    // not reach poll, which would wait without limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{fd, static_cast<short>(POLLIN), 0};
    if (!flushed) {
      wl.cancel_read(display);
      cause = failure(wl, display, "before it answered");
    } else if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) == 0) {
      wl.cancel_read(display);
      char within[64];
      // A patience of 1500 ms reads "within 1.5 s".
      std::snprintf(within, sizeof within, "it did not answer within %.1f s", patience.count() / 1000.0);
      cause = within;
    } else if (wl.read_events(display) < 0 || wl.dispatch_pending(display) < 0) {
      cause = failure(wl, display, "before it answered");
    }
  }
  // Asked only once the sync is done: before that, a global not yet announced would look missing.
  if (cause.empty()) cause = what_is_missing(answers);
  // Either may be null if its request could not be made. Both go before the caller disconnects the
  // display they belong to.
  if (callback) wl.destroy(reinterpret_cast<wl_proxy*>(callback));
  if (registry) wl.destroy(reinterpret_cast<wl_proxy*>(registry));
  return cause;
}

}  // namespace

std::string why_no_compositor(std::chrono::milliseconds patience) {
  // Taken before loading and connecting, so their time comes out of the same patience.
  const auto deadline = Clock::now() + patience;
  const Library* wl = load_library();
  if (!wl) return "libwayland-client could not be loaded";
  std::string path, cause;
  if (!socket_path(path, cause)) return cause;
  const int fd = connect_socket(path, cause);
  if (fd < 0) return cause;
  // Otherwise an earlier probe's complaint would be given as this one's cause.
  complaint.clear();
  wl->set_log_handler(keep_complaint);
  wl_display* display = wl->connect_to_fd(fd);
  if (!display) {
    close(fd);
    cause = std::string("libwayland-client could not take the connection (") + std::strerror(errno) + ")";
  } else {
    cause = round_trip(*wl, display, fd, patience, deadline);
    wl->disconnect(display);  // closes fd
  }
  // Put back only after the disconnect, so that whatever the library logs up to then is still kept
  // from stderr.
  wl->set_log_handler(print_complaint);
  return cause;
}

}  // namespace bgi::wayland
