// SPDX-License-Identifier: MIT
// Polling with a deadline: everything the display tests wait for happens in
// another process, so they poll, and never longer than the given time.
#ifndef TVHOST_TESTS_SUPPORT_WAIT_H
#define TVHOST_TESTS_SUPPORT_WAIT_H

#include <chrono>
#include <thread>

namespace testx {

// True as soon as ready() is; false once timeout has passed without it.
template <class Ready>
bool wait_until(Ready ready, std::chrono::milliseconds timeout,
                std::chrono::microseconds step = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace testx

#endif
