// SPDX-License-Identifier: MIT
#include "fake_listener.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>

namespace testx {

void FakeListener::send_garbage(int fd) {
  // The array's terminating zero byte is sent too. fd stays open: closing or keeping it is left to
  // the caller.
  const char garbage[] = "HTTP/1.1 400 Bad Request\r\n\r\nthis is no compositor at all";
  (void)!write(fd, garbage, sizeof garbage);
}

FakeListener::FakeListener(const std::string& path, std::function<void(FakeListener&, int)> serve, bool accepting)
    : path_(path), serve_(std::move(serve)) {
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // "@name": Linux's abstract namespace, no file.
  const bool abstract = !path.empty() && path[0] == '@';
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (abstract) address.sun_path[0] = '\0';
  // An abstract name is as long as this length says: "@abc" binds 4 name bytes, while the full
  // struct size would make the trailing zeros part of the name.
  const auto length = abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size())
                               : static_cast<socklen_t>(sizeof address);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 4) != 0) {
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("cannot listen at " + path);
  }
  if (accepting) thread_ = std::thread([this] { accept_all(); });
}

FakeListener::~FakeListener() {
  stopping_ = true;
  // Wakes a blocked accept4. The socket is closed only after the join, so the thread cannot accept
  // on a reused descriptor number.
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listener_);
  if (path_[0] != '@') unlink(path_.c_str());
  for (int fd : kept_) close(fd);
}

// From here on the listener owns fd and holds the connection open until its destructor.
void FakeListener::keep(int fd) {
  std::lock_guard<std::mutex> hold(kept_mutex_);
  kept_.push_back(fd);
}

void FakeListener::close_at_once(FakeListener&, int fd) { close(fd); }

void FakeListener::accept_all() {
  while (!stopping_) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ++connections_;
    // Runs on the accepting thread, so a serve_ that blocks holds up later connections and the
    // destructor's join.
    serve_(*this, fd);
  }
}

}  // namespace testx
