// Clipping nodes drawn into framebuffers other than the screen: a grid's
// grab, a render texture, a grid transition's. Each has a stencil of its own
// and counts its clips from its bottom bit; where one has no stencil, the
// clip is not applied there, and nothing else is drawn in its place.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cocos2dx/clipping/CCClippingNode.h"
#include "cocos2dx/draw/CCDrawNode.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/effects/CCActionPageTurn3D.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/transitions/CCTransitionPageTurn.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

using Pixel = HeadlessGL::Pixel;

constexpr int kWidth = 48;
constexpr int kHeight = 32;

const Pixel kBlue = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255}, kBlack = {0, 0, 0, 255};

// The colour channels, within a tolerance; the view's alpha is left aside.
bool nearColour(Pixel actual, Pixel expected) {
  actual[3] = expected[3] = 255;
  return HeadlessGL::near(actual, expected, 3);
}

std::string shown(const Pixel& p) {
  return "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

CCDrawNode* rectangle(float x0, float y0, float x1, float y1) {
  CCDrawNode* shape = CCDrawNode::create();
  const CCPoint corners[4] = {CCPoint(x0, y0), CCPoint(x1, y0), CCPoint(x1, y1), CCPoint(x0, y1)};
  shape->drawPolygon(corners, 4, ccc4f(1, 1, 1, 1), 0, ccc4f(1, 1, 1, 1));
  return shape;
}

// A render texture over the whole window that draws its children every frame.
CCRenderTexture* autoDrawn(CCNode* child, bool stencil) {
  CCRenderTexture* texture =
      stencil ? CCRenderTexture::create(kWidth, kHeight, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES)
              : CCRenderTexture::create(kWidth, kHeight);
  texture->setPosition(CCPoint(kWidth / 2, kHeight / 2));
  texture->setAutoDraw(true);
  texture->setClearFlags(GL_COLOR_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0));
  texture->addChild(child);
  return texture;
}

// The GL as one that offers no packed depth-stencil buffer, until the
// director gathers its facts again.
void forgetPackedDepthStencil() {
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  CCConfiguration::GPUInfo info;
  info.vendor = configuration->getCString("gl.vendor", "");
  info.renderer = configuration->getCString("gl.renderer", "");
  info.version = configuration->getCString("gl.version", "");
  info.maxTextureSize = configuration->getMaxTextureSize();
  info.maxTextureUnits = configuration->getMaxTextureUnits();
  std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const std::string name = "GL_OES_packed_depth_stencil";
  for (size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name))
    extensions.erase(at, name.size());
  info.extensions = extensions;
  configuration->applyGPUInfo(info);
}

class ClippingOffscreen : public EngineTest {
 protected:
  ClippingOffscreen() : EngineTest(kWidth, kHeight) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(kWidth, kHeight, kResolutionExactFit);
    director_->setProjection(kCCDirectorProjection2D);
  }

  void restart() {
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }

 public:
  // A blue layer over the window and, above it, a clipping node whose stencil
  // is the right half and whose child is a green band from x 16 to 40: from
  // 16 to 24 the band lies inside the clip's bounds but outside its stencil.
  static CCNode* content() {
    CCNode* node = CCNode::create();
    node->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), kWidth, kHeight));
    CCClippingNode* clip = CCClippingNode::create(rectangle(24, 0, kWidth, kHeight));
    CCLayerColor* band = CCLayerColor::create(ccc4(0, 255, 0, 255), 24, kHeight);
    band->setPosition(CCPoint(16, 0));
    clip->addChild(band);
    node->addChild(clip);
    return node;
  }

  void runScene(CCNode* node) {
    CCScene* scene = CCScene::create();
    scene->addChild(node);
    director_->runWithScene(scene);
  }

  // A page turn from a scene of the content; long enough that the page has
  // hardly turned in the frames drawn.
  void turnPageFromContent() {
    runScene(content());
    frames(2);
    CCScene* next = CCScene::create();
    next->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), kWidth, kHeight));
    director_->replaceScene(CCTransitionPageTurn::create(1000, next, false));
  }

  // Grid actions that move no vertex: the grab is shown as it was drawn.
  void runUnderGrid(CCActionInterval* action) {
    CCNode* node = content();
    runScene(node);
    node->runAction(action);
  }

  void frames(int count) { RunLoop::main().runFrames(count); }

  // Outside the band, in the band outside the stencil, in the band and the stencil.
  void expectContent(const Pixel& bandOutsideStencil) {
    const Pixel outside = gl_->pixel(4, 16), clipped = gl_->pixel(20, 16), shownBand = gl_->pixel(30, 16);
    EXPECT_TRUE(nearColour(outside, kBlue)) << "outside the band " << shown(outside);
    EXPECT_TRUE(nearColour(clipped, bandOutsideStencil)) << "in the band, outside the stencil " << shown(clipped);
    EXPECT_TRUE(nearColour(shownBand, kGreen)) << "in the band and the stencil " << shown(shownBand);
  }
};

