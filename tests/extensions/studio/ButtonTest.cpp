/*
 * Tests the button's images, press look, nine-slice mode and title over two solid images of
 * different sizes. Loading an image sets the button's size unless adaptation is turned off, and
 * then the image is stretched to the size given. Pressing is driven through setFocused, and its
 * look depends on whether a pressed image has loaded. Switching nine-slice mode replaces the
 * renderers, so the tests fetch them again after each switch.
 */
#include <gtest/gtest.h>

#include "WidgetImages.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::testing {
namespace {

using ui::Button;

constexpr Pixel kWhite = {255, 255, 255, 255};
constexpr Pixel kPressedGrey = {166, 166, 166, 255};

// Buttons over images the test writes, drawn into the 32 × 32 view.
class ButtonTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    normal_ = writeSolidImage(scratch_, "normal.png", 100, 40);
    pressed_ = writeSolidImage(scratch_, "pressed.png", 50, 20);
  }

  // Packs both scales into a point so that one equals call compares them together.
  static CCPoint scaleOf(CCNode* node) { return CCPoint(node->getScaleX(), node->getScaleY()); }

  ScratchFolder scratch_;
  std::string normal_;
  std::string pressed_;
};

TEST_F(ButtonTest, NormalImageSizesTheButtonOrIsStretchedToIt) {
  Button* button = Button::create();
  EXPECT_TRUE(button->isTouchEnabled());
  EXPECT_EQ(button->getContentSize().width, 0.0f);
  button->loadTextureNormal(normal_.c_str());
  EXPECT_TRUE(button->getSize().equals(CCSize(100, 40)));
  EXPECT_TRUE(button->getContentSize().equals(CCSize(100, 40)));
  EXPECT_TRUE(button->isNormalTextureLoaded());

  button->ignoreContentAdaptWithSize(false);
  button->setSize(CCSize(200, 40));
  // A 100 by 40 image stretched to 200 by 40 is scaled by 2 and 1, while the content size stays
  // that of the image.
  EXPECT_TRUE(scaleOf(button->getNormalRenderer()).equals(CCPoint(2.0f, 1.0f)));
  EXPECT_TRUE(button->getContentSize().equals(CCSize(100, 40)));
}

TEST_F(ButtonTest, ImagesThatDoNotLoadLeaveTheRendererAndDoNotCountAsLoaded) {
  Button* button = Button::create();
  button->loadTextureNormal(normal_.c_str());
  button->loadTextureNormal(scratch_.path("missing.png").c_str());
  EXPECT_TRUE(button->getContentSize().equals(CCSize(100, 40)));
  button->loadTexturePressed("no such frame", ui::UI_TEX_TYPE_PLIST);
  // The file exists, but 7 is not a type the loader handles, so the disabled image does not count
  // as loaded.
  button->loadTextureDisabled(normal_.c_str(), static_cast<ui::TextureResType>(7));
  EXPECT_FALSE(button->isPressedTextureLoaded());
  EXPECT_FALSE(button->isDisabledTextureLoaded());
  // The name and type are recorded even when the load fails, so a stored file name does not show
  // that an image is there; the loaded flag does.
  EXPECT_EQ(button->getPressedFileName(), "no such frame");
  EXPECT_EQ(button->getPressedTextureType(), ui::UI_TEX_TYPE_PLIST);

  // Without a loaded pressed image the press grows the normal image.
  button->setFocused(true);
  EXPECT_TRUE(scaleOf(button->getNormalRenderer()).equals(CCPoint(1.1f, 1.1f)));
  button->setFocused(false);
  EXPECT_TRUE(scaleOf(button->getNormalRenderer()).equals(CCPoint(1.0f, 1.0f)));
}

