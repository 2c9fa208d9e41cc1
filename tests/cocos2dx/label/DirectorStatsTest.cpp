/*
 * Runs the director's main loop over a small headless view and checks the statistics labels
 * through the pixels read back and the texture cache. Time comes from a virtual clock that
 * frames() advances by a sixtieth of a second before each loop, so the figures do not depend on
 * the speed of the machine. The last test leaves the labels aside and checks that the director's
 * purge also empties the font configuration cache.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cocos2dx/label/CCBMFontConfiguration.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A global, because the clock given to the director is a plain function and can carry no state of
// its own.
double clockSeconds = 0;

bool readVirtualClock(cc_timeval* now) {
  // Splits the time into whole seconds and microseconds: 100.25 becomes 100 and 250000.
  now->tv_sec = static_cast<int64_t>(std::floor(clockSeconds));
  now->tv_usec = static_cast<int32_t>(std::lround((clockSeconds - std::floor(clockSeconds)) * 1000000.0));
  return true;
}

// The director over a 96 x 96 headless view with the 2D projection and an empty scene.
class DirectorStats : public EngineTest {
 protected:
  DirectorStats() : EngineTest(96, 96) {}

  // The virtual clock is in place before the session makes the director.
  void SetUp() override {
    clockSeconds = 100;
    CCDirector::setClock(readVirtualClock);
    // An ASSERT that fails in the base SetUp only leaves that function, so this stops here before
    // director_ is used.
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    director_->setProjection(kCCDirectorProjection2D);
    director_->runWithScene(CCScene::create());
  }

  void TearDown() override {
    // The session ends first, so the director keeps the virtual clock until it has been torn down.
    EngineTest::TearDown();
    CCDirector::setClock(nullptr);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      clockSeconds += 1.0 / 60;
      director_->mainLoop();
    }
  }

  // Pixels brighter than the black clear colour in the rectangle (GL coordinates, y up).
  int litPixels(int x, int y, int width, int height) const {
    std::vector<std::uint8_t> rgba = gl_->readPixels(x, y, width, height);
    int lit = 0;
    // Each pixel is four bytes, and only the first, red, is tested; the clear colour is black, so
    // a value above 0 means that something was drawn.
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 0 ? 1 : 0;
    return lit;
  }
};

TEST_F(DirectorStats, LabelsShowFrameRateSecondsPerFrameAndDraws) {
  director_->setDisplayStats(true);
  // 40 frames at 1/60 second are about 0.67 seconds.
  frames(40);  // past half a second: the labels have been updated once

  CCTexture2D* map = CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getPixelsWide(), 256u);
  EXPECT_EQ(map->getPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
  // The map has a 16-bit format of its own, while the default for other textures must not stay
  // changed.
  EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888) << "restored";

  // Glyphs fill rows 9 to 22 of each 32-pixel cell. The frame-rate label sits
  // at the origin, seconds per frame 17 points up, draws 34 points up.
  EXPECT_GT(litPixels(0, 10, 48, 12), 0) << "frame rate \"60.0\"";
  EXPECT_GT(litPixels(0, 27, 60, 12), 0) << "seconds per frame";
  // The rectangles start 10 rows above each label: 0 + 10, 17 + 10 and 34 + 10. Cells are 12 wide,
  // so the three blanks of "   0" cover x 0 to 35 and the digit starts at 36.
  EXPECT_EQ(litPixels(0, 44, 36, 12), 0) << "the draw count \"   0\" is padded with blank cells";
  EXPECT_GT(litPixels(36, 44, 12, 12), 0) << "its last digit";
  EXPECT_EQ(litPixels(60, 0, 36, 96), 0) << "nothing right of the labels";
  EXPECT_EQ(g_uNumberOfDraws, 0u) << "reset every frame";
}

TEST_F(DirectorStats, TheCharacterMapIsMadeByTheFirstFrameThatShowsIt) {
  CCTextureCache* textures = CCTextureCache::sharedTextureCache();
  frames(2);
  EXPECT_EQ(textures->textureForKey("cc_fps_images"), nullptr) << "statistics off: nothing made";
  director_->setDisplayStats(true);
  frames(1);
  CCTexture2D* map = textures->textureForKey("cc_fps_images");
  ASSERT_NE(map, nullptr);
  frames(1);
  EXPECT_EQ(textures->textureForKey("cc_fps_images"), map) << "made once";
  director_->setContentScaleFactor(2.0f);
  EXPECT_EQ(textures->textureForKey("cc_fps_images"), nullptr) << "a new scale drops it";
  frames(1);
  EXPECT_NE(textures->textureForKey("cc_fps_images"), nullptr) << "and the next frame makes it again";
  director_->setContentScaleFactor(1.0f);
}

TEST_F(DirectorStats, NothingIsDrawnWithTheDisplayOff) {
  director_->setDisplayStats(false);
  // As many frames as in the label test, enough to pass the first label update. The scene is
  // empty, so a lit pixel could only come from the labels.
  frames(40);
  EXPECT_EQ(litPixels(0, 0, 96, 96), 0);
}

TEST_F(DirectorStats, PurgingCachedDataDropsFontConfigurations) {
  ScratchFolder scratch;
  const std::string font = scratch.write("f.fnt", bytesOf("common lineHeight=4\n"));
  CCBMFontConfiguration* before = loadFntConfiguration(font.c_str());
  ASSERT_NE(before, nullptr);
  // Keeps the old object alive, so that the new one cannot reuse its address and look the same.
  before->retain();
  director_->purgeCachedData();
  CCBMFontConfiguration* after = loadFntConfiguration(font.c_str());
  EXPECT_NE(after, before);
  EXPECT_EQ(loadFntConfiguration(font.c_str()), after);
  before->release();
}

}  // namespace
}  // namespace cocos2d::testing
