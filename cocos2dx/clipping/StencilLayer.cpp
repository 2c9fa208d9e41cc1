/*
 * Carries out one level of stencil clipping on the current draw target. begin takes the next bit,
 * saves the GL stencil state and prepares the bit so that the caller can draw the shape;
 * clipContent switches from marking to testing; end restores the state and gives the bit back. The
 * nesting depth lives in the draw target, so each target counts its own levels, while the screen's
 * bit count is one static value.
 */
#include "cocos2dx/clipping/StencilLayer.h"

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/ccDrawTarget.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// -1 until readBits runs; boundHasStencil treats that like a screen without a stencil.
int s_stencilBits = -1;

// Writes only the stencil (the function always fails) over the whole
// viewport, whatever the model-view and projection hold.
void fillStencilLayer() {
  // With both matrices at identity, the corners -1 and 1 span clip space and so the whole
  // viewport. The model-view stack is the one left selected.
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

int StencilLayer::current() { return ccCurrentDrawTarget().stencilLayer; }

int StencilLayer::boundBits() {
  const ccDrawTarget& target = ccCurrentDrawTarget();
  return target.kind == ccDrawTargetKind::Screen ? s_stencilBits : target.stencilBits;
}

bool StencilLayer::boundHasStencil(const char* clip) {
  if (boundBits() > 0) return true;
  const ccDrawTarget& target = ccCurrentDrawTarget();
  // The screen without a stencil is the surface's choice, not a mistake of the game's.
  if (target.kind == ccDrawTargetKind::Screen ||
      !ccFirstMistakeAt("", "no stencil " + std::to_string(int(target.kind))))
    return false;
  switch (target.kind) {
    case ccDrawTargetKind::NodeGrid:
      CCLog(
          "%s: a grid action (such as CCWaves3D) draws its node into a texture that has no stencil (this GL offers "
          "no packed depth-stencil buffer), so the clips under that node are not applied: their children are drawn "
          "whole while the grid is on (said once)",
          clip);
      break;
    case ccDrawTargetKind::SceneGrid:
      CCLog(
          "%s: a grid on a whole scene (a grid transition such as CCTransitionPageTurn, or a grid action run on the "
          "scene) draws the scene into a texture that has no stencil (this GL offers no packed depth-stencil "
          "buffer), so its clips are not applied: their children are drawn whole while the grid is on (said once)",
          clip);
      break;
    default:
      CCLog(
          "%s: the render texture of %d x %d points has no stencil, so the clips drawn into it are not applied: "
          "their children are drawn whole; give CCRenderTexture:create the depth-stencil format 0x88F0 "
          "(GL_DEPTH24_STENCIL8) as its fourth argument (said once)",
          clip, target.width, target.height);
      break;
  }
  return false;
}

bool StencilLayer::begin(bool inverted) {
  ccDrawTarget& target = ccCurrentDrawTarget();
  // Layers count from 0, with -1 outside any clip: 8 bits allow layers 0 to 7 and the ninth level
  // is refused. The test comes before any change, so a refusal needs no undoing.
  if (target.stencilLayer + 1 >= boundBits()) return false;
  ++target.stencilLayer;
  // The ticket lets end find this target again even if another one is current by then.
  target_ = ccCurrentDrawTargetTicket();
  mask_ = 1u << target.stencilLayer;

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
  // clipContent gives this back rather than end, because the content may write depth while the
  // shape may not.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites_);
  glDepthMask(GL_FALSE);

  // GL_NEVER fails each fragment, so only the fail operation acts and no colour is drawn. The fill
  // clears this layer's bit, or sets it when inverted; the shape drawn after begin then writes the
  // opposite value.
  glStencilFunc(GL_NEVER, static_cast<GLint>(mask_), mask_);
  glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  fillStencilLayer();

  glStencilFunc(GL_NEVER, static_cast<GLint>(mask_), mask_);
  glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
  return true;
}

void StencilLayer::clipContent() {
  glDepthMask(depthWrites_);
  // Testing the lower bits too keeps the enclosing clips in force. Example: layer 2 has mask 4,
  // and 4 | 3 is 7, so a fragment passes only where all three bits are set.
  const GLuint maskOrLower = mask_ | (mask_ - 1);
  glStencilFunc(GL_EQUAL, static_cast<GLint>(maskOrLower), maskOrLower);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::end() {
  glStencilFunc(static_cast<GLenum>(func_), ref_, static_cast<GLuint>(valueMask_));
  glStencilOp(static_cast<GLenum>(fail_), static_cast<GLenum>(passDepthFail_), static_cast<GLenum>(passDepthPass_));
  glStencilMask(static_cast<GLuint>(writeMask_));
  // Under a target left open over this one the test stays off: it comes back
  // with this target's remaining clips when that target ends.
  const bool covered = ccCurrentDrawTargetTicket() != target_;
  if (!enabled_ || covered) glDisable(GL_STENCIL_TEST);
  // The count is lowered on the target begin raised it on, not on the current one; if that target
  // is no longer found, there is no count to lower.
  if (ccDrawTarget* target = ccDrawTargetOf(target_)) --target->stencilLayer;
}

}  // namespace cocos2d
