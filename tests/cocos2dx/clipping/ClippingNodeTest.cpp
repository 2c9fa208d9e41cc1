/*
 * Draws small scenes through clipping nodes and reads back which columns of the view turned green.
 * Most tests build a white block as the stencil and a green block over the whole view as the
 * content, so the green area shows exactly where clipping let content through. The rest check what
 * the node does with its stencil: passing on enter and exit, releasing it, refusing one that would
 * lead back to the node, and switching its shader program. Several tests also check that drawing
 * leaves the GL stencil state as it was.
 */
#include <gtest/gtest.h>

#include "cocos2dx/clipping/CCClippingNode.h"
#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

class Clipping : public DrawTest {
 protected:
  // The block covers the view's full height, so tests only have to reason about x: it fills from x
  // to x + width.
  static CCLayerColor* block(const ccColor4B& color, float x, float width) {
    CCLayerColor* layer = CCLayerColor::create(color, width, float(kSize));
    layer->setPosition(CCPoint(x, 0));
    return layer;
  }

  // The whole view in green, clipped by the node.
  static CCClippingNode* clipGreen(CCNode* stencil) {
    CCClippingNode* clip = CCClippingNode::create(stencil);
    clip->addChild(block(ccc4(0, 255, 0, 255), 0, float(kSize)));
    return clip;
  }

  // Meant to follow a draw: the stencil test is off, all eight bits are writable again, and the
  // current layer is back at -1, its value outside any clip.
  void expectStencilStateLeftAlone() {
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(integer(GL_STENCIL_WRITEMASK) & 0xFF, 0xFF);
    EXPECT_EQ(CCClippingNode::currentStencilLayer(), -1);
  }

  GLint integer(GLenum name) const {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
  }
};

TEST_F(Clipping, SurfaceHasEightStencilBits) {
  // The node itself is discarded; the bit count is read only after a clipping node has been
  // created.
  CCClippingNode::create();
  EXPECT_EQ(CCClippingNode::stencilBits(), 8);
}

TEST_F(Clipping, ChildrenShowOnlyInsideTheStencilOrOutsideWhenInverted) {
  for (bool inverted : {false, true}) {
    CCClippingNode* clip = clipGreen(block(ccc4(255, 255, 255, 255), 0, 12));
    clip->setInverted(inverted);
    draw(clip);
    // The stencil covers x 0 to 12. The two regions together fill the view, so a clip that is off
    // by one column fails on one side.
    EXPECT_TRUE(regionIs(0, 0, 12, kSize, inverted ? kClear : kGreen)) << "inverted " << inverted;
    EXPECT_TRUE(regionIs(12, 0, kSize - 12, kSize, inverted ? kGreen : kClear)) << "inverted " << inverted;
    expectStencilStateLeftAlone();
  }
}

TEST_F(Clipping, WithoutAVisibleStencilNothingOrEverything) {
  struct Case {
    bool stencil, stencilVisible, inverted;
    Pixel everywhere;
  };
  // A missing stencil and an invisible one count alike as an empty stencil: nothing shows, or
  // everything when inverted.
  for (const Case& c : {Case{false, true, false, kClear}, Case{false, true, true, kGreen},
                        Case{true, false, false, kClear}, Case{true, false, true, kGreen}}) {
    CCNode* stencil = c.stencil ? block(ccc4(255, 255, 255, 255), 0, 12) : nullptr;
    if (stencil != nullptr) stencil->setVisible(c.stencilVisible);
    CCClippingNode* clip = clipGreen(stencil);
    clip->setInverted(c.inverted);
    draw(clip);
    EXPECT_TRUE(regionIs(0, 0, kSize, kSize, c.everywhere)) << c.stencil << c.stencilVisible << c.inverted;
  }
}

TEST_F(Clipping, EightNestedLevelsClipAndANinthDrawsUnderThem) {
  // Level k clips to x < 32 - 2k; the ninth level (x < 16) has no bit left.
  CCNode* root = CCNode::create();
  CCNode* parent = root;
  for (int level = 0; level < 9; ++level) {
    // With a view 32 wide, level 7 keeps x below 18 and level 8, the ninth, would keep x below 16.
    // Green reaching 18 shows that eight levels clip and that the ninth leaves its content drawn
    // under them.
    CCClippingNode* clip = CCClippingNode::create(block(ccc4(255, 255, 255, 255), 0, float(kSize - 2 * level)));
    parent->addChild(clip);
    parent = clip;
  }
  parent->addChild(block(ccc4(0, 255, 0, 255), 0, float(kSize)));
  draw(root);
  EXPECT_TRUE(regionIs(0, 0, 18, kSize, kGreen));
  EXPECT_TRUE(regionIs(18, 0, kSize - 18, kSize, kClear));
  expectStencilStateLeftAlone();
}

