/*
 * Decodes WebP data to RGBA through libwebp: it reads the features, checks the size, allocates the
 * pixels itself and lets the decoder write straight into them. A result reaches out only when the
 * decoder reports full success.
 */
#include <webp/decode.h>

#include "cocos2dx/platform/image/ImageCodecs.h"

namespace cocos2d {

bool decodeWebp(const unsigned char* data, size_t length, DecodedImage* out) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    noteImageFault("WebP: decoder version mismatch");
    return false;
  }
  if (data == nullptr || WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK) {
    noteImageFault("WebP: not a WebP bitstream");
    return false;
  }
  if (config.input.width <= 0 || config.input.height <= 0 ||
      !checkDecodedImageSize(uint64_t(config.input.width), uint64_t(config.input.height), "WebP"))
    return false;

  size_t stride = size_t(config.input.width) * 4;
  size_t size = stride * size_t(config.input.height);
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);
  // MODE_RGBA leaves the colours unmultiplied, which is why premultiplied is false below.
  config.output.colorspace = MODE_RGBA;
  // With external memory libwebp neither allocates nor frees the pixels, so the unique_ptr stays
  // their owner and releases them on failure.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = pixels.get();
  config.output.u.RGBA.stride = int(stride);
  config.output.u.RGBA.size = size;
  VP8StatusCode status = WebPDecode(data, length, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    noteImageFault("WebP: damaged data (status %d)", int(status));
    return false;
  }
  out->pixels = std::move(pixels);
  out->width = config.input.width;
  out->height = config.input.height;
  out->premultiplied = false;
  return true;
}

}  // namespace cocos2d
