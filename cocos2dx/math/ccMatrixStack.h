#pragma once

#include "cocos2dx/math/ccMat4.h"

// Three process-wide matrix stacks in place of the fixed-function GL ones: one
// each for model-view, projection and texture, with one of them current. Main
// (GL) thread only; no locks.
namespace cocos2d {

// The mode values GL gives the three stacks.
constexpr unsigned int CC_GL_MODELVIEW = 0x1700;
constexpr unsigned int CC_GL_PROJECTION = 0x1701;
constexpr unsigned int CC_GL_TEXTURE = 0x1702;

// The first call of any of these (besides ccMatrixStackFreeAll) sets the layer
// up: one identity matrix on each stack, the model-view stack current.

// Any other mode leaves the selection as it is.
void ccMatrixStackSelect(unsigned int mode);
// Pushes a copy of the current top.
void ccMatrixStackPush();
// Drops the current top. The bottom matrix of a stack is never popped: an
// unbalanced pop is logged and ignored.
void ccMatrixStackPop();
void ccMatrixStackLoadIdentity();
// top = top × m.
void ccMatrixStackMultiply(const ccMat4* m);
// top = top × translation(x, y, z).
void ccMatrixStackTranslate(float x, float y, float z);
// Copies the top of the stack of mode into out; another mode leaves out untouched.
void ccMatrixStackGet(unsigned int mode, ccMat4* out);
// Frees the three stacks; the next call sets the layer up afresh.
void ccMatrixStackFreeAll();

}  // namespace cocos2d