TEST_F(Clipping, NestedLevelsIntersect) {
  CCClippingNode* outer = CCClippingNode::create(block(ccc4(255, 255, 255, 255), 0, 20));
  // The inner stencil spans 10 to 32 and the outer one 0 to 20, so only 10 to 20 lies in both.
  CCClippingNode* inner = clipGreen(block(ccc4(255, 255, 255, 255), 10, 22));
  outer->addChild(inner);
  draw(outer);
  EXPECT_TRUE(regionIs(0, 0, 10, kSize, kClear));
  EXPECT_TRUE(regionIs(10, 0, 10, kSize, kGreen));
  EXPECT_TRUE(regionIs(20, 0, 12, kSize, kClear));
}

// The order of the three draws matters: the first has to run at threshold 1 before any switch,
// because a later return to 1 does not bring back the full green view.
TEST_F(Clipping, AlphaThresholdIgnoresTransparentStencilPixelsAndSwitchesTheStencilForGood) {
  // A 2 × 1 texture: transparent left, opaque right, stretched over the view.
  const GLubyte pixels[8] = {255, 255, 255, 0, 255, 255, 255, 255};
  CCTexture2D* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 2, 1, CCSize(2, 1)));
  // Nearest filtering gives each pixel the alpha of one texel, with no blend where the two halves
  // meet.
  texture->setAliasTexParameters();
  CCSprite* stencil = CCSprite::createWithTexture(texture);
  // Drops the reference held from new; the sprite keeps the texture alive for the two sprites made
  // from it below.
  texture->release();
  stencil->setAnchorPoint(CCPoint(0, 0));
  // Scaled by 16 and 32, the 2 x 1 texture fills the 32 x 32 view, its transparent texel covering
  // x 0 to 16. The zero anchor keeps its corner at the origin.
  stencil->setScaleX(16);
  stencil->setScaleY(32);
  CCSprite* stencilChild = CCSprite::createWithTexture(stencil->getTexture());
  stencilChild->setVisible(false);  // its program is switched all the same
  CCSprite* grandchild = CCSprite::createWithTexture(stencil->getTexture());
  stencilChild->addChild(grandchild);
  stencil->addChild(stencilChild);
  // Taken before the first draw, so that a later switch of program can be told apart.
  CCGLProgram* own = stencil->getShaderProgram();

  CCClippingNode* clip = clipGreen(stencil);
  EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1.0f);
  draw(clip);
  EXPECT_TRUE(regionIs(0, 0, kSize, kSize, kGreen)) << "at 1 every stencil fragment counts";
  EXPECT_EQ(stencil->getShaderProgram(), own) << "at 1 the stencil keeps its own program";

  clip->setAlphaThreshold(0.5f);
  draw(clip);
  EXPECT_TRUE(regionIs(0, 0, 16, kSize, kClear));
  EXPECT_TRUE(regionIs(16, 0, 16, kSize, kGreen));
  expectStencilStateLeftAlone();
  CCGLProgram* alphaTest = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
  // Were the two programs the same, the checks below would pass without any switch.
  ASSERT_NE(alphaTest, own);
  for (CCNode* node :
       {static_cast<CCNode*>(stencil), static_cast<CCNode*>(stencilChild), static_cast<CCNode*>(grandchild)})
    EXPECT_EQ(node->getShaderProgram(), alphaTest) << "the stencil and every descendant keep the alpha-test program";

  // Back at 1 the stencil still draws through the alpha test it was given.
  clip->setAlphaThreshold(1.0f);
  draw(clip);
  EXPECT_TRUE(regionIs(0, 0, 16, kSize, kClear));
  EXPECT_TRUE(regionIs(16, 0, 16, kSize, kGreen));
}

TEST_F(Clipping, StencilFollowsTheClippingNodesTransform) {
  CCClippingNode* clip = CCClippingNode::create(block(ccc4(255, 255, 255, 255), 0, 8));
  CCLayerColor* content = CCLayerColor::create(ccc4(0, 255, 0, 255), float(kSize), float(kSize));
  // Offset by -8 against the node's own 8, the content covers the whole view. The green edges at 8
  // and 16 therefore come from the stencil, which moved with the node from 0..8 to 8..16.
  content->setPosition(CCPoint(-8, 0));
  clip->addChild(content);
  clip->setPosition(CCPoint(8, 0));
  draw(clip);
  EXPECT_TRUE(regionIs(0, 0, 8, kSize, kClear));
  EXPECT_TRUE(regionIs(8, 0, 8, kSize, kGreen));
  EXPECT_TRUE(regionIs(16, 0, 16, kSize, kClear));
}

