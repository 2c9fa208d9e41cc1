#pragma once

// The bytes the process holds allocated now, for tests that show memory does
// not grow: AddressSanitizer's count in sanitized builds, glibc's otherwise.

#include <malloc.h>

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNOWE_LIVE_HEAP_FROM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VARNOWE_LIVE_HEAP_FROM_ASAN 1
#endif

#ifdef VARNOWE_LIVE_HEAP_FROM_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

inline size_t liveHeapBytes() {
#ifdef VARNOWE_LIVE_HEAP_FROM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}
