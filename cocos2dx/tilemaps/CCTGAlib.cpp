/*
 * Turns the bytes of a TGA file into a ccTGAImage record. decode copies the header fields, refuses
 * kinds and sizes it does not read, allocates the pixels and passes them to the raw or the
 * run-length reader, both of which swap the colours into R, G, B order. Rows stored top first are
 * turned over as the last step. A failure leaves a status in the record and usually a reason in a
 * per-thread string, which ccTGALoad reads straight after decoding on the same thread. The caller
 * owns the record and frees it with ccTGADestroy.
 */
#include "cocos2dx/tilemaps/CCTGAlib.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr unsigned long kHeaderSize = 18;

// Stored B, G, R(, A); kept R, G, B(, A).
void swapRedAndBlue(unsigned char* pixel, unsigned int bytesPerPixel) {
  if (bytesPerPixel >= 3) std::swap(pixel[0], pixel[2]);
}

bool readRaw(const unsigned char* data, unsigned long size, ccTGAImage* image, unsigned int bytesPerPixel,
             size_t pixelBytes) {
  // The subtraction cannot wrap, because decode has already refused anything shorter than the
  // header.
  if (size - kHeaderSize < pixelBytes) return false;
  std::memcpy(image->imageData, data + kHeaderSize, pixelBytes);
  if (bytesPerPixel >= 3)
    for (size_t i = 0; i < pixelBytes; i += bytesPerPixel) swapRedAndBlue(image->imageData + i, bytesPerPixel);
  return true;
}

// False when the packets end before every pixel is written.
bool readRunLength(const unsigned char* data, unsigned long size, ccTGAImage* image, unsigned int bytesPerPixel,
                   size_t pixelCount) {
  unsigned long position = kHeaderSize;
  unsigned char pixel[4] = {0, 0, 0, 0};
  // Pixels still to come from the current packet. The count is not tied to rows, so a packet may
  // run over the end of a row.
  unsigned int pending = 0;
  bool repeat = false;
  unsigned char* out = image->imageData;
  for (size_t written = 0; written < pixelCount; ++written) {
    bool readPixel = true;
    if (pending != 0) {
      --pending;
      readPixel = !repeat;
    } else {
      if (position >= size) return false;
      const unsigned char token = data[position++];
      // The top bit chooses repeat or literal, and the low seven bits count the pixels after the
      // first. Token 0x82 reads one pixel and writes it three times; token 0x02 reads and writes
      // three separate pixels.
      repeat = (token & 0x80) != 0;
      pending = token & 0x7F;
    }
    if (readPixel) {
      if (size - position < bytesPerPixel) return false;
      std::memcpy(pixel, data + position, bytesPerPixel);
      position += bytesPerPixel;
      swapRedAndBlue(pixel, bytesPerPixel);
    }
    std::memcpy(out, pixel, bytesPerPixel);
    out += bytesPerPixel;
  }
  return true;
}

void flipRows(ccTGAImage* image, unsigned int bytesPerPixel) {
  const size_t rowBytes = size_t(image->width) * bytesPerPixel;
  std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[rowBytes]);
  // Returning with flipped still at 1 is how decode learns that the row buffer could not be had.
  if (!row) return;
  for (int y = 0; y < image->height / 2; ++y) {
    unsigned char* top = image->imageData + size_t(y) * rowBytes;
    unsigned char* bottom = image->imageData + size_t(image->height - 1 - y) * rowBytes;
    std::memcpy(row.get(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, row.get(), rowBytes);
  }
  image->flipped = 0;
}

// Why the last decode on this thread failed, for the one line ccTGALoad says
// of its file.
thread_local std::string tgaFault;

