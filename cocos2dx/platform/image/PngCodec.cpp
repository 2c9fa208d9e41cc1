/*
 * Converts between PNG bytes in memory and pixel rows through libpng. The public functions create
 * and destroy the libpng structs and own the heap blocks, while readPng and writePng do the work
 * under setjmp. An error inside them, such as a short read in readFromMemory, reaches
 * notePngError, which notes the text and jumps back so that the helper returns false. Decoding
 * first sets up the conversion to 8-bit RGBA, then reads the rows, and decodePng premultiplies
 * last if there was alpha.
 */
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "cocos2dx/platform/image/ImageCodecs.h"

namespace cocos2d {

namespace {

struct PngReadSource {
  const unsigned char* data;
  size_t length;
  size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngReadSource*>(png_get_io_ptr(png));
  // offset never passes length, so the subtraction cannot wrap. png_error does not return, so the
  // copy stays inside the buffer.
  if (count > source->length - source->offset) png_error(png, "data ends early");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

void notePngError(png_structp png, png_const_charp message) {
  noteImageFault("PNG: %s", message);
  png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

// Runs under setjmp: everything it owns across libpng calls is held by the
// caller in plain pointers, so a longjmp skips no destructor.
struct PngDecodeState {
  unsigned char* pixels = nullptr;
  png_bytep* rows = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool hasAlpha = false;
};

bool readPng(png_structp png, png_infop info, PngDecodeState* state) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, 0xFFFF, 0xFFFF);
  // Ancillary chunks (text, ICC profiles) are bounded too; pixel rows do not use this path.
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
  if (!checkDecodedImageSize(width, height, "PNG")) return false;

  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // A tRNS chunk gives transparency to palette, grey or RGB images whose colour type has no alpha
  // bit.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    hasAlpha = true;
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Images without alpha get a fourth byte of 255, so the layout is four bytes a pixel either way:
  // a white 2-bit grey pixel becomes 255, 255, 255, 255.
  if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Asks libpng to combine the passes of an interlaced image, which png_read_image then runs over
  // the same rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows below are spaced at width * 4 bytes, and a longer row would overrun its slot; 300
  // pixels must report 1200.
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

  state->width = width;
  state->height = height;
  state->hasAlpha = hasAlpha;
  // Stored through state at once, so decodePng can delete the block if a later libpng call jumps.
  state->pixels = new unsigned char[size_t(width) * height * 4];
  state->rows = new png_bytep[height];
  for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = state->pixels + size_t(y) * width * 4;
  png_read_image(png, state->rows);
  // Reads on to the end of the image, so data cut off after the last row is refused too.
  png_read_end(png, nullptr);
  return true;
}

void appendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

bool writePng(png_structp png, png_infop info, const unsigned char* pixels, int width, int height, int channels,
              png_bytep* rows, std::string* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Encoded bytes go to out as libpng produces them, after whatever it already holds.
  png_set_write_fn(png, out, appendToString, flushNothing);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    rows[y] = const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * size_t(channels));
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool decodePng(const unsigned char* data, size_t length, DecodedImage* out) {
  static char what[] = "decode";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, what, notePngError, ignorePngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngReadSource source{data, length, 0};
  png_set_read_fn(png, &source, readFromMemory);

  PngDecodeState state;
  bool ok = readPng(png, info, &state);
  png_destroy_read_struct(&png, &info, nullptr);
  delete[] state.rows;
  if (!ok) {
    delete[] state.pixels;
    return false;
  }
  if (state.hasAlpha) premultiplyAlpha(state.pixels, size_t(state.width) * state.height);
  out->pixels.reset(state.pixels);
  out->width = int(state.width);
  out->height = int(state.height);
  out->premultiplied = state.hasAlpha;
  return true;
}

bool encodePng(const unsigned char* pixels, int width, int height, int channels, std::string* out) {
  static char what[] = "encode";
  if (pixels == nullptr || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, what, notePngError, ignorePngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Allocated here and not in writePng, so that a jump out of libpng cannot leak it.
  png_bytep* rows = new png_bytep[size_t(height)];
  bool ok = writePng(png, info, pixels, width, height, channels, rows, out);
  png_destroy_write_struct(&png, &info);
  delete[] rows;
  return ok;
}

}  // namespace cocos2d
