// PNG, JPEG, TIFF and WebP decoded from memory (the content picks the decoder),
// and the WebP decoder on its own.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cocos2dx/platform/CCImage.h"

using namespace cocos2d;

namespace {

// Touches the first and last pixel byte, so that a buffer smaller than the
// image claims trips the sanitizer here.
void touchPixels(CCImage& image) {
  unsigned char* pixels = image.getData();
  const int length = image.getDataLen();
  if (pixels == nullptr || length <= 0) return;
  volatile unsigned char sink = pixels[0];
  sink = pixels[length - 1];
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  {
    CCImage image;
    if (image.initWithImageData(bytes.data(), static_cast<int>(size))) touchPixels(image);
  }
  {
    CCImage image;
    if (image.initWithWebpData(bytes.data(), static_cast<int>(size))) touchPixels(image);
  }
  return 0;
}
