#pragma once

// A headless GL view for sprite tests: one view pixel per point (orthographic
// projection over the view, content scale 1), GL caches started afresh, and
// helpers that load fixture textures with nearest sampling and check regions
// of the read-back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {

using Pixel = HeadlessGL::Pixel;

constexpr Pixel kRed = {255, 0, 0, 255};
constexpr Pixel kGreen = {0, 255, 0, 255};
constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kYellow = {255, 255, 0, 255};
constexpr Pixel kClear = {0, 0, 0, 0};

inline std::string spriteFixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

class SpriteTest : public ::testing::Test {
 public:
  static constexpr int kSize = 32;

 protected:
  void SetUp() override { setUpView(kSize); }

  void setUpView(int size) {
    size_ = size;
    gl_ = std::make_unique<HeadlessGL>(size, size);
    ASSERT_TRUE(gl_->ok());
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glViewport(0, 0, size, size);
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    ccMat4 ortho;
    ccMat4Ortho(&ortho, 0, float(size), 0, float(size), -1024, 1024);
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMatrixStackMultiply(&ortho);
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
  }

  void TearDown() override {
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    // Frames hold textures: they go first, so the session deletes every
    // texture while its context is current.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    gl_.reset();
  }

  // A fixture image through the texture cache, sampled nearest.
  static CCTexture2D* texture(const std::string& name) {
    CCTexture2D* result = CCTextureCache::sharedTextureCache()->addImage(spriteFixture(name).c_str());
    if (result != nullptr) result->setAliasTexParameters();
    return result;
  }

  // Clears the view to transparent black, visits the node and answers the
  // number of draw calls it made.
  unsigned int draw(CCNode* node) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned int before = g_uNumberOfDraws;
    node->visit();
    return g_uNumberOfDraws - before;
  }

  // Every pixel of the box (x, y from the bottom-left of the view) has the colour.
  ::testing::AssertionResult regionIs(int x, int y, int width, int height, const Pixel& expected,
                                      int tolerance = 1) const {
    std::vector<std::uint8_t> rgba = gl_->readPixels(x, y, width, height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const std::uint8_t* p = &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
        Pixel actual = {p[0], p[1], p[2], p[3]};
        if (!HeadlessGL::near(actual, expected, tolerance)) {
          return ::testing::AssertionFailure()
                 << "pixel (" << x + column << "," << y + row << ") is (" << int(p[0]) << "," << int(p[1]) << ","
                 << int(p[2]) << "," << int(p[3]) << "), want (" << int(expected[0]) << "," << int(expected[1]) << ","
                 << int(expected[2]) << "," << int(expected[3]) << ")";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // The colour-cell image of the fixtures (red, green over blue, yellow), each
  // cell width x height, with its bottom-left corner at (x, y). mirrorX and
  // mirrorY give the flipped images.
  ::testing::AssertionResult cellsAt(int x, int y, int width, int height, bool mirrorX = false,
                                     bool mirrorY = false) const {
    Pixel topLeft = kRed, topRight = kGreen, bottomLeft = kBlue, bottomRight = kYellow;
    if (mirrorX) {
      std::swap(topLeft, topRight);
      std::swap(bottomLeft, bottomRight);
    }
    if (mirrorY) {
      std::swap(topLeft, bottomLeft);
      std::swap(topRight, bottomRight);
    }
    for (auto [cx, cy, colour] : {std::tuple{x, y + height, topLeft},
                                  {x + width, y + height, topRight},
                                  {x, y, bottomLeft},
                                  {x + width, y, bottomRight}}) {
      ::testing::AssertionResult result = regionIs(cx, cy, width, height, colour);
      if (!result) return result;
    }
    return ::testing::AssertionSuccess();
  }

  int size_ = kSize;
  std::unique_ptr<HeadlessGL> gl_;
};

}  // namespace cocos2d::testing
