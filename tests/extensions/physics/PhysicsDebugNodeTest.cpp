/*
 * Checks the debug drawing of a physics world at two levels. The lower one draws single shapes and
 * joints into the node's vertex buffer and compares the extent and colour of vertex ranges, where
 * a dot takes 6 vertexes and a segment 18. The upper one draws the whole space and reads back
 * pixels. Drawing appends to the buffer, so a test must clear the node before it counts from
 * vertex 0 again.
 */
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsDebugNode.h"
#include "extensions/physics/CCPhysicsVector.h"

namespace cocos2d::testing {
namespace {

struct Box {
  float minX, minY, maxX, maxY;
};

// The extent of buffer vertexes [first, first + count).
Box extent(const CCDrawNode* node, unsigned int first, unsigned int count) {
  // The limits start inside out, so the first vertex replaces all four. An empty range returns
  // this inverted box, and the caller must keep the range within the buffer.
  Box box = {1e9f, 1e9f, -1e9f, -1e9f};
  for (unsigned int i = first; i < first + count; ++i) {
    const ccVertex2F v = node->getBuffer()[i].vertices;
    box = {std::min(box.minX, v.x), std::min(box.minY, v.y), std::max(box.maxX, v.x), std::max(box.maxY, v.y)};
  }
  return box;
}

::testing::AssertionResult extentIs(const CCDrawNode* node, unsigned int first, unsigned int count, Box want) {
  const Box got = extent(node, first, count);
  const float e = 1e-3f;
  if (std::fabs(got.minX - want.minX) < e && std::fabs(got.minY - want.minY) < e &&
      std::fabs(got.maxX - want.maxX) < e && std::fabs(got.maxY - want.maxY) < e)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "extent (" << got.minX << "," << got.minY << ")-(" << got.maxX << ","
                                       << got.maxY << ")";
}

// The colour of a buffer vertex, 0..255 per channel, within 1 of want
// (a half may round either way).
::testing::AssertionResult colorIs(const CCDrawNode* node, unsigned int index, std::array<int, 4> want) {
  const ccColor4B c = node->getBuffer()[index].colors;
  const std::array<int, 4> got = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i)
    if (std::abs(got[i] - want[i]) > 1)
      return ::testing::AssertionFailure()
             << "colour (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3] << ")";
  return ::testing::AssertionSuccess();
}

// Vertex colours carry the plain channel value beside the alpha: red stays 255 at half alpha.
// Moving shapes are red, static and sleeping ones grey, joints green.
const std::array<int, 4> kRedHalf = {255, 0, 0, 127};
const std::array<int, 4> kGreyHalf = {127, 127, 127, 127};
const std::array<int, 4> kGreenHalf = {0, 255, 0, 127};

class DebugNode : public SpriteTest, public PhysicsWorldScope {
 protected:
  void SetUp() override {
    // The sprite test's drawing surface comes first and goes last, with the world and its node
    // living in between.
    SpriteTest::SetUp();
    setUp();
    node = world->createDebugNode();
  }
  void TearDown() override {
    tearDown();
    SpriteTest::TearDown();
  }

  // Appends the body's shapes in list order without clearing, so vertex indexes count from the
  // last clear.
  void drawShapesOf(CCPhysicsBody* body) {
    for (unsigned int i = 0; i < body->getShapes()->count(); ++i)
      DrawShape(static_cast<CCPhysicsShape*>(body->getShapes()->objectAtIndex(i))->getShape(), node);
  }

  CCPhysicsDebugNode* node = nullptr;
};

TEST_F(DebugNode, MovingCircleIsARedDiscWhoseRadiusTurnsWithTheBody) {
  CCPhysicsBody* body = ball(10, 20);
  drawShapesOf(body);
  ASSERT_EQ(node->getBufferCount(), 24u) << "a dot and a segment";
  EXPECT_TRUE(extentIs(node, 0, 6, {5, 15, 15, 25}));
  // The line runs from the centre (10, 20) to (15, 20) and reaches 1 further on each side, which
  // gives 9 to 16 across and 19 to 21 up.
  EXPECT_TRUE(extentIs(node, 6, 18, {9, 19, 16, 21})) << "radius line along +x";
  EXPECT_TRUE(colorIs(node, 0, kRedHalf));
  EXPECT_TRUE(colorIs(node, 6, kRedHalf));

  node->clear();
  // The body's angle runs opposite to chipmunk's, so a negative angle turns the line upwards: from
  // (10, 20) to (10, 25), or 19 to 26 with the margin of 1.
  body->setAngle(static_cast<float>(-M_PI / 2));  // a quarter turn counter-clockwise in chipmunk's terms
  drawShapesOf(body);
  EXPECT_TRUE(extentIs(node, 6, 18, {9, 19, 11, 26})) << "radius line along +y";

  node->clear();
  body->sleep();
  ASSERT_TRUE(body->isSleeping());
  drawShapesOf(body);
  EXPECT_TRUE(colorIs(node, 0, kGreyHalf));
}

TEST_F(DebugNode, StaticBoxIsGreyWithAStrongerBorder) {
  // Mass 0 makes the body static. The fill is written first and the border last, so the two ends
  // of the buffer show both alphas.
  CCPhysicsBody* box = world->createBoxBody(0, 20, 10);
  box->setPosition(16, 16);
  drawShapesOf(box);
  ASSERT_GT(node->getBufferCount(), 6u);
  EXPECT_TRUE(colorIs(node, 0, kGreyHalf)) << "the fill";
  EXPECT_TRUE(colorIs(node, node->getBufferCount() - 1, {127, 127, 127, 191})) << "the border";
}

