/*
 * Keeps one static set of three matrix stacks and applies each change to the top of the one that
 * current points at. Callers select a stack, push, alter the top in place and pop, while reads
 * name their stack by mode and leave the selection alone. Setup runs inside the operations that
 * need the stacks, so callers only have to balance their pushes and pops.
 */
#include "cocos2dx/math/ccMatrixStack.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/math/ccMat4Stack.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

struct MatrixStackLayer {
  ccMat4Stack modelView;
  ccMat4Stack projection;
  ccMat4Stack texture;
  ccMat4Stack* current = nullptr;
  bool initialised = false;
};

MatrixStackLayer layer;

ccMat4Stack* stackForMode(unsigned int mode) {
  switch (mode) {
    case CC_GL_MODELVIEW:
      return &layer.modelView;
    case CC_GL_PROJECTION:
      return &layer.projection;
    case CC_GL_TEXTURE:
      return &layer.texture;
    default:
      return nullptr;
  }
}

// The flag protects the storage: ccMat4StackInitialize overwrites the array pointer without
// freeing it, so a second run would leak three arrays. The identity on each stack gives top
// something to point at, which the other functions rely on unchecked.
void ccMatrixStackLazyInit() {
  if (layer.initialised) return;
  ccMat4StackInitialize(&layer.modelView);
  ccMat4StackInitialize(&layer.projection);
  ccMat4StackInitialize(&layer.texture);
  layer.current = &layer.modelView;
  layer.initialised = true;

  ccMat4 identity;
  ccMat4Identity(&identity);
  ccMat4StackPush(&layer.modelView, &identity);
  ccMat4StackPush(&layer.projection, &identity);
  ccMat4StackPush(&layer.texture, &identity);
}

}  // namespace

void ccMatrixStackSelect(unsigned int mode) {
  ccMatrixStackLazyInit();
  if (ccMat4Stack* stack = stackForMode(mode)) layer.current = stack;
}

void ccMatrixStackPush() {
  ccMatrixStackLazyInit();
  ccMat4StackPush(layer.current, layer.current->top);
}

void ccMatrixStackPop() {
  // The flag is tested first because current is null before setup and again after
  // ccMatrixStackFreeAll.
  if (!layer.initialised || layer.current->item_count <= 1) {
    // Every read of the layer goes through the top matrix, so a stack never loses its last one.
    ccSayOnceHere("ccMatrixStackPop: more pops than pushes; the pop is ignored");
    return;
  }
  ccMat4StackPop(layer.current);
}

void ccMatrixStackLoadIdentity() {
  ccMatrixStackLazyInit();
  ccMat4Identity(layer.current->top);
}

// m goes on the right, so it acts on a vector before whatever the top already held.
void ccMatrixStackMultiply(const ccMat4* m) {
  ccMatrixStackLazyInit();
  ccMat4Multiply(layer.current->top, layer.current->top, m);
}

void ccMatrixStackTranslate(float x, float y, float z) {
  ccMatrixStackLazyInit();
  ccMat4 translation;
  ccMat4Translation(&translation, x, y, z);
  ccMat4Multiply(layer.current->top, layer.current->top, &translation);
}

void ccMatrixStackGet(unsigned int mode, ccMat4* out) {
  ccMatrixStackLazyInit();
  if (const ccMat4Stack* stack = stackForMode(mode)) ccMat4Assign(out, stack->top);
}

void ccMatrixStackFreeAll() {
  if (!layer.initialised) return;
  ccMat4StackRelease(&layer.modelView);
  ccMat4StackRelease(&layer.projection);
  ccMat4StackRelease(&layer.texture);
  layer.current = nullptr;
  layer.initialised = false;
}

}  // namespace cocos2d
