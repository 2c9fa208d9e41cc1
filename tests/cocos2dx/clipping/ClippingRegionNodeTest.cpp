/*
 * Draws clipping nodes into the fixture's view and reads pixels back to see which part of their
 * children shows. Each drawing test builds one or two region nodes, fills them with layers as
 * large as the view, draws once and compares blocks of pixels with the expected colour. The GL
 * scissor test is checked too: it must be off after a clipped draw and unchanged after a draw by a
 * node that does not clip.
 */
#include <gtest/gtest.h>

#include "cocos2dx/clipping/CCClippingRegionNode.h"
#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/layer/CCLayer.h"

namespace cocos2d::testing {
namespace {

class ClippingRegion : public DrawTest {
 protected:
  // Covers the whole view, so a pixel that stays clear was cut away by a region and not missed by
  // the layer.
  static CCLayerColor* full(const ccColor4B& color) { return CCLayerColor::create(color, float(kSize), float(kSize)); }
};

TEST_F(ClippingRegion, CreateWithARectTakesItsSize) {
  CCClippingRegionNode* region = CCClippingRegionNode::create(CCRect(1, 2, 10, 12));
  EXPECT_FLOAT_EQ(region->getContentSize().width, 10);
  EXPECT_FLOAT_EQ(region->getContentSize().height, 12);
  EXPECT_TRUE(region->isClippingEnabled());
  EXPECT_FLOAT_EQ(CCClippingRegionNode::create()->getClippingRegion().size.width, 0);
}

TEST_F(ClippingRegion, ChildrenShowOnlyInsideTheRegion) {
  CCClippingRegionNode* region = CCClippingRegionNode::create(CCRect(8, 8, 16, 16));
  region->addChild(full(ccc4(0, 255, 0, 255)));
  draw(region);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kGreen));
  EXPECT_TRUE(regionIs(0, 0, 8, kSize, kClear));
  EXPECT_TRUE(regionIs(24, 0, 8, kSize, kClear));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ClippingRegion, DisabledClippingDrawsLikeAPlainNode) {
  CCClippingRegionNode* region = CCClippingRegionNode::create(CCRect(8, 8, 16, 16));
  region->setClippingEnabled(false);
  region->addChild(full(ccc4(0, 255, 0, 255)));
  // The caller's own scissor covers the whole view, so it cuts nothing and only shows whether the
  // node touches the switch.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kSize, kSize);
  draw(region);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor test is left alone";
  glDisable(GL_SCISSOR_TEST);
  EXPECT_TRUE(regionIs(0, 0, kSize, kSize, kGreen));
}

TEST_F(ClippingRegion, InnerRegionGivesTheOuterRectangleBack) {
  CCClippingRegionNode* outer = CCClippingRegionNode::create(CCRect(0, 0, 16, float(kSize)));
  // The inner region lies beside the outer one without overlap, so intersecting the two would
  // leave nothing red.
  CCClippingRegionNode* inner = CCClippingRegionNode::create(CCRect(16, 0, 16, float(kSize)));
  inner->addChild(full(ccc4(255, 0, 0, 255)));
  outer->addChild(inner, 0);
  // Order 1 draws this layer after the inner region, so blue shows whether the outer rectangle
  // came back.
  outer->addChild(full(ccc4(0, 0, 255, 255)), 1);
  draw(outer);
  EXPECT_TRUE(regionIs(0, 0, 16, kSize, kBlue)) << "the later sibling is clipped by the outer region again";
  EXPECT_TRUE(regionIs(16, 0, 16, kSize, kRed)) << "the inner region replaced the outer one while it drew";
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(ClippingRegion, ScaledRegionOriginIsScaledOnce) {
  // At (4, 4) with scale 2, the region (2, 2, 4, 4) covers (8, 8) to (16, 16).
  CCClippingRegionNode* region = CCClippingRegionNode::create(CCRect(2, 2, 4, 4));
  region->setPosition(CCPoint(4, 4));
  region->setAnchorPoint(CCPoint(0, 0));
  region->setScale(2);
  // The fill undoes its parent: 0.5 cancels the scale of 2, and 4 + 2 * -2 puts its corner at the
  // view's origin.
  CCLayerColor* fill = full(ccc4(0, 255, 0, 255));
  fill->setScale(0.5f);
  fill->setAnchorPoint(CCPoint(0, 0));
  fill->setPosition(CCPoint(-2, -2));
  region->addChild(fill);
  CCNode* root = CCNode::create();
  root->addChild(region);
  draw(root);
  EXPECT_TRUE(regionIs(8, 8, 8, 8, kGreen));
  EXPECT_TRUE(regionIs(16, 16, 8, 8, kClear));
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kClear));
}

}  // namespace
}  // namespace cocos2d::testing
