#pragma once

#include "cocos2dx/math/ccMat4.h"

namespace cocos2d {

// A growable stack of matrices. While item_count > 0, top points at
// stack[item_count - 1]; on an empty stack it is null.
struct ccMat4Stack {
  int capacity;
  int item_count;
  ccMat4* top;
  ccMat4* stack;
};

constexpr int kCCMat4StackInitialCapacity = 30;
constexpr int kCCMat4StackIncrement = 50;

// Empty stack with room for kCCMat4StackInitialCapacity matrices.
void ccMat4StackInitialize(ccMat4Stack* stack);
// Pushes a copy of m (which may be the current top). The storage grows by
// kCCMat4StackIncrement as soon as a push fills it.
void ccMat4StackPush(ccMat4Stack* stack, const ccMat4* m);
// Drops the top matrix; does nothing on an empty stack.
void ccMat4StackPop(ccMat4Stack* stack);
// Frees the storage and leaves the stack empty with no capacity.
void ccMat4StackRelease(ccMat4Stack* stack);

}  // namespace cocos2d
