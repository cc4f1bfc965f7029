// SPDX-License-Identifier: MIT
// A preload library (LD_PRELOAD) that makes a program meet exhaustion:
//   EXHAUST_THREAD=N       the Nth pthread_create fails with EAGAIN (1: the first)
//   EXHAUST_ALLOC_FROM=B   every malloc, calloc or realloc of B bytes or more fails
//   EXHAUST_ALLOC_SPARE=N  but the first N of them (counted over all threads)
//                          succeed: memory runs out after the first N
// Test support only. The allocator's own entry points (__libc_malloc and
// friends) stand behind the wrappers, so that no dlsym runs inside malloc.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
}

namespace {

// The variable as a count, or -1 when unset or not a number. getenv and
// strtol allocate nothing, so this may run inside malloc.
long setting(const char* name) {
  const char* text = std::getenv(name);
  if (!text || !*text) return -1;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 ? value : -1;
}

std::atomic<long> large_allocations{0};

bool too_large(size_t size) {
  static const long limit = setting("EXHAUST_ALLOC_FROM");
  static const long spared = setting("EXHAUST_ALLOC_SPARE");
  if (limit <= 0 || size < static_cast<size_t>(limit)) return false;
  return large_allocations.fetch_add(1) >= spared;
}

std::atomic<long> threads_asked{0};

}  // namespace

extern "C" {

void* malloc(size_t size) {
  if (too_large(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (size != 0 && too_large(count >= static_cast<size_t>(-1) / size ? static_cast<size_t>(-1) : count * size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  if (too_large(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, size);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  static const long failing = setting("EXHAUST_THREAD");
  if (threads_asked.fetch_add(1) + 1 == failing) return EAGAIN;
  return real(thread, attributes, start, argument);
}

}  // extern "C"
