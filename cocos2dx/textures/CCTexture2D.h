#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCGLProgram;
class CCImage;

// Fixed to int so that any number a script passes is a valid value; one that
// names no format indexes no table and sizes no buffer: images then load as
// RGBA8888.
enum CCTexture2DPixelFormat : int {
  kCCTexture2DPixelFormat_RGBA8888 = 0,
  kCCTexture2DPixelFormat_RGB888 = 1,
  kCCTexture2DPixelFormat_RGB565 = 2,
  kCCTexture2DPixelFormat_A8 = 3,
  kCCTexture2DPixelFormat_I8 = 4,
  kCCTexture2DPixelFormat_AI88 = 5,
  kCCTexture2DPixelFormat_RGBA4444 = 6,
  kCCTexture2DPixelFormat_RGB5A1 = 7,
  kCCTexture2DPixelFormat_PVRTC4 = 8,
  kCCTexture2DPixelFormat_PVRTC2 = 9,
  kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// One GL ES 2D texture: its name, its size in pixels, the part that holds
// content (maxS, maxT), its pixel format and the premultiplied-alpha and
// mipmap flags. Main (GL) thread only.
class CCTexture2D : public CCObject {
 public:
  CCTexture2D();
  ~CCTexture2D() override;

  virtual CCTexture2DPixelFormat getPixelFormat() { return m_ePixelFormat; }
  virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
  virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
  virtual GLuint getName() { return m_uName; }
  virtual GLfloat getMaxS() { return m_fMaxS; }
  virtual void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
  virtual GLfloat getMaxT() { return m_fMaxT; }
  virtual void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
  // In points: the pixel content size divided by the director's content scale factor.
  virtual CCSize getContentSize();
  virtual CCGLProgram* getShaderProgram() { return m_pShaderProgram; }
  // Retains the new program, releases the old.
  virtual void setShaderProgram(CCGLProgram* program);

  const CCSize& getContentSizeInPixels() { return m_tContentSize; }
  bool hasPremultipliedAlpha() { return m_bHasPremultipliedAlpha; }
  bool hasMipmaps() { return m_bHasMipmaps; }

  // Uploads pixelsWide x pixelsHigh pixels of the format from data (which must
  // hold that many; null gives an uninitialised texture). Compressed formats
  // upload nothing here. Always true.
  bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                    unsigned int pixelsHigh, const CCSize& contentSize);
  // Converts the image's pixels to the default alpha pixel format and uploads
  // them. False (logged) for a null image or one larger than the GL allows.
  bool initWithImage(CCImage* image);
  bool initWithConvertedImage(CCImage* image, unsigned int width, unsigned int height);
  // Renders text as the definition says (see CCImage::initWithStringShadowStroke).
  bool initWithString(const char* text, ccFontDefinition* textDefinition);
  // Takes over the GL texture of a PVR file (v2 or v3, plain, .gz or .ccz).
  bool initWithPVRFile(const char* file);
  // ETC files never load on this platform: always false.
  bool initWithETCFile(const char* file);

  // Draws with the texture's own program; the blend function is left alone.
  void drawAtPoint(const CCPoint& point);
  void drawInRect(const CCRect& rect);

  // Mipmaps and repeat wrapping need power-of-two sizes on GL ES 2.0.
  void generateMipmap();
  void setTexParameters(ccTexParams* texParams);
  void setAntiAliasTexParameters();
  void setAliasTexParameters();

  // The texture's own format: its name, its bits per pixel.
  const char* stringForFormat();
  int bitsPerPixelForFormat();
  // -1 for a value outside the enumeration.
  static int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
  // Null for a value outside the enumeration.
  static const char* stringForFormat(CCTexture2DPixelFormat format);

  // The format given to images (all of which carry alpha); RGBA8888 at start.
  static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
  static CCTexture2DPixelFormat defaultAlphaPixelFormat();
  // Whether PVR files hold premultiplied alpha; false at start.
  static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

 private:
  CCTexture2DPixelFormat m_ePixelFormat = kCCTexture2DPixelFormat_RGBA8888;
  unsigned int m_uPixelsWide = 0;
  unsigned int m_uPixelsHigh = 0;
  GLuint m_uName = 0;
  GLfloat m_fMaxS = 0;
  GLfloat m_fMaxT = 0;
  CCSize m_tContentSize;
  bool m_bHasPremultipliedAlpha = false;
  bool m_bHasMipmaps = false;
  CCGLProgram* m_pShaderProgram = nullptr;
};

}  // namespace cocos2d
