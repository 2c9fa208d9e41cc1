/*
 * Checks the label widgets by themselves, both by what their getters answer and, for the atlas
 * label, by the pixels drawn. The tests write a small character map or a font with its page image
 * into a scratch folder, load it into a widget, then draw the widget and compare regions of known
 * colour. The font refers to its page by name, so page.png has to be in place before the font is
 * set. Changing a widget to a bad cell size or a missing font must leave it usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "WidgetImages.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "extensions/studio/gui/LabelBMFont.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using ui::Label;
using ui::LabelAtlas;
using ui::LabelBMFont;

// Two 8 × 8 cells side by side: code start+0 red, start+1 green.
class CharMapImage : public CCImage {
 public:
  // Fills four bytes a pixel, red, green, blue and opaque alpha, row by row. The array is handed
  // to adoptPixels and is not freed here.
  CharMapImage() {
    const int width = 16, height = 8;
    auto* pixels = new unsigned char[width * height * 4];
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char* p = &pixels[(y * width + x) * 4];
        p[0] = x < 8 ? 255 : 0;
        p[1] = x < 8 ? 0 : 255;
        p[2] = 0;
        p[3] = 255;
      }
    }
    adoptPixels(pixels, width, height, false);
  }
};

// One glyph, "A", a solid 8 × 10 block of the page.
const char* const kFont =
    "info face=\"t\" size=10 padding=0,0,0,0 spacing=0,0\n"
    "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=1\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n";

class TextWidgets : public SpriteTest {
 protected:
  // The font cache outlives the fixture, so its entries are dropped while the scratch folder they
  // came from still exists.
  void TearDown() override {
    CCLabelBMFont::purgeCachedData();
    SpriteTest::TearDown();
  }

  ScratchFolder scratch_;
};

TEST_F(TextWidgets, LabelDefaultsAndFitting) {
  Label* label = Label::create();
  EXPECT_EQ(label->getFontName(), "Thonburi");
  EXPECT_EQ(label->getFontSize(), 10);
  EXPECT_FALSE(label->isTouchEnabled());
  // Until a size is set, the widget reports 10 while its renderer draws at 12, so the two getters
  // disagree on a new label.
  EXPECT_FLOAT_EQ(label->getLabelRenderer()->getFontSize(), 12.0f);

  // Three two-byte characters give a length of 6: the string length counts bytes.
  label->setText("\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(label->getStringLength(), 6);
  const CCSize natural = label->getLabelRenderer()->getContentSize();
  EXPECT_GT(natural.width, 0.0f);
  EXPECT_TRUE(label->getSize().equals(natural));

  // With a fixed size the text area follows setSize(), and the 10 × 10 set directly has no effect.
  // Going back to fitting the content clears the area to zero.
  label->ignoreContentAdaptWithSize(false);
  label->setSize(CCSize(200, 50));
  EXPECT_TRUE(label->getTextAreaSize().equals(CCSize(200, 50)));
  label->setTextAreaSize(CCSize(10, 10));
  EXPECT_TRUE(label->getTextAreaSize().equals(CCSize(200, 50)));
  label->ignoreContentAdaptWithSize(true);
  EXPECT_TRUE(label->getTextAreaSize().equals(CCSizeZero));

  label->setFontName("Sans");
  label->setFontSize(20);
  auto* copy = dynamic_cast<Label*>(label->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getStringValue(), label->getStringValue());
  EXPECT_EQ(copy->getFontSize(), 20);
  EXPECT_EQ(copy->getFontName(), "Sans");
}

TEST_F(TextWidgets, LabelAtlasDrawsNothingUntilSetPropertyAndAnEmptyStartMapIsCodeZero) {
  LabelAtlas* atlas = LabelAtlas::create();
  // Puts the widget's corner at the origin, so that the pixel regions below can be counted from
  // (0, 0).
  atlas->setAnchorPoint(CCPointZero);
  EXPECT_EQ(draw(atlas), 0u);

  CharMapImage map;
  const std::string file = scratch_.path("map.png");
  ASSERT_TRUE(map.saveToFile(file.c_str(), false));
  // Code 1 picks the second cell of the map, the green one, which shows that the cells are counted
  // from code 0. One character fills 8 × 8, and the area to its right must stay clear.
  atlas->setProperty("\x01", file, 8, 8, "");
  EXPECT_TRUE(atlas->getSize().equals(CCSize(8, 8)));
  draw(atlas);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kClear));

  auto* copy = dynamic_cast<LabelAtlas*>(atlas->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getCharMapFileName(), file);
  EXPECT_EQ(copy->getItemWidth(), 8);
}

// A cell wider than the character map is refused as a cell of 0 is: the
// widget keeps drawing what it drew, with a line. A taller cell is drawn, with
// a line of its own, and the widget answers its label's size and string.
TEST_F(TextWidgets, LabelAtlasKeepsWhatItDrewForACellWiderThanItsMap) {
  LabelAtlas* atlas = LabelAtlas::create();
  atlas->setAnchorPoint(CCPointZero);
  CharMapImage map;
  const std::string file = scratch_.path("map.png");
  ASSERT_TRUE(map.saveToFile(file.c_str(), false));
  atlas->setProperty("\x01", file, 8, 8, "");
  {
    CapturedStdout out;
    // 17 is one more than the map's width of 16, so not a single cell fits. The size, like the
    // pixels, must still be that of the 8 × 8 cell.
    atlas->setProperty("\x01", file, 17, 8, "");
    EXPECT_NE(out.text().find("is wider than its texture of 16 x 8 points"), std::string::npos) << out.text();
    EXPECT_TRUE(atlas->getSize().equals(CCSize(8, 8)));
    draw(atlas);
    EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));
  }
  CapturedStdout out;
  // Two cells of 8 make the width 16. The image fills 8 of the 12 rows of a cell, and the
  // remaining 4 repeat its bottom row, so the whole 16 × 12 is green.
  atlas->setProperty("\x01\x01", file, 8, 12, "");
  EXPECT_NE(out.text().find("cells of 8 x 12 points do not divide its image of 16 x 8 points: a cell is taller than "
                            "the image: each shows the image at its top and the image's bottom row of pixels repeated "
                            "below it"),
            std::string::npos)
      << out.text();
  EXPECT_TRUE(atlas->getSize().equals(CCSize(16, 12)));
  EXPECT_STREQ(atlas->getStringValue(), "\x01\x01");
  draw(atlas);
  EXPECT_TRUE(regionIs(0, 0, 16, 12, kGreen)) << "the map's green cell, its bottom row repeated below it";
  EXPECT_TRUE(regionIs(0, 12, 16, 4, kClear));
}

TEST_F(TextWidgets, LabelBMFontKeepsTextUntilTheFontAndSurvivesABadFont) {
  SolidImage page(16, 16, 255, 255, 255);
  ASSERT_TRUE(page.saveToFile(scratch_.path("page.png").c_str(), false));
  const std::string font = scratch_.write("t.fnt", bytesOf(kFont));

  LabelBMFont* label = LabelBMFont::create();
  // Without a font the string is kept but no glyph sprites exist yet. Setting the font lays out
  // both letters, 2 × 8 wide and 10 high.
  label->setText("AA");
  EXPECT_STREQ(label->getStringValue(), "AA");
  EXPECT_EQ(label->getLabelRenderer()->getChildrenCount(), 0u);
  label->setFntFile(font.c_str());
  EXPECT_TRUE(label->getSize().equals(CCSize(16, 10)));

  // After a failed load the label must still own a renderer that is its child, since setText() and
  // drawing go through it.
  label->setFntFile(scratch_.path("missing.fnt").c_str());
  ASSERT_NE(label->getLabelRenderer(), nullptr);
  EXPECT_EQ(label->getLabelRenderer()->getParent(), label);
  label->setText("A");
  EXPECT_STREQ(label->getStringValue(), "A");
  // No result is compared; the test passes here if drawing after the failed font returns at all.
  draw(label);
}

TEST_F(TextWidgets, FactoryKnowsTheThreeLabels) {
  for (const char* name : {"Label", "LabelAtlas", "LabelBMFont"}) {
    // An unknown name or an object that is not a widget would both end as null, so the assertion
    // covers the two before the description is read.
    auto* made = dynamic_cast<ui::Widget*>(cocostudio::ObjectFactory::shared()->create(name));
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->getDescription(), name);
  }
}

}  // namespace
}  // namespace cocos2d::testing
