#include "cocos2dx/clipping/StencilLayer.h"

#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/math/ccMatrixStack.h"

namespace cocos2d {

namespace {

int s_stencilBits = -1;
int s_layer = -1;

// Writes only the stencil (the function always fails) over the whole
// viewport, whatever the model-view and projection hold.
void fillStencilLayer() {
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPush();
  ccMatrixStackLoadIdentity();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPush();
  ccMatrixStackLoadIdentity();
  ccDrawSolidRect(CCPoint(-1, -1), CCPoint(1, 1), ccColor4F{1, 1, 1, 1});
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPop();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPop();
}

}  // namespace

int StencilLayer::bits() { return s_stencilBits; }

void StencilLayer::readBits() {
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  s_stencilBits = bits;
}

int StencilLayer::current() { return s_layer; }

bool StencilLayer::begin(bool inverted) {
  if (s_layer + 1 >= s_stencilBits) return false;
  ++s_layer;
  mask_ = 1u << s_layer;

  enabled_ = glIsEnabled(GL_STENCIL_TEST);
  glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask_);
  glGetIntegerv(GL_STENCIL_FUNC, &func_);
  glGetIntegerv(GL_STENCIL_REF, &ref_);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask_);
  glGetIntegerv(GL_STENCIL_FAIL, &fail_);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail_);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass_);

  glEnable(GL_STENCIL_TEST);
  glStencilMask(mask_);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites_);
  glDepthMask(GL_FALSE);

  glStencilFunc(GL_NEVER, static_cast<GLint>(mask_), mask_);
  glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  fillStencilLayer();

  glStencilFunc(GL_NEVER, static_cast<GLint>(mask_), mask_);
  glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
  return true;
}

void StencilLayer::clipContent() {
  glDepthMask(depthWrites_);
  const GLuint maskOrLower = mask_ | (mask_ - 1);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(maskOrLower), maskOrLower);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::end() {
  glStencilFunc(static_cast<GLenum>(func_), ref_, static_cast<GLuint>(valueMask_));
  glStencilOp(static_cast<GLenum>(fail_), static_cast<GLenum>(passDepthFail_), static_cast<GLenum>(passDepthPass_));
  glStencilMask(static_cast<GLuint>(writeMask_));
  if (!enabled_) glDisable(GL_STENCIL_TEST);
  --s_layer;
}

}  // namespace cocos2d
