/*
 * Checks matrix stacks at two levels: a ccMat4Stack that a test owns and handles through pointers,
 * and the process-wide functions that act on whichever of the projection, model-view and texture
 * stacks is current. The first tests initialize, push, pop and release a stack by hand and read
 * its fields. The layer tests select a stack, change its top matrix and read it back by mode.
 * Comparisons are exact, which works because the matrices hold small whole numbers that a float
 * keeps without rounding.
 */
#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/math/ccMat4Stack.h"
#include "cocos2dx/math/ccMatrixStack.h"

using namespace cocos2d;

namespace {

ccMat4 translation(float x, float y = 0, float z = 0) {
  ccMat4 m;
  return *ccMat4Translation(&m, x, y, z);
}

ccMat4 identity() {
  ccMat4 m;
  return *ccMat4Identity(&m);
}

bool same(const ccMat4& a, const ccMat4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.mat[i] != b.mat[i]) return false;
  return true;
}

// The out matrix starts as translation(-99), a value no test expects, so a get that writes nothing
// cannot pass for a correct answer.
ccMat4 top(unsigned int mode) {
  ccMat4 m = translation(-99);
  ccMatrixStackGet(mode, &m);
  return m;
}

// The matrix-stack layer is process-wide: every test starts it afresh.
class MatrixStackLayer : public ::testing::Test {
 protected:
  // Freed before as well as after each test, so stacks used by code outside this fixture cannot
  // leak into the first test.
  void SetUp() override { ccMatrixStackFreeAll(); }
  void TearDown() override { ccMatrixStackFreeAll(); }
};

}  // namespace

TEST(Mat4Stack, PushCopiesAndPopRestores) {
  ccMat4Stack stack;
  ccMat4StackInitialize(&stack);
  EXPECT_EQ(stack.capacity, 30);
  EXPECT_EQ(stack.item_count, 0);
  EXPECT_EQ(stack.top, nullptr);

  ccMat4 m = translation(1);
  ccMat4StackPush(&stack, &m);
  m = translation(2);  // the stack holds its own copy
  ccMat4StackPush(&stack, &m);
  EXPECT_TRUE(same(*stack.top, translation(2)));
  // The source pointer lies inside the stack's own storage here, so the push has to copy correctly
  // from there.
  ccMat4StackPush(&stack, stack.top);  // pushing the top itself
  EXPECT_EQ(stack.item_count, 3);
  ccMat4StackPop(&stack);
  ccMat4StackPop(&stack);
  // Two pops leave the first push, which still reads translation(1) although m was overwritten
  // afterwards.
  EXPECT_TRUE(same(*stack.top, translation(1)));
  ccMat4StackPop(&stack);
  EXPECT_EQ(stack.top, nullptr);
  ccMat4StackPop(&stack);  // on an empty stack: nothing happens
  EXPECT_EQ(stack.item_count, 0);
  ccMat4StackRelease(&stack);
}

TEST(Mat4Stack, GrowsByFiftyAndKeepsEveryMatrix) {
  ccMat4Stack stack;
  ccMat4StackInitialize(&stack);
  for (int i = 0; i < 29; ++i) {
    ccMat4 m = translation(static_cast<float>(i));
    ccMat4StackPush(&stack, &m);
  }
  EXPECT_EQ(stack.capacity, 30);
  // Push 30 fills the storage and makes it grow, with a source that lies in that same storage; its
  // value has to survive a move. Push 31 then copies from the new place, so both repeat
  // translation(28).
  for (int i = 29; i < 31; ++i) ccMat4StackPush(&stack, stack.top);
  EXPECT_EQ(stack.capacity, 80) << "the push that fills the storage grows it";
  EXPECT_EQ(stack.item_count, 31);
  for (int i = 0; i < 29; ++i) EXPECT_TRUE(same(stack.stack[i], translation(static_cast<float>(i)))) << i;
  EXPECT_TRUE(same(*stack.top, translation(28)));
  // The top pointer has to follow the storage when it grows: with 31 items it is index 30.
  EXPECT_EQ(stack.top, &stack.stack[30]);

  // 49 more pushes bring the count to 80, which fills the storage again and adds another 50.
  for (int i = 31; i < 80; ++i) ccMat4StackPush(&stack, stack.top);
  EXPECT_EQ(stack.capacity, 130);
  for (int i = 0; i < 60; ++i) ccMat4StackPop(&stack);
  EXPECT_EQ(stack.capacity, 130) << "never shrinks";
  // 80 - 60 leaves 20 matrices, so the top is index 19, still holding the value from the first
  // loop.
  EXPECT_TRUE(same(*stack.top, translation(19)));
  ccMat4StackRelease(&stack);
  EXPECT_EQ(stack.stack, nullptr);

  // A released stack takes pushes again.
  ccMat4 m = translation(5);
  ccMat4StackPush(&stack, &m);
  EXPECT_TRUE(same(*stack.top, m));
  ccMat4StackRelease(&stack);
}

