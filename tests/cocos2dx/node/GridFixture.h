#pragma once

// Grid, effect and render-texture tests: a headless view behind a stand-in
// director (window size, content scale and a 2D projection that really sets
// the viewport and matrices), GL caches started afresh, a node that fills
// rectangles with colours, and pixel read-back helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {

using Pixel = HeadlessGL::Pixel;

// The director as the floors below it see one: a window of points at a
// content scale; setProjection applies a 2D projection over the window and
// counts the requests.
class StandInDirector : public DirectorContext {
 public:
  CCScheduler* getScheduler() override { return nullptr; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return nullptr; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  float getContentScaleFactor() override { return scale; }
  CCSize getWinSize() override { return winSize; }
  float getDeltaTime() override { return 0; }
  unsigned int getTotalFrames() override { return 0; }
  double getAnimationInterval() override { return 1.0 / 60; }
  int getProjection() override { return projection; }
  void setProjection(int kind) override {
    projection = kind;
    ++projectionRequests;
    setViewport();
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMat4 ortho;
    ccMat4Ortho(&ortho, 0, winSize.width, 0, winSize.height, -1024, 1024);
    ccMatrixStackMultiply(&ortho);
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
    ccGLCacheProjectionChanged();
  }
  void setViewport() override {
    const CCSize pixels = getWinSizeInPixels();
    glViewport(0, 0, GLsizei(pixels.width), GLsizei(pixels.height));
  }
  CCSize getWinSizeInPixels() override { return CCSize(winSize.width * scale, winSize.height * scale); }

  CCSize winSize = CCSize(32, 32);
  float scale = 1.0f;
  int projection = 0;
  int projectionRequests = 0;
};

// A node that fills rectangles of its own space with colours through the
// built-in "ShaderPositionColor" program.
class ColorBoxes : public CCNode {
 public:
  struct Box {
    CCRect rect;
    ccColor4B color;
  };
  static ColorBoxes* create(std::vector<Box> boxes) {
    auto* node = new ColorBoxes();
    node->init();
    node->boxes_ = std::move(boxes);
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    node->autorelease();
    return node;
  }
  void setBoxes(std::vector<Box> boxes) { boxes_ = std::move(boxes); }

  void draw() override {
    CCGLProgram* program = getShaderProgram();
    program->use();
    program->setBuiltinUniforms();
    ccGLCacheBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    for (const Box& box : boxes_) {
      const float x0 = box.rect.origin.x, y0 = box.rect.origin.y;
      const float x1 = x0 + box.rect.size.width, y1 = y0 + box.rect.size.height;
      const GLfloat vertices[] = {x0, y0, x1, y0, x0, y1, x1, y1};
      const ccColor4B colors[4] = {box.color, box.color, box.color, box.color};
      glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
      glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      CC_INCREMENT_GL_DRAWS(1);
    }
  }

 private:
  std::vector<Box> boxes_;
};

constexpr ccColor4B kRedBox = {255, 0, 0, 255};
constexpr ccColor4B kGreenBox = {0, 255, 0, 255};
constexpr ccColor4B kBlueBox = {0, 0, 255, 255};
constexpr ccColor4B kWhiteBox = {255, 255, 255, 255};

// Four quadrants of the window, red bottom-left, green bottom-right, blue
// top-left, white top-right: every flip or shift shows.
inline std::vector<ColorBoxes::Box> quadrants(float w, float h) {
  return {{CCRect(0, 0, w / 2, h / 2), kRedBox},
          {CCRect(w / 2, 0, w / 2, h / 2), kGreenBox},
          {CCRect(0, h / 2, w / 2, h / 2), kBlueBox},
          {CCRect(w / 2, h / 2, w / 2, h / 2), kWhiteBox}};
}

class GridFixture : public ::testing::Test {
 protected:
  void SetUp() override { startView(CCSize(32, 32), 1.0f); }

  // A view of the window's pixels; the previous one (if any) goes first.
  void startView(const CCSize& winSize, float scale) {
    stopView();
    director_.winSize = winSize;
    director_.scale = scale;
    const CCSize pixels = director_.getWinSizeInPixels();
    gl_ = std::make_unique<HeadlessGL>(int(pixels.width), int(pixels.height));
    ASSERT_TRUE(gl_->ok());
    ccGLCacheInvalidate();
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    previous_ = DirectorContext::installed();
    DirectorContext::install(&director_);
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    pushed_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    director_.setProjection(0);
  }

  void stopView() {
    if (!gl_) return;
    if (pushed_) CCAutoreleasePoolStack::sharedPoolManager()->pop();
    pushed_ = false;
    // Programs and textures are deleted while their context is still current.
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    DirectorContext::install(previous_);
    gl_.reset();
  }

  void TearDown() override { stopView(); }

  // Clears the view to opaque black, visits the node and answers its draw calls.
  unsigned int draw(CCNode* node) {
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned int before = g_uNumberOfDraws;
    node->visit();
    return g_uNumberOfDraws - before;
  }

  std::vector<std::uint8_t> screen() {
    const CCSize pixels = director_.getWinSizeInPixels();
    return gl_->readPixels(0, 0, int(pixels.width), int(pixels.height));
  }

  // The number of channels further than tolerance apart; the sizes must match.
  static int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
    if (a.size() != b.size()) return int(a.size() + b.size());
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(int(a[i]) - int(b[i])) > tolerance) ++count;
    return count;
  }

  Pixel pixel(int x, int y) const { return gl_->pixel(x, y); }

  StandInDirector director_;
  std::unique_ptr<HeadlessGL> gl_;
  DirectorContext* previous_ = nullptr;
  bool pushed_ = false;
};

inline std::string describe(const Pixel& p) {
  return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
         std::to_string(p[3]) + ")";
}

}  // namespace cocos2d::testing
