#pragma once

// A headless GL view for texture tests: GL caches started afresh, the GL facts
// gathered, identity matrices (vertex positions are clip coordinates) and
// helpers that draw a texture over the whole view and read it back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {

class TextureTest : public ::testing::Test {
 public:
  static constexpr int kSize = 16;

 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(kSize, kSize);
    ASSERT_TRUE(gl_->ok());
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glViewport(0, 0, kSize, kSize);
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
  }

  void TearDown() override {
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    gl_.reset();
  }

  // Draws the texture over the whole view with nearest sampling and no blending.
  void drawWhole(CCTexture2D* texture) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
    texture->setAliasTexParameters();
    texture->drawInRect(CCRect(-1, -1, 2, 2));
  }

  // The view's pixel over texel (column, row) of a texture of columns x rows
  // drawn whole; row 0 is the texture's first (top) row.
  HeadlessGL::Pixel texel(int column, int row, int columns, int rows) const {
    int x = (2 * column + 1) * kSize / (2 * columns);
    int y = kSize - 1 - (2 * row + 1) * kSize / (2 * rows);
    return gl_->pixel(x, y);
  }

  GLint boundTextureParameter(GLenum name) const {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  }

  static std::string fixture(const std::string& name) {
    const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
    EXPECT_NE(folder, nullptr) << "run through ctest, which sets VARNOWE_TEST_FIXTURES";
    return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
  }

  std::unique_ptr<HeadlessGL> gl_;
};

inline ::testing::AssertionResult pixelIs(const HeadlessGL::Pixel& actual, const HeadlessGL::Pixel& expected,
                                          int tolerance = 1) {
  if (HeadlessGL::near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(actual[0]) << "," << int(actual[1]) << "," << int(actual[2])
                                       << "," << int(actual[3]) << "), want (" << int(expected[0]) << ","
                                       << int(expected[1]) << "," << int(expected[2]) << "," << int(expected[3])
                                       << ") within " << tolerance;
}

}  // namespace cocos2d::testing
