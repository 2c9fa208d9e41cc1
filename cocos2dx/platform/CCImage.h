#pragma once

#include <cstdint>
#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

// A decoded image: 8-bit RGBA pixels, rows top to bottom, no row gap. Made from
// an encoded file (PNG, JPEG, TIFF, WebP; recognised by content), from raw
// pixels or from rendered text; written back as PNG or JPEG.
class CCImage : public CCObject {
 public:
  enum EImageFormat {
    kFmtJpg = 0,
    kFmtPng = 1,
    kFmtTiff = 2,
    kFmtWebp = 3,
    kFmtRawData = 4,
    kFmtUnKnown = 5,
  };

  // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal
  // (1 left, 2 right, 3 centre).
  enum ETextAlign {
    kAlignCenter = 0x33,
    kAlignTop = 0x13,
    kAlignTopRight = 0x12,
    kAlignRight = 0x32,
    kAlignBottomRight = 0x22,
    kAlignBottom = 0x23,
    kAlignBottomLeft = 0x21,
    kAlignLeft = 0x31,
    kAlignTopLeft = 0x11,
  };

  // Images above this many pixels are refused before any pixel memory is taken
  // (a file's header can claim any size).
  static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

  CCImage();
  ~CCImage() override;

  virtual unsigned short getWidth() { return m_nWidth; }
  virtual unsigned short getHeight() { return m_nHeight; }
  virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

  bool hasAlpha() const { return m_bHasAlpha; }
  bool isPremultipliedAlpha() const { return m_bPreMulti; }
  // width x height x 4 bytes, or null before a successful initialiser.
  unsigned char* getData() { return m_pData; }
  // Bytes of pixel data.
  int getDataLen() const { return int(m_nWidth) * int(m_nHeight) * 4; }

  // Resolves path, reads it through the resource reader (signed files are
  // deciphered) and decodes it. Only kFmtWebp and kFmtRawData choose the
  // decoder; any other format lets the content decide.
  bool initWithImageFile(const char* path, EImageFormat format = kFmtPng);
  // The same for a full path (no resolution); safe on a loader thread.
  bool initWithImageFileThreadSafe(const char* fullPath, EImageFormat format = kFmtPng);
  // Says nothing of data it cannot decode: its caller, which knows the file
  // or the call, says whyNotDecoded() in its one line.
  bool initWithImageData(void* data, int dataLen, EImageFormat format = kFmtUnKnown, int width = 0, int height = 0,
                         int bitsPerComponent = 8);
  // Copies width x height x 4 bytes from data. A positive dataLen shorter than
  // that is refused; 0 means the caller vouches for the block's size.
  bool initWithRawData(void* data, int dataLen, int width, int height, int bitsPerComponent, bool preMulti = false);
  bool initWithWebpData(void* data, int dataLen);
  // Why the last initWithImageData, initWithRawData or initWithWebpData gave
  // no image ("PNG: data ends early").
  const std::string& whyNotDecoded() const { return m_sFault; }

  // Renders UTF-8 text; width and height 0 let the text decide. Colours are 0..1.
  // The font is looked up by fontName's last path component without extension;
  // a missing font falls back to the closest installed font (see FontResolver.h).
  bool initWithStringShadowStroke(const char* text, int width = 0, int height = 0, ETextAlign alignMask = kAlignCenter,
                                  const char* fontName = nullptr, int fontSize = 0, float fillR = 1, float fillG = 1,
                                  float fillB = 1, bool shadow = false, float shadowOffsetX = 0,
                                  float shadowOffsetY = 0, float shadowOpacity = 0, float shadowBlur = 0,
                                  bool stroke = false, float strokeR = 1, float strokeG = 1, float strokeB = 1,
                                  float strokeSize = 1);

  // PNG when path contains ".png", else JPEG. False (with a log line) when there
  // is nothing to save or the file cannot be written.
  bool saveToFile(const char* path, bool toRGB = true);

  // x and y count from 1 at the top-left pixel; outside the image (or with no
  // data) the answer is transparent black.
  ccColor4B getColor4B(float x, float y);
  ccColor4F getColor4F(float x, float y);

 protected:
  // Replaces the pixel block (freeing the old one) and the size.
  void adoptPixels(unsigned char* pixels, int width, int height, bool preMulti);

  unsigned short m_nWidth = 0;
  unsigned short m_nHeight = 0;
  int m_nBitsPerComponent = 0;
  unsigned char* m_pData = nullptr;
  bool m_bHasAlpha = false;
  bool m_bPreMulti = false;
  std::string m_sFault;
};

}  // namespace cocos2d
