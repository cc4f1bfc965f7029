// SPDX-License-Identifier: MIT
// A full memory barrier on every running thread of the process, at the cost
// of a system call (Linux's membarrier). It lets a pair of threads that must
// each order a store before a load (a Dekker pair) put both barriers on the
// side that runs rarely: the frequent side needs only a compiler barrier.
// Not with the sanitizers, which cannot see it; not on other platforms.
#ifndef TVHOST_BGI_HEAVY_FENCE_H
#define TVHOST_BGI_HEAVY_FENCE_H

#include "plain_atomics.h"

#if TVHOST_PLAIN_ATOMICS && defined(__linux__)
#define TVHOST_HEAVY_FENCE 1
#else
#define TVHOST_HEAVY_FENCE 0
#endif

namespace bgi {

// True when heavy_fence() works in this process (the kernel offers it and
// took the process's registration, made at load).
bool heavy_fence_available();

// Returns once each thread of the process has executed a full barrier, or
// is not running (a switch of threads is a barrier too). Only where
// heavy_fence_available().
void heavy_fence();

}  // namespace bgi

#endif
