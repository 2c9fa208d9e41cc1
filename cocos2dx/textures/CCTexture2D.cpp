/*
 * Makes OpenGL ES textures from raw pixels, decoded images, rendered text and PVR files, and draws
 * them as quads. Text is rendered into an image; an image is checked, converted to the default
 * format and handed to initWithData, which creates the GL texture and records its sizes, format
 * and program. A PVR file bypasses that path, and its GL name is taken over from the loader. The
 * default format and the PVR alpha flag are shared by all textures and read when one is made, so a
 * change affects later ones only. Creating, changing and drawing textures need a current GL
 * context.
 */
#include "cocos2dx/textures/CCTexture2D.h"

#include <cstdint>
#include <memory>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTextureETC.h"
#include "cocos2dx/textures/CCTexturePVR.h"

namespace cocos2d {

namespace {

// Stored as given; initWithConvertedImage checks it when it is used.
CCTexture2DPixelFormat defaultAlphaFormat = kCCTexture2DPixelFormat_Default;
bool pvrHavePremultipliedAlpha = false;

// A glFormat of 0 marks a format that cannot be uploaded with glTexImage2D. Both initWithData and
// initWithConvertedImage test for it.
struct FormatRow {
  const char* name;
  int bitsPerPixel;
  GLenum glFormat;  // also the internal format
  GLenum glType;
};

// Indexed by CCTexture2DPixelFormat; the compressed rows upload nothing here.
const FormatRow kFormats[] = {
    {"RGBA8888", 32, GL_RGBA, GL_UNSIGNED_BYTE},
    {"RGB888", 32, GL_RGB, GL_UNSIGNED_BYTE},
    {"RGB565", 16, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {"A8", 8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {"I8", 8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {"AI88", 16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {"RGBA4444", 16, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {"RGB5A1", 16, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {"PVRTC4", 4, 0, 0},
    {"PVRTC2", 2, 0, 0},
};

// Guards each index into kFormats, so PVRTC2 has to stay the last format of the table.
bool isKnownFormat(int format) { return format >= 0 && format <= kCCTexture2DPixelFormat_PVRTC2; }

// Gives the largest alignment GL accepts that divides the row length, so that GL assumes no
// padding between tightly packed rows: 16 bytes give 8, 12 give 4, 6 give 2 and 15 give 1.
GLint unpackAlignmentFor(unsigned int bytesPerRow) {
  if (bytesPerRow % 8 == 0) return 8;
  if (bytesPerRow % 4 == 0) return 4;
  if (bytesPerRow % 2 == 1) return 1;
  return 2;
}

// Rec. 601 luma in integers; the weights add up to 256.
unsigned char luminanceOf(const unsigned char* rgba) {
  // Pure red gives 77 * 255 >> 8 = 76, and white gives 256 * 255 >> 8 = 255, so the result fits a
  // byte.
  return static_cast<unsigned char>((77u * rgba[0] + 150u * rgba[1] + 29u * rgba[2]) >> 8);
}

// One pass from the image's RGBA bytes into exactly n x bytes-per-pixel bytes;
// null for RGBA8888, which uploads the image's own block.
std::unique_ptr<unsigned char[]> convertPixels(const unsigned char* rgba, size_t n, CCTexture2DPixelFormat format) {
  std::unique_ptr<unsigned char[]> out;
  switch (format) {
    case kCCTexture2DPixelFormat_RGB565:
    case kCCTexture2DPixelFormat_RGBA4444:
    case kCCTexture2DPixelFormat_RGB5A1: {
      out.reset(new unsigned char[n * 2]);
      auto* target = reinterpret_cast<uint16_t*>(out.get());
      for (size_t i = 0; i < n; ++i, rgba += 4) {
        // Each channel keeps its top bits. For red 255, green 128, blue 0 and alpha 255, RGB565
        // gives 0xFC00, RGBA4444 gives 0xF80F and RGB5A1 gives 0xFC01. The single alpha bit of
        // RGB5A1 is set from 128 upwards.
        unsigned r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
        if (format == kCCTexture2DPixelFormat_RGB565)
          target[i] = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        else if (format == kCCTexture2DPixelFormat_RGBA4444)
          target[i] = uint16_t((r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
        else
          target[i] = uint16_t((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | (a >> 7));
      }
      break;
    }
    case kCCTexture2DPixelFormat_A8:
      out.reset(new unsigned char[n]);
      for (size_t i = 0; i < n; ++i) out[i] = rgba[i * 4 + 3];
      break;
    case kCCTexture2DPixelFormat_I8:
      out.reset(new unsigned char[n]);
      for (size_t i = 0; i < n; ++i) out[i] = luminanceOf(rgba + i * 4);
      break;
    case kCCTexture2DPixelFormat_AI88:
      out.reset(new unsigned char[n * 2]);
      for (size_t i = 0; i < n; ++i) {
        // Luminance comes first and alpha second, the byte order of GL_LUMINANCE_ALPHA.
        out[i * 2] = luminanceOf(rgba + i * 4);
        out[i * 2 + 1] = rgba[i * 4 + 3];
      }
      break;
    case kCCTexture2DPixelFormat_RGB888:
      out.reset(new unsigned char[n * 3]);
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) out[i * 3 + c] = rgba[i * 4 + c];
      break;
    default:
      // The caller replaces compressed formats beforehand, so null here means that the source
      // bytes can be uploaded unchanged.
      break;
  }
  return out;
}

// Truncated like a cast, but a NaN or out-of-range size cannot make the cast undefined.
int dimensionToInt(float value) {
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
  // Otherwise 199.9 gives 199, and anything from 1048576 upwards gives 1048576.
  if (!(value > 0.0f)) return 0;
  return value >= float(1 << 20) ? (1 << 20) : int(value);
}

}  // namespace

CCTexture2D::CCTexture2D() = default;

CCTexture2D::~CCTexture2D() {
  if (m_pShaderProgram != nullptr) m_pShaderProgram->release();
  if (m_uName != 0) ccGLCacheDeleteTexture(m_uName);
}

CCSize CCTexture2D::getContentSize() {
  float scale = directorContentScaleFactor();
  // The size is kept in pixels and handed out in points: 200 pixels at a scale factor of 2 give
  // 100.
  return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void CCTexture2D::setShaderProgram(CCGLProgram* program) {
  // Retained before the old one is released, so that setting the same program again cannot free it
  // in between. Null is allowed and leaves the texture without a program.
  if (program != nullptr) program->retain();
  if (m_pShaderProgram != nullptr) m_pShaderProgram->release();
  m_pShaderProgram = program;
}

// Creates the GL texture anew, so it can be called again on a texture already in use. Null data
// still reserves storage, with undefined contents. A compressed format gets a name and its fields
// but no upload here.
bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize) {
  if (!isKnownFormat(pixelFormat)) {
    ccSayOnceHere("texture pixel format %d is unknown; using RGBA8888", int(pixelFormat));
    pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
  }
  // RGB888 data is packed in 3 bytes, though the table says 32 bits. Five pixels make 15 bytes and
  // need alignment 1; counted as 20 bytes they would get alignment 4, and GL would step 16 bytes
  // per row and skew the picture.
  unsigned int bitsPerPixel =
      pixelFormat == kCCTexture2DPixelFormat_RGB888 ? 24 : unsigned(kFormats[pixelFormat].bitsPerPixel);
  unsigned int bytesPerRow = pixelsWide * bitsPerPixel / 8;
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentFor(bytesPerRow));

  // Frees the texture of an earlier init, whose name would otherwise be lost when m_uName is
  // overwritten.
  if (m_uName != 0) ccGLCacheDeleteTexture(m_uName);
  glGenTextures(1, &m_uName);
  ccGLCacheBindTexture2D(m_uName);
  // The filter must not use mipmaps, since only one level is uploaded: GL treats a texture with
  // missing levels as incomplete and does not sample it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  const FormatRow& row = kFormats[pixelFormat];
  if (row.glFormat != 0)
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(row.glFormat), GLsizei(pixelsWide), GLsizei(pixelsHigh), 0, row.glFormat,
                 row.glType, data);

  m_tContentSize = contentSize;
  m_uPixelsWide = pixelsWide;
  m_uPixelsHigh = pixelsHigh;
  m_ePixelFormat = pixelFormat;
  // The part of the texture that the content covers: 100 pixels of content in a width of 128 give
  // 0.78125. A zero size gives 0 instead of dividing by zero.
  m_fMaxS = pixelsWide != 0 ? contentSize.width / float(pixelsWide) : 0.0f;
  m_fMaxT = pixelsHigh != 0 ? contentSize.height / float(pixelsHigh) : 0.0f;
  // Reset for each new upload; initWithConvertedImage sets the alpha flag afterwards.
  m_bHasPremultipliedAlpha = false;
  m_bHasMipmaps = false;
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
  return true;
}

// Fails with a log line on a null or empty image, or one wider or higher than the GL limit. It
// fails before any GL call, so an earlier texture in this object stays usable.
bool CCTexture2D::initWithImage(CCImage* image) {
  if (image == nullptr) {
    ccSayOnceHere("cannot make a texture of a null image");
    return false;
  }
  unsigned int width = image->getWidth(), height = image->getHeight();
  if (image->getData() == nullptr || width == 0 || height == 0) {
    ccSayOnceHere("cannot make a texture of an empty image");
    return false;
  }
  int maxSize = CCConfiguration::sharedConfiguration()->gatheredMaxTextureSize();
  if (width > unsigned(maxSize) || height > unsigned(maxSize)) {
    ccSayOnceHere("image of %u x %u pixels exceeds the maximum texture size %d", width, height, maxSize);
    return false;
  }
  return initWithConvertedImage(image, width, height);
}

// Expects an image already checked by initWithImage. The source is read as four bytes per pixel.
bool CCTexture2D::initWithConvertedImage(CCImage* image, unsigned int width, unsigned int height) {
  CCTexture2DPixelFormat format = defaultAlphaFormat;
  // An unknown or compressed default format falls back to RGBA8888, which needs no conversion.
  if (!isKnownFormat(format) || kFormats[format].glFormat == 0) {
    ccSayOnceHere("images cannot be converted to %s; using RGBA8888",
                  isKnownFormat(format) ? kFormats[format].name : "an unknown format");
    format = kCCTexture2DPixelFormat_RGBA8888;
  }
  size_t n = size_t(width) * size_t(height);
  // Owns the converted pixels until the end of the method, past the upload. For RGBA8888 it is
  // null and the image's own block is uploaded.
  std::unique_ptr<unsigned char[]> converted = convertPixels(image->getData(), n, format);
  const void* pixels = converted != nullptr ? converted.get() : image->getData();
  initWithData(pixels, format, width, height, CCSize(float(image->getWidth()), float(image->getHeight())));
  // Must follow initWithData, which clears the flag.
  m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
  return true;
}

bool CCTexture2D::initWithString(const char* text, ccFontDefinition* definition) {
  if (text == nullptr || definition == nullptr) return false;
  // The alignment is one number, with the vertical part in the high four bits and the horizontal
  // part in the low four: top left is 0x11, centred both ways 0x33 and bottom right 0x22. An
  // unknown vertical value fails, while an unknown horizontal one counts as right.
  int vertical = 0;
  switch (definition->m_vertAlignment) {
    case kCCVerticalTextAlignmentTop:
      vertical = 0x10;
      break;
    case kCCVerticalTextAlignmentCenter:
      vertical = 0x30;
      break;
    case kCCVerticalTextAlignmentBottom:
      vertical = 0x20;
      break;
    default:
      return false;
  }
  int horizontal = definition->m_alignment == kCCTextAlignmentLeft     ? 1
                   : definition->m_alignment == kCCTextAlignmentCenter ? 3
                                                                       : 2;
  const ccFontShadow& shadow = definition->m_shadow;
  const ccFontStroke& stroke = definition->m_stroke;
  // With a shadow or stroke switched off its values are passed as zero, whatever the definition
  // still holds.
  bool hasShadow = shadow.m_shadowEnabled;
  bool hasStroke = stroke.m_strokeEnabled;

  CCImage* image = new CCImage();
  bool rendered = image->initWithStringShadowStroke(
      text, dimensionToInt(definition->m_dimensions.width), dimensionToInt(definition->m_dimensions.height),
      CCImage::ETextAlign(vertical | horizontal), definition->m_fontName.c_str(), definition->m_fontSize,
      definition->m_fontFillColor.r / 255.0f, definition->m_fontFillColor.g / 255.0f,
      definition->m_fontFillColor.b / 255.0f, hasShadow, hasShadow ? shadow.m_shadowOffset.width : 0.0f,
      hasShadow ? shadow.m_shadowOffset.height : 0.0f, hasShadow ? shadow.m_shadowOpacity : 0.0f,
      hasShadow ? shadow.m_shadowBlur : 0.0f, hasStroke, hasStroke ? stroke.m_strokeColor.r / 255.0f : 0.0f,
      hasStroke ? stroke.m_strokeColor.g / 255.0f : 0.0f, hasStroke ? stroke.m_strokeColor.b / 255.0f : 0.0f,
      hasStroke ? stroke.m_strokeSize : 0.0f);
  // The image can be released straight after this, because glTexImage2D has copied the pixels by
  // the time it returns.
  bool ok = rendered && initWithImage(image);
  image->release();
  return ok;
}

// Takes over the GL texture that the loader made. When loading fails, this object keeps the
// texture it had.
bool CCTexture2D::initWithPVRFile(const char* file) {
  auto* pvr = new CCTexturePVR();
  if (!pvr->loadFile(file)) return false;  // the loader released itself
  if (pvr->getName() == 0) {
    // A file without image data would otherwise make a texture with no GL name.
    ccSayOnceOfFile(file, "PVR file " + ccQuoted(file) + " holds no image data");
    pvr->release();
    return false;
  }
  // Set before the release below, so that the loader leaves the GL name to this texture, which
  // deletes it in its destructor.
  pvr->setRetainName(true);
  if (m_uName != 0) ccGLCacheDeleteTexture(m_uName);
  m_uName = pvr->getName();
  // The content fills the whole texture, so its size in pixels is also the content size.
  m_fMaxS = 1.0f;
  m_fMaxT = 1.0f;
  m_uPixelsWide = pvr->getWidth();
  m_uPixelsHigh = pvr->getHeight();
  m_tContentSize = CCSize(float(m_uPixelsWide), float(m_uPixelsHigh));
  // Taken from the shared setting and not from the file, so PVRImagesHavePremultipliedAlpha has to
  // be called before loading.
  m_bHasPremultipliedAlpha = pvrHavePremultipliedAlpha;
  m_ePixelFormat = pvr->getFormat();
  m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
  // Drawn like any other texture, so it needs the same program.
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
  pvr->release();
  return true;
}

bool CCTexture2D::initWithETCFile(const char* file) {
  auto* etc = new CCTextureETC();
  bool loaded = etc->loadFile(file);
  etc->release();
  return loaded;
}

void CCTexture2D::drawAtPoint(const CCPoint& point) {
  // Pixel size times the covered part gives back the content size, for example 128 * 0.78125 =
  // 100, so padding is not drawn.
  float width = float(m_uPixelsWide) * m_fMaxS, height = float(m_uPixelsHigh) * m_fMaxT;
  drawInRect(CCRect(point.x, point.y, width, height));
}

// Draws nothing until an init has supplied both a GL name and a program.
void CCTexture2D::drawInRect(const CCRect& rect) {
  if (m_pShaderProgram == nullptr || m_uName == 0) return;
  float left = rect.origin.x, bottom = rect.origin.y;
  float right = left + rect.size.width, top = bottom + rect.size.height;
  // Corners in triangle strip order: bottom left, bottom right, top left, top right. The
  // coordinates pair the bottom edge with m_fMaxT and the top edge with 0, since the first
  // uploaded row, the top of the image, lies at t = 0.
  GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
  GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};

  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();
  ccGLCacheBindTexture2D(m_uName);
  // GL reads both arrays from client memory during glDrawArrays, so they must live until then, and
  // no buffer may be bound to GL_ARRAY_BUFFER.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  CC_INCREMENT_GL_DRAWS(1);
}

// Leaves the filters as they are. Call setAntiAliasTexParameters or setAliasTexParameters
// afterwards to make the minifying filter use the new levels.
void CCTexture2D::generateMipmap() {
  ccGLCacheBindTexture2D(m_uName);
  glGenerateMipmap(GL_TEXTURE_2D);
  m_bHasMipmaps = true;
}

void CCTexture2D::setTexParameters(ccTexParams* texParams) {
  if (texParams == nullptr) return;
  // glTexParameteri changes the texture bound at the time, so this one is bound first. It stays
  // bound afterwards.
  ccGLCacheBindTexture2D(m_uName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParams->minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParams->magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParams->wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParams->wrapT));
}

void CCTexture2D::setAntiAliasTexParameters() {
  ccGLCacheBindTexture2D(m_uName);
  // Picks a mipmap filter only when the levels exist, as a texture without them would be
  // incomplete. The choice is made at the time of the call and does not follow a later
  // generateMipmap.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::setAliasTexParameters() {
  ccGLCacheBindTexture2D(m_uName);
  // Takes the nearest texel for hard pixel edges, again using mipmap levels only when there are
  // some.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

const char* CCTexture2D::stringForFormat() { return stringForFormat(m_ePixelFormat); }

int CCTexture2D::bitsPerPixelForFormat() { return bitsPerPixelForFormat(m_ePixelFormat); }

// Gives -1 for an unknown format. RGB888 counts as 32 here, although its upload data takes 24 bits
// per pixel.
int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
  return isKnownFormat(format) ? kFormats[format].bitsPerPixel : -1;
}

// Gives null for an unknown format, so check the result before printing it.
const char* CCTexture2D::stringForFormat(CCTexture2DPixelFormat format) {
  return isKnownFormat(format) ? kFormats[format].name : nullptr;
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) { defaultAlphaFormat = format; }

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return defaultAlphaFormat; }

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
  pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

}  // namespace cocos2d
