#include "cocos2dx/platform/host/HostMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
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

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && VARNOWE_OWN_ALLOCATOR
#define VARNOWE_TUNED_HEAP 1
#else
#define VARNOWE_TUNED_HEAP 0
#endif

namespace cocos2d {

namespace {

#if VARNOWE_TUNED_HEAP
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// About what the demo's first frame uses: every large page touched is
// resident as a whole, so a larger span costs memory for the whole run.
constexpr std::size_t kLargePageSpan = std::size_t(32) << 20;
// glibc's own ceiling for blocks it gives from the heap.
constexpr std::size_t kLargestHeapBlock = std::size_t(32) << 20;

bool prepared = false;

void adviseLargePages(void* block, std::size_t size) {
  const std::uintptr_t begin = (std::uintptr_t(block) + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
  const std::uintptr_t end = (std::uintptr_t(block) + size) & ~std::uintptr_t(kLargePage - 1);
  // Fails harmlessly where the kernel has no large pages to offer.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
#endif

}  // namespace

void hostPrepareHeap() {
#if VARNOWE_TUNED_HEAP
  if (prepared) return;
  prepared = true;

  // Threads would each get a heap of their own, mapped apart from this one.
  mallopt(M_ARENA_MAX, 1);
  // The span must come from the heap, and stay in it once freed.
  mallopt(M_MMAP_THRESHOLD, int(kLargePageSpan + kLargePage));
  mallopt(M_TRIM_THRESHOLD, int(2 * kLargePageSpan));
  if (void* span = std::malloc(kLargePageSpan)) {
    adviseLargePages(span, kLargePageSpan);
    std::free(span);
  }
  mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlock));
#endif
}

void hostPrefaultHeap() {
#if VARNOWE_TUNED_HEAP
  if (!prepared) return;
  // About what the view, the launch and the first frame take; more made no
  // difference.
  constexpr std::size_t size = std::size_t(16) << 20;
  auto* block = static_cast<volatile unsigned char*>(std::malloc(size));
  if (block == nullptr) return;
  adviseLargePages(const_cast<unsigned char*>(block), size);
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  for (std::size_t offset = 0; offset < size; offset += page) block[offset] = 0;
  std::free(const_cast<unsigned char*>(block));
#endif
}

}  // namespace cocos2d
