#include "cocos2dx/math/ccMat4Stack.h"

#include <algorithm>

namespace cocos2d {

void ccMat4StackInitialize(ccMat4Stack* stack) {
  stack->stack = new ccMat4[kCCMat4StackInitialCapacity];
  stack->capacity = kCCMat4StackInitialCapacity;
  stack->item_count = 0;
  stack->top = nullptr;
}

void ccMat4StackPush(ccMat4Stack* stack, const ccMat4* m) {
  // m may point into the storage, so it is copied before anything moves.
  const ccMat4 copy = *m;
  if (stack->item_count >= stack->capacity) {
    // Only reachable on a released stack: pushes grow the storage as soon as it is full.
    ccMat4StackRelease(stack);
    ccMat4StackInitialize(stack);
  }
  stack->stack[stack->item_count] = copy;
  stack->top = &stack->stack[stack->item_count];
  ++stack->item_count;

  if (stack->item_count == stack->capacity) {
    const int grown = stack->capacity + kCCMat4StackIncrement;
    ccMat4* storage = new ccMat4[grown];
    std::copy(stack->stack, stack->stack + stack->item_count, storage);
    delete[] stack->stack;
    stack->stack = storage;
    stack->capacity = grown;
    stack->top = &stack->stack[stack->item_count - 1];
  }
}

void ccMat4StackPop(ccMat4Stack* stack) {
  if (stack->item_count <= 0) return;
  --stack->item_count;
  stack->top = stack->item_count > 0 ? &stack->stack[stack->item_count - 1] : nullptr;
}

void ccMat4StackRelease(ccMat4Stack* stack) {
  delete[] stack->stack;
  stack->stack = nullptr;
  stack->top = nullptr;
  stack->capacity = 0;
  stack->item_count = 0;
}

}  // namespace cocos2d
