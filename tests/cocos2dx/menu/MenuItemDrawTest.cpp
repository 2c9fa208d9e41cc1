/*
 * Draws menu items through the shared drawing fixture and compares blocks of pixels with the
 * expected colours. Each test builds an item, places and scales it so that its edges fall on whole
 * pixels, then changes its state and draws again. Label, image and font items are covered,
 * including ones whose image or character map cannot be loaded. The font test also changes static
 * defaults shared by the whole process, so it puts them back at its end.
 */
#include <gtest/gtest.h>

#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d::testing {
namespace {

using LabelItem = DrawTest;

// A label item over a character-map label: two white 1 × 1 cells from '0'.
TEST_F(LabelItem, CharacterMapLabelTakesNewTextAndGreysOut) {
  const GLubyte white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  CCTexture2D* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 2, 1, CCSize(2, 1)));
  // Nearest sampling keeps cell colours unblended at scale 8, which the exact pixel comparison
  // relies on.
  texture->setAliasTexParameters();
  CCLabelAtlas* label = new CCLabelAtlas();
  ASSERT_TRUE(label->initWithString("0", texture, 1, 1, '0'));
  label->autorelease();
  // Gives up the reference from new once the label has been set up with the texture.
  texture->release();

  CCMenuItemLabel* item = CCMenuItemLabel::create(label);
  EXPECT_FLOAT_EQ(item->getContentSize().width, 1);
  item->setString("010");
  EXPECT_STREQ(label->getString(), "010");
  // The item takes its size from the label: three characters of width 1 make 3.
  EXPECT_FLOAT_EQ(item->getContentSize().width, 3);

  // 3 × 1 points at scale 8 around (16, 16): x 4..28, y 12..20.
  item->setPosition(CCPoint(16, 16));
  item->setScale(8);
  draw(item);
  EXPECT_TRUE(regionIs(4, 12, 24, 8, kWhite));
  EXPECT_TRUE(regionIs(0, 0, 4, 4, kClear));

  item->setEnabled(false);
  draw(item);
  // The disabled item tints its label with 126 in each colour channel; on white cells the tint
  // shows unchanged.
  EXPECT_TRUE(regionIs(4, 12, 24, 8, Pixel{126, 126, 126, 255}));
  item->setEnabled(true);
  draw(item);
  EXPECT_TRUE(regionIs(4, 12, 24, 8, kWhite));
}

}  // namespace
}  // namespace cocos2d::testing

namespace cocos2d::testing {
namespace {

using ImageItem = DrawTest;

// 8 × 8 images at scale 2 around (16, 16): x and y 8..24.
CCMenuItemImage* placed(CCMenuItemImage* item) {
  item->setPosition(CCPoint(16, 16));
  item->setScale(2);
  return item;
}

TEST_F(ImageItem, ShowsTheImageOfItsState) {
  CCMenuItemImage* item = placed(CCMenuItemImage::create(
      spriteFixture("red.png").c_str(), spriteFixture("blue.png").c_str(), spriteFixture("green.png").c_str()));
  // The content size is that of the normal image and does not include the scale of 2.
  EXPECT_FLOAT_EQ(item->getContentSize().width, 8);
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kRed));
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kClear));
  item->selected();
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kBlue));
  // The selection ends before the item is disabled, so the green image can only come from the
  // disabled state.
  item->unselected();
  item->setEnabled(false);
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kGreen));
}

TEST_F(ImageItem, FramesReplaceImagesAndMissingFilesGiveNone) {
  CCMenuItemImage* item = placed(CCMenuItemImage::create(spriteFixture("red.png").c_str(), nullptr));
  item->selected();
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kRed)) << "no selected image: the normal one stays";

  CCTexture2D* blue = texture("blue.png");
  ASSERT_NE(blue, nullptr);
  item->setSelectedSpriteFrame(CCSpriteFrame::createWithTexture(blue, CCRect(0, 0, 8, 8)));
  // Selected once more after the image changed, so that the item chooses again among its images,
  // now with a blue one to show.
  item->selected();
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kBlue));

  // Files that cannot be loaded still give an item, only one without images: its width is 0 and
  // selecting it draws nothing.
  CCMenuItemImage* missing = placed(CCMenuItemImage::create("no-such-image.png", "nor-this.png"));
  EXPECT_EQ(missing->getNormalImage(), nullptr);
  EXPECT_FLOAT_EQ(missing->getContentSize().width, 0);
  missing->selected();
  EXPECT_EQ(draw(missing), 0u);

  CCMenuItemImage* empty = CCMenuItemImage::create();
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  EXPECT_TRUE(empty->isEnabled());
}

}  // namespace
}  // namespace cocos2d::testing

