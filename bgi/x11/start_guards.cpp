// SPDX-License-Identifier: MIT
// What the start must settle before any connection is made.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "quote.h"
#include "x11.h"

namespace bgi::x11 {

// A program started with stdin, stdout or stderr closed would get its
// display connections on those descriptors, and its messages written into
// them. In order, so that each open takes the lowest free descriptor.
void keep_standard_descriptors_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

// SDL reaches the session bus on its video start (the input-method and
// screensaver code) and waits for it without a limit; with no address
// libdbus starts dbus-launch from PATH. The game needs nothing from either
// bus, so both get an address that fails at once: no socket, no program.
// Set on the window thread while initwindow's caller waits, before SDL
// runs: no other thread reads the environment then.
void keep_off_session_buses() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
}

// SDL's video start opens an X input method for text input, and Xlib's
// built-in one parses the locale's whole Compose file into its table of
// compose sequences: about 18 ms of CPU, most of the start. The layer reads
// key state, never text, so during SDL's start the table comes from an
// empty file; the user's own setting is put back as soon as it is over.
// Set and put back on the window thread while initwindow's caller waits.
namespace {
bool compose_file_set = false;
std::optional<std::string> users_compose_file;
}  // namespace

void skip_compose_table() {
  const char* users = std::getenv("XCOMPOSEFILE");
  users_compose_file = users ? std::optional<std::string>(users) : std::nullopt;
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  compose_file_set = true;
}

void give_back_compose_setting() {
  if (!compose_file_set) return;
  if (users_compose_file)
    setenv("XCOMPOSEFILE", users_compose_file->c_str(), 1);
  else
    unsetenv("XCOMPOSEFILE");
  compose_file_set = false;
}

// libXau reads the authority file record by record until its end, and
// a FIFO or a device has none it would reach: Xlib would never return.
// Real authority files hold a few records of a few dozen bytes each.
namespace {
constexpr off_t largest_authority_file = 16 << 20;

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}
}  // namespace

std::string authority_file_problem() {
  const char* set = std::getenv("XAUTHORITY");
  const char* home = std::getenv("HOME");
  std::string path, named;
  if (set && *set) {
    path = set;
    named = "XAUTHORITY=" + quote_value(set);
  } else if (home && *home) {
    path = std::string(home) + "/.Xauthority";
    named = "the X authority file " + quote_value(path.c_str()) + " (XAUTHORITY is not set)";
  } else {
    return "";
  }
  struct stat info;
  // Missing or unreadable, Xlib just goes without; a folder fails at once.
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return "";
  if (!S_ISREG(info.st_mode))
    return named + " is " + kind_of(info.st_mode) + ", not an X authority file; point XAUTHORITY at the file " +
           "or unset it";
  if (info.st_size > largest_authority_file)
    return named + " is a file of " + std::to_string(info.st_size) + " bytes, too large for an X authority file; " +
           "point XAUTHORITY at the file or unset it";
  return "";
}

namespace {
// Where the probe's block lives meanwhile: an allocation that is only
// freed again may be left out by the compiler.
std::atomic<void*> probe_block{nullptr};
}  // namespace

bool memory_short() {
  constexpr size_t probe_size = 4 << 20;
  probe_block.store(std::malloc(probe_size));
  void* block = probe_block.exchange(nullptr);
  std::free(block);
  return block == nullptr;
}

}  // namespace bgi::x11