TEST_F(MatrixStackLayer, GetBeforeAnythingElseGivesTheIdentity) {
  // SetUp has just freed everything, so this read is the first call and must set the layer up by
  // itself.
  EXPECT_TRUE(same(top(CC_GL_PROJECTION), identity()));
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), identity()));
  EXPECT_TRUE(same(top(CC_GL_TEXTURE), identity()));
  ccMat4 untouched = translation(4);
  ccMatrixStackGet(1234, &untouched);
  EXPECT_TRUE(same(untouched, translation(4))) << "an unknown mode leaves out alone";
}

TEST_F(MatrixStackLayer, ModelViewIsCurrentAfterSetUp) {
  ccMatrixStackLoadIdentity();
  ccMatrixStackTranslate(3, 0, 0);
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(3)));
  EXPECT_TRUE(same(top(CC_GL_PROJECTION), identity()));
}

TEST_F(MatrixStackLayer, SelectSwitchesStacksAndIgnoresUnknownModes) {
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackTranslate(1, 0, 0);
  ccMatrixStackSelect(1234);
  ccMatrixStackTranslate(1, 0, 0);  // still the projection stack
  ccMatrixStackSelect(CC_GL_TEXTURE);
  ccMatrixStackTranslate(0, 5, 0);
  // Both projection translations add up to 2, the second made after the refused select.
  EXPECT_TRUE(same(top(CC_GL_PROJECTION), translation(2)));
  EXPECT_TRUE(same(top(CC_GL_TEXTURE), translation(0, 5)));
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), identity()));
}

TEST_F(MatrixStackLayer, PushPopAndMultiplyBracketANodeVisit) {
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackTranslate(10, 0, 0);
  ccMatrixStackPush();
  const ccMat4 scale = [] {
    ccMat4 m = identity();
    m.mat[0] = 2;
    m.mat[5] = 2;
    return m;
  }();
  ccMatrixStackMultiply(&scale);
  ccMatrixStackTranslate(1, 0, 0);
  ccMat4 want = translation(12);  // top × scale × translation: (1,0) → (2,0) → (12,0)
  want.mat[0] = 2;
  want.mat[5] = 2;
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), want));
  ccMatrixStackPop();
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(10)));
  ccMatrixStackLoadIdentity();
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), identity()));
}

TEST_F(MatrixStackLayer, DeepNestingGrowsTheStackAndUnwindsExactly) {
  // Each push copies the top, so the steps add up to 100 and each pop takes one back.
  for (int i = 1; i <= 100; ++i) {
    ccMatrixStackPush();
    ccMatrixStackTranslate(1, 0, 0);
  }
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(100)));
  for (int i = 0; i < 100; ++i) ccMatrixStackPop();
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), identity()));
}

TEST_F(MatrixStackLayer, UnbalancedPopsAreLoggedAndIgnored) {
  ::testing::internal::CaptureStdout();
  ccMatrixStackPop();  // before the layer is set up
  // This call sets the layer up and moves the bottom matrix to 5; after the balanced pair below,
  // two further pops find only that matrix.
  ccMatrixStackTranslate(5, 0, 0);
  ccMatrixStackPush();
  ccMatrixStackPop();
  ccMatrixStackPop();  // would remove the bottom matrix
  ccMatrixStackPop();
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("ccMatrixStackPop"), std::string::npos) << log;
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(5))) << "the bottom matrix survives";
  ccMatrixStackTranslate(1, 0, 0);
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(6)));
}

TEST_F(MatrixStackLayer, FreeAllReturnsToTheInitialState) {
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackTranslate(1, 2, 3);
  ccMatrixStackPush();
  ccMatrixStackFreeAll();
  ccMatrixStackFreeAll();  // twice is harmless
  EXPECT_TRUE(same(top(CC_GL_PROJECTION), identity()));
  // No select comes first: freeing also dropped the projection choice made above.
  ccMatrixStackTranslate(4, 0, 0);
  EXPECT_TRUE(same(top(CC_GL_MODELVIEW), translation(4))) << "model-view is current again";
}
