// SPDX-License-Identifier: MIT
#include "change_signal.h"

#if TVHOST_FUTEX_SIGNAL
#include <unistd.h>
#endif

namespace bgi {

#if TVHOST_FUTEX_SIGNAL

namespace {
void futex(std::atomic<uint32_t>& word, int operation, uint32_t value) {
  syscall(SYS_futex, &word, operation, value, nullptr, nullptr, 0);
}
}  // namespace

ChangeSignal::ChangeSignal(void (*on_change)()) : on_change_(on_change), waker_([this] { serve(); }) {}

ChangeSignal::~ChangeSignal() {
  stopping_.store(true);
  word_.store(1);
  futex(word_, FUTEX_WAKE_PRIVATE, 1);
  waker_.join();
}

// The word is cleared before the callback runs, so a raise that comes while
// it runs is answered by one more call, never lost.
void ChangeSignal::serve() {
  for (;;) {
    while (word_.load() == 0) futex(word_, FUTEX_WAIT_PRIVATE, 0);
    if (stopping_.load()) return;
    word_.store(0);
    on_change_();
  }
}

#else

ChangeSignal::ChangeSignal(void (*on_change)()) : on_change_(on_change) {}
ChangeSignal::~ChangeSignal() = default;

#endif

}  // namespace bgi
