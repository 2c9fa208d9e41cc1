/*
 * Decodes a TIFF image held in memory to RGBA through libtiff. The library reaches the buffer
 * through callbacks that share one TiffMemorySource: its position moves with reads and seeks, and
 * its first error text is kept for the fault message. decodeTiff opens the image, checks its size
 * and whether libtiff can convert it, reads all pixels at once and closes the handle before
 * filling out. The source sits on the stack of decodeTiff and must outlast the handle.
 */
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cocos2dx/platform/image/ImageCodecs.h"

namespace cocos2d {

namespace {

struct TiffMemorySource {
  const unsigned char* data;
  toff_t length;
  toff_t offset;
  std::string firstError;
};

tmsize_t readTiff(thandle_t handle, void* out, tmsize_t count) {
  auto* source = static_cast<TiffMemorySource*>(handle);
  if (count <= 0 || source->offset >= source->length) return 0;
  toff_t available = source->length - source->offset;
  // A read near the end is cut short: 16 bytes wanted at offset 90 of 100 copy only 10.
  toff_t wanted = static_cast<toff_t>(count) < available ? static_cast<toff_t>(count) : available;
  std::memcpy(out, source->data + source->offset, wanted);
  source->offset += wanted;
  return static_cast<tmsize_t>(wanted);
}

tmsize_t refuseWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTiff(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffMemorySource*>(handle);
  // With SEEK_END, an offset of 20 on 100 bytes gives 120, and readTiff then returns 0.
  toff_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->length : 0;
  // Offsets past the end are allowed (reads there return nothing); wrap-around is not.
  if (offset > ~toff_t(0) - base) return static_cast<toff_t>(-1);
  source->offset = base + offset;
  return source->offset;
}

int closeTiff(thandle_t) { return 0; }

toff_t sizeOfTiff(thandle_t handle) { return static_cast<TiffMemorySource*>(handle)->length; }

int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int keepFirstError(TIFF*, void* userData, const char* module, const char* format, va_list arguments) {
  auto* source = static_cast<TiffMemorySource*>(userData);
  // Later errors are dropped, so the text names what went wrong first.
  if (source->firstError.empty()) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    source->firstError = module != nullptr && module[0] != '\0' ? std::string(module) + ": " + message : message;
  }
  // A nonzero answer tells libtiff the error is handled, so its global handlers are not called.
  return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool decodeTiff(const unsigned char* data, size_t length, DecodedImage* out) {
  TiffMemorySource source{data, static_cast<toff_t>(length), 0, std::string()};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return false;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 * 1024 * 1024);
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
  // "m": the memory source cannot be mapped.
  TIFF* tiff = TIFFClientOpenExt("image", "rm", &source, readTiff, refuseWrite, seekTiff, closeTiff, sizeOfTiff,
                                 mapNothing, unmapNothing, options);
  // The open handle keeps its own copy of the settings, so the options can go at once.
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) {
    noteImageFault("TIFF: %s", source.firstError.empty() ? "not readable" : source.firstError.c_str());
    return false;
  }

  // A missing size tag leaves its zero in place, which checkDecodedImageSize then refuses.
  uint32_t width = 0, height = 0;
  uint16_t extraCount = 0;
  uint16_t* extraKinds = nullptr;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  // The flag only ends up in premultiplied; it does not change how the pixels are read.
  bool hasAlpha = extraCount > 0 && extraKinds != nullptr &&
                  (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA);

  char why[1024] = "";
  bool ok = checkDecodedImageSize(width, height, "TIFF");
  if (ok && !TIFFRGBAImageOK(tiff, why)) {
    noteImageFault("TIFF: %s", why);
    ok = false;
  }
  std::unique_ptr<unsigned char[]> pixels;
  if (ok) {
    pixels.reset(new unsigned char[size_t(width) * height * 4]);
    // The RGBA interface hands alpha back associated (premultiplied), as the
    // platform decoder does; pixels come as R, G, B, A bytes in memory.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, reinterpret_cast<uint32_t*>(pixels.get()), ORIENTATION_TOPLEFT,
                                   1) ||
        !source.firstError.empty()) {
      // firstError is tested beside the return value, so an error that libtiff reported but read
      // past also refuses the image.
      noteImageFault("TIFF: %s", source.firstError.empty() ? "damaged data" : source.firstError.c_str());
      ok = false;
    }
  }
  TIFFClose(tiff);
  if (!ok) return false;

  static_assert(sizeof(uint32_t) == 4, "RGBA words");
  uint32_t probe = 0x04030201;
  // The lowest byte comes first only on a little-endian host, where the words already lie as R, G,
  // B, A.
  if (reinterpret_cast<unsigned char*>(&probe)[0] != 0x01) {
    // TIFFReadRGBAImage packs words as A<<24|B<<16|G<<8|R; on a big-endian host reorder.
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels.get());
    for (size_t i = 0; i < size_t(width) * height; ++i) {
      // The word is copied out before its own four bytes are overwritten. R 0x11, G 0x22, B 0x33,
      // A 0x44 arrive as 0x44332211 and are stored as 11 22 33 44.
      uint32_t w = words[i];
      unsigned char* p = pixels.get() + i * 4;
      p[0] = TIFFGetR(w);
      p[1] = TIFFGetG(w);
      p[2] = TIFFGetB(w);
      p[3] = TIFFGetA(w);
    }
  }
  out->pixels = std::move(pixels);
  out->width = int(width);
  out->height = int(height);
  out->premultiplied = hasAlpha;
  return true;
}

}  // namespace cocos2d
