// The TGA reader over bytes from memory, reading every pixel it returns.
#include <cstddef>
#include <cstdint>

#include "cocos2dx/tilemaps/CCTGAlib.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ccTGAImage* image = ccTGALoadBuffer(data, size);
  uint64_t total = 0;
  if (image != nullptr && image->imageData != nullptr) {
    const size_t bytes = size_t(image->width) * size_t(image->height) * (image->pixelDepth / 8u);
    for (size_t i = 0; i < bytes; ++i) total += image->imageData[i];
  }
  ccTGADestroy(image);
  return total == 1 ? 1 : 0;
}
