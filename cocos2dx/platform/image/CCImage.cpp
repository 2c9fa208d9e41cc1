/*
 * Fills an image with pixels of four bytes each from a file, encoded bytes, raw pixels or drawn
 * text, saves it as PNG or JPEG and reads single pixels. File loads pass through
 * initWithImageData, which picks a decoder. Successful loads end in adoptPixels, which swaps the
 * new block in; a load that fails earlier leaves the old pixels in place. Decoding and raw-data
 * failures leave their reason in m_sFault.
 */
#include "cocos2dx/platform/CCImage.h"

#include <cstring>
#include <string>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/AtomicFile.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/image/ImageCodecs.h"
#include "cocos2dx/platform/text/TextRenderer.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCImage::CCImage() = default;

CCImage::~CCImage() { delete[] m_pData; }

// Takes ownership of pixels, which must come from new[] and hold width * height * 4 bytes. It must
// not be the block already held, because that one is freed first.
void CCImage::adoptPixels(unsigned char* pixels, int width, int height, bool preMulti) {
  delete[] m_pData;
  m_pData = pixels;
  m_nWidth = static_cast<unsigned short>(width);
  m_nHeight = static_cast<unsigned short>(height);
  m_nBitsPerComponent = 8;
  m_bHasAlpha = true;
  m_bPreMulti = preMulti;
}

namespace {

// One line per file that gives no image, once: why it cannot be read (where
// its name was looked for, except on a loader thread, which must not touch the
// file utilities) or why its bytes are no image.
bool loadImageFile(CCImage* image, const char* path, CCImage::EImageFormat format, bool onMainThread) {
  unsigned long size = 0;
  unsigned char* raw = CCFileUtils::readResourceData(path, "rb", &size);
  const ByteBuffer bytes(raw, size);
  // An empty file is reported as not read, too.
  if (bytes.size() == 0) {
    ccSayFileNotRead("image", path, onMainThread ? std::string() : std::string(path));
    return false;
  }
  // The limit is the largest int: initWithImageData takes its length as an int, and a larger size
  // would not fit.
  if (bytes.size() > 0x7FFFFFFFul) {
    ccSayFileOfAnotherKind("image", path, "an image it reads", "it is larger than 2 GiB");
    return false;
  }
  // The two zeros and the 8 matter only to raw pixels. A file carries no size for those, so
  // loading one as kFmtRawData is refused as 0 x 0 pixels.
  if (image->initWithImageData(bytes.data(), int(bytes.size()), format, 0, 0, 8)) return true;
  ccSayFileOfAnotherKind("image", path, "an image it can decode", image->whyNotDecoded());
  return false;
}

}  // namespace

// Looks the name up through the shared file utilities, so it is for the main thread; loader
// threads use initWithImageFileThreadSafe.
bool CCImage::initWithImageFile(const char* path, EImageFormat format) {
  if (path == nullptr) return false;
  std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  return loadImageFile(this, fullPath.c_str(), format, true);
}

// The path is used as given, so the caller has to resolve it beforehand.
bool CCImage::initWithImageFileThreadSafe(const char* fullPath, EImageFormat format) {
  if (fullPath == nullptr) return false;
  return loadImageFile(this, fullPath, format, false);
}

