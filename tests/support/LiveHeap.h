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

// glibc serves a large block from mmap until a freed one of that size raises
// its threshold, and from the heap after: both count, or a table that grew
// once would seem to grow again when it is made anew.
inline size_t liveHeapBytes() {
#ifdef VARNOWE_LIVE_HEAP_FROM_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
