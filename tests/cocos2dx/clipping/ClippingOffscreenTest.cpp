// Clipping nodes drawn into framebuffers that have no stencil: a grid's grab
// and a render texture made without a depth-stencil format. The clip is not
// applied there, and nothing else is drawn in its place.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cocos2dx/clipping/CCClippingNode.h"
#include "cocos2dx/draw/CCDrawNode.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/transitions/CCTransitionPageTurn.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

using Pixel = HeadlessGL::Pixel;

constexpr int kWidth = 48;
constexpr int kHeight = 32;

// The colour channels, within a tolerance; the view's alpha is left aside.
bool nearColour(Pixel actual, Pixel expected) {
  actual[3] = expected[3] = 255;
  return HeadlessGL::near(actual, expected, 3);
}

std::string shown(const Pixel& p) {
  return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

class ClippingOffscreen : public EngineTest {
 protected:
  ClippingOffscreen() : EngineTest(kWidth, kHeight) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(kWidth, kHeight, kResolutionExactFit);
    director_->setProjection(kCCDirectorProjection2D);
  }

  // A blue layer over the window and, above it, a clipping node whose stencil
  // is the right half and whose child is a green band from x 16 to 40.
  static CCNode* content() {
    CCNode* node = CCNode::create();
    node->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), kWidth, kHeight));
    CCDrawNode* stencil = CCDrawNode::create();
    const CCPoint half[4] = {CCPoint(24, 0), CCPoint(kWidth, 0), CCPoint(kWidth, kHeight), CCPoint(24, kHeight)};
    stencil->drawPolygon(half, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(1, 1, 1, 1));
    CCClippingNode* clip = CCClippingNode::create(stencil);
    CCLayerColor* band = CCLayerColor::create(ccc4(0, 255, 0, 255), 24, kHeight);
    band->setPosition(CCPoint(16, 0));
    clip->addChild(band);
    node->addChild(clip);
    return node;
  }

  void frames(int count) { RunLoop::main().runFrames(count); }
};

TEST_F(ClippingOffscreen, OutsideTheStencilTheLayerKeepsItsColourWhereTheTargetHasNoStencil) {
  struct Case {
    const char* target;
    std::function<void(CCDirector*)> show;
    const char* line;
  };
  const Case cases[] = {
      {"a grid action's grab",
       [](CCDirector* director) {
         CCScene* scene = CCScene::create();
         CCNode* node = content();
         scene->addChild(node);
         // A plain tiled grid deforms nothing: the grab is shown as it was drawn.
         node->runAction(CCTiledGrid3DAction::create(100, CCSize(4, 4)));
         director->runWithScene(scene);
       },
       "a grid action (such as CCWaves3D) draws its node into a texture that has no stencil"},
      {"a page-turn transition",
       [](CCDirector* director) {
         CCScene* first = CCScene::create();
         first->addChild(content());
         director->runWithScene(first);
         RunLoop::main().runFrames(2);
         CCScene* next = CCScene::create();
         next->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), kWidth, kHeight));
         // Long enough that the page has hardly turned in the frames drawn.
         director->replaceScene(CCTransitionPageTurn::create(1000, next, false));
       },
       "a grid on a whole scene (a grid transition such as CCTransitionPageTurn"},
      {"a render texture without a stencil",
       [](CCDirector* director) {
         CCScene* scene = CCScene::create();
         CCRenderTexture* texture = CCRenderTexture::create(kWidth, kHeight);
         texture->setPosition(CCPoint(kWidth / 2, kHeight / 2));
         texture->setAutoDraw(true);
         texture->setClearFlags(GL_COLOR_BUFFER_BIT);
         texture->addChild(content());
         scene->addChild(texture);
         director->runWithScene(scene);
       },
       "the render texture of 48 x 32 points has no stencil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    CapturedStdout log;
    c.show(director_);
    frames(4);
    const Pixel outside = gl_->pixel(4, 16);
    EXPECT_TRUE(nearColour(outside, {0, 0, 255, 255})) << "outside the stencil and the band " << shown(outside);
    const Pixel band = gl_->pixel(30, 16);
    EXPECT_TRUE(nearColour(band, {0, 255, 0, 255})) << "in the stencil and the band " << shown(band);
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, c.line), 1) << text;
  }
}

// On the screen, and in a render texture made with a stencil, the clip holds:
// the band shows only in the stencil's half.
TEST_F(ClippingOffscreen, AStencilThereClipsAsOnTheScreen) {
  struct Case {
    const char* target;
    std::function<CCNode*()> make;
  };
  const Case cases[] = {
      {"the screen", [] { return content(); }},
      {"a render texture with a stencil",
       [] {
         CCRenderTexture* texture =
             CCRenderTexture::create(kWidth, kHeight, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
         texture->setPosition(CCPoint(kWidth / 2, kHeight / 2));
         texture->setAutoDraw(true);
         texture->setClearFlags(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
         texture->addChild(content());
         return static_cast<CCNode*>(texture);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
    CapturedStdout log;
    CCScene* scene = CCScene::create();
    scene->addChild(c.make());
    director_->runWithScene(scene);
    frames(2);
    EXPECT_TRUE(nearColour(gl_->pixel(20, 16), {0, 0, 255, 255})) << shown(gl_->pixel(20, 16));
    EXPECT_TRUE(nearColour(gl_->pixel(30, 16), {0, 255, 0, 255})) << shown(gl_->pixel(30, 16));
    EXPECT_EQ(log.text().find("has no stencil"), std::string::npos);
  }
}

}  // namespace
}  // namespace cocos2d::testing
