// A grid's grab holds the window at its full pixel resolution whatever the
// content scale, so a grid that moves nothing shows what the screen shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cocos2dx/clipping/CCClippingRegionNode.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {
namespace {

// At 96 by 64 pixels the window is twice the 48 by 32 design size set in the test, so one point
// covers two pixels each way.
constexpr int kPixelsWide = 96;
constexpr int kPixelsHigh = 64;

class GridContentScale : public EngineTest {
 protected:
  GridContentScale() : EngineTest(kPixelsWide, kPixelsHigh) {}

  // At scale 2: stripes half a point wide (one pixel) and a clipping region,
  // whose scissor box the view sets in pixels.
  static CCNode* picture() {
    CCNode* root = CCNode::create();
    root->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), 48, 32));
    // Stripe i covers x from i to i + 0.5 points, which is pixel column 2i, and leaves column 2i +
    // 1 blue. A grab at point resolution would have to merge the two columns.
    for (int i = 0; i < 16; ++i) {
      CCLayerColor* stripe = CCLayerColor::create(ccc4(255, 255, 255, 255), 0.5f, 8);
      stripe->setPosition(CCPoint(float(i), 0));
      root->addChild(stripe);
    }
    // The region spans 16 to 48 by 32 to 48 in pixels. The green layer inside it is as large as
    // the whole picture, so a lost or wrongly scaled scissor box shows at once.
    CCClippingRegionNode* region = CCClippingRegionNode::create(CCRect(8, 16, 16, 8));
    region->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255), 48, 32));
    root->addChild(region);
    return root;
  }
};

TEST_F(GridContentScale, AGridThatMovesNothingShowsTheScreensPictureAtScale2) {
  gl_->glView()->setDesignResolutionSize(48, 32, kResolutionExactFit);
  director_->setContentScaleFactor(2);
  director_->setProjection(kCCDirectorProjection2D);

  CCScene* scene = CCScene::create();
  CCNode* root = picture();
  scene->addChild(root);
  director_->runWithScene(scene);
  RunLoop::main().runFrames(2);
  const std::vector<std::uint8_t> screen = gl_->readPixels(0, 0, kPixelsWide, kPixelsHigh);
  // These checks prove that the picture has one-pixel detail and a clipped area before the
  // comparison relies on it.
  ASSERT_TRUE(HeadlessGL::near(gl_->pixel(0, 8), {255, 255, 255, 255})) << "a stripe covers pixel column 0";
  ASSERT_TRUE(HeadlessGL::near(gl_->pixel(1, 8), {0, 0, 255, 255})) << "and not column 1";
  ASSERT_TRUE(HeadlessGL::near(gl_->pixel(20, 40), {0, 255, 0, 255})) << "the region shows";

  // The action lasts 100 seconds so that it is still running after three frames.
  root->runAction(CCTiledGrid3DAction::create(100, CCSize(4, 4)));
  RunLoop::main().runFrames(3);
  // Without an active grid the second reading would be a plain drawing and would match for the
  // wrong reason.
  ASSERT_TRUE(root->getGrid() != nullptr && root->getGrid()->isActive());
  const std::vector<std::uint8_t> grid = gl_->readPixels(0, 0, kPixelsWide, kPixelsHigh);
  int differing = 0;
  for (size_t i = 0; i < screen.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      // Alpha is not compared, and a colour channel may be off by 2 for rounding.
      if (std::abs(int(screen[i + c]) - int(grid[i + c])) > 2) {
        if (differing++ < 5)
          ADD_FAILURE() << "pixel " << (i / 4) % kPixelsWide << "," << (i / 4) / kPixelsWide << " differs";
        break;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace cocos2d::testing
