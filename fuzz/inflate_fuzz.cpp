// zlib and gzip streams inflated from memory, with a small and a large first guess.
#include <cstddef>
#include <cstdint>

#include "cocos2dx/files/ZipUtils.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  for (unsigned int hint : {1u, 256u * 1024}) {
    unsigned char* out = nullptr;
    const unsigned int length = ccDecompressBufferWithHint(data, static_cast<unsigned int>(size), &out, hint);
    if (length > 0 && out == nullptr) __builtin_trap();
    delete[] out;
  }
  return 0;
}
