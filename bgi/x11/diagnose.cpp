// SPDX-License-Identifier: MIT
// Whether the X server DISPLAY names takes us, asked before SDL connects,
// and in words the user can act on when it does not.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ending.h"
#include "quote.h"
#include "x11.h"

namespace bgi::x11 {
namespace {

struct DisplayName {
  std::string host;      // empty or "unix" for this machine's socket
  std::string number;    // the display
  std::string screen;    // empty for the default, 0
  bool parsed = false;
};

// host:number[.screen]
DisplayName parse(const std::string& name) {
  DisplayName parts;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return parts;
  parts.host = name.substr(0, colon);
  const std::string rest = name.substr(colon + 1);
  const size_t dot = rest.find('.');
  parts.number = rest.substr(0, dot);
  if (dot != std::string::npos) parts.screen = rest.substr(dot + 1);
  auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
  parts.parsed = !parts.number.empty() && digits(parts.number) && digits(parts.screen);
  return parts;
}

// Whether the display's screen is one of the server's `screens`.
std::string screen_cause(const DisplayName& parts, const std::string& quoted, int screens) {
  const long screen = parts.screen.empty() ? 0 : std::strtol(parts.screen.c_str(), nullptr, 10);
  if (screen < screens && parts.screen.size() <= 9) return "";
  return "the X server at " + quoted + " has no screen " + quote_value(parts.screen.c_str()) + " (it has " +
         std::to_string(screens) + (screens == 1 ? " screen)" : " screens)");
}

bool out_of_resources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS; }

// The system's reason when count more descriptors cannot be had, else 0.
int descriptors_short(int count) {
  int opened[8], got = 0, error = 0;
  for (; got < count && got < 8; ++got) {
    opened[got] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (opened[got] < 0) {
      error = errno;
      break;
    }
  }
  while (got > 0) close(opened[--got]);
  return error;
}

constexpr int answer_patience_ms = 1000;

// Connects to a local display's socket: Linux's abstract one first, as
// Xlib does, then the file. The descriptor, or -errno of the file's
// attempt.
int connect_local(const std::string& number) {
  const std::string name = "/tmp/.X11-unix/X" + number;
  if (name.size() + 1 >= sizeof(sockaddr_un{}.sun_path)) return -ENOENT;  // no such socket can exist
  int error = 0;
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + (abstract ? 1 : 0), name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 1 : 0));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -errno;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
    error = errno;
    close(fd);
  }
  return -error;
}

// Reads exactly `count` bytes unless the peer closes first or `deadline`
// passes: false then, with `timed_out` saying which.
bool read_until(int fd, unsigned char* into, size_t count, std::chrono::steady_clock::time_point deadline,
                bool& timed_out) {
  timed_out = false;
  for (size_t got = 0; got < count;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0) {
      timed_out = true;
      return false;
    }
    const ssize_t read = recv(fd, into + got, count - got, 0);
    if (read <= 0) return false;
    got += size_t(read);
  }
  return true;
}

// Whether what listens answers a connection setup as an X server does (its
// first byte says failed, success or authenticate), within the patience:
// Xlib would wait for ever. Empty when it does. A server that took the
// connection says in the same answer how many screens it has: `screens`,
// else -1 (it asks for authorisation, which Xlib brings).
std::string answer_cause(int fd, const std::string& quoted, int& screens) {
  screens = -1;
  // Little-endian, protocol 11.0, no authorisation: a refusal is an answer too.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (send(fd, setup, sizeof setup, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof setup))
    return "the X server at " + quoted + " closed the connection before it answered";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_patience_ms);
  // The success answer's fixed part: 8 bytes of header, then 20 of ids and
  // lengths before the count of screens.
  constexpr size_t screens_at = 28;
  unsigned char answer[screens_at + 1] = {};
  bool timed_out = false;
  if (!read_until(fd, answer, 1, deadline, timed_out) ||
      (answer[0] == 1 && !read_until(fd, answer + 1, screens_at, deadline, timed_out))) {
    if (timed_out)
      return "the X server at " + quoted + " did not answer within " + std::to_string(answer_patience_ms / 1000) +
             ".0 s";
    return "the X server at " + quoted + " closed the connection before it answered";
  }
  if (answer[0] > 2) return "what answers at " + quoted + " is no X server";
  if (answer[0] == 1) screens = answer[screens_at];
  return "";
}

// The asking connection stays open until SDL has connected (see below).
int held_socket = -1;  // window thread only

