/*
 * Tests the slider and the loading bar over images written to a scratch folder. Touches given in
 * world points go through the slider's touch handlers, and the percent, the events and the placing
 * of the ball and progress image are read back. The two widgets treat a percent out of range
 * differently: the slider clamps it, the loading bar ignores it. Both are also switched to
 * nine-slice drawing and cloned, and the loading bar is drawn and compared by pixel regions.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetImages.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::testing {
namespace {

using ui::LoadingBar;
using ui::Slider;

// A 20 × 4 image in columns: 0-3 red, 4-7 green, the rest blue.
class BandImage : public CCImage {
 public:
  BandImage() {
    const int width = 20, height = 4;
    auto* pixels = new unsigned char[width * height * 4];
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &pixels[(y * width + x) * 4];
        // The bands differ in colour so that a drawn strip shows which columns were kept and
        // whether they were mirrored.
        p[0] = x < 4 ? 255 : 0;
        p[1] = x >= 4 && x < 8 ? 255 : 0;
        p[2] = x >= 8 ? 255 : 0;
        p[3] = 255;
      }
    }
    // The array is handed to the image here, so this constructor does not delete it.
    adoptPixels(pixels, width, height, false);
  }
};

// Writes down the percent at each event, in order. An event of another type leaves \"?\" in place
// of the space, so it shows up when the string is compared.
class PercentJournal : public CCObject {
 public:
  std::string seen;
  void onPercent(CCObject* sender, ui::SliderEventType type) {
    seen +=
        std::to_string(static_cast<Slider*>(sender)->getPercent()) + (type == ui::SLIDER_PERCENTCHANGED ? " " : "?");
  }
};

class BarWidgets : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    bar_ = writeSolidImage(scratch_, "bar.png", 200, 10);
    ball_ = writeSolidImage(scratch_, "ball.png", 8, 8);
    BandImage bands;
    bands_ = scratch_.path("bands.png");
    ASSERT_TRUE(bands.saveToFile(bands_.c_str(), false));
  }

  // A touch whose location is the world point.
  CCTouch* touchAt(const CCPoint& world) {
    // getLocation turns the y axis over, so y goes in negated. The check below fails if the view
    // adds an offset of its own. The one touch object is reused, so each call overwrites the point
    // before it.
    touch_.setTouchInfo(0, world.x, -world.y);
    EXPECT_TRUE(touch_.getLocation().equals(world)) << touch_.getLocation().x << "," << touch_.getLocation().y;
    return &touch_;
  }

  ScratchFolder scratch_;
  std::string bar_;
  std::string ball_;
  std::string bands_;
  CCTouch touch_;
};

TEST_F(BarWidgets, SliderPercentFollowsTheTouchAlongTheBar) {
  Slider* slider = Slider::create();
  EXPECT_TRUE(slider->isTouchEnabled());
  slider->loadBarTexture(bar_.c_str());
  slider->loadSlidBallTextures(ball_.c_str(), ball_.c_str(), ball_.c_str());
  ASSERT_FLOAT_EQ(slider->getBarLength(), 200.0f);
  // The bar is 200 long and centred on x = 300, so it spans 200 to 400 and a touch at its centre
  // means 50 percent.
  const CCPoint at(300, 40);
  slider->setPosition(at);
  PercentJournal journal;
  slider->addEventListenerSlider(&journal, sliderpercentchangedselector(PercentJournal::onPercent));

  ASSERT_TRUE(slider->onTouchBegan(touchAt(at), nullptr));
  EXPECT_EQ(slider->getPercent(), 50);
  EXPECT_TRUE(slider->getSlidBallPressedRenderer()->isVisible());
  // The percent is (x + 100) / 200 * 100, clamped and cut to a whole number: 60 gives 80, 120
  // gives 110 and so 100, and -0.5 gives 49.75 and so 49. The touch is 300 above the bar, so
  // height plays no part once dragging has begun.
  for (auto [x, want] : {std::pair{-100.0f, 0}, {60.0f, 80}, {120.0f, 100}, {120.0f, 100}, {-0.5f, 49}}) {
    slider->onTouchMoved(touchAt(CCPoint(at.x + x, at.y + 300)), nullptr);
    EXPECT_EQ(slider->getPercent(), want) << x;
  }
  // The first 50 comes from the touch beginning, and the repeated 100 shows that a move is
  // reported even when the percent stays the same.
  EXPECT_EQ(journal.seen, "50 0 80 100 100 49 ");
  slider->onTouchEnded(touchAt(at), nullptr);
  EXPECT_TRUE(slider->getSlidBallNormalRenderer()->isVisible());

  // Outside the bar a touch does not begin.
  EXPECT_FALSE(slider->onTouchBegan(touchAt(CCPoint(at.x + 101, at.y)), nullptr));
  EXPECT_EQ(journal.seen, "50 0 80 100 100 49 ");
}

TEST_F(BarWidgets, SliderClampsAndPlacesTheBallAndProgress) {
  Slider* slider = Slider::create();
  slider->loadBarTexture(bar_.c_str());
  slider->loadProgressBarTexture(bar_.c_str());
  // 25 comes last because the ball and progress checks below rely on it.
  for (auto [given, want] : {std::pair{150, 100}, {-5, 0}, {25, 25}}) {
    slider->setPercent(given);
    EXPECT_EQ(slider->getPercent(), want) << given;
  }
  // 25 percent of 200 is 50, measured from the left end at -100, which puts the ball at -50. The
  // progress image stays at the left end and is cut to 50 wide.
  EXPECT_TRUE(slider->getSlidBallRenderer()->getPosition().equals(CCPoint(-50, 0)));
  auto* progress = static_cast<CCSprite*>(slider->getProgressBarRenderer());
  EXPECT_FLOAT_EQ(progress->getTextureRect().size.width, 50.0f);
  EXPECT_TRUE(progress->getPosition().equals(CCPoint(-100, 0)));

  // A bar of no length moves nothing.
  Slider* bare = Slider::create();
  bare->setPercent(30);
  // The touch is still accepted, but without a length there is no percent to work out, so 30
  // stays.
  EXPECT_TRUE(bare->onTouchBegan(touchAt(CCPoint(0, 0)), nullptr));
  EXPECT_EQ(bare->getPercent(), 30);
  bare->onTouchMoved(touchAt(CCPoint(5, 0)), nullptr);
  EXPECT_EQ(bare->getPercent(), 30);
}

TEST_F(BarWidgets, SliderNineSliceSizesAndInsets) {
  Slider* slider = Slider::create();
  slider->setCapInsetsBarRenderer(CCRect(1, 1, 2, 2));
  slider->setScale9Enabled(true);
  EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
  // While nine-slice drawing is on, a request to follow the image size is refused.
  slider->ignoreContentAdaptWithSize(true);
  EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
  slider->loadBarTexture(bar_.c_str());
  auto* nine = dynamic_cast<extension::CCScale9Sprite*>(slider->getVirtualRenderer());
  ASSERT_NE(nine, nullptr);
  // The load gives the bar no insets; asking again does.
  EXPECT_TRUE(nine->getCapInsets().equals(CCRectZero));
  slider->setCapInsetsBarRenderer(slider->getCapInsetBarRenderer());
  EXPECT_TRUE(nine->getCapInsets().equals(CCRect(1, 1, 2, 2)));

  slider->loadProgressBarTexture(bar_.c_str());
  slider->setSize(CCSize(120, 10));
  slider->setPercent(50);
  EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(120, 10)));
  auto* progress = static_cast<extension::CCScale9Sprite*>(slider->getProgressBarRenderer());
  // A nine-slice progress bar is resized instead of cut: 50 percent of the 120 set above is 60.
  EXPECT_FLOAT_EQ(progress->getPreferredSize().width, 60.0f);

  slider->setScale9Enabled(false);
  // Switching back brings back the earlier adaptation, so the slider takes the image's 200 by 10
  // again and drops the 120 by 10.
  EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize());
  EXPECT_TRUE(slider->getSize().equals(CCSize(200, 10)));

  auto* copy = dynamic_cast<Slider*>(slider->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getPercent(), 50);
  EXPECT_EQ(copy->getBarFileName(), bar_);
  EXPECT_FLOAT_EQ(copy->getBarLength(), 200.0f);
}

TEST_F(BarWidgets, SliderFrameMissingFromTheCacheLeavesTheBar) {
  Slider* slider = Slider::create();
  slider->loadBarTexture(bar_.c_str());
  slider->loadBarTexture("no such frame", ui::UI_TEX_TYPE_PLIST);
  slider->loadProgressBarTexture("no such frame", ui::UI_TEX_TYPE_PLIST);
  slider->loadSlidBallTextureNormal("no such frame", ui::UI_TEX_TYPE_PLIST);
  EXPECT_TRUE(slider->getContentSize().equals(CCSize(200, 10)));
  slider->setPercent(10);
  // 10 percent of 200 from -100 is -80, so the failed load left the bar's length alone.
  EXPECT_TRUE(slider->getSlidBallRenderer()->getPosition().equals(CCPoint(-80, 0)));
}

TEST_F(BarWidgets, LoadingBarIgnoresOutOfRangeAndLengthlessPercents) {
  LoadingBar* bar = LoadingBar::create();
  EXPECT_FALSE(bar->isTouchEnabled());
  EXPECT_EQ(bar->getPercent(), 100);
  // With no image the bar has no length, and the percent is not even stored.
  bar->setPercent(30);
  EXPECT_EQ(bar->getPercent(), 100);

  bar->loadTexture(bar_.c_str());
  EXPECT_TRUE(bar->getSize().equals(CCSize(200, 10)));
  for (int ignored : {150, -1}) {
    bar->setPercent(ignored);
    EXPECT_EQ(bar->getPercent(), 100) << ignored;
  }
  bar->setPercent(40);
  auto* sprite = static_cast<CCSprite*>(bar->getVirtualRenderer());
  // 40 percent of 200 is 80.
  EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 80.0f);
  // A new image is cut to the percent already set.
  bar->loadTexture(bar_.c_str());
  EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 80.0f);
}

TEST_F(BarWidgets, LoadingBarNineSliceWidthFollowsThePercent) {
  LoadingBar* bar = LoadingBar::create();
  bar->loadTexture(bar_.c_str());
  bar->setPercent(60);
  // Insets and size are set before the switch, and the nine-slice sprite made by it has to pick up
  // both: 60 percent of 300 is 180.
  bar->setCapInsets(CCRect(2, 2, 4, 4));
  bar->setSize(CCSize(300, 20));
  bar->setScale9Enabled(true);
  auto* nine = dynamic_cast<extension::CCScale9Sprite*>(bar->getVirtualRenderer());
  ASSERT_NE(nine, nullptr);
  EXPECT_FLOAT_EQ(bar->getTotalLength(), 300.0f);
  EXPECT_FLOAT_EQ(nine->getPreferredSize().width, 180.0f);
  EXPECT_TRUE(nine->getCapInsets().equals(CCRect(2, 2, 4, 4)));

  auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isScale9Enabled());
  EXPECT_EQ(copy->getPercent(), 60);
}

TEST_F(BarWidgets, LoadingBarDrawsItsPercentFromEitherEnd) {
  LoadingBar* bar = LoadingBar::create();
  bar->loadTexture(bands_.c_str());
  // Centred on 16, the 20 by 4 image covers x from 6 to 26 and y from 14 to 18. At 40 percent, 8
  // columns remain, which are the red and green bands with no blue.
  bar->setPosition(CCPoint(16, 16));
  bar->setPercent(40);
  draw(bar);
  EXPECT_TRUE(regionIs(6, 14, 4, 4, kRed));
  EXPECT_TRUE(regionIs(10, 14, 4, 4, kGreen));
  EXPECT_TRUE(regionIs(14, 14, 12, 4, kClear));

  // Anchored at the right end and mirrored: the cut keeps the image's left part.
  bar->setDirection(ui::LoadingBarTypeRight);
  draw(bar);
  // The strip now ends at x = 26 and runs inwards: red outermost from 22, green from 18, and the
  // 12 columns to the left stay empty.
  EXPECT_TRUE(regionIs(6, 14, 12, 4, kClear));
  EXPECT_TRUE(regionIs(18, 14, 4, 4, kGreen));
  EXPECT_TRUE(regionIs(22, 14, 4, 4, kRed));
  EXPECT_TRUE(static_cast<CCSprite*>(bar->getVirtualRenderer())->isFlipX());
}

TEST_F(BarWidgets, RegisteredUnderTheirClassNames) {
  // A dynamic_cast of null is null, so this fails both for a name that is not registered and for
  // one that makes another class.
  EXPECT_NE(dynamic_cast<Slider*>(cocostudio::ObjectFactory::shared()->create("Slider")), nullptr);
  EXPECT_NE(dynamic_cast<LoadingBar*>(cocostudio::ObjectFactory::shared()->create("LoadingBar")), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