// Only kFmtWebp and kFmtRawData are obeyed. For any other format the bytes themselves decide, so a
// PNG under a JPEG name still loads.
bool CCImage::initWithImageData(void* data, int dataLen, EImageFormat format, int width, int height,
                                int bitsPerComponent) {
  // Drops the reason of an earlier failure, so that it is not taken for this one's.
  m_sFault.clear();
  if (data == nullptr || dataLen <= 0) {
    m_sFault = "no data";
    return false;
  }
  if (format == kFmtWebp) return initWithWebpData(data, dataLen);
  if (format == kFmtRawData) return initWithRawData(data, dataLen, width, height, bitsPerComponent, false);

  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t length = size_t(dataLen);
  DecodedImage decoded;
  bool ok = false;
  switch (detectEncodedImageKind(bytes, length)) {
    case EncodedImageKind::Png:
      ok = decodePng(bytes, length, &decoded);
      break;
    case EncodedImageKind::Jpeg:
      ok = decodeJpeg(bytes, length, &decoded);
      break;
    case EncodedImageKind::Tiff:
      ok = decodeTiff(bytes, length, &decoded);
      break;
    case EncodedImageKind::Webp:
      return initWithWebpData(data, dataLen);
    case EncodedImageKind::Unknown:
      // Noted the way a decoder's failure is, and collected by the same takeImageFault below.
      noteImageFault("its %d bytes are in no known image format", dataLen);
      break;
  }
  if (!ok) {
    m_sFault = takeImageFault();
    return false;
  }
  // release hands the block over, so decoded no longer frees it.
  adoptPixels(decoded.pixels.release(), decoded.width, decoded.height, decoded.premultiplied);
  return true;
}

bool CCImage::initWithRawData(void* data, int dataLen, int width, int height, int bitsPerComponent, bool preMulti) {
  (void)preMulti;  // raw pixels keep the image's flag
  if (data == nullptr) return false;
  if (width <= 0 || height <= 0) {
    m_sFault = ccFormat("a raw image of %d x %d pixels has no pixels", width, height);
    return false;
  }
  // Checked before the multiplication and the allocation, so an absurd size never reaches new.
  if (!checkDecodedImageSize(uint64_t(width), uint64_t(height), "raw")) {
    m_sFault = takeImageFault();
    return false;
  }
  // Four bytes a pixel, whatever bitsPerComponent says: 100 x 50 pixels need 20000 bytes, and a
  // dataLen of 19999 is refused.
  size_t size = size_t(width) * size_t(height) * 4;
  if (dataLen > 0 && size_t(dataLen) < size) {
    m_sFault = ccFormat("raw image data of %d bytes is too short for %d x %d pixels", dataLen, width, height);
    return false;
  }
  // The image gets a copy; the caller keeps its own buffer.
  auto* pixels = new unsigned char[size];
  std::memcpy(pixels, data, size);
  adoptPixels(pixels, width, height, m_bPreMulti);
  // Has to follow adoptPixels, which sets the value to 8.
  m_nBitsPerComponent = bitsPerComponent;
  return true;
}

bool CCImage::initWithWebpData(void* data, int dataLen) {
  if (data == nullptr || dataLen <= 0) return false;
  DecodedImage decoded;
  if (!decodeWebp(static_cast<const unsigned char*>(data), size_t(dataLen), &decoded)) {
    m_sFault = takeImageFault();
    return false;
  }
  // Marked as straight alpha here, while the other decoders report their own flag.
  adoptPixels(decoded.pixels.release(), decoded.width, decoded.height, false);
  return true;
}

// Gathers the arguments into one request for renderText and adopts the result as premultiplied. If
// drawing fails, the image keeps its former pixels.
bool CCImage::initWithStringShadowStroke(const char* text, int width, int height, ETextAlign alignMask,
                                         const char* fontName, int fontSize, float fillR, float fillG, float fillB,
                                         bool shadow, float shadowOffsetX, float shadowOffsetY, float shadowOpacity,
                                         float shadowBlur, bool stroke, float strokeR, float strokeG, float strokeB,
                                         float strokeSize) {
  (void)shadowOpacity;  // the shadow's opacity is fixed (see TextRenderer.h)
  if (text == nullptr) return false;
  TextRenderRequest request;
  request.text = text;
  request.width = width;
  request.height = height;
  request.alignMask = int(alignMask);
  request.fontName = fontName != nullptr ? fontName : "";
  request.fontSize = fontSize;
  request.fill[0] = fillR;
  request.fill[1] = fillG;
  request.fill[2] = fillB;
  request.shadow = shadow;
  request.shadowOffsetX = shadowOffsetX;
  request.shadowOffsetY = shadowOffsetY;
  request.shadowBlur = shadowBlur;
  request.stroke = stroke;
  request.strokeColor[0] = strokeR;
  request.strokeColor[1] = strokeG;
  request.strokeColor[2] = strokeB;
  request.strokeSize = strokeSize;
  RenderedText rendered;
  if (!renderText(request, &rendered)) return false;
  adoptPixels(rendered.pixels.release(), rendered.width, rendered.height, true);
  return true;
}

