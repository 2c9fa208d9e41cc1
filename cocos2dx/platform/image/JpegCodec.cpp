/*
 * Decodes JPEG data to RGBA and encodes RGB rows to JPEG through libjpeg. decodeJpeg and
 * encodeJpeg own the library structs, the error manager and the heap blocks, while readJpeg and
 * writeJpeg make the library calls under setjmp. A fatal libjpeg error notes its message and jumps
 * back into the running helper, which returns false to its caller. The error manager must
 * therefore be set up before the library struct is created, and the jump target before the first
 * call that can fail.
 */
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "cocos2dx/platform/image/ImageCodecs.h"

namespace cocos2d {

namespace {

// base must stay the first member: libjpeg hands back only a jpeg_error_mgr pointer, and the
// callbacks cast it to the whole struct.
struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  const char* what;
  bool truncated;
};

void jpegErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  char message[JMSG_LENGTH_MAX];
  info->err->format_message(info, message);
  noteImageFault("JPEG: %s", message);
  // libjpeg requires that error_exit does not return, hence the jump.
  std::longjmp(errors->jump, 1);
}

// A short file is only a warning to libjpeg, which pads it with grey; a
// truncated image is refused here instead.
void jpegMessage(j_common_ptr info, int level) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  // Negative levels are warnings. Only the early end of data is remembered, for readJpeg to test
  // after the last row; nothing is printed.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

void initErrors(JpegErrorManager* errors, const char* what) {
  jpeg_std_error(&errors->base);
  errors->base.error_exit = jpegErrorExit;
  errors->base.emit_message = jpegMessage;
  errors->what = what;
  errors->truncated = false;
}

// Held by decodeJpeg rather than readJpeg, so both blocks can still be found and deleted after a
// longjmp.
struct JpegDecodeState {
  unsigned char* pixels = nullptr;
  unsigned char* cmykRow = nullptr;
  int width = 0;
  int height = 0;
};

// Adobe writes CMYK inverted; other writers store it plainly.
void cmykRowToRgba(const unsigned char* cmyk, unsigned char* rgba, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // All four values are in inverted form here, 255 meaning no ink, so a product gives the light
    // that is left: 200 with k at 128 gives 25600 / 255 = 100.
    rgba[0] = static_cast<unsigned char>(c * k / 255);
    rgba[1] = static_cast<unsigned char>(m * k / 255);
    rgba[2] = static_cast<unsigned char>(y * k / 255);
    rgba[3] = 255;
  }
}

bool readJpeg(jpeg_decompress_struct* info, JpegErrorManager* errors, const unsigned char* data, size_t length,
              JpegDecodeState* state) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  // Bounds libjpeg's own buffers (progressive coefficients) as the pixel block is bounded.
  info->mem->max_memory_to_use = 256l * 1024 * 1024;
  jpeg_mem_src(info, data, static_cast<unsigned long>(length));
  jpeg_read_header(info, TRUE);
  if (!checkDecodedImageSize(info->image_width, info->image_height, "JPEG")) return false;

  bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but neither into RGB, so these images take the detour through
  // cmykRowToRgba; the rest are written as RGBA directly.
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(info);
  state->width = int(info->output_width);
  state->height = int(info->output_height);
  if (!checkDecodedImageSize(info->output_width, info->output_height, "JPEG")) return false;

  size_t rowBytes = size_t(state->width) * 4;
  state->pixels = new unsigned char[rowBytes * size_t(state->height)];
  if (cmyk) state->cmykRow = new unsigned char[rowBytes];
  while (info->output_scanline < info->output_height) {
    unsigned char* row = state->pixels + rowBytes * info->output_scanline;
    JSAMPROW target = cmyk ? state->cmykRow : row;
    if (jpeg_read_scanlines(info, &target, 1) != 1) {
      noteImageFault("JPEG: the data ends early");
      return false;
    }
    if (cmyk) cmykRowToRgba(state->cmykRow, row, state->width, info->saw_Adobe_marker);
  }
  // Padded rows count as read, so the loop can end normally on cut data; this flag is what refuses
  // it.
  if (errors->truncated) {
    noteImageFault("JPEG: the data ends early");
    return false;
  }
  jpeg_finish_decompress(info);
  return true;
}

bool writeJpeg(jpeg_compress_struct* info, JpegErrorManager* errors, const unsigned char* rgb, int width, int height,
               int quality, unsigned char** buffer, unsigned long* size) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(info);
  jpeg_mem_dest(info, buffer, size);
  info->image_width = JDIMENSION(width);
  info->image_height = JDIMENSION(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  // TRUE keeps the quantization tables within the baseline JPEG range.
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  size_t rowBytes = size_t(width) * 3;
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + rowBytes * info->next_scanline);
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

bool decodeJpeg(const unsigned char* data, size_t length, DecodedImage* out) {
  jpeg_decompress_struct info{};
  JpegErrorManager errors;
  initErrors(&errors, "decode");
  info.err = &errors.base;
  JpegDecodeState state;
  bool ok = readJpeg(&info, &errors, data, length, &state);
  jpeg_destroy_decompress(&info);
  delete[] state.cmykRow;
  if (!ok) {
    delete[] state.pixels;
    return false;
  }
  // Ownership passes to out only on success; a failed decode leaves out as it was.
  out->pixels.reset(state.pixels);
  out->width = state.width;
  out->height = state.height;
  out->premultiplied = false;
  return true;
}

bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, std::string* out) {
  if (rgb == nullptr || width <= 0 || height <= 0) return false;
  jpeg_compress_struct info{};
  JpegErrorManager errors;
  initErrors(&errors, "encode");
  info.err = &errors.base;
  // With a null buffer and zero size jpeg_mem_dest allocates the memory itself with malloc, hence
  // std::free below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = writeJpeg(&info, &errors, rgb, width, height, quality, &buffer, &size);
  jpeg_destroy_compress(&info);
  if (ok) out->append(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return ok;
}

}  // namespace cocos2d