TEST_F(ButtonTest, PressedNineSliceButtonDrawsTintedAndReleaseRestoresIt) {
  Button* button = Button::create();
  button->setScale9Enabled(true);
  button->loadTextureNormal(normal_.c_str());
  // Centred on 16, the button covers 8 to 24 on both axes. The checked region starts one pixel
  // inside, which keeps edge pixels out of the comparison.
  button->setSize(CCSize(16, 16));
  button->setPosition(CCPoint(16, 16));
  draw(button);
  EXPECT_TRUE(regionIs(9, 9, 14, 14, kWhite));
  EXPECT_TRUE(regionIs(0, 0, 32, 6, kClear));

  button->setFocused(true);
  // No pressed image was loaded, so the press is drawn from the normal image, darkened.
  EXPECT_EQ(button->getBrightStyle(), ui::BRIGHT_HIGHLIGHT);
  draw(button);
  EXPECT_TRUE(regionIs(9, 9, 14, 14, kPressedGrey, 2));

  button->setFocused(false);
  draw(button);
  EXPECT_TRUE(regionIs(9, 9, 14, 14, kWhite));
}

TEST_F(ButtonTest, NineSliceSwitchKeepsTheEarlierAdaptationAndRebuildsOnlyOnChange) {
  Button* button = Button::create();
  button->loadTextures(normal_.c_str(), pressed_.c_str(), "");
  CCNode* plain = button->getNormalRenderer();
  // The mode is already off, so the same renderer must remain. A pointer taken earlier stays valid
  // only when nothing changes.
  button->setScale9Enabled(false);
  EXPECT_EQ(button->getNormalRenderer(), plain);

  button->setFocused(true);
  button->setScale9Enabled(true);
  // The switch also ends the pressed look, although the button was focused just before.
  EXPECT_EQ(button->getBrightStyle(), ui::BRIGHT_NORMAL);
  EXPECT_NE(dynamic_cast<extension::CCScale9Sprite*>(button->getNormalRenderer()), nullptr);
  EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
  // Refused while nine-slice mode is on, because the size then comes from setSize.
  button->ignoreContentAdaptWithSize(true);
  EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
  button->setSize(CCSize(60, 30));
  auto* nine = static_cast<extension::CCScale9Sprite*>(button->getNormalRenderer());
  EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(60, 30)));

  button->setScale9Enabled(false);
  EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
  EXPECT_NE(dynamic_cast<CCSprite*>(button->getNormalRenderer()), nullptr);
  // The 60 by 30 is dropped for the image's own size, and the pressed image is still loaded after
  // the renderers have been replaced.
  EXPECT_TRUE(button->getSize().equals(CCSize(100, 40)));
  EXPECT_TRUE(button->isPressedTextureLoaded());
}

TEST_F(ButtonTest, TitleStaysCentredAndItsColourIsShownNotStored) {
  Button* button = Button::create();
  button->loadTextureNormal(normal_.c_str());
  button->setAnchorPoint(CCPointZero);
  // The title sits at the middle of the 100 by 40 button, (50, 20), even with the anchor at the
  // corner.
  EXPECT_TRUE(button->getTitleRenderer()->getPosition().equals(CCPoint(50, 20)));

  button->setTitleText("go");
  button->setTitleColor(ccc3(255, 0, 0));
  const ccColor3B stored = button->getTitleColor();
  EXPECT_EQ(stored.r, 255);
  EXPECT_EQ(stored.g, 0);
  // The label's own colour stays white and only its displayed colour turns red, so code that wants
  // the title colour has to ask the button.
  EXPECT_EQ(button->getTitleRenderer()->getColor().g, 255);
  EXPECT_EQ(button->getTitleRenderer()->getDisplayedColor().g, 0);

  auto* copy = dynamic_cast<Button*>(button->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getTitleText(), "go");
  EXPECT_EQ(copy->getTitleColor().g, 0);
  EXPECT_EQ(copy->getTitleRenderer()->getDisplayedColor().r, 255);
  // The clone has to pass the colour on to its own label too; copying the stored value alone would
  // leave the title white.
  EXPECT_EQ(copy->getTitleRenderer()->getDisplayedColor().g, 0);
  EXPECT_TRUE(copy->getSize().equals(CCSize(100, 40)));
}

TEST_F(ButtonTest, FactoryMakesButtons) {
  CCObject* made = cocostudio::ObjectFactory::shared()->create("Button");
  // The assertion ends the test when the object is null or of another class, so the static_cast
  // below runs only on a real Button.
  ASSERT_NE(dynamic_cast<Button*>(made), nullptr);
  EXPECT_EQ(static_cast<Button*>(made)->getDescription(), "Button");
}

}  // namespace
}  // namespace cocos2d::testing