// A path containing ".png" gives a PNG, anything else a JPEG at quality 100. Alpha survives only
// in a PNG, and only if toRGB is false.
bool CCImage::saveToFile(const char* path, bool toRGB) {
  if (path == nullptr || m_pData == nullptr || m_nWidth == 0 || m_nHeight == 0) {
    ccSayOnceOf(this, "cannot save image %s: it has no pixels", ccQuoted(path != nullptr ? path : "").c_str());
    return false;
  }
  bool png = std::strstr(path, ".png") != nullptr;
  bool keepAlpha = png && m_bHasAlpha && !toRGB;
  // Widened first: the product of two 16-bit sizes can reach 65535 * 65535 = 4294836225, too much
  // for an int.
  size_t pixelCount = size_t(m_nWidth) * m_nHeight;
  std::unique_ptr<unsigned char[]> pixels(new unsigned char[pixelCount * (keepAlpha ? 4 : 3)]);
  if (keepAlpha) {
    // The block is taken as premultiplied (as decoded images and GL read-backs
    // are); PNG stores straight alpha, so a saved image reads back the same.
    std::memcpy(pixels.get(), m_pData, pixelCount * 4);
    // Works on the copy, so the image in memory stays premultiplied. Half-transparent red held as
    // (128, 0, 0, 128) is stored as (255, 0, 0, 128).
    unpremultiplyAlpha(pixels.get(), pixelCount);
  } else {
    // Drops each fourth byte and keeps the colours as they are; for premultiplied pixels this
    // equals drawing the image over black.
    for (size_t i = 0; i < pixelCount; ++i) std::memcpy(pixels.get() + i * 3, m_pData + i * 4, 3);
  }
  std::string encoded;
  bool ok = png ? encodePng(pixels.get(), m_nWidth, m_nHeight, keepAlpha ? 4 : 3, &encoded)
                : encodeJpeg(pixels.get(), m_nWidth, m_nHeight, 100, &encoded);
  if (!ok) {
    ccSayOnceOfFile(
        path, ccFormat("cannot save image %s: encoding failed (%s)", ccQuoted(path).c_str(), takeImageFault().c_str()));
    return false;
  }
  // The file is touched only now, with the encoding complete, so a failed encoding leaves an
  // existing file as it was.
  return ccWriteFileAtomically(path, encoded.data(), encoded.size(), "image");
}

// Coordinates count from 1 and fractions are cut off: in an image 4 wide, x = 4.9 reads column 4,
// while x = 5 is outside and gives transparent black.
ccColor4B CCImage::getColor4B(float x, float y) {
  // Range first: converting a NaN or huge float to int is undefined.
  if (m_pData == nullptr || !(x >= 1.0f && y >= 1.0f && x < float(m_nWidth) + 1.0f && y < float(m_nHeight) + 1.0f))
    return ccc4(0, 0, 0, 0);
  int column = int(x), row = int(y);
  // In an image 10 wide, (3, 2) is at byte (2 + 1 * 10) * 4 = 48.
  const unsigned char* p = m_pData + (size_t(column - 1) + size_t(row - 1) * m_nWidth) * 4;
  return ccc4(p[0], p[1], p[2], p[3]);
}

// Scales each channel from 0..255 to 0..1; positions outside give all zeros, as in getColor4B.
ccColor4F CCImage::getColor4F(float x, float y) {
  ccColor4B c = getColor4B(x, y);
  return ccc4f(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

}  // namespace cocos2d
