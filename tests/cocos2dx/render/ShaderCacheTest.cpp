/*
 * Tests the shared store of GL programs, first as a container and then by the colours its built-in
 * programs produce. The container tests use retain counts and object ids to see who owns a program
 * when it is added, replaced or purged, and when the built-in ones are made. The colour test runs
 * a table of cases through drawQuad(), which covers the view with one uniform quad and returns the
 * centre pixel. That pixel depends only on the case's vertex colour, texture coordinates, textures
 * and uniforms.
 */
#include "RenderFixture.h"

#include <string>
#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccDrawCounter.h"

namespace cocos2d::testing {
namespace {

using ShaderCache = RenderTest;
using Pixel = HeadlessGL::Pixel;

// Only keys listed here are checked for building and linking.
const char* const kAllKeys[] = {
    kCCShader_PositionTextureColor,   kCCShader_PositionTextureGray, kCCShader_PositionTextureColorAlphaTest,
    kCCShader_PositionColor,          kCCShader_PositionTexture,     kCCShader_PositionTexture_uColor,
    kCCShader_PositionTextureA8Color, kCCShader_Position_uColor,     kCCShader_PositionLengthTextureColor,
    kCCShader_ControlSwitch,
};

TEST_F(ShaderCache, BuildsTheTenBuiltinProgramsUnderTheirKeys) {
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  EXPECT_EQ(cache, CCShaderCache::sharedShaderCache());
  for (const char* key : kAllKeys) {
    CCGLProgram* program = cache->programForKey(key);
    ASSERT_NE(program, nullptr) << key;
    EXPECT_TRUE(program->isLinked()) << key;
    // A lookup hands out the cache's own reference without adding one, so a caller that keeps the
    // program beyond a purge or a replacement must retain it.
    EXPECT_EQ(program->retainCount(), 1u) << key << ": the cache holds the only reference";
    GLint status = GL_FALSE;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &status);
    EXPECT_EQ(status, GL_TRUE) << key;
    EXPECT_GE(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), 0) << key;
  }
  EXPECT_EQ(std::string(kCCShader_PositionColor), "ShaderPositionColor");
  EXPECT_EQ(std::string(kCCShader_ControlSwitch), "Shader_ControlSwitch");
  EXPECT_EQ(cache->programForKey("ShaderUnknown"), nullptr);
  EXPECT_EQ(cache->programForKey(nullptr), nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderCache, AddProgramRetainsAndReplaces) {
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  auto* first = new CCGLProgram();
  auto* second = new CCGLProgram();
  cache->addProgram(first, "Custom");
  // One reference belongs to the creator and one to the cache. Replacing the entry gives back only
  // the cache's, which is why the test still releases both programs itself.
  EXPECT_EQ(first->retainCount(), 2u);
  EXPECT_EQ(cache->programForKey("Custom"), first);
  cache->addProgram(second, "Custom");
  EXPECT_EQ(first->retainCount(), 1u) << "the replaced program is released";
  EXPECT_EQ(cache->programForKey("Custom"), second);
  first->release();
  second->release();

  auto* unbuilt = new CCGLProgram();
  EXPECT_FALSE(cache->loadDefaultShader(unbuilt, kCCShaderType_MAX)) << "a kind outside 0 to 9 does nothing";
  EXPECT_EQ(unbuilt->getProgram(), 0u);
  unbuilt->release();
}

TEST_F(ShaderCache, AProgramStoredUnderABuiltinKeyBeforeItsFirstUseIsTheOneHandedOut) {
  // An earlier lookup may have built programs already; the purge ensures that the cache starts
  // without them and the custom one is stored first.
  CCShaderCache::purgeSharedShaderCache();
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  auto* own = new CCGLProgram();
  cache->addProgram(own, kCCShader_PositionColor);
  EXPECT_EQ(cache->programForKey(kCCShader_PositionColor), own);
  EXPECT_EQ(own->retainCount(), 2u);
  // The cache now holds the only reference, so the reload at the end drops this program.
  own->release();
  CCGLProgram* builtin = cache->programForKey(kCCShader_PositionTexture);
  ASSERT_NE(builtin, nullptr) << "the others are still built when asked for";
  EXPECT_TRUE(builtin->isLinked());
  cache->loadDefaultShaders();
  EXPECT_NE(cache->programForKey(kCCShader_PositionColor), own) << "an explicit reload builds them all";
}

TEST_F(ShaderCache, PurgeBuildsNewProgramsOnTheNextUse) {
  CCGLProgram* before = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
  uint64_t beforeId = before->objectId;
  // Holding the old program keeps its GL name in use, so the new one cannot receive the same name
  // and the comparison below means something.
  before->retain();
  CCShaderCache::purgeSharedShaderCache();
  EXPECT_EQ(before->retainCount(), 1u);
  CCGLProgram* after = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->objectId, beforeId);
  EXPECT_NE(after->getProgram(), before->getProgram());
  EXPECT_TRUE(after->isLinked());
  before->release();
}