void decode(const unsigned char* data, unsigned long size, ccTGAImage* image) {
  tgaFault.clear();
  if (size < kHeaderSize) {
    tgaFault = ccFormat("its %lu bytes are shorter than a TGA header", size);
    image->status = kCCTGAErrorMemory;
    return;
  }
  image->type = data[2];
  // Low byte first. A stored size of 32768 or more turns negative in a signed short, so the check
  // for sizes of zero or less refuses it too.
  image->width = static_cast<signed short>(data[12] | data[13] << 8);
  image->height = static_cast<signed short>(data[14] | data[15] << 8);
  image->pixelDepth = data[16];
  image->flipped = (data[17] & 0x20) != 0 ? 1 : 0;

  if (image->type == 1) {
    tgaFault = "its colours are indexed, which is not read";
    image->status = kCCTGAErrorIndexedColor;
    return;
  }
  if (image->type != 2 && image->type != 3 && image->type != 10) {
    tgaFault = ccFormat("its image type %d is not read", image->type);
    image->status = kCCTGAErrorCompressedFile;
    return;
  }
  const unsigned int bytesPerPixel = image->pixelDepth / 8u;
  if (image->width <= 0 || image->height <= 0 || bytesPerPixel == 0 || bytesPerPixel > 4 ||
      image->pixelDepth % 8 != 0) {
    tgaFault = ccFormat("a %d x %d image of %u bits per pixel is not read", image->width, image->height,
                        static_cast<unsigned int>(image->pixelDepth));
    image->status = kCCTGAErrorMemory;
    return;
  }
  // Each side is at most 32767 here, so even at 4 bytes per pixel the product is 4294705156, which
  // still fits 32 bits.
  const size_t pixelCount = size_t(image->width) * size_t(image->height);
  const size_t pixelBytes = pixelCount * bytesPerPixel;
  // Outside data claims the size: raw pixels must be in the file, and a run
  // of at most 128 pixels costs at least one token and one pixel.
  const size_t available = size - kHeaderSize;
  // Checked before allocating, so a short file cannot ask for a huge buffer. For run-length data
  // this is only a lower bound: 256 x 256 pixels of 24 bits need 65536 / 128 = 512 packets of 4
  // bytes, so at least 2048 bytes. readRunLength still finds packets that end early.
  const bool fits = image->type == 10 ? pixelCount / 128 <= available / (1 + bytesPerPixel) : pixelBytes <= available;
  if (!fits) {
    tgaFault = ccFormat("%d x %d pixels cannot come from %lu bytes", image->width, image->height, size);
    image->status = kCCTGAErrorReadingFile;
    return;
  }
  if (pixelCount > CCImage::kMaxPixels) {
    tgaFault = ccFormat("%d x %d pixels are more than an image holds", image->width, image->height);
    image->status = kCCTGAErrorMemory;
    return;
  }
  image->imageData = new (std::nothrow) unsigned char[pixelBytes]();
  if (image->imageData == nullptr) {
    image->status = kCCTGAErrorMemory;
    return;
  }
  const bool complete = image->type == 10 ? readRunLength(data, size, image, bytesPerPixel, pixelCount)
                                          : readRaw(data, size, image, bytesPerPixel, pixelBytes);
  if (!complete) {
    tgaFault = "its pixel data ends early";
    delete[] image->imageData;
    image->imageData = nullptr;
    image->status = kCCTGAErrorReadingFile;
    return;
  }
  image->status = kCCTGAOk;
  if (image->flipped == 1) {
    flipRows(image, bytesPerPixel);
    if (image->flipped == 1) image->status = kCCTGAErrorMemory;
  }
}

}  // namespace

ccTGAImage* ccTGALoadBuffer(const unsigned char* data, unsigned long size) {
  if (data == nullptr || size == 0) return nullptr;
  auto* image = new (std::nothrow) ccTGAImage{};
  if (image == nullptr) return nullptr;
  decode(data, size, image);
  return image;
}

ccTGAImage* ccTGALoad(const char* path) {
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(CCFileUtils::readResourceData(path, "rb", &size));
  if (!data || size == 0) {
    ccSayFileNotRead("TGA image", path != nullptr ? path : "");
    return nullptr;
  }
  ccTGAImage* image = ccTGALoadBuffer(data.get(), size);
  // A failed allocation sets no reason text, so the bare status number is reported instead.
  if (image != nullptr && image->status != kCCTGAOk)
    ccSayFileOfAnotherKind("TGA image", path, "a TGA image it reads",
                           tgaFault.empty() ? ccFormat("status %d", image->status) : tgaFault);
  return image;
}

void ccTGADestroy(ccTGAImage* image) {
  if (image == nullptr) return;
  delete[] image->imageData;
  delete image;
}

}  // namespace cocos2d
