/*
 * Checks a node's transforms against values worked out by hand or rebuilt from separate matrix
 * steps. It starts with the node-to-parent matrix and its cache, goes on to conversions through
 * chains of parents, and then to the matrices that visit puts on the model-view stack, which
 * JournalNode copies while drawing. Bounding boxes and touch conversion come last, as they rest on
 * the same transforms. The stack is shared by the whole process, so the visiting tests depend on
 * the fixture having emptied it beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/platform/CCTouch.h"
#include "tests/cocos2dx/node/NodeTestSupport.h"

using namespace cocos2d;
using node_test::JournalNode;

namespace {

// Sines and cosines of right angles are not exact in float, so results are compared within this
// margin and not for equality.
constexpr float kTolerance = 1e-4f;

void expectTransform(const CCAffineTransform& t, const CCAffineTransform& want, const char* what) {
  EXPECT_NEAR(t.a, want.a, kTolerance) << what;
  EXPECT_NEAR(t.b, want.b, kTolerance) << what;
  EXPECT_NEAR(t.c, want.c, kTolerance) << what;
  EXPECT_NEAR(t.d, want.d, kTolerance) << what;
  EXPECT_NEAR(t.tx, want.tx, kTolerance) << what;
  EXPECT_NEAR(t.ty, want.ty, kTolerance) << what;
}

// Reports each of the 16 elements by index, so a failure shows whether the rotation part or the
// translation in elements 12 to 14 is off.
void expectMatrix(const ccMat4& m, const ccMat4& want, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.mat[i], want.mat[i], kTolerance) << what << " element " << i;
}

void expectRect(const CCRect& r, const CCRect& want, const char* what) {
  EXPECT_NEAR(r.origin.x, want.origin.x, kTolerance) << what;
  EXPECT_NEAR(r.origin.y, want.origin.y, kTolerance) << what;
  EXPECT_NEAR(r.size.width, want.size.width, kTolerance) << what;
  EXPECT_NEAR(r.size.height, want.size.height, kTolerance) << what;
}

// Builds the column-major matrix that a node with this transform and vertex z should load. Element
// 14 is the z translation, and it is set after the conversion because the conversion writes all 16
// elements.
ccMat4 glMatrix(const CCAffineTransform& t, float z = 0.0f) {
  ccMat4 m;
  CCAffineTransformToGL(t, m.mat);
  m.mat[14] = z;
  return m;
}

using NodeTransform = node_test::NodeFixture;

// Each case sets up a fresh node and names its expected a, b, c, d, tx and ty, where x' = a*x +
// c*y + tx and y' = b*x + d*y + ty.
TEST_F(NodeTransform, NodeToParentFollowsPositionAnchorScaleRotationAndSkew) {
  struct Case {
    const char* what;
    std::function<void(CCNode*)> setUp;
    CCAffineTransform want;
  };
  // Gives an anchor of (10, 5) in points, the offset behind the expected translations: 100 - 10 =
  // 90 and 50 - 5 = 45 in the first case that uses it.
  const auto sized = [](CCNode* n) {
    n->setContentSize(CCSize(20, 10));
    n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  };
  const std::vector<Case> cases = {
      {"plain", [](CCNode*) {}, {1, 0, 0, 1, 0, 0}},
      {"anchor folds into the position",
       [&](CCNode* n) {
         sized(n);
         n->setPosition(100, 50);
       },
       {1, 0, 0, 1, 90, 45}},
      {"ignored anchor",
       [&](CCNode* n) {
         sized(n);
         n->setPosition(100, 50);
         n->ignoreAnchorPointForPosition(true);
       },
       {1, 0, 0, 1, 100, 50}},
      {"scale about the anchor",
       [&](CCNode* n) {
         // Scaling about the anchor multiplies its offset too: -10 * 2 = -20 and -5 * 3 = -15.
         sized(n);
         n->setScale(2, 3);
       },
       {2, 0, 0, 3, -20, -15}},
      // Clockwise: the node's (1, 0) lands on (0, -1).
      {"rotation 90", [](CCNode* n) { n->setRotation(90); }, {0, -1, 1, 0, 0, 0}},
      // The first column follows rotation Y, the second rotation X.
      {"rotation X only", [](CCNode* n) { n->setRotationX(90); }, {1, 0, 1, 0, 0, 0}},
      {"rotation Y only", [](CCNode* n) { n->setRotationY(90); }, {0, -1, 0, 1, 0, 0}},
      // With skew the anchor is a translation applied after the skew.
      {"skew X with anchor",
       [&](CCNode* n) {
         // The offset (-10, -5) goes through the skew: x becomes -10 + -5 * tan 45 = -15 and y
         // stays -5.
         sized(n);
         n->setSkewX(45);
       },
       {1, 0, 1, 1, -15, -5}},
      {"skew Y",
       [](CCNode* n) {
         n->setSkewY(45);
         n->setPosition(3, 4);
       },
       {1, 1, 0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    CCNode* n = CCNode::create();
    c.setUp(n);
    const CCAffineTransform t = n->nodeToParentTransform();
    expectTransform(t, c.want, c.what);
    // Both axes on one line (rotation X alone) leave nothing to invert.
    if (std::fabs(t.a * t.d - t.b * t.c) > 0.1f) {
      // The determinant guard also passes over rotation Y alone, where 0 * 1 - (-1 * 0) = 0. For
      // the other cases, the transform followed by its inverse must give the identity.
      expectTransform(CCAffineTransformConcat(t, n->parentToNodeTransform()), CCAffineTransformIdentity, c.what);
    }
  }
}

// Applies the matrix to a point instead of reading its fields: (1, 0) lands on (7, 8), which is
// (0, -1) once the position is taken off.
TEST_F(NodeTransform, RotationNinetyTurnsPointsClockwise) {
  CCNode* n = CCNode::create();
  n->setPosition(7, 9);
  n->setRotation(90);
  const CCPoint p = CCPointApplyAffineTransform(CCPoint(1, 0), n->nodeToParentTransform());
  EXPECT_NEAR(p.x - 7, 0.0f, kTolerance);
  EXPECT_NEAR(p.y - 9, -1.0f, kTolerance);
}

TEST_F(NodeTransform, SameSizeOrAnchorLeavesTheTransformClean) {
  JournalNode* n = node("n");
  n->setContentSize(CCSize(20, 10));
  n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  // Computing the transform is what clears the dirty flag; without this call the setters above
  // would still have it set.
  n->nodeToParentTransform();
  ASSERT_FALSE(n->transformDirty());

  n->setContentSize(CCSize(20, 10));
  n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  n->ignoreAnchorPointForPosition(false);
  EXPECT_FALSE(n->transformDirty());

  // A real change of size marks the transform dirty and also moves the anchor in points, to 0.5 *
  // 40 = 20.
  n->setContentSize(CCSize(40, 10));
  EXPECT_TRUE(n->transformDirty());
  EXPECT_FLOAT_EQ(n->getAnchorPointInPoints().x, 20.0f);
}

// The additional transform applies after the node's own: 10 * 2 + 5 = 25, where the reverse order
// would give 15. The second call returns the cached matrix, so the value persists until a setter
// forces a new computation, which no longer includes it.
TEST_F(NodeTransform, AdditionalTransformTakesPartInTheNextComputationOnly) {
  CCNode* n = CCNode::create();
  n->setPosition(10, 0);
  n->setAdditionalTransform(CCAffineTransformMake(2, 0, 0, 2, 5, 0));
  expectTransform(n->nodeToParentTransform(), {2, 0, 0, 2, 25, 0}, "with the additional transform");
  expectTransform(n->nodeToParentTransform(), {2, 0, 0, 2, 25, 0}, "cached");
  n->setPosition(20, 0);
  expectTransform(n->nodeToParentTransform(), {1, 0, 0, 1, 20, 0}, "after a later change");
}

TEST_F(NodeTransform, WorldConversionsRoundTripThroughRandomTrees) {
  // A fixed seed makes a failing tree come up again on the next run.
  std::srand(99);
  const auto random = [](float low, float high) {
    return low + (high - low) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
  };
  // Every tree is a chain of four transformed nodes under a plain root, and points go out and back
  // from the deepest one. Scales stay between 0.5 and 2, since a scale of zero could not be
  // inverted.
  for (int tree = 0; tree < 20; ++tree) {
    CCNode* root = CCNode::create();
    CCNode* parent = root;
    for (int depth = 0; depth < 4; ++depth) {
      CCNode* child = CCNode::create();
      child->setContentSize(CCSize(random(1, 50), random(1, 50)));
      child->setAnchorPoint(CCPoint(random(0, 1), random(0, 1)));
      child->setPosition(random(-100, 100), random(-100, 100));
      child->setRotationX(random(-180, 180));
      child->setRotationY(random(-180, 180));
      child->setScale(random(0.5f, 2), random(0.5f, 2));
      child->setSkewX(random(-30, 30));
      parent->addChild(child);
      parent = child;
    }
    CCNode* leaf = parent;
    for (int i = 0; i < 5; ++i) {
      const CCPoint p(random(-200, 200), random(-200, 200));
      const CCPoint back = leaf->convertToNodeSpace(leaf->convertToWorldSpace(p));
      // The margin is wider than kTolerance because rounding builds up over four levels in both
      // directions, on coordinates in the hundreds.
      EXPECT_NEAR(back.x, p.x, 1e-2f);
      EXPECT_NEAR(back.y, p.y, 1e-2f);
      // The AR pair measures from the anchor instead of the lower left corner, so it has to be
      // tested as a pair of its own.
      const CCPoint backAR = leaf->convertToNodeSpaceAR(leaf->convertToWorldSpaceAR(p));
      EXPECT_NEAR(backAR.x, p.x, 1e-2f);
      EXPECT_NEAR(backAR.y, p.y, 1e-2f);
    }
  }
}

TEST_F(NodeTransform, ParentChainsComposeFromTheNodeOutwards) {
  CCNode* root = CCNode::create();
  CCNode* mid = CCNode::create();
  CCNode* leaf = CCNode::create();
  root->addChild(mid);
  mid->addChild(leaf);
  root->setPosition(100, 0);
  root->setScale(2);
  mid->setRotation(90);
  leaf->setPosition(10, 0);
  leaf->setContentSize(CCSize(4, 2));
  leaf->setAnchorPoint(CCPoint(0.5f, 0.5f));

  // leaf (10, 0) - anchor (2, 1) -> rotated clockwise -> scaled by 2 -> moved by 100.
  const CCPoint origin = leaf->convertToWorldSpace(CCPointZero);
  // Step by step: (8, -1) turns into (-1, -8), doubles to (-2, -16) and moves to (98, -16).
  EXPECT_NEAR(origin.x, 100 + 2 * -1.0f, kTolerance);
  EXPECT_NEAR(origin.y, 2 * -8.0f, kTolerance);
  // The anchor point lies at the leaf's position, so no offset is taken off: (10, 0) turns into
  // (0, -10), doubles to (0, -20) and moves to (100, -20).
  const CCPoint anchor = leaf->convertToWorldSpaceAR(CCPointZero);
  EXPECT_NEAR(anchor.x, 100.0f, kTolerance);
  EXPECT_NEAR(anchor.y, -20.0f, kTolerance);
  const CCPoint inLeaf = leaf->convertToNodeSpaceAR(CCPoint(100, -20));
  EXPECT_NEAR(inLeaf.x, 0.0f, kTolerance);
  EXPECT_NEAR(inLeaf.y, 0.0f, kTolerance);

  expectTransform(CCAffineTransformConcat(leaf->nodeToWorldTransform(), leaf->worldToNodeTransform()),
                  CCAffineTransformIdentity, "world and back");
}

TEST_F(NodeTransform, VisitHandsEachDrawTheChainedModelViewWithVertexZ) {
  JournalNode* root = node("root");
  JournalNode* child = node("child");
  root->addChild(child);
  root->setPosition(30, 40);
  root->setScale(2);
  child->setRotation(90);
  child->setPosition(5, 0);
  child->setVertexZ(-3);

  root->visit();
  // The stack begins at the identity, so the root is drawn with its own matrix and nothing else.
  expectMatrix(root->drawnWith, glMatrix(root->nodeToParentTransform()), "root");
  ccMat4 want;
  const ccMat4 rootMatrix = glMatrix(root->nodeToParentTransform());
  const ccMat4 childMatrix = glMatrix(child->nodeToParentTransform(), -3);
  // The parent's matrix is the left factor, so a vertex passes through the child's transform first
  // and the root's second.
  ccMat4Multiply(&want, &rootMatrix, &childMatrix);
  expectMatrix(child->drawnWith, want, "child");

  // The visit leaves the stack as it found it.
  ccMat4 top;
  ccMatrixStackGet(CC_GL_MODELVIEW, &top);
  ccMat4 identity;
  ccMat4Identity(&identity);
  expectMatrix(top, identity, "after the visit");

  // transformAncestors rebuilds the parent's part for a node drawn on its own.
  child->transformAncestors();
  ccMatrixStackGet(CC_GL_MODELVIEW, &top);
  expectMatrix(top, rootMatrix, "ancestors");
}

TEST_F(NodeTransform, CameraTurnsTheNodeAboutItsAnchorPoint) {
  JournalNode* n = node("n");
  n->setContentSize(CCSize(20, 10));
  n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  n->setPosition(50, 50);
  n->getCamera()->setEyeXYZ(0, 0, 5);
  // A centre off the z axis turns the view sideways, so a turn about the wrong point would show up
  // in the matrix.
  n->getCamera()->setCenterXYZ(1, 0, 0);

  n->visit();
  ccMat4 look, toAnchor, fromAnchor, want;
  // The test sets no up vector on the camera, so this one has to match the camera's default.
  const ccVec3 eye = {0, 0, 5}, centre = {1, 0, 0}, up = {0, 1, 0};
  ccMat4LookAt(&look, &eye, &centre, &up);
  ccMat4Translation(&toAnchor, 10, 5, 0);
  ccMat4Translation(&fromAnchor, -10, -5, 0);
  want = glMatrix(n->nodeToParentTransform());
  // Read from the right, the product moves the anchor (10, 5) to the origin, applies the camera,
  // moves it back and then applies the node's transform. Output and left operand are the same
  // matrix, so ccMat4Multiply must finish reading before it writes.
  ccMat4Multiply(&want, &want, &toAnchor);
  ccMat4Multiply(&want, &want, &look);
  ccMat4Multiply(&want, &want, &fromAnchor);
  expectMatrix(n->drawnWith, want, "camera");
}

TEST_F(NodeTransform, BoundingBoxIsTheContentInTheParentsSpace) {
  CCNode* n = CCNode::create();
  n->setContentSize(CCSize(20, 10));
  n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  n->setPosition(100, 50);
  expectRect(n->boundingBox(), CCRect(90, 45, 20, 10), "plain");
  // A quarter turn swaps width and height about the anchor at (100, 50), so the corner becomes
  // (100 - 5, 50 - 10) = (95, 40).
  n->setRotation(90);
  expectRect(n->boundingBox(), CCRect(95, 40, 10, 20), "rotated");
}

TEST_F(NodeTransform, CascadeBoundingBoxUnitesVisibleDescendantsInWorldSpace) {
  CCNode* root = CCNode::create();
  root->setPosition(10, 10);
  // With neither content nor children there is nothing to unite, and the result is the zero
  // rectangle, not an empty one at the node's position.
  EXPECT_TRUE(root->getCascadeBoundingBox().equals(CCRectZero));

  CCNode* inside = CCNode::create();
  inside->setContentSize(CCSize(5, 5));
  CCNode* outside = CCNode::create();
  outside->setContentSize(CCSize(10, 10));
  outside->setPosition(100, 0);
  CCNode* hidden = CCNode::create();
  hidden->setContentSize(CCSize(1000, 1000));
  hidden->setVisible(false);
  CCNode* empty = CCNode::create();
  // In world space the inside node covers 10 to 15 on both axes and the outside one 110 to 120 by
  // 10 to 20, which unites to 110 by 10. The hidden node's 1000 by 1000 would swamp that if it
  // counted.
  for (CCNode* c : {inside, outside, hidden, empty}) root->addChild(c);
  expectRect(root->getCascadeBoundingBox(), CCRect(10, 10, 110, 10), "children only");

  // The root's own content reaches from y 10 to 40 and raises the height to 30; its width of 4
  // already lies inside the union.
  root->setContentSize(CCSize(4, 30));
  expectRect(root->getCascadeBoundingBox(), CCRect(10, 10, 110, 30), "with the node's own content");

  // A box set by hand wins, whatever the transform; a reset computes again.
  root->setCascadeBoundingBox(CCRect(1, 2, 3, 4));
  root->setScale(10);
  expectRect(root->getCascadeBoundingBox(), CCRect(1, 2, 3, 4), "by hand");
  root->resetCascadeBoundingBox();
  // The scale goes back to 1 before the box is read, so the computed result can be compared with
  // the earlier one.
  root->setScale(1);
  expectRect(root->getCascadeBoundingBox(), CCRect(10, 10, 110, 30), "after reset");
}

TEST_F(NodeTransform, TouchesConvertFromTheirLocationInGLCoordinates) {
  CCNode* n = CCNode::create();
  n->setContentSize(CCSize(20, 10));
  n->setAnchorPoint(CCPoint(0.5f, 0.5f));
  n->setPosition(40, 30);
  n->setScale(2);
  CCTouch* touch = new CCTouch();
  touch->setTouchInfo(0, 25, 60);

  // Expected values start from the location the touch reports, so the test does not depend on how
  // screen y is turned into GL y.
  const CCPoint gl = touch->getLocation();
  const CCPoint inNode = n->convertTouchToNodeSpace(touch);
  const CCPoint want = n->convertToNodeSpace(gl);
  EXPECT_NEAR(inNode.x, want.x, kTolerance);
  EXPECT_NEAR(inNode.y, want.y, kTolerance);
  const CCPoint inNodeAR = n->convertTouchToNodeSpaceAR(touch);
  // Anchor-relative coordinates differ by the anchor in points, (10, 5), in the node's own
  // unscaled units.
  EXPECT_NEAR(inNodeAR.x, want.x - 10, kTolerance);
  EXPECT_NEAR(inNodeAR.y, want.y - 5, kTolerance);
  // An independent check by hand: take off the position, then divide by the scale, so a gl.x of 60
  // would give 10.
  EXPECT_NEAR(inNodeAR.x, (gl.x - 40) / 2, kTolerance);
  touch->release();

  // A null touch is accepted and gives the zero point.
  EXPECT_TRUE(n->convertTouchToNodeSpace(nullptr).equals(CCPointZero));
}

}  // namespace