// Whether an X server listens and answers at a local display's socket;
// empty when it does.
std::string local_socket_cause(const std::string& number, const std::string& quoted, int& screens) {
  screens = -1;
  const int fd = connect_local(number);
  if (fd >= 0) {
    const std::string cause = answer_cause(fd, quoted, screens);
    if (cause.empty()) {
      held_socket = fd;
    } else {
      close(fd);
    }
    return cause;
  }
  const int error = -fd;
  if (error == ENOENT || error == ECONNREFUSED) return "no X server is running at " + quoted;
  if (out_of_resources(error))
    return "no connection to the X server at " + quoted + " could be made (" + std::strerror(error) + ")";
  return "connecting to the X server at " + quoted + " failed (" + std::strerror(error) + ")";
}

// Kept open until SDL has connected: an X server whose last client leaves
// resets, and refuses connections meanwhile.
Display* held_connection = nullptr;  // window thread only

// The user's stderr while descriptor 2 holds the pipe below: a start that
// keeps waiting there must still be told. Made once and never closed: a
// line may be on its way through it at any time.
std::FILE* users_stderr() {
  static std::FILE* const stream = [] {
    const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::FILE* opened = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!opened && fd >= 0) close(fd);
    return opened;
  }();
  return stream;
}

// XOpenDisplay, with what the server says when it refuses us taken for
// our own line: Xlib writes it straight to stderr, a line of its own.
// Where no pipe can be had, Xlib's line stays.
Display* open_saying_why(const char* name, std::string& server_said) {
  int reason[2];
  std::FILE* user = users_stderr();
  if (!user || pipe2(reason, O_CLOEXEC | O_NONBLOCK) != 0) return XOpenDisplay(name);
  const int saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_stderr < 0) {
    close(reason[0]);
    close(reason[1]);
    return XOpenDisplay(name);
  }
  std::fflush(stderr);
  set_user_stream(user);
  dup2(reason[1], STDERR_FILENO);
  Display* display = XOpenDisplay(name);
  const int error = errno;
  dup2(saved_stderr, STDERR_FILENO);
  set_user_stream(nullptr);
  close(saved_stderr);
  close(reason[1]);
  char text[512];
  const ssize_t length = read(reason[0], text, sizeof text);
  close(reason[0]);
  if (length > 0) server_said.assign(text, size_t(length));
  while (!server_said.empty() && (server_said.back() == '\n' || server_said.back() == ' ')) server_said.pop_back();
  errno = error;
  return display;
}

}  // namespace

std::string shortage_of_descriptors() {
  // SDL's two connections and the libraries it loads.
  const int error = descriptors_short(4);
  return error ? std::strerror(error) : "";
}

void release_checking_connection() {
  if (held_connection) XCloseDisplay(held_connection);
  held_connection = nullptr;
  if (held_socket >= 0) close(held_socket);
  held_socket = -1;
}

long screen_of_display() {
  const char* name = std::getenv("DISPLAY");
  const DisplayName parts = parse(name ? name : "");
  return parts.parsed && !parts.screen.empty() && parts.screen.size() <= 9 ? std::strtol(parts.screen.c_str(), nullptr, 10)
                                                                           : 0;
}

std::string cause_of_no_connection() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return "DISPLAY is not set";
  const std::string quoted = "DISPLAY=" + quote_value(name);
  const DisplayName parts = parse(name);
  if (!parts.parsed) return quoted + " is not a display name (host:display.screen)";
  const bool local = parts.host.empty() || parts.host == "unix";
  int screens = -1;
  if (local) {
    const std::string cause = local_socket_cause(parts.number, quoted, screens);
    if (!cause.empty()) return cause;
  }
  // Xlib needs a socket and the authority file: without them it would
  // fail as though refused.
  if (const int error = descriptors_short(2))
    return "no connection to the X server at " + quoted + " could be made (" + std::strerror(error) + ")";
  // A server that took the asking connection has said all Xlib would.
  if (screens >= 0) return screen_cause(parts, quoted, screens);
  // The server itself, at its default screen: DISPLAY's own screen number
  // fails the connection when the server has no such screen.
  std::string server_said;
  errno = 0;
  Display* display = open_saying_why((parts.host + ":" + parts.number).c_str(), server_said);
  const int error = errno;
  if (!display) {
    if (out_of_resources(error))
      return "no connection to the X server at " + quoted + " could be made (" + std::strerror(error) + ")";
    if (!local) return "no X server accepted the connection to " + quoted;
    return "the X server at " + quoted + " refused the connection (" +
           (server_said.empty() ? "not authorised" : quote_value(server_said.c_str())) + ": check XAUTHORITY)";
  }
  held_connection = display;
  return screen_cause(parts, quoted, ScreenCount(display));
}

}  // namespace bgi::x11
