#include "cocos2dx/platform/host/HostMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARNOWE_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VARNOWE_OWN_ALLOCATOR 0
#endif
#endif
#ifndef VARNOWE_OWN_ALLOCATOR
#define VARNOWE_OWN_ALLOCATOR 1
#endif

namespace cocos2d {

void hostPrepareHeap() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && VARNOWE_OWN_ALLOCATOR
  constexpr std::size_t kLargePage = std::size_t(2) << 20;
  // About what the demo's first frame uses: every large page touched is
  // resident as a whole, so a larger span costs memory for the whole run.
  constexpr std::size_t kLargePageSpan = std::size_t(32) << 20;
  // glibc's own ceiling for blocks it gives from the heap.
  constexpr std::size_t kLargestHeapBlock = std::size_t(32) << 20;
  static bool prepared = false;
  if (prepared) return;
  prepared = true;

  // Threads would each get a heap of their own, mapped apart from this one.
  mallopt(M_ARENA_MAX, 1);
  // The span must come from the heap, and stay in it once freed.
  mallopt(M_MMAP_THRESHOLD, int(kLargePageSpan + kLargePage));
  mallopt(M_TRIM_THRESHOLD, int(2 * kLargePageSpan));
  void* span = std::malloc(kLargePageSpan);
  if (span != nullptr) {
    const std::uintptr_t begin = (std::uintptr_t(span) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    const std::uintptr_t end = (std::uintptr_t(span) + kLargePageSpan) & ~std::uintptr_t(kLargePage - 1);
    // Fails harmlessly where the kernel has no large pages to offer.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(span);
  }
  mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlock));
#endif
}

}  // namespace cocos2d
