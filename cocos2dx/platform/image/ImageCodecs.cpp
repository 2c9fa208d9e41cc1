/*
 * Tells encoded images apart by their signatures, carries fault texts from the codecs to their
 * caller, and gives the codecs one size check and alpha conversion. The size check reports through
 * noteImageFault, and takeImageFault hands the text over. That text is kept per thread, so it must
 * be taken on the thread that ran the codec.
 */
#include "cocos2dx/platform/image/ImageCodecs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCImage.h"

namespace cocos2d {

EncodedImageKind detectEncodedImageKind(const unsigned char* data, size_t length) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data == nullptr) return EncodedImageKind::Unknown;
  // Each length test comes before the bytes it covers, so a short buffer falls through to Unknown.
  if (length >= 8 && std::memcmp(data, kPng, 8) == 0) return EncodedImageKind::Png;
  if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return EncodedImageKind::Jpeg;
  if (length >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                      (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
    return EncodedImageKind::Tiff;
  if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    return EncodedImageKind::Webp;
  return EncodedImageKind::Unknown;
}

namespace {
thread_local std::string imageFault;
}  // namespace

void noteImageFault(const char* format, ...) {
  char words[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(words, sizeof words, format, arguments);
  va_end(arguments);
  imageFault = words;
}

std::string takeImageFault() {
  std::string fault;
  fault.swap(imageFault);
  return fault;
}

bool checkDecodedImageSize(uint64_t width, uint64_t height, const char* what) {
  if (width == 0 || height == 0) {
    noteImageFault("%s image has no pixels (%llu x %llu)", what, static_cast<unsigned long long>(width),
                   static_cast<unsigned long long>(height));
    return false;
  }
  // The sides are tested first, which keeps the product within 65535 * 65535, far from overflowing
  // 64 bits.
  if (width > 0xFFFF || height > 0xFFFF || width * height > CCImage::kMaxPixels) {
    noteImageFault("%s image of %llu x %llu pixels is too large", what, static_cast<unsigned long long>(width),
                   static_cast<unsigned long long>(height));
    return false;
  }
  return true;
}

void premultiplyAlpha(unsigned char* rgba, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
    unsigned alpha = rgba[3];
    if (alpha == 255) continue;
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100.
    for (int c = 0; c < 3; ++c) rgba[c] = static_cast<unsigned char>((rgba[c] * alpha + 127) / 255);
  }
}

void unpremultiplyAlpha(unsigned char* rgba, size_t pixelCount) {
  for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
    unsigned alpha = rgba[3];
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Alpha 0 is answered apart to avoid dividing by zero. 100 at alpha 128 gives 25564 / 128 =
      // 199, so a round trip can lose a step.
      unsigned value = alpha == 0 ? 0 : (rgba[c] * 255u + alpha / 2) / alpha;
      rgba[c] = static_cast<unsigned char>(value > 255 ? 255 : value);
    }
  }
}

}  // namespace cocos2d
