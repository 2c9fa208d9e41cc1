#pragma once

#include <cstdint>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

// A PVR file holds at most this many levels (a 32768-pixel texture's chain).
constexpr unsigned int kCCPVRMipmapMax = 16;

struct CCPVRMipmap {
  const unsigned char* address = nullptr;  // inside the file buffer; valid only during loadFile
  unsigned int len = 0;
};

// One row of the table shared by both header versions. format and type are
// 0xFFFFFFFF for compressed rows.
struct CCPVRFormatInfo {
  GLenum internalFormat;
  GLenum format;
  GLenum type;
  unsigned int bitsPerPixel;
  bool compressed;
  CCTexture2DPixelFormat pixelFormat;
};

// Reads a PVR texture file (container version 2 or 3; plain, gzip or CCZ) and
// uploads all its levels into one GL texture, which CCTexture2D then takes over.
// Every level is checked to lie inside the file and to hold the bytes GL will
// read for it before anything is uploaded.
class CCTexturePVR : public CCObject {
 public:
  CCTexturePVR();
  ~CCTexturePVR() override;

  // On failure (logged) the object releases itself: the caller must not
  // release it again. On success the caller owns it.
  bool loadFile(const char* path);

  // Both fill the level table from a whole file in memory; false (logged) when
  // the header is not theirs or describes data the file does not hold.
  bool parseHeaderV2(const unsigned char* data, unsigned int length);
  bool parseHeaderV3(const unsigned char* data, unsigned int length);
  // Makes the GL texture from the level table (nothing when it is empty).
  bool uploadLevels();

  GLuint getName() const { return m_uName; }
  unsigned int getWidth() const { return m_uWidth; }
  unsigned int getHeight() const { return m_uHeight; }
  CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
  unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
  // 0 for a level the table does not hold.
  unsigned int getMipmapLength(unsigned int level) const {
    return level < m_uNumberOfMipmaps ? m_asMipmaps[level].len : 0;
  }
  const CCPVRFormatInfo* getFormatInfo() const { return m_pFormatInfo; }
  bool isRetainName() const { return m_bRetainName; }
  // True: the destructor leaves the GL texture to its new owner.
  void setRetainName(bool retainName) { m_bRetainName = retainName; }

 private:
  void reset();
  // Adds the level table for the geometry of the matched row; false when a
  // level would need more than kCCPVRMipmapMax entries.
  bool addLevel(const unsigned char* address, uint64_t length);

  CCPVRMipmap m_asMipmaps[kCCPVRMipmapMax];
  unsigned int m_uNumberOfMipmaps = 0;
  unsigned int m_uWidth = 0;
  unsigned int m_uHeight = 0;
  GLuint m_uName = 0;
  bool m_bRetainName = false;
  CCTexture2DPixelFormat m_eFormat = kCCTexture2DPixelFormat_Default;
  const CCPVRFormatInfo* m_pFormatInfo = nullptr;
};

}  // namespace cocos2d