TEST_F(ShaderCache, DrawCounterAddsDraws) {
  // The counter is a global shared by all drawing, so it is cleared before the count and again
  // afterwards.
  g_uNumberOfDraws = 0;
  CC_INCREMENT_GL_DRAWS(1);
  CC_INCREMENT_GL_DRAWS(3);
  EXPECT_EQ(g_uNumberOfDraws, 4u);
  g_uNumberOfDraws = 0;
}

// One full-view quad in clip coordinates, every vertex with the same colour
// and texture coordinates; the uniforms are set by the case.
struct BuiltinCase {
  const char* key;
  GLubyte color[4];
  GLfloat texCoord[2];
  GLubyte texture[4];  // on unit 0
  GLubyte mask[4];     // on unit 1
  // Called once the program is in use, as uploads act on the current program.
  void (*uniforms)(CCGLProgram*);
  Pixel expected;
};

// Shared by both programs that read u_color. Where u_pointSize does not exist its location is -1,
// and setting it does nothing.
void setUColor(CCGLProgram* program) {
  program->setUniformVec4(program->getUniformLocation("u_color"), 0.5f, 1.0f, 0.25f, 1.0f);
  program->setUniformFloat(program->getUniformLocation("u_pointSize"), 1.0f);
}
// The alpha test rows sample an alpha of 128 / 255, about 0.502, so a threshold of 0.25 lets the
// pixel through and 0.75 discards it.
void alphaBelowSample(CCGLProgram* program) {
  program->setUniformFloat(program->getUniformLocation(kCCUniformAlphaTestValue), 0.25f);
}
void alphaAboveSample(CCGLProgram* program) {
  program->setUniformFloat(program->getUniformLocation(kCCUniformAlphaTestValue), 0.75f);
}
// A sampler uniform takes the number of a texture unit, not a texture name; 1 is the unit on which
// drawQuad() binds the mask.
void maskOnUnitOne(CCGLProgram* program) { program->setUniformInt(program->getUniformLocation("u_mask"), 1); }
void noUniforms(CCGLProgram*) {}

Pixel drawQuad(const HeadlessGL& gl, CCGLProgram* program, const BuiltinCase& c, GLuint texture, GLuint mask) {
  // Triangle strip order: bottom left, bottom right, top left, top right, which covers all of clip
  // space and so the whole view.
  const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  GLubyte colors[16];
  GLfloat texCoords[8];
  for (int v = 0; v < 4; ++v) {
    for (int i = 0; i < 4; ++i) colors[v * 4 + i] = c.color[i];
    texCoords[v * 2] = c.texCoord[0];
    texCoords[v * 2 + 1] = c.texCoord[1];
  }
  // The blue background tells a discarded pixel, which stays (0, 0, 255, 255), from one that was
  // written as transparent black.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  program->use();
  program->setBuiltinUniforms();
  c.uniforms(program);
  // With blending off, the framebuffer receives the shader's output unchanged, alpha included.
  ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
  ccGLCacheBindTexture2DN(1, mask);
  ccGLCacheBindTexture2DN(0, texture);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
  // These pointers lead to local arrays that GL reads only during glDrawArrays, so the draw has to
  // happen before this function returns.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return gl.pixel(RenderTest::kSize / 2, RenderTest::kSize / 2);
}

