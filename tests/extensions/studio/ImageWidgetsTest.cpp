/*
 * Checks how image-backed widgets size themselves, what they draw with and what a copy keeps. The
 * tests write solid images of known size into a scratch folder, load them by path and compare the
 * widget's own size with the size and scale of its renderers. Source sizes differ wherever a
 * mix-up would otherwise go unnoticed. Nothing is drawn, so the results rest on getters alone.
 */
#include <gtest/gtest.h>

#include "WidgetImages.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/gui/ImageView.h"

namespace cocos2d::testing {
namespace {

using ui::CheckBox;
using ui::ImageView;

class ImageWidgets : public SpriteTest {
 protected:
  ScratchFolder scratch_;
};

TEST_F(ImageWidgets, ImageViewTakesItsImageSizeOrStretchesIt) {
  const std::string wide = writeSolidImage(scratch_, "wide.png", 64, 32);
  ImageView* view = ImageView::create();
  EXPECT_FALSE(view->isTouchEnabled());
  view->loadTexture(wide.c_str());
  EXPECT_TRUE(view->getSize().equals(CCSize(64, 32)));
  EXPECT_TRUE(view->getContentSize().equals(CCSize(64, 32)));

  // With adapting off, the given size stands and the renderer is scaled to fill it: 128 / 64 = 2
  // across and 128 / 32 = 4 down.
  view->ignoreContentAdaptWithSize(false);
  view->setSize(CCSize(128, 128));
  EXPECT_FLOAT_EQ(view->getVirtualRenderer()->getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(view->getVirtualRenderer()->getScaleY(), 4.0f);

  // A frame the cache lacks leaves the image as it was.
  view->loadTexture("no such frame", ui::UI_TEX_TYPE_PLIST);
  EXPECT_TRUE(view->getContentSize().equals(CCSize(64, 32)));
  EXPECT_EQ(view->getTextureType(), ui::UI_TEX_TYPE_PLIST);
}

TEST_F(ImageWidgets, ImageViewNineSliceModeAdaptsFlipsAndRestores) {
  const std::string wide = writeSolidImage(scratch_, "wide.png", 64, 32);
  ImageView* view = ImageView::create();
  view->loadTexture(wide.c_str());
  view->setTextureRect(CCRect(0, 0, 8, 8));
  EXPECT_TRUE(view->getVirtualRenderer()->getContentSize().equals(CCSize(8, 8)));
  // Loading the same file again drops the 8 x 8 rect and goes back to the whole image.
  view->loadTexture(wide.c_str());
  EXPECT_TRUE(view->getVirtualRenderer()->getContentSize().equals(CCSize(64, 32)));

  // Switching mode exchanges the renderer for one of another class, so it has to be fetched again
  // afterwards.
  view->setScale9Enabled(true);
  EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
  auto* nine = dynamic_cast<extension::CCScale9Sprite*>(view->getVirtualRenderer());
  ASSERT_NE(nine, nullptr);
  view->setSize(CCSize(40, 20));
  EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(40, 20)));
  // Here a texture rect picks the source pixels only; the size set on the widget stays.
  view->setTextureRect(CCRect(0, 0, 8, 8));
  EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(40, 20)));

  // Flipping writes the scale outright instead of negating it, so 3 becomes -1 and not -3.
  nine->setScaleX(3.0f);
  view->setFlipX(true);
  EXPECT_FLOAT_EQ(nine->getScaleX(), -1.0f);

  view->setScale9Enabled(false);
  EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
  EXPECT_NE(dynamic_cast<CCSprite*>(view->getVirtualRenderer()), nullptr);
  EXPECT_TRUE(view->getSize().equals(CCSize(64, 32)));
}

TEST_F(ImageWidgets, CheckBoxBackgroundSizesItAndTheCrossDoesNot) {
  const std::string box = writeSolidImage(scratch_, "box.png", 32, 32);
  const std::string cross = writeSolidImage(scratch_, "cross.png", 48, 48);
  CheckBox* check = CheckBox::create();
  EXPECT_TRUE(check->isTouchEnabled());
  EXPECT_FALSE(check->getSelectedState());
  EXPECT_FALSE(check->getFrontCrossRenderer()->isVisible());
  // The cross is larger than the box on purpose: a widget sized by its cross would report 48.
  check->loadTextures(box.c_str(), box.c_str(), cross.c_str(), box.c_str(), cross.c_str());
  EXPECT_TRUE(check->getSize().equals(CCSize(32, 32)));

  check->ignoreContentAdaptWithSize(false);
  check->setSize(CCSize(64, 16));
  EXPECT_TRUE(check->getContentSize().equals(CCSize(32, 32)));
  // The cross is stretched from its own 48 pixels to the widget's width of 64, not by the
  // background's factor of 2.
  EXPECT_FLOAT_EQ(check->getFrontCrossRenderer()->getScaleX(), 64.0f / 48.0f);
}

TEST_F(ImageWidgets, CheckBoxStateLooksAndClone) {
  const std::string box = writeSolidImage(scratch_, "box.png", 32, 32);
  CheckBox* check = CheckBox::create();
  check->loadTextures(box.c_str(), box.c_str(), box.c_str(), box.c_str(), box.c_str());
  check->setSelectedState(true);
  EXPECT_TRUE(check->getFrontCrossRenderer()->isVisible());

  // Dimming moves a selected box to its disabled pair of images; the selection itself is kept.
  check->setBright(false);
  EXPECT_FALSE(check->getFrontCrossRenderer()->isVisible());
  EXPECT_TRUE(check->getFrontCrossDisabledRenderer()->isVisible());
  EXPECT_TRUE(check->getBackGroundDisabledRenderer()->isVisible());
  // Bright again, the selected box shows its cross at once.
  check->setBright(true);
  EXPECT_TRUE(check->getFrontCrossRenderer()->isVisible());
  EXPECT_FALSE(check->getFrontCrossDisabledRenderer()->isVisible());
  EXPECT_TRUE(check->getBackGroundRenderer()->isVisible());

  auto* copy = dynamic_cast<CheckBox*>(check->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->getSelectedState());
  EXPECT_EQ(copy->getFrontCrossFileName(), box);
  EXPECT_TRUE(copy->getContentSize().equals(CCSize(32, 32)));
}

}  // namespace
}  // namespace cocos2d::testing
