#pragma once

// Decoders and encoders behind CCImage. Each decoder reads only inside the
// given buffer, refuses sizes over CCImage::kMaxPixels before taking pixel
// memory, notes what is wrong (noteImageFault) and returns false on any fault.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cocos2d {

enum class EncodedImageKind { Unknown, Png, Jpeg, Tiff, Webp };

// Decided from the first bytes only.
EncodedImageKind detectEncodedImageKind(const unsigned char* data, size_t length);

// 8-bit RGBA, rows top to bottom; an opaque image has every alpha at 255.
struct DecodedImage {
  std::unique_ptr<unsigned char[]> pixels;
  int width = 0;
  int height = 0;
  bool premultiplied = false;
};

// Why the last decode or encode on this thread failed ("PNG: data ends
// early"): the codecs note it rather than log it, since only their caller
// knows the file or the call to name in its one line.
void noteImageFault(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// The fault noted last on this thread, forgotten as it is taken.
std::string takeImageFault();

// Notes the fault and answers false for a zero or oversized image.
bool checkDecodedImageSize(uint64_t width, uint64_t height, const char* what);

// PNG, JPEG and TIFF come out premultiplied when the image has an alpha
// channel (as the platform decoder draws them); WebP never does.
bool decodePng(const unsigned char* data, size_t length, DecodedImage* out);
bool decodeJpeg(const unsigned char* data, size_t length, DecodedImage* out);
bool decodeTiff(const unsigned char* data, size_t length, DecodedImage* out);
bool decodeWebp(const unsigned char* data, size_t length, DecodedImage* out);

void premultiplyAlpha(unsigned char* rgba, size_t pixelCount);
// The inverse, clamped (a colour above its alpha becomes full); clear pixels stay 0.
void unpremultiplyAlpha(unsigned char* rgba, size_t pixelCount);

// channels is 3 (RGB) or 4 (RGBA). The encoded bytes are appended to out.
bool encodePng(const unsigned char* pixels, int width, int height, int channels, std::string* out);
// RGB pixels at the given quality (0..100).
bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, std::string* out);

}  // namespace cocos2d
