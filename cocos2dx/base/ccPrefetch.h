#pragma once

#include <cstddef>

namespace cocos2d {

// Asks for the cache lines of an object that a walk over many scattered
// objects reaches a few steps later; a hint only, nothing is read.
inline void ccPrefetchBytes(const void* start, std::size_t bytes) {
  const char* first = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset);
}

}  // namespace cocos2d
