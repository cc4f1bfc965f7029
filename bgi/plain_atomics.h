// SPDX-License-Identifier: MIT
// The few relaxed atomic accesses of a single pixel, written so that the
// compiler knows each touches its one object and nothing else. GCC takes
// every atomic operation, relaxed ones too, and every call, for a barrier to
// all memory, and an asm's memory operand for a write that may reach any
// pointer: after each pixel it would load the picture's address again. On
// x86 each of these is exactly the instruction the atomic operation compiles
// to: a volatile access of an aligned 32-bit value is one mov (the idiom of
// the kernel's READ_ONCE and WRITE_ONCE), kept in program order with every
// other volatile access and asm; the exchange is xchg, a full barrier by
// itself, given its operand's address in a register. Elsewhere, and under
// the sanitizers (which must see every access), they are the atomic
// operations.
#ifndef TVHOST_BGI_PLAIN_ATOMICS_H
#define TVHOST_BGI_PLAIN_ATOMICS_H

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TVHOST_PLAIN_ATOMICS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TVHOST_PLAIN_ATOMICS 0
#endif
#endif
#if !defined(TVHOST_PLAIN_ATOMICS) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TVHOST_PLAIN_ATOMICS 1
#endif

namespace bgi {

static_assert(sizeof(std::atomic<uint32_t>) == 4 && sizeof(std::atomic<bool>) == 1,
              "the plain accesses below take atomics for their bare values");

inline void store_relaxed(std::atomic<uint32_t>& value, uint32_t stored) {
#if TVHOST_PLAIN_ATOMICS
  *reinterpret_cast<volatile uint32_t*>(&value) = stored;
#else
  value.store(stored, std::memory_order_relaxed);
#endif
}

inline uint32_t load_relaxed(const std::atomic<uint32_t>& value) {
#if TVHOST_PLAIN_ATOMICS
  return *reinterpret_cast<const volatile uint32_t*>(&value);
#else
  return value.load(std::memory_order_relaxed);
#endif
}

// Sequentially consistent, as std::atomic's exchange.
inline bool exchange_true(std::atomic<bool>& flag) {
#if TVHOST_PLAIN_ATOMICS
  unsigned char before = 1;
  asm volatile("xchgb %0, (%1)" : "+q"(before) : "r"(&flag));
  return before != 0;
#else
  return flag.exchange(true);
#endif
}

}  // namespace bgi

#endif