TEST_F(DebugNode, ThinShapesGetAVisibleMinimum) {
  CCPhysicsBody* small = world->createCircleBody(1, 0.5f, 0, 0);
  small->setPosition(4, 4);
  drawShapesOf(small);
  EXPECT_TRUE(extentIs(node, 0, 6, {3, 3, 5, 5})) << "radius 0.5 drawn as 1";

  node->clear();
  CCPhysicsBody* stick = CCPhysicsBody::create(world, 1, 1);
  stick->addSegmentShape(CCPoint(0, 0), CCPoint(10, 0), 0);
  world->addBody(stick);
  stick->setPosition(5, 5);
  drawShapesOf(stick);
  ASSERT_EQ(node->getBufferCount(), 18u);
  // The segment lies from (5, 5) to (15, 5). A half width of 2 extends it to 3 and 17 across, and
  // to 3 and 7 up.
  EXPECT_TRUE(extentIs(node, 0, 18, {3, 3, 17, 7})) << "radius 0 drawn as 2";
}

TEST_F(DebugNode, JointsDrawTheirAnchorsInGreen) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(20, 0);
  struct Case {
    CCJoint* joint;
    unsigned int vertexes;
  };
  CCPhysicsVector* anchor = CCPhysicsVector::create(0, 0);
  // Two dots make 12 vertexes for the pivot; pin and slide joints add a segment, 12 + 18 = 30; a
  // spring draws nothing. All four joints exist before the loop starts, but each pass draws only
  // its own.
  for (const Case& c : {Case{a->pivotJoint(b, anchor, anchor), 12u}, Case{a->pinJoint(b), 30u},
                        Case{a->slideJoint(b, 1, 30), 30u}, Case{a->dampedSpringJoint(b, 10, 1, 0), 0u}}) {
    ASSERT_NE(c.joint, nullptr);
    node->clear();
    DrawConstraint(c.joint->getConstraint(), node);
    ASSERT_EQ(node->getBufferCount(), c.vertexes) << c.joint->getJointType();
    if (c.vertexes == 0) continue;
    EXPECT_TRUE(colorIs(node, 0, kGreenHalf));
    EXPECT_TRUE(extentIs(node, 0, 6, {-3, -3, 3, 3})) << "a dot of 3 on body A's anchor";
    EXPECT_TRUE(extentIs(node, 6, 6, {17, -3, 23, 3})) << "a dot of 3 on body B's anchor";
  }

  // No script makes a groove joint; one straight from chipmunk draws its
  // groove on body A and its anchor on body B.
  cpConstraint* groove = cpGrooveJointNew(a->getBody(), b->getBody(), cpv(0, -5), cpv(0, 5), cpv(1, 0));
  // The anchor (1, 0) on body B at x = 20 lies at 21, so its dot of 3 spans 18 to 24. The groove
  // from y = -5 to 5 gains a margin of 1 on each side.
  node->clear();
  DrawConstraint(groove, node);
  ASSERT_EQ(node->getBufferCount(), 24u);
  EXPECT_TRUE(extentIs(node, 0, 6, {18, -3, 24, 3}));
  EXPECT_TRUE(extentIs(node, 6, 18, {-1, -6, 1, 6}));
  // This joint was never added to the space and no CCJoint owns it, so the test frees it itself.
  cpConstraintFree(groove);
}

TEST_F(DebugNode, DrawsTheSpaceOnPixelsAndStartsAfreshEachFrame) {
  CCPhysicsBody* box = world->createBoxBody(0, 20, 10);
  box->setPosition(16, 16);
  // The second frame shows that the buffer is filled anew and that no shape is blended twice.
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_EQ(draw(node), 1u);
    EXPECT_EQ(node->getBufferCount(), 0u) << "cleared after drawing";
    // The box covers x 6 to 26 and y 11 to 21, so this region lies within the fill. Grey 127 at
    // alpha 127 blends to 127 * 127 / 255, about 63, which the tolerance of 2 allows.
    EXPECT_TRUE(regionIs(9, 13, 14, 6, {64, 64, 64, 127}, 2)) << "inside the box, frame " << frame;
    EXPECT_TRUE(regionIs(0, 0, 32, 3, kClear)) << "below it";
    EXPECT_TRUE(regionIs(0, 24, 32, 8, kClear)) << "above it";
    EXPECT_TRUE(regionIs(0, 0, 3, 32, kClear)) << "left of it";
    for (int y = 13; y < 19; ++y) {
      // Columns 5 and 26 lie just outside the box's edges, where only the border reaches; its
      // alpha of 191 may lose 1 to rounding.
      EXPECT_GE(gl_->pixel(5, y)[3], 190) << "the border on the left edge, y " << y;
      EXPECT_GE(gl_->pixel(26, y)[3], 190) << "the border on the right edge, y " << y;
    }
  }
  box->setPosition(16, 8);
  draw(node);
  EXPECT_TRUE(regionIs(9, 22, 14, 6, kClear)) << "the old place is empty";
  EXPECT_TRUE(regionIs(9, 5, 14, 6, {64, 64, 64, 127}, 2)) << "the new place is filled";
}

TEST_F(DebugNode, OutlivingItsWorldDrawsNothing) {
  ball(16, 16);
  // The node needs a reference of its own to survive the world that created it.
  node->retain();
  tearDown();
  EXPECT_EQ(node->getSpace(), nullptr);
  EXPECT_EQ(draw(node), 0u);
  node->release();
  // Gives TearDown a world to take down again.
  setUp();
}

}  // namespace
}  // namespace cocos2d::testing
