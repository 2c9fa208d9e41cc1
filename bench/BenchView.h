#pragma once

// The drawing set-up the rendering benchmarks share.

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "tests/support/HeadlessGL.h"

namespace cocos2d {

// A fresh autorelease pool and GL state cache, drawing into the view's
// framebuffer under an orthographic projection of one point per pixel.
inline void beginOrthographicView(HeadlessGL& gl, int width, int height) {
  ccGLCacheInvalidate();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  glBindFramebuffer(GL_FRAMEBUFFER, gl.view()->renderer()->defaultFrameBuffer());
  glViewport(0, 0, width, height);
  CCConfiguration::sharedConfiguration()->gatherGPUInfo();
  ccMat4 ortho;
  ccMat4Ortho(&ortho, 0, float(width), 0, float(height), -1024, 1024);
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackLoadIdentity();
  ccMatrixStackMultiply(&ortho);
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackLoadIdentity();
}

}  // namespace cocos2d