TEST_F(Clipping, StencilHearsEnterAndExit) {
  CCNode* stencil = CCNode::create();
  CCClippingNode* clip = CCClippingNode::create(stencil);
  clip->onEnter();
  EXPECT_TRUE(stencil->isRunning());
  clip->onExit();
  EXPECT_FALSE(stencil->isRunning());

  CCNode* other = CCNode::create();
  // The stencil is replaced after the exit. The one reference left on the old stencil is the one
  // from its creation, still waiting in the autorelease pool.
  clip->setStencil(other);
  EXPECT_EQ(clip->getStencil(), other);
  EXPECT_EQ(stencil->retainCount(), 1u) << "the old stencil is released";
}

TEST_F(Clipping, StencilThatWouldReachTheClippingNodeIsRefused) {
  CCNode* grandparent = CCNode::create();
  CCNode* parent = CCNode::create();
  grandparent->addChild(parent);
  CCNode* kept = block(ccc4(255, 255, 255, 255), 0, 12);
  CCClippingNode* clip = clipGreen(kept);
  parent->addChild(clip);
  // Another clipping node whose stencil is this one's parent.
  CCClippingNode* other = CCClippingNode::create(parent);
  CCNode* holder = CCNode::create();
  // This stencil leads back less directly: holder, its clipping node, that node's stencil
  // grandparent, then parent, then clip.
  holder->addChild(CCClippingNode::create(grandparent));

  struct Case {
    const char* name;
    CCNode* stencil;
  };
  // The clip itself has to stay the first case, since the single log line is expected there and in
  // none of the later refusals.
  for (auto [name, stencil] : {Case{"itself", clip},
                               {"its parent", parent},
                               {"an ancestor", grandparent},
                               {"a clipping node that clips with an ancestor", other},
                               {"a node holding such a clipping node", holder}}) {
    // A new capture for each case, so the count covers that case's call alone.
    CapturedStdout out;
    clip->setStencil(stencil);
    // The clipping node's mistake is said once, at the first refusal.
    EXPECT_EQ(occurrences(out.text(), "setStencil: the stencil cannot be"), stencil == clip ? 1 : 0) << name;
    EXPECT_EQ(clip->getStencil(), kept) << name;
  }

  // Entering from the top reaches the kept stencil through parent and clip, which shows that the
  // refusals left the tree and the first stencil in working order.
  grandparent->onEnter();
  EXPECT_TRUE(kept->isRunning());
  grandparent->onExit();
  draw(grandparent);
  EXPECT_TRUE(regionIs(0, 0, 12, kSize, kGreen));
  EXPECT_TRUE(regionIs(12, 0, kSize - 12, kSize, kClear));
}

TEST_F(Clipping, ClippingNodeAddedUnderItsOwnStencilStillEntersExitsAndDraws) {
  CCNode* stencil = block(ccc4(255, 255, 255, 255), 0, 12);
  CCClippingNode* clip = clipGreen(stencil);
  // Taken in later, two levels down: the walks through the stencil come back.
  CCNode* under = CCNode::create();
  stencil->addChild(under);
  // Closes the loop: clip holds stencil, stencil holds under, and under holds clip. Here it forms
  // through addChild, so the check in setStencil does not meet it.
  under->addChild(clip);

  // Runs the four lifecycle calls in the order a node receives them, each started at the clip and
  // each having to return despite the loop.
  for (void (CCNode::*event)() :
       {&CCNode::onEnter, &CCNode::onEnterTransitionDidFinish, &CCNode::onExitTransitionDidStart, &CCNode::onExit})
    (clip->*event)();
  EXPECT_FALSE(stencil->isRunning());
  EXPECT_FALSE(clip->isRunning());
  draw(clip);
  expectStencilStateLeftAlone();
  // The clip's full-width green child now also sits beneath the stencil, yet the green stops at
  // 12, so it has not widened the stencil.
  EXPECT_TRUE(regionIs(0, 0, 12, kSize, kGreen));

  // The cycle holds both nodes: broken here so both are freed.
  clip->removeFromParentAndCleanup(false);
}

}  // namespace
}  // namespace cocos2d::testing
