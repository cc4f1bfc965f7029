// SPDX-License-Identifier: MIT
// Why no display took us, in words the user can act on.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "x11.h"

namespace bgi::x11 {

// Why no X server took us: the display name, and whether anything listens
// at a local display's socket (a server that answers but refuses us did not
// accept our authorisation).
std::string cause_of_no_connection() {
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

}  // namespace bgi::x11
