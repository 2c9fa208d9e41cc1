/*
 * Checks how CCTexture2D turns raw pixels, CCImage objects and rendered text into GL textures, and
 * how it draws them. Apart from the table of format names and sizes, the tests run on the
 * TextureTest fixture, whose helpers draw a texture and read pixels or bound parameters back. The
 * usual path is to build pixels in memory, initialise a texture from them, then compare its
 * reported sizes, the GL state or the pixels seen after a draw. The default alpha format, the GPU
 * limits and the content scale factor are shared settings, so a test changes them before the call
 * that depends on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TextureFixture.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/scene/CCDirector.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

using Pixel = HeadlessGL::Pixel;

// 2 x 2 image, top row first: (FF, 80, 10, 7F), green / blue, white.
void makeProbeImage(CCImage* image) {
  // Four bytes per pixel in R, G, B, A order. The first pixel has a different value in each
  // channel, so swapped channels or lost low bits show up after a conversion; the white last pixel
  // shows that full intensity stays at 255.
  const unsigned char pixels[16] = {0xFF, 0x80, 0x10, 0x7F, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  // The const_cast is needed because the image takes a non-const pointer. ASSERT_TRUE requires a
  // function returning void, and on failure it leaves this helper, not the test that called it.
  ASSERT_TRUE(image->initWithRawData(const_cast<unsigned char*>(pixels), sizeof pixels, 2, 2, 8));
}

TEST(Texture2DFormats, NamesAndBitsPerPixel) {
  struct Case {
    CCTexture2DPixelFormat format;
    const char* name;
    int bits;
  };
  for (auto [format, name, bits] : {Case{kCCTexture2DPixelFormat_RGBA8888, "RGBA8888", 32},
                                    {kCCTexture2DPixelFormat_RGB888, "RGB888", 32},
                                    {kCCTexture2DPixelFormat_RGB565, "RGB565", 16},
                                    {kCCTexture2DPixelFormat_A8, "A8", 8},
                                    {kCCTexture2DPixelFormat_I8, "I8", 8},
                                    {kCCTexture2DPixelFormat_AI88, "AI88", 16},
                                    {kCCTexture2DPixelFormat_RGBA4444, "RGBA4444", 16},
                                    {kCCTexture2DPixelFormat_RGB5A1, "RGB5A1", 16},
                                    {kCCTexture2DPixelFormat_PVRTC4, "PVRTC4", 4},
                                    {kCCTexture2DPixelFormat_PVRTC2, "PVRTC2", 2}}) {
    EXPECT_STREQ(CCTexture2D::stringForFormat(format), name);
    EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(format), bits) << name;
  }
  // Values outside the enumeration give -1 for the size and a null name, so callers can tell an
  // unknown format from a real one.
  EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat(12)), -1);
  EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat(-1)), -1);
  EXPECT_EQ(CCTexture2D::stringForFormat(CCTexture2DPixelFormat(10)), nullptr);
  EXPECT_EQ(kCCTexture2DPixelFormat_Default, kCCTexture2DPixelFormat_RGBA8888);
}

TEST_F(TextureTest, NewTextureIsEmpty) {
  CCTexture2D texture;
  // Name 0 is never a real texture in GL, so it stands for "nothing uploaded yet".
  EXPECT_EQ(texture.getName(), 0u);
  EXPECT_EQ(texture.getPixelsWide(), 0u);
  EXPECT_EQ(texture.getShaderProgram(), nullptr);
  EXPECT_FALSE(texture.hasPremultipliedAlpha());
  EXPECT_FALSE(texture.hasMipmaps());
  EXPECT_EQ(texture.getContentSizeInPixels().width, 0);
  EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
}

// The image is converted to the default alpha pixel format, uploaded, drawn
// and read back; GL widens 4-, 5- and 6-bit channels to 8 bits on the way.
TEST_F(TextureTest, EveryPixelFormatConvertsUploadsAndReadsBack) {
  // The expected colours are what a draw reads back, not the bytes that were uploaded. For RGB565,
  // green 128 is cut to 128 >> 2 = 32 and widened to 32 * 255 / 63 = 130. For RGBA4444, 128
  // becomes 8 and then 8 * 17 = 136. For RGB5A1, alpha 127 loses its top-bit test and becomes 0.
  // The grey 153 is 0.299 * 255 + 0.587 * 128 + 0.114 * 16; a plain average would give 133. A8
  // samples as black with the stored alpha, and formats without alpha read back as 255.
  struct Case {
    CCTexture2DPixelFormat format;
    Pixel topLeft;
    Pixel bottomRight;
  };
  const Case cases[] = {
      {kCCTexture2DPixelFormat_RGBA8888, {255, 128, 16, 127}, {255, 255, 255, 255}},
      {kCCTexture2DPixelFormat_RGB888, {255, 128, 16, 255}, {255, 255, 255, 255}},
      {kCCTexture2DPixelFormat_RGB565, {255, 130, 16, 255}, {255, 255, 255, 255}},  // 0xFC02
      {kCCTexture2DPixelFormat_A8, {0, 0, 0, 127}, {0, 0, 0, 255}},
      {kCCTexture2DPixelFormat_I8, {153, 153, 153, 255}, {255, 255, 255, 255}},
      {kCCTexture2DPixelFormat_AI88, {153, 153, 153, 127}, {255, 255, 255, 255}},
      {kCCTexture2DPixelFormat_RGBA4444, {255, 136, 17, 119}, {255, 255, 255, 255}},  // 0xF817
      {kCCTexture2DPixelFormat_RGB5A1, {255, 132, 16, 0}, {255, 255, 255, 255}},      // 0xFC04
  };
  for (const Case& c : cases) {
    // The default format is a static setting that initWithImage consults, so it has to be set
    // before the texture is initialised.
    CCTexture2D::setDefaultAlphaPixelFormat(c.format);
    CCImage image;
    makeProbeImage(&image);
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithImage(&image)) << CCTexture2D::stringForFormat(c.format);
    EXPECT_EQ(texture.getPixelFormat(), c.format);
    EXPECT_EQ(texture.getPixelsWide(), 2u);
    EXPECT_EQ(texture.getPixelsHigh(), 2u);
    EXPECT_FLOAT_EQ(texture.getMaxS(), 1.0f);
    EXPECT_FLOAT_EQ(texture.getMaxT(), 1.0f);
    // glGetError is read before the draw, so an error found here belongs to the conversion or
    // upload and not to drawing.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << CCTexture2D::stringForFormat(c.format);
    drawWhole(&texture);
    EXPECT_TRUE(pixelIs(texel(0, 0, 2, 2), c.topLeft, 2)) << CCTexture2D::stringForFormat(c.format);
    EXPECT_TRUE(pixelIs(texel(1, 1, 2, 2), c.bottomRight, 2)) << CCTexture2D::stringForFormat(c.format);
  }
}

// PVRTC is a compressed format that the image conversion cannot produce. Asking for it is not a
// failure: the texture still loads, reports RGBA8888 as the format it really has, and a message
// names the format that was refused.
TEST_F(TextureTest, CompressedDefaultFormatFallsBackToRGBA8888ForImages) {
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_PVRTC4);
  CCImage image;
  makeProbeImage(&image);
  CCTexture2D texture;
  // Capturing has to begin before initWithImage, which is the call that prints the message.
  CapturedStdout captured;
  ASSERT_TRUE(texture.initWithImage(&image));
  EXPECT_NE(captured.text().find("cannot be converted to PVRTC4"), std::string::npos);
  EXPECT_EQ(texture.getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
}

// The expected alignment is the largest of 1, 2, 4 and 8 that divides the bytes in a row. RGB888
// at width 3 has 9 bytes, giving 1; RGBA8888 at width 3 has 12, giving 4, and at width 2 has 8,
// giving 8. With an alignment that does not divide the row, GL would expect padding between rows
// that tightly packed pixels do not have.
TEST_F(TextureTest, UnpackAlignmentFollowsTheRowLength) {
  struct Case {
    CCTexture2DPixelFormat format;
    unsigned width;
    GLint alignment;
  };
  // The longest row in the table is 12 bytes, so one buffer of 64 serves each case.
  std::vector<unsigned char> pixels(64, 0x55);
  for (auto [format, width, alignment] : {Case{kCCTexture2DPixelFormat_RGB888, 3, 1},
                                          {kCCTexture2DPixelFormat_RGBA8888, 2, 8},
                                          {kCCTexture2DPixelFormat_RGBA8888, 3, 4},
                                          {kCCTexture2DPixelFormat_A8, 2, 2},
                                          {kCCTexture2DPixelFormat_RGB565, 2, 4}}) {
    CCTexture2D texture;
    EXPECT_TRUE(texture.initWithData(pixels.data(), format, width, 1, CCSize(float(width), 1)));
    GLint actual = 0;
    // The alignment is GL state that outlives the upload, which is why it can be queried after
    // initWithData has returned.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &actual);
    EXPECT_EQ(actual, alignment) << CCTexture2D::stringForFormat(format) << " " << width;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(TextureTest, ImagesUpToTheMaximumTextureSizeLoad) {
  // A made-up limit of 8 pixels lets tiny images stand on both sides of the boundary, whatever the
  // real GPU allows.
  CCConfiguration::GPUInfo info;
  info.maxTextureSize = 8;
  info.extensions = "GL_OES_vertex_array_object";
  CCConfiguration::sharedConfiguration()->applyGPUInfo(info);
  // Room for the largest case, 9 pixels of 4 bytes, lying either as one row or as one column.
  std::vector<unsigned char> pixels(9 * 4, 200);
  struct Case {
    int width, height;
    bool loads;
  };
  // Width and height are tested apart, each at the limit and one past it: 8 loads and 9 is
  // refused. The order matters as well, because the 9 x 1 case has to be the first refusal for the
  // message check below.
  for (auto [width, height, loads] : {Case{8, 1, true}, {9, 1, false}, {1, 8, true}, {1, 9, false}}) {
    CCImage image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 0, width, height, 8));
    CCTexture2D texture;
    CapturedStdout captured;
    EXPECT_EQ(texture.initWithImage(&image), loads) << width << "x" << height;
    // A refused image must leave the texture without a GL name.
    EXPECT_EQ(texture.getName() != 0, loads);
    // Said once for the first image too large: the rest are the same mistake.
    if (!loads) {
      EXPECT_EQ(captured.text().find("exceeds the maximum texture size 8") != std::string::npos, width == 9);
    }
  }
  CCTexture2D none;
  CapturedStdout captured;
  // A null image and one that was never given pixels are both refused without crashing.
  EXPECT_FALSE(none.initWithImage(nullptr));
  CCImage empty;
  EXPECT_FALSE(none.initWithImage(&empty));
  // The configuration is shared, so the real GPU values are gathered again to keep the limit of 8
  // from reaching later tests.
  CCConfiguration::sharedConfiguration()->gatherGPUInfo();
}

TEST_F(TextureTest, ContentSizeInPointsDividesByTheScaleFactor) {
  CCTexture2D texture;
  // Null data reserves storage without filling it, which is enough here because sizes alone are
  // checked. The content covers 200 of 256 and 100 of 128 pixels, so both maxS and maxT come to
  // 0.78125.
  texture.initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 256, 128, CCSize(200, 100));
  EXPECT_FLOAT_EQ(texture.getMaxS(), 200.0f / 256);
  EXPECT_FLOAT_EQ(texture.getMaxT(), 100.0f / 128);
  CCDirector* director = CCDirector::sharedDirector();
  float saved = director->getContentScaleFactor();
  director->setContentScaleFactor(2);
  CCSize points = texture.getContentSize();
  // The director is shared by other tests, so its scale factor is put back as soon as the size in
  // points has been read.
  director->setContentScaleFactor(saved);
  EXPECT_FLOAT_EQ(points.width, 100);
  EXPECT_FLOAT_EQ(points.height, 50);
  EXPECT_FLOAT_EQ(texture.getContentSizeInPixels().width, 200);
}

// The minifying filter depends on whether the texture has mipmaps, so the same two setters are
// called before and after generateMipmap. The magnifying filter has no mipmap variants in GL and
// stays plain. The parameters are read from the bound texture, so each setter has to leave this
// texture bound.
TEST_F(TextureTest, FilterParametersFollowMipmaps) {
  std::vector<unsigned char> pixels(4 * 4 * 4, 90);
  CCTexture2D texture;
  texture.initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
  texture.setAliasTexParameters();
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  texture.setAntiAliasTexParameters();
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

  texture.generateMipmap();
  EXPECT_TRUE(texture.hasMipmaps());
  texture.setAliasTexParameters();
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
  texture.setAntiAliasTexParameters();
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);

  // Explicit parameters are applied as given: the minifying filter goes back to plain GL_NEAREST
  // although the texture still has mipmaps.
  ccTexParams params = {GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT};
  texture.setTexParameters(&params);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureTest, InitialisersSetTheUsualState) {
  std::vector<unsigned char> pixels(4 * 4 * 4, 90);
  CCTexture2D texture;
  texture.initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
  EXPECT_NE(texture.getName(), 0u);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(texture.getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture"));
  // Raw data carries no word on premultiplied alpha, so the flag stays false; a texture made from
  // an image takes the flag from that image, as the second half checks.
  EXPECT_FALSE(texture.hasPremultipliedAlpha());

  Bytes png = readBytes(fixture("premultiplied.png"));
  CCImage withAlpha;
  ASSERT_TRUE(withAlpha.initWithImageData(png.data(), int(png.size())));
  ASSERT_TRUE(withAlpha.isPremultipliedAlpha());
  CCTexture2D fromFile;
  ASSERT_TRUE(fromFile.initWithImage(&withAlpha));
  EXPECT_TRUE(fromFile.hasPremultipliedAlpha());
}

// The texture is made with new and so starts with one reference; release drops it to zero and runs
// the destructor. The GL name is copied first because the object is gone by the time it is
// checked.
TEST_F(TextureTest, DestructorDeletesTheGLTexture) {
  auto* texture = new CCTexture2D();
  std::vector<unsigned char> pixels(16, 1);
  texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2));
  GLuint name = texture->getName();
  ASSERT_TRUE(glIsTexture(name));
  texture->release();
  EXPECT_FALSE(glIsTexture(name));
}

// A texture whose content fills only part of it draws only that part; the
// point form sizes the quad by that part too.
TEST_F(TextureTest, DrawAtPointShowsTheContentPart) {
  // 4 x 4 pixels, content 2 x 2: the top-left 2 x 2 texels are red, green / blue, white.
  std::vector<unsigned char> pixels(4 * 4 * 4, 0);
  const unsigned char content[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  // Maps content pixel i to row i / 2, column i % 2 of a texture 4 pixels wide. For i = 3 that is
  // pixel 1 * 4 + 1 = 5, at byte 20.
  for (int i = 0; i < 4; ++i) std::memcpy(&pixels[size_t((i / 2) * 4 + i % 2) * 4], content[i], 4);
  CCTexture2D texture;
  texture.initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(2, 2));
  glClear(GL_COLOR_BUFFER_BIT);
  // Source times one plus destination times zero: the texels replace what is in the view, so the
  // pixels read back are the texture's own.
  ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
  // Nearest filtering keeps neighbouring texels, including the blank ones outside the content,
  // from mixing into the samples.
  texture.setAliasTexParameters();
  unsigned draws = g_uNumberOfDraws;
  texture.drawAtPoint(CCPoint(-1, -1));  // 4 x 0.5 = 2 clip units: the whole view
  EXPECT_EQ(g_uNumberOfDraws, draws + 1);
  EXPECT_TRUE(pixelIs(texel(0, 0, 2, 2), {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(texel(1, 0, 2, 2), {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(texel(0, 1, 2, 2), {0, 0, 255, 255}));
  EXPECT_TRUE(pixelIs(texel(1, 1, 2, 2), {255, 255, 255, 255}));

  // drawInRect of the left half only.
  glClear(GL_COLOR_BUFFER_BIT);
  texture.drawInRect(CCRect(-1, -1, 1, 2));
  // Both samples lie near the top of the view, one in each half. The left shows the top-left red
  // texel, and the right still has the clear colour because the rectangle ends at x = 0.
  EXPECT_TRUE(pixelIs(gl_->pixel(1, 14), {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(gl_->pixel(14, 14), {0, 0, 0, 0}));
}

TEST_F(TextureTest, StringTexturesCarryTheRenderedImage) {
  ccFontDefinition definition;
  definition.m_fontName = "DejaVu Sans";
  definition.m_fontSize = 12;
  definition.m_fontFillColor = ccc3(255, 0, 0);
  definition.m_dimensions = CCSize(40, 20);
  CCTexture2D texture;
  ASSERT_TRUE(texture.initWithString("Hi", &definition));
  EXPECT_EQ(texture.getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
  EXPECT_TRUE(texture.hasPremultipliedAlpha());
  // 40 x 20 made even with a margin: 42 x 22.
  EXPECT_EQ(texture.getPixelsWide(), 42u);
  EXPECT_EQ(texture.getPixelsHigh(), 22u);

  // Some pixel is strongly red and none is green or blue.
  drawWhole(&texture);
  std::vector<unsigned char> rgba = gl_->readPixels(0, 0, kSize, kSize);
  int red = 0, other = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    // Smoothed glyph edges are a darker red with low alpha, so they count in neither total; the
    // test needs just one solid pixel.
    if (rgba[i] > 200 && rgba[i + 3] > 200) ++red;
    if (rgba[i + 1] > 10 || rgba[i + 2] > 10) ++other;
  }
  EXPECT_GT(red, 0);
  EXPECT_EQ(other, 0);

  // The cast makes an alignment outside the enumeration, which has to be refused before a GL
  // texture is created, hence the name 0 below.
  definition.m_vertAlignment = CCVerticalTextAlignment(3);
  CCTexture2D refused;
  EXPECT_FALSE(refused.initWithString("Hi", &definition));
  EXPECT_FALSE(refused.initWithString(nullptr, &definition));
  EXPECT_FALSE(refused.initWithString("Hi", nullptr));
  EXPECT_EQ(refused.getName(), 0u);
}

TEST_F(TextureTest, EtcFilesNeverLoadHere) {
  CCTexture2D texture;
  CapturedStdout captured;
  // The failure has to be visible both in the return value and in the message, with no GL texture
  // left behind.
  EXPECT_FALSE(texture.initWithETCFile(fixture("texture.pkm").c_str()));
  EXPECT_EQ(texture.getName(), 0u);
  EXPECT_NE(captured.text().find("cannot be loaded on this platform"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
