// SPDX-License-Identifier: MIT
// Tells the window that the picture changed, from inside a drawing loop
// without making a call there: a call is, to the compiler, a change to all
// memory, and a loop of single pixels would then load the picture's size
// and address again after each one.
//
// On Linux on x86-64, raise() stores a word and asks the kernel, with one
// system call written in place, to wake a thread of this signal's own that
// waits on that word (a futex); that thread calls the callback. The kernel's
// wake reads and writes no memory of ours, and the asm says so. Elsewhere,
// and under the sanitizers, raise() calls the callback itself.
#ifndef TVHOST_BGI_CHANGE_SIGNAL_H
#define TVHOST_BGI_CHANGE_SIGNAL_H

#include <atomic>
#include <thread>

#include "plain_atomics.h"

#if TVHOST_PLAIN_ATOMICS && defined(__linux__) && defined(__x86_64__)
#define TVHOST_FUTEX_SIGNAL 1
#include <linux/futex.h>
#include <sys/syscall.h>
#else
#define TVHOST_FUTEX_SIGNAL 0
#endif

namespace bgi {

class ChangeSignal {
 public:
  // on_change is called once for one or more raises, soon after them, on a
  // thread of the signal's own (with TVHOST_FUTEX_SIGNAL) or in raise().
  explicit ChangeSignal(void (*on_change)());
  ~ChangeSignal();
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  void raise() {
#if TVHOST_FUTEX_SIGNAL
    store_relaxed(word_, 1);
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(long{SYS_futex}), "D"(&word_), "S"(long{FUTEX_WAKE_PRIVATE}), "d"(1L)
                 : "rcx", "r11");
    (void)result;  // 0 or 1 woken; nothing to do either way
#else
    on_change_();
#endif
  }

 private:
  void (*const on_change_)();
#if TVHOST_FUTEX_SIGNAL
  void serve();
  std::atomic<uint32_t> word_{0};  // 1: raised since the callback last ran
  std::atomic<bool> stopping_{false};
  std::thread waker_;
#endif
};

}  // namespace bgi

#endif
