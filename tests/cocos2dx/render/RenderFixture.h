#pragma once

// A headless GL view for the render tests; its session starts the
// process-wide GL caches afresh for its context and drops them before the
// context goes.

#include <gtest/gtest.h>

#include <memory>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {

class RenderTest : public ::testing::Test {
 public:
  static constexpr int kSize = 16;

 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(kSize, kSize);
    ASSERT_TRUE(gl_->ok());
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glViewport(0, 0, kSize, kSize);
  }

  void TearDown() override {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    gl_.reset();
  }

  GLint integer(GLenum name) const {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
  }

  GLuint makeTexture(const GLubyte rgba[4]) const {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
  }

  // Identity projection and model-view: vertex positions are clip coordinates.
  static void identityMatrices() {
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
  }

  std::unique_ptr<HeadlessGL> gl_;
};

}  // namespace cocos2d::testing