namespace cocos2d::testing {
namespace {

using FontItem = DrawTest;

TEST_F(FontItem, AtlasFontShowsItsTextFromTheCharacterMap) {
  // Has to come before the item is created, because the item then finds this texture in the cache;
  // smoothed sampling would blend the edges of the enlarged cells.
  ASSERT_NE(texture("digits.png"), nullptr) << "cached with nearest sampling for the item";
  CCMenuItemAtlasFont* item = CCMenuItemAtlasFont::create("10", spriteFixture("digits.png").c_str(), 4, 4, '0');
  // Two characters of 4 × 4 make 8 × 4.
  EXPECT_FLOAT_EQ(item->getContentSize().width, 8);
  EXPECT_FLOAT_EQ(item->getContentSize().height, 4);
  ASSERT_NE(dynamic_cast<CCLabelAtlas*>(item->getLabel()), nullptr);
  // With the anchor in the corner the text starts exactly at (8, 8), and at scale 2 each character
  // covers 8 pixels: the first x 8..16, the second 16..24.
  item->setAnchorPoint(CCPoint(0, 0));
  item->setPosition(CCPoint(8, 8));
  item->setScale(2);
  draw(item);
  EXPECT_TRUE(regionIs(8, 8, 8, 8, kBlue)) << "'1' first";
  EXPECT_TRUE(regionIs(16, 8, 8, 8, kRed));

  CCMenuItemAtlasFont* missing = CCMenuItemAtlasFont::create("10", "no-such-map.png", 4, 4, '0');
  EXPECT_NE(missing->getLabel(), nullptr) << "the label is kept whatever its map";
  EXPECT_EQ(draw(missing), 0u);
}

TEST_F(FontItem, NewItemsTakeTheDefaultsOfTheMomentAndKeepThem) {
  // Both defaults are saved here and restored in the last lines, since later tests in the same
  // process would otherwise see the changed ones. The name is copied into a string because the
  // setter may replace the text behind the pointer.
  const unsigned int size = CCMenuItemFont::fontSize();
  const std::string name = CCMenuItemFont::fontName();
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(name, "Marker Felt");

  CCMenuItemFont* big = CCMenuItemFont::create("Play");
  CCMenuItemFont::setFontSize(20);
  CCMenuItemFont* small = CCMenuItemFont::create("Play");
  // Only items created after the change take the new size, so the first one stays at 32.
  EXPECT_EQ(big->fontSizeObj(), 32u);
  EXPECT_EQ(small->fontSizeObj(), 20u);
  auto* smallLabel = dynamic_cast<CCLabelTTF*>(small->getLabel());
  ASSERT_NE(smallLabel, nullptr);
  EXPECT_FLOAT_EQ(smallLabel->getFontSize(), 20);
  EXPECT_STREQ(smallLabel->getString(), "Play");
  EXPECT_LT(small->getContentSize().height, big->getContentSize().height);

  // The item's own font: the label is made again with the same text.
  small->setFontSizeObj(32);
  auto* remade = dynamic_cast<CCLabelTTF*>(small->getLabel());
  ASSERT_NE(remade, nullptr);
  // From here the old label is only compared by address, since the item has let go of it.
  EXPECT_NE(remade, smallLabel);
  EXPECT_STREQ(remade->getString(), "Play");
  // Same text, font and size as the other item again, hence the same height.
  EXPECT_FLOAT_EQ(small->getContentSize().height, big->getContentSize().height);
  small->setFontNameObj("Helvetica");
  EXPECT_STREQ(small->fontNameObj(), "Helvetica");
  EXPECT_STREQ(dynamic_cast<CCLabelTTF*>(small->getLabel())->getFontName(), "Helvetica");

  // A disabled item stays grey in its new font, and gets its colour back.
  small->getLabel()->setColor(ccc3(255, 0, 0));
  small->setEnabled(false);
  // The label is replaced while the item is disabled. The new one must turn grey while red stays
  // the remembered colour; remembering the grey instead would leave the label grey once enabled.
  small->setFontSizeObj(24);
  EXPECT_TRUE(ccc3BEqual(small->getLabel()->getColor(), ccc3(126, 126, 126)));
  small->setEnabled(true);
  EXPECT_TRUE(ccc3BEqual(small->getLabel()->getColor(), ccc3(255, 0, 0)));

  CCMenuItemFont::setFontSize(size);
  CCMenuItemFont::setFontName(name.c_str());
}

}  // namespace
}  // namespace cocos2d::testing
