// SPDX-License-Identifier: MIT
// A Unix socket that pretends to be a service (a session bus, a Wayland
// compositor): each connection gets `serve` on the listener's thread, with
// the listener itself (to keep the connection, say).
#ifndef TVHOST_TESTS_E2E_FAKE_LISTENER_H
#define TVHOST_TESTS_E2E_FAKE_LISTENER_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testx {

class FakeListener {
 public:
  // A path "@name" is name in Linux's abstract namespace. accepting false:
  // listens, but never accepts (connections wait in its queue). Throws std::runtime_error when it cannot listen at path.
  FakeListener(const std::string& path, std::function<void(FakeListener&, int fd)> serve, bool accepting = true);
  ~FakeListener();  // closes every connection kept with keep()
  FakeListener(const FakeListener&) = delete;
  FakeListener& operator=(const FakeListener&) = delete;

  int connections() const { return connections_.load(); }
  void keep(int fd);  // left open and silent until the listener goes

  // What serve can do.
  static void close_at_once(FakeListener&, int fd);
  // Bytes that are no Wayland message: the first claims more bytes than
  // ever come.
  static void send_garbage(int fd);

 private:
  void accept_all();

  std::string path_;
  std::function<void(FakeListener&, int)> serve_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::mutex kept_mutex_;
  std::vector<int> kept_;
  std::thread thread_;
};

}  // namespace testx

#endif