TEST_F(ShaderCache, BuiltinProgramsComputeTheirColours) {
  identityMatrices();
  const GLubyte white[4] = {255, 255, 255, 255};
  // Channels multiply as fractions of 255: in the first row 255 * 128 / 255 = 128 for red and 255
  // * 64 / 255 = 64 for blue. The length program goes by the distance of the texture coordinate
  // from the origin: (0.5, 0.5) is about 0.71 away and inside, (1.5, 0) is outside. Inside, green
  // becomes 128 * 128 / 255, about 64.
  const BuiltinCase cases[] = {
      // colour × sample
      {kCCShader_PositionTextureColor,
       {255, 128, 255, 255},
       {0.5f, 0.5f},
       {128, 255, 64, 255},
       {},
       noUniforms,
       {128, 128, 64, 255}},
      // grey = dot(sample.rgb, (0.299, 0.587, 0.114)) = 140.75; the vertex colour is ignored
      {kCCShader_PositionTextureGray,
       {0, 0, 0, 0},
       {0.5f, 0.5f},
       {100, 150, 200, 200},
       {},
       noUniforms,
       {141, 141, 141, 200}},
      // sample alpha 0.5 above the threshold 0.25: sample × colour
      {kCCShader_PositionTextureColorAlphaTest,
       {255, 255, 255, 255},
       {0.5f, 0.5f},
       {200, 100, 50, 128},
       {},
       alphaBelowSample,
       {200, 100, 50, 128}},
      // sample alpha 0.5 at or below 0.75: discarded, the clear colour stays
      {kCCShader_PositionTextureColorAlphaTest,
       {255, 255, 255, 255},
       {0.5f, 0.5f},
       {200, 100, 50, 128},
       {},
       alphaAboveSample,
       {0, 0, 255, 255}},
      {kCCShader_PositionColor, {10, 200, 30, 255}, {0, 0}, {0, 0, 0, 0}, {}, noUniforms, {10, 200, 30, 255}},
      {kCCShader_PositionTexture, {0, 0, 0, 0}, {0.5f, 0.5f}, {40, 80, 160, 255}, {}, noUniforms, {40, 80, 160, 255}},
      // sample × u_color (0.5, 1, 0.25, 1)
      {kCCShader_PositionTexture_uColor,
       {0, 0, 0, 0},
       {0.5f, 0.5f},
       {200, 200, 200, 255},
       {},
       setUColor,
       {100, 200, 50, 255}},
      // (colour.rgb, colour.a × sample alpha)
      {kCCShader_PositionTextureA8Color,
       {255, 0, 128, 255},
       {0.5f, 0.5f},
       {0, 0, 0, 128},
       {},
       noUniforms,
       {255, 0, 128, 128}},
      {kCCShader_Position_uColor, {0, 0, 0, 0}, {0, 0}, {0, 0, 0, 0}, {}, setUColor, {128, 255, 64, 255}},
      // inside the unit circle: the colour premultiplied by its alpha
      {kCCShader_PositionLengthTextureColor,
       {255, 128, 0, 128},
       {0.5f, 0.5f},
       {0, 0, 0, 0},
       {},
       noUniforms,
       {128, 64, 0, 128}},
      // outside: transparent black
      {kCCShader_PositionLengthTextureColor,
       {255, 128, 0, 128},
       {1.5f, 0.0f},
       {0, 0, 0, 0},
       {},
       noUniforms,
       {0, 0, 0, 0}},
      // colour × (texture.rgb, mask alpha × texture alpha)
      {kCCShader_ControlSwitch,
       {255, 255, 255, 255},
       {0.5f, 0.5f},
       {60, 120, 180, 255},
       {255, 255, 255, 128},
       maskOnUnitOne,
       {60, 120, 180, 128}},
  };
  for (const BuiltinCase& c : cases) {
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(c.key);
    ASSERT_NE(program, nullptr) << c.key;
    GLuint texture = makeTexture(c.texture);
    // A mask alpha of 0 marks a row that gives no mask; white is bound instead, so unit 1 always
    // holds a complete texture.
    GLuint mask = makeTexture(c.mask[3] != 0 ? c.mask : white);
    Pixel pixel = drawQuad(*gl_, program, c, texture, mask);
    // Two steps of tolerance per channel cover rounding, such as 0.5 * 255 = 127.5 or a grey of
    // 140.75.
    EXPECT_TRUE(HeadlessGL::near(pixel, c.expected, 2))
        << c.key << ": got " << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]) << "," << int(pixel[3]);
    // Deleting through the cache makes it forget the name. If GL reused it for the next row's
    // texture, a remembered binding would cause the bind to be skipped.
    ccGLCacheDeleteTexture(texture);
    ccGLCacheDeleteTexture(mask);
  }
  // GL keeps an error flag until it is read, so this one check covers every row.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace cocos2d::testing