TEST_F(ClippingOffscreen, ClipsHoldInEveryTargetThatHasAStencil) {
  struct Case {
    const char* target;
    std::function<void(ClippingOffscreen*)> show;
  };
  const Case cases[] = {
      {"the screen", [](ClippingOffscreen* t) { t->runScene(content()); }},
      {"a render texture with a stencil", [](ClippingOffscreen* t) { t->runScene(autoDrawn(content(), true)); }},
      {"CCWaves", [](ClippingOffscreen* t) { t->runUnderGrid(CCWaves::create(100, CCSize(4, 4), 1, 0, true, true)); }},
      {"CCShaky3D", [](ClippingOffscreen* t) { t->runUnderGrid(CCShaky3D::create(100, CCSize(4, 4), 0, false)); }},
      {"CCRipple3D",
       [](ClippingOffscreen* t) { t->runUnderGrid(CCRipple3D::create(100, CCSize(4, 4), CCPoint(24, 16), 10, 1, 0)); }},
      {"CCPageTurn3D", [](ClippingOffscreen* t) { t->runUnderGrid(CCPageTurn3D::create(1000, CCSize(4, 4))); }},
      {"CCTransitionPageTurn", [](ClippingOffscreen* t) { t->turnPageFromContent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_NO_FATAL_FAILURE(restart());
    CapturedStdout log;
    c.show(this);
    frames(4);
    expectContent(kBlue);
    EXPECT_EQ(log.text().find("has no stencil"), std::string::npos) << log.text();
  }
}

TEST_F(ClippingOffscreen, WhereTheTargetHasNoStencilTheClipIsNotAppliedAndSaidOnce) {
  struct Case {
    const char* target;
    std::function<void(ClippingOffscreen*)> show;
    const char* line;
  };
  const Case cases[] = {
      {"a render texture without a stencil", [](ClippingOffscreen* t) { t->runScene(autoDrawn(content(), false)); },
       "the render texture of 48 x 32 points has no stencil"},
      {"a grid action on a GL without a packed depth-stencil buffer",
       [](ClippingOffscreen* t) {
         forgetPackedDepthStencil();
         t->runUnderGrid(CCTiledGrid3DAction::create(100, CCSize(4, 4)));
       },
       "a grid action (such as CCWaves3D) draws its node into a texture that has no stencil"},
      {"a page turn on a GL without a packed depth-stencil buffer",
       [](ClippingOffscreen* t) {
         forgetPackedDepthStencil();
         t->turnPageFromContent();
       },
       "a grid on a whole scene (a grid transition such as CCTransitionPageTurn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_NO_FATAL_FAILURE(restart());
    CapturedStdout log;
    c.show(this);
    frames(4);
    expectContent(kGreen);
    EXPECT_EQ(occurrences(log.text(), c.line), 1) << log.text();
  }
}

// A render texture drawn inside clipping nodes clips what it holds with its
// own stencil, from its bottom bit, as it does on the scene itself; the outer
// clips still clip the render texture's picture, and hold again after it.
TEST_F(ClippingOffscreen, ARenderTextureInsideClipsClipsWithItsOwnStencil) {
  for (int outerClips : {0, 1, 3}) {
    SCOPED_TRACE(outerClips);
    ASSERT_NO_FATAL_FAILURE(restart());
    CCNode* root = CCNode::create();
    CCNode* parent = root;
    // Each outer clip leaves out the window's two leftmost columns.
    for (int i = 0; i < outerClips; ++i) {
      CCClippingNode* clip = CCClippingNode::create(rectangle(2, 0, kWidth, kHeight));
      parent->addChild(clip);
      parent = clip;
    }
    parent->addChild(autoDrawn(content(), true));
    // Drawn after the render texture, under the same clips: a red band over the bottom rows.
    CCLayerColor* after = CCLayerColor::create(ccc4(255, 0, 0, 255), kWidth, 4);
    parent->addChild(after);
    runScene(root);
    frames(3);
    const Pixel clipped = gl_->pixel(20, 16), band = gl_->pixel(30, 16), inside = gl_->pixel(4, 16);
    EXPECT_TRUE(nearColour(clipped, kBlue)) << "in the band, outside the inner stencil " << shown(clipped);
    EXPECT_TRUE(nearColour(band, kGreen)) << shown(band);
    EXPECT_TRUE(nearColour(inside, kBlue)) << shown(inside);
    const Pixel edge = gl_->pixel(0, 16), afterEdge = gl_->pixel(0, 1), afterInside = gl_->pixel(20, 1);
    EXPECT_TRUE(nearColour(edge, outerClips > 0 ? kBlack : kBlue)) << "left of the outer clips " << shown(edge);
    EXPECT_TRUE(nearColour(afterEdge, outerClips > 0 ? kBlack : Pixel{255, 0, 0, 255})) << shown(afterEdge);
    EXPECT_TRUE(nearColour(afterInside, {255, 0, 0, 255})) << shown(afterInside);
    EXPECT_EQ(CCClippingNode::currentStencilLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  }
}

// Clips nested in a render texture, itself in a grid's grab, inside a clip on
// the screen: every level clips in its own target.
TEST_F(ClippingOffscreen, NestedClipsInARenderTextureInAGridInAClip) {
  // Inside: the content's clip wrapped in a second one that keeps the upper half.
  CCNode* inner = content();
  CCClippingNode* upper = CCClippingNode::create(rectangle(0, 16, kWidth, kHeight));
  CCNode* clipOfContent = static_cast<CCNode*>(inner->getChildren()->objectAtIndex(1));
  clipOfContent->retain();
  inner->removeChild(clipOfContent, false);
  upper->addChild(clipOfContent);
  clipOfContent->release();
  inner->addChild(upper);

  CCNode* gridded = CCNode::create();
  gridded->addChild(autoDrawn(inner, true));
  CCClippingNode* outer = CCClippingNode::create(rectangle(2, 0, kWidth, kHeight));
  outer->addChild(gridded);
  runScene(outer);
  gridded->runAction(CCWaves::create(100, CCSize(4, 4), 1, 0, true, true));
  frames(4);

  struct Case {
    int x, y;
    Pixel want;
  };
  for (const Case& c :
       {Case{30, 24, kGreen}, Case{30, 8, kBlue}, Case{20, 24, kBlue}, Case{8, 24, kBlue}, Case{0, 24, kBlack}}) {
    const Pixel p = gl_->pixel(c.x, c.y);
    EXPECT_TRUE(nearColour(p, c.want)) << c.x << "," << c.y << " " << shown(p);
  }
}

}  // namespace
}  // namespace cocos2d::testing

namespace cocos2d::testing {
namespace {

// Begins a render texture as it is drawn, and leaves it begun.
class LeavesBegun : public CCNode {
 public:
  static LeavesBegun* create(CCRenderTexture* texture) {
    auto* node = new LeavesBegun();
    node->init();
    node->texture_ = texture;
    node->autorelease();
    return node;
  }
  void visit() override {
    if (armed) texture_->begin();
    armed = false;
  }
  bool armed = false;

 private:
  CCRenderTexture* texture_ = nullptr;
};

// A render texture left begun inside a clip's content, or inside a grid's
// subtree, is ended at the frame's end; the next frame clips and draws on the
// screen as before.
TEST_F(ClippingOffscreen, ARenderTextureLeftBegunInsideAClipOrAGridLeavesTheNextFrameWhole) {
  for (bool underGrid : {false, true}) {
    SCOPED_TRACE(underGrid ? "under a grid" : "in a clip");
    ASSERT_NO_FATAL_FAILURE(restart());
    CCRenderTexture* texture = CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
    texture->retain();
    LeavesBegun* leaver = LeavesBegun::create(texture);
    CCNode* node = content();
    CCNode* clip = static_cast<CCNode*>(node->getChildren()->objectAtIndex(1));
    (underGrid ? node : clip)->addChild(leaver);
    runScene(node);
    if (underGrid) node->runAction(CCWaves::create(100, CCSize(4, 4), 1, 0, true, true));
    // The screen shows black behind the band until after the frame left begun.
    auto* background = static_cast<CCLayerColor*>(node->getChildren()->objectAtIndex(0));
    background->setColor(ccc3(0, 0, 0));
    frames(2);
    CapturedStdout log;
    leaver->armed = true;
    frames(1);
    EXPECT_EQ(CCClippingNode::currentStencilLayer(), -1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    background->setColor(ccc3(0, 0, 255));
    frames(1);
    expectContent(kBlue);
    EXPECT_EQ(occurrences(log.text(), "begin() had no endToLua() by the end of the frame"), 1);
    texture->release();
  }
}

}  // namespace
}  // namespace cocos2d::testing
