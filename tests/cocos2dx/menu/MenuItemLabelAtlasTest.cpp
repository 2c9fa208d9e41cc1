/*
 * Draws a label item over a two-cell character map and checks its size and pixels as its text and
 * enabled state change.
 */
#include <gtest/gtest.h>

#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d::testing {
namespace {

using LabelItem = DrawTest;

// A label item over a character-map label: two white 1 × 1 cells from '0'.
TEST_F(LabelItem, CharacterMapLabelTakesNewTextAndGreysOut) {
  const GLubyte white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  CCTexture2D* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 2, 1, CCSize(2, 1)));
  // Smoothed sampling could blend cell edges at scale 8 and upset the exact comparison.
  texture->setAliasTexParameters();
  CCLabelAtlas* label = new CCLabelAtlas();
  ASSERT_TRUE(label->initWithString("0", texture, 1, 1, '0'));
  label->autorelease();
  texture->release();

  CCMenuItemLabel* item = CCMenuItemLabel::create(label);
  EXPECT_FLOAT_EQ(item->getContentSize().width, 1);
  // The text goes through the item, not the label, so that the item's own size follows it from 1
  // to 3.
  item->setString("010");
  EXPECT_STREQ(label->getString(), "010");
  EXPECT_FLOAT_EQ(item->getContentSize().width, 3);

  // 3 × 1 points at scale 8 around (16, 16): x 4..28, y 12..20.
  item->setPosition(CCPoint(16, 16));
  item->setScale(8);
  draw(item);
  EXPECT_TRUE(regionIs(4, 12, 24, 8, kWhite));
  EXPECT_TRUE(regionIs(0, 0, 4, 4, kClear));

  item->setEnabled(false);
  draw(item);
  EXPECT_TRUE(regionIs(4, 12, 24, 8, Pixel{126, 126, 126, 255}));
  // The label's colour from before it was disabled has to come back, so the item must remember it.
  item->setEnabled(true);
  draw(item);
  EXPECT_TRUE(regionIs(4, 12, 24, 8, kWhite));
}

}  // namespace
}  // namespace cocos2d::testing
