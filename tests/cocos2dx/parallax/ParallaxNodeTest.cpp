/*
 * Checks how a parallax node places its children from its absolute position, the sum of its own
 * and its ancestors' positions. Adding a child with a ratio and an offset also stores a record in
 * the parallax array; visit uses the records to reposition children, but only if the absolute
 * position has changed since the last time. The tests compare child positions, child counts and
 * record counts.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/parallax/CCParallaxNode.h"

namespace cocos2d {
namespace {

// Each test gets its own pool, so the nodes it creates are released in TearDown.
class Parallax : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }
};

void expectAt(CCNode* node, float x, float y) {
  EXPECT_FLOAT_EQ(node->getPosition().x, x);
  EXPECT_FLOAT_EQ(node->getPosition().y, y);
}

TEST_F(Parallax, ChildrenMoveByTheirRatioOfTheAbsolutePosition) {
  CCNode* root = CCNode::create();
  CCParallaxNode* parallax = CCParallaxNode::create();
  root->addChild(parallax);
  parallax->setPosition(CCPoint(100, 50));
  CCNode* far = CCNode::create();
  CCNode* near = CCNode::create();
  CCNode* still = CCNode::create();
  parallax->addChild(far, 0, CCPoint(0.5f, 0), CCPoint(10, 0));
  parallax->addChild(near, 1, CCPoint(1, 1), CCPoint(3, 4));
  parallax->addChild(still, 2, CCPoint(0, 0), CCPoint(0, 0));
  // Adding uses position * ratio + offset: x = 100 * 0.5 + 10 = 60 and y = 50 * 0 + 0 = 0.
  expectAt(far, 60, 0);  // from the local position when added
  EXPECT_EQ(parallax->getParallaxArray()->count, 3u);

  // Moving only the ancestor must count as a move. From here a child gets p * ratio - p + offset,
  // which cancels the parent's own shift: near stays at its offset (3, 4), while a ratio of 0
  // gives -p.
  root->setPosition(CCPoint(20, 0));
  root->visit();
  // p = (120, 50)
  expectAt(far, 120 * 0.5f - 120 + 10, -50);
  expectAt(near, 3, 4);
  expectAt(still, -120, -50);

  // Ancestors' scales are ignored: positions only.
  root->setScale(3);
  // If the scale counted, the absolute x would be 20 + 3 * 100 = 320 and still would land at -320.
  root->visit();
  expectAt(still, -120, -50);
}

TEST_F(Parallax, RepositionsOnlyWhenTheAbsolutePositionChanges) {
  CCParallaxNode* parallax = CCParallaxNode::create();
  CCNode* child = CCNode::create();
  parallax->addChild(child, 0, CCPoint(0, 0), CCPoint(1, 1));
  // The first visit does reposition, as (0, 0) differs from the initial (-100, -100).
  parallax->visit();
  expectAt(child, 1, 1);
  child->setPosition(CCPoint(40, 40));
  parallax->visit();
  // A node that did not move leaves its children alone.
  expectAt(child, 40, 40);

  CCParallaxNode* parked = CCParallaxNode::create();
  parked->setPosition(CCPoint(-100, -100));
  CCNode* other = CCNode::create();
  parked->addChild(other, 0, CCPoint(0, 0), CCPoint(0, 0));
  other->setPosition(CCPoint(7, 7));
  // A repositioning would have moved other to (100, 100), since 0 - (-100) = 100.
  parked->visit();
  // (-100, -100) is the position of the last repositioning at first.
  expectAt(other, 7, 7);
}

TEST_F(Parallax, ChildrenWithoutParallaxParameters) {
  CCParallaxNode* parallax = CCParallaxNode::create();
  CCNode* ignored = CCNode::create();
  parallax->addChild(ignored, 1u, 5);
  EXPECT_EQ(parallax->getChildrenCount(), 0u) << "the parallax interface's three-argument form adds nothing";

  CCNode* plain = CCNode::create();
  // Called through the base type, the three-argument form does add the child. It has no ratio, so
  // it keeps (9, 9) when the parent moves.
  static_cast<CCNode*>(parallax)->addChild(plain, 0, 5);
  plain->setPosition(CCPoint(9, 9));
  parallax->setPosition(CCPoint(30, 30));
  parallax->visit();
  expectAt(plain, 9, 9);

  // Removal has to cope with a child that has no record.
  parallax->removeChild(plain, true);
  EXPECT_EQ(parallax->getChildrenCount(), 0u);
  EXPECT_EQ(parallax->getParallaxArray()->count, 0u);
}

TEST_F(Parallax, RemovingChildrenDropsTheirRecords) {
  CCParallaxNode* parallax = CCParallaxNode::create();
  CCNode* a = CCNode::create();
  CCNode* b = CCNode::create();
  parallax->addChild(a, 0, CCPoint(1, 1), CCPoint(0, 0));
  parallax->addChild(b, 0, CCPoint(1, 1), CCPoint(0, 0));
  parallax->removeChild(a, true);
  ASSERT_EQ(parallax->getParallaxArray()->count, 1u);
  // The remaining record moves up to index 0, so the array has no gap.
  EXPECT_EQ(static_cast<CCPointObject*>(parallax->getParallaxArray()->items[0])->getChild(), b);
  parallax->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(parallax->getParallaxArray()->count, 0u);
  EXPECT_EQ(parallax->getChildrenCount(), 0u);
}

TEST_F(Parallax, AChildThatHasAParentGetsNoRecord) {
  CCParallaxNode* parallax = CCParallaxNode::create();
  CCNode* elsewhere = CCNode::create();
  CCNode* child = CCNode::create();
  elsewhere->addChild(child);
  parallax->addChild(child, 0, CCPoint(1, 1), CCPoint(0, 0));
  EXPECT_EQ(parallax->getParallaxArray()->count, 0u);

  CCNode* own = CCNode::create();
  parallax->addChild(own, 0, CCPoint(1, 1), CCPoint(0, 0));
  // By now the parent of own is the parallax node itself, so the second add is turned away like
  // the one above.
  parallax->addChild(own, 0, CCPoint(1, 1), CCPoint(0, 0));
  EXPECT_EQ(parallax->getParallaxArray()->count, 1u) << "adding a child twice keeps one record";
}

}  // namespace
}  // namespace cocos2d
