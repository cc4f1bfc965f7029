// SPDX-License-Identifier: MIT
#include "heavy_fence.h"

#include <cstdio>
#include <cstdlib>

#if TVHOST_HEAVY_FENCE
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace bgi {

#if TVHOST_HEAVY_FENCE

namespace {
long membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

bool register_process() {
  const long offered = membarrier(MEMBARRIER_CMD_QUERY);
  if (offered < 0 || !(offered & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  return membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
}
}  // namespace

bool heavy_fence_available() {
  static const bool available = register_process();
  return available;
}

// Registered at load, while the process has one thread: with more, the
// kernel waits out a grace period first, tens of milliseconds of the start.
const bool registered_at_load = heavy_fence_available();

void heavy_fence() {
  // Registered, it cannot fail; if it ever did, the threads it pairs would
  // no longer exclude each other, and a picture could tear.
  if (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0) {
    std::perror("tvhost: membarrier");
    std::abort();
  }
}

#else

bool heavy_fence_available() { return false; }
void heavy_fence() { std::abort(); }  // never called where none is available

#endif

}  // namespace bgi
