/*
 * Checks CCLabelBMFont, which lays a text out with the metrics of a .fnt file and shows each
 * character as a child sprite cut from the font's page. SetUp writes a tiny page and font into a
 * scratch folder, so the expected sizes and positions can be worked out by hand from a few
 * advances. Most checks read the content size, the laid-out text or the position of a sprite; one
 * test draws the label and compares pixels. Loaded fonts are cached outside the labels, so
 * TearDown empties that cache after each test.
 */
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A page of 32 x 16 pixels: A red, B green, C blue, each 8 x 10 from the top
// left; the rest transparent.
class PageImage : public CCImage {
 public:
  PageImage() {
    const int width = 32, height = 16;
    // The trailing parentheses zero the buffer, which makes the part outside the three letters
    // transparent; the loops write only the first 24 columns of 10 rows.
    auto* pixels = new unsigned char[width * height * 4]();
    const unsigned char colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 24; ++x)
        for (int k = 0; k < 4; ++k) pixels[(y * width + x) * 4 + k] = colours[x / 8][k];
    adoptPixels(pixels, width, height, false);
  }
};

// The numbers the tests build on: each letter advances 8, a space 4, a line is 10 high, and C
// straight after A moves 2 to the left. There is no entry for Z, which serves as the character the
// font lacks. The page name is relative and must match the file SetUp writes.
const char* const kFont =
    "info face=\"t\" size=10 padding=0,0,0,0 spacing=0,0\n"
    "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=4\n"
    "char id=32 x=24 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=0\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n"
    "char id=66 x=8 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n"
    "char id=67 x=16 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n"
    "kernings count=1\n"
    "kerning first=65 second=67 amount=-2\n";

// Each unit is cut down to one byte, so this is right only for ASCII, which is what the laid-out
// texts compared here contain.
std::string utf8Of(const std::vector<unsigned short>& units) {
  std::string text;
  for (unsigned short unit : units) text.push_back(static_cast<char>(unit));
  return text;
}

class LabelBMFontTest : public SpriteTest {
 protected:
  // The page has to lie beside the .fnt file under the name the font gives, or label creation
  // fails. The font's path is kept for label().
  void SetUp() override {
    SpriteTest::SetUp();
    PageImage page;
    ASSERT_TRUE(page.saveToFile(scratch_.path("page.png").c_str(), false));
    font_ = scratch_.write("t.fnt", bytesOf(kFont));
  }

  // The cached configurations go while the base fixture is still up, and the next test loads its
  // font anew.
  void TearDown() override {
    CCLabelBMFont::purgeCachedData();
    SpriteTest::TearDown();
  }

  // A failed creation is recorded, but null is still returned, so callers that go on to use the
  // label assert on it first.
  CCLabelBMFont* label(const char* text, float width = kCCLabelAutomaticWidth,
                       CCTextAlignment alignment = kCCTextAlignmentLeft) {
    CCLabelBMFont* result = CCLabelBMFont::create(text, font_.c_str(), width, alignment);
    EXPECT_NE(result, nullptr);
    return result;
  }

  // Sprites are tagged with their character's index in the laid-out text, and a line feed uses up
  // an index without having a sprite: in "AC\nC" the last C is 3. An index without a sprite gives
  // null.
  static CCSprite* glyph(CCLabelBMFont* label, int index) {
    return dynamic_cast<CCSprite*>(label->getChildByTag(index));
  }

  ScratchFolder scratch_;
  std::string font_;
};

TEST_F(LabelBMFontTest, LinesAndContentSize) {
  struct Case {
    const char* text;
    float width, height;
  };
  // "AC" is 8 + 8 - 2 = 14 through kerning, and "A B" is 8 + 4 + 8 = 20. A line feed at the end
  // opens no further line, so "A\nB\n" stays 20 high and "\n\n" counts two lines. Z is skipped and
  // takes no room.
  for (auto [text, width, height] : {Case{"", 0, 0},
                                     {"A", 8, 10},
                                     {"AB", 16, 10},
                                     {"AC", 14, 10},
                                     {"A B", 20, 10},
                                     {"A\nB", 8, 20},
                                     {"A\nB\n", 8, 20},
                                     {"\n\n", 0, 20},
                                     {"AZB", 16, 10}}) {
    CCLabelBMFont* l = label(text);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize().width, width) << text;
    EXPECT_EQ(l->getContentSize().height, height) << text;
    EXPECT_STREQ(l->getString(), text);
  }
}

TEST_F(LabelBMFontTest, KerningFollowsThePreviousCharacterAcrossLines) {
  CCLabelBMFont* l = label("AC\nC");
  ASSERT_NE(l, nullptr);
  // Positions are sprite centres with y up: an 8 wide letter at the left edge lies at 4, and the
  // upper of two 10 high lines at 20 - 5 = 15.
  EXPECT_EQ(glyph(l, 0)->getPosition().x, 4.0f);
  EXPECT_EQ(glyph(l, 0)->getPosition().y, 15.0f);
  EXPECT_EQ(glyph(l, 1)->getPosition().x, 10.0f) << "8 - 2 + 4";
  EXPECT_EQ(glyph(l, 3)->getPosition().x, 4.0f) << "C after C: no pair";
  EXPECT_EQ(glyph(l, 3)->getPosition().y, 5.0f);

  l->setString("A\nC");
  // The line feed does not reset the previous character, so the pair A, C still applies: 4 - 2 =
  // 2.
  EXPECT_EQ(glyph(l, 2)->getPosition().x, 2.0f) << "C on the next line is kerned against A";
}

TEST_F(LabelBMFontTest, Wrapping) {
  struct Case {
    const char* text;
    float width;
    bool withoutSpace;
    const char* laidOut;
  };
  // "AB AB" measures 16 + 4 + 16 = 36, so it breaks at 30 and fits at 40. A width of 0 or below
  // turns wrapping off. Without the flag, a word moves to the next line whole, even when it is too
  // wide for any line; with it, a word is broken between characters.
  const Case cases[] = {
      {"AB AB AB", 30, false, "AB\nAB\nAB"},
      {"AB AB AB", 40, false, "AB AB\nAB"},
      {"AB AB AB", -1, false, "AB AB AB"},
      {"AB AB AB", 0, false, "AB AB AB"},
      {"AAAAA", 20, false, "AAAAA"},
      {"AAAAA", 20, true, "AA\nAA\nA"},
      {"AAA", 4, true, "A\nA\nA"},
      {"AAA", 4, false, "AAA"},
      {"AB\n\nAB AB", 30, false, "AB\n\nAB\nAB"},
      {"AZZB AB", 20, false, "AZZB\nAB"},
      {"AB ", 10, false, "AB "},
      // Spaces at the start of a line take room on it.
      {"  ABC", 26, false, "ABC"},
      {"AB\n  ABC", 26, false, "AB\nABC"},
      {"  AAA", 20, true, "  A\nAA"},
      // A break inside a word keeps the spaces written before it.
      {"AB C", 20, true, "AB \nC"},
      {"AB  AAA", 20, true, "AB  \nAA\nA"},
      // Line feeds of the text before a word that moves stay.
      {"AB\n\nAAAAA", 20, false, "AB\n\nAAAAA"},
      {"\nAAAAA", 20, false, "\nAAAAA"},
      {"AB \n AAAAA", 20, false, "AB\nAAAAA"},
      // A character wider than the width keeps a line of its own.
      {"A B", 4, true, "A \nB"},
  };
  for (const Case& c : cases) {
    // The label starts empty and gets its mode and width first, so the text is laid out once under
    // the settings of the case. getString must go on returning the text as given, without the
    // breaks that were put in.
    CCLabelBMFont* l = label("");
    ASSERT_NE(l, nullptr);
    l->setLineBreakWithoutSpace(c.withoutSpace);
    l->setWidth(c.width);
    l->setString(c.text);
    EXPECT_EQ(utf8Of(l->getLaidOutText()), c.laidOut) << c.text << " in " << c.width;
    EXPECT_STREQ(l->getString(), c.text);
  }

  struct Width {
    const char* text;
    float width;
    bool withoutSpace;
    float contentWidth;
  };
  // "  ABC" would need 8 + 24 = 32, so the word moves, its leading spaces go, and 24 remain. In
  // "AB \nC" the space is kept and counts: 16 + 4 = 20. "  A" is 4 + 4 + 8 = 16, as wide as the
  // "AA" below it.
  for (auto [text, width, withoutSpace, contentWidth] :
       {Width{"  ABC", 26, false, 24}, {"AB C", 20, true, 20}, {"  AAA", 20, true, 16}}) {
    CCLabelBMFont* l = label("");
    l->setLineBreakWithoutSpace(withoutSpace);
    l->setWidth(width);
    l->setString(text);
    EXPECT_EQ(l->getContentSize().width, contentWidth) << text << " in " << width;
  }

  CCLabelBMFont* l = label("AB AB AB", 30);
  EXPECT_EQ(l->getContentSize().height, 30.0f);
  EXPECT_EQ(l->getContentSize().width, 16.0f);
  // Index 3 is the A after the first break: the line feed took the place of the space at index 2,
  // so the later indices stay the same.
  EXPECT_EQ(glyph(l, 3)->getPosition().x, 4.0f) << "the second line starts at the left";
  EXPECT_EQ(glyph(l, 3)->getPosition().y, 15.0f);
}

TEST_F(LabelBMFontTest, AlignmentShiftsEachLine) {
  struct Case {
    CCTextAlignment alignment;
    float shortLineX;
  };
  // The lines are 16 and 8 wide, which leaves 8 spare on the short one. Centring adds half of
  // that, 4 + 4 = 8, and right alignment all of it, 4 + 8 = 12.
  for (auto [alignment, x] :
       {Case{kCCTextAlignmentLeft, 4}, {kCCTextAlignmentCenter, 8}, {kCCTextAlignmentRight, 12}}) {
    CCLabelBMFont* l = label("AB\nA", kCCLabelAutomaticWidth, alignment);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(glyph(l, 0)->getPosition().x, 4.0f) << "the longest line stays";
    EXPECT_EQ(glyph(l, 1)->getPosition().x, 12.0f);
    EXPECT_EQ(glyph(l, 3)->getPosition().x, x) << alignment;
  }
  // A line ending in a character the font lacks aligns by its last glyph.
  CCLabelBMFont* l = label("AB\nAZ", kCCLabelAutomaticWidth, kCCTextAlignmentRight);
  // The Z has no sprite to measure the line by, so A is taken as its end and moves to 12, as if
  // the line were "A" alone.
  EXPECT_EQ(glyph(l, 3)->getPosition().x, 12.0f);
  EXPECT_EQ(glyph(l, 0)->getPosition().x, 4.0f);
}

TEST_F(LabelBMFontTest, SpritesAreReusedBetweenTexts) {
  CCLabelBMFont* l = label("ABC");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->getChildrenCount(), 3u);
  // The addresses are kept to prove that later texts change these very sprites and do not replace
  // them.
  const CCSprite* first[3] = {glyph(l, 0), glyph(l, 1), glyph(l, 2)};

  l->setString("CBA");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(glyph(l, i), first[i]) << i;
  l->setString("A");
  // A shorter text hides the spare sprites and leaves them as children, so the child count is no
  // measure of the text's length.
  EXPECT_EQ(l->getChildrenCount(), 3u);
  EXPECT_TRUE(glyph(l, 0)->isVisible());
  EXPECT_FALSE(glyph(l, 1)->isVisible());
  EXPECT_FALSE(glyph(l, 2)->isVisible());
  // Three sprites come back into use and just one is added for the fourth character.
  l->setString("ABCA");
  EXPECT_EQ(l->getChildrenCount(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(glyph(l, i), first[i]) << i;
  l->setString("");
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(glyph(l, i)->isVisible()) << i;
  EXPECT_EQ(l->getContentSize().width, 0.0f);
}

// The label keeps each character sprite for reuse: one a script takes out of
// the label is still held by it, and given the label as its user object would
// keep both alive for good. The setter refuses it with one line.
TEST_F(LabelBMFontTest, ASpriteTakenOutOfItsLabelCannotKeepTheLabel) {
  // These stand outside the block because they are asked about after the label and the sprite
  // should be gone; they do not keep either alive.
  WeakNode kept;
  WeakNode taken;
  std::string printed;
  {
    CCLabelBMFont* l = label("AB");
    ASSERT_NE(l, nullptr);
    CCSprite* sprite = glyph(l, 0);
    kept = l;
    taken = sprite;
    sprite->removeFromParentAndCleanup(true);
    CapturedStdout out;
    sprite->setUserObject(l);
    printed = out.text();
    EXPECT_EQ(sprite->getUserObject(), nullptr);
  }
  // Popping the pool releases the label that create put there; the push gives the code that
  // follows a pool again. Without the pop, the label would still be alive at the check below.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_NE(printed.find("cannot keep CCLabelBMFont as its user object"), std::string::npos) << printed;
  EXPECT_TRUE(kept.lost() && taken.lost());
}

TEST_F(LabelBMFontTest, TwoLinesReadBack) {
  CCLabelBMFont* l = label("AB\nC");
  ASSERT_NE(l, nullptr);
  l->getTexture()->setAliasTexParameters();
  l->setAnchorPoint(ccp(0, 0));
  l->setPosition(ccp(2, 3));
  EXPECT_EQ(draw(l), 1u) << "one batch for all characters";
  // With its corner at (2, 3), the label puts A on x 2 to 9 and y 13 to 22. Each region is one
  // pixel smaller on every side than its letter, so the edges are not judged.
  EXPECT_TRUE(regionIs(3, 14, 6, 8, kRed));
  EXPECT_TRUE(regionIs(11, 14, 6, 8, kGreen));
  EXPECT_TRUE(regionIs(3, 4, 6, 8, kBlue));
  EXPECT_TRUE(regionIs(11, 4, 6, 8, kClear)) << "the second line is one character long";
  EXPECT_TRUE(regionIs(19, 0, 13, 32, kClear));
  EXPECT_TRUE(regionIs(0, 24, 32, 8, kClear));

  l->setOpacity(0);
  // The comma operator draws first and then compares, so the check sees the new opacity and not
  // the earlier picture.
  EXPECT_TRUE((draw(l), regionIs(0, 0, 32, 32, kClear))) << "opacity cascades to the characters";
}

TEST_F(LabelBMFontTest, BadFontsAndTexts) {
  // This font parses, but its page image does not exist, which is a different failure from the
  // absent .fnt file below.
  scratch_.write("nopage.fnt", bytesOf("common lineHeight=10\npage id=0 file=\"missing.png\"\n"
                                       "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"));
  EXPECT_EQ(CCLabelBMFont::create("A", scratch_.path("nopage.fnt").c_str()), nullptr);
  EXPECT_EQ(CCLabelBMFont::create("A", scratch_.path("absent.fnt").c_str()), nullptr);
  EXPECT_EQ(CCLabelBMFont::create("A", ""), nullptr) << "an empty name names no font";

  CCLabelBMFont* l = label("AB");
  ASSERT_NE(l, nullptr);
  CCBMFontConfiguration* configuration = l->getConfiguration();
  // Both changes fail, one for want of the font and one for want of its page. Neither may leave
  // the label half changed: configuration and name have to stay a matching pair.
  l->setFntFile(scratch_.path("absent.fnt").c_str());
  l->setFntFile(scratch_.path("nopage.fnt").c_str());
  EXPECT_EQ(l->getConfiguration(), configuration) << "the old font stays";
  EXPECT_EQ(std::string(l->getFntFile()), font_);

  // The byte 0xff cannot occur in UTF-8. The text is stored as given, but nothing of it is laid
  // out, not even the valid A before it.
  l->setString("A\xff");
  EXPECT_STREQ(l->getString(), "A\xff");
  EXPECT_EQ(l->getContentSize().width, 0.0f) << "invalid UTF-8 lays out as nothing";

  CCLabelBMFont* empty = CCLabelBMFont::create();
  ASSERT_NE(empty, nullptr);
  empty->setString("AB");
  EXPECT_EQ(empty->getContentSize().width, 0.0f) << "no font: nothing to lay out";
  // The text was kept while there was no font, so setting one lays it out without another
  // setString: 8 + 8 = 16.
  empty->setFntFile(font_.c_str());
  EXPECT_EQ(empty->getContentSize().width, 16.0f) << "a font given later lays out the text set meanwhile";
}

TEST_F(LabelBMFontTest, LabelsShareTheirConfiguration) {
  CCLabelBMFont* a = label("A");
  CCLabelBMFont* b = label("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getConfiguration(), b->getConfiguration());
  CCLabelBMFont::purgeCachedData();
  // The purge empties the cache only; label a still holds its configuration and can lay out new
  // text with it.
  a->setString("AB");
  EXPECT_EQ(a->getContentSize().width, 16.0f) << "a held configuration survives the purge";
  CCLabelBMFont* c = label("C");
  // The font is loaded again after the purge. As a still holds the old configuration, its address
  // cannot have been reused, so different pointers do mean different objects.
  EXPECT_NE(c->getConfiguration(), a->getConfiguration());
}

TEST_F(LabelBMFontTest, FontPixelsAreDividedByTheContentScale) {
  CCDirector::sharedDirector()->setContentScaleFactor(2);
  CCLabelBMFont* l = label("AB\nC");
  ASSERT_NE(l, nullptr);
  // The font's numbers are pixels and the label's are points, so each is halved: width 16 / 2 = 8,
  // height 20 / 2 = 10, the centre of B (8 + 4) / 2 = 6, and its place on the page 8 / 2 = 4.
  EXPECT_EQ(l->getContentSize().width, 8.0f);
  EXPECT_EQ(l->getContentSize().height, 10.0f);
  EXPECT_EQ(glyph(l, 1)->getPosition().x, 6.0f);
  EXPECT_EQ(glyph(l, 1)->getPosition().y, 7.5f);
  EXPECT_EQ(glyph(l, 1)->getTextureRect().origin.x, 4.0f);
  EXPECT_EQ(glyph(l, 1)->getTextureRect().size.width, 4.0f);
  EXPECT_EQ(glyph(l, 3)->getPosition().y, 2.5f);
}

TEST_F(LabelBMFontTest, AnotherFontKeepsTheLineBreaks) {
  // The same page with A and C swapped and twice the line height.
  std::string swapped = kFont;
  // Each count is the length of the text searched for and must change with it, or the replacement
  // would eat into the field that follows.
  swapped.replace(swapped.find("lineHeight=10"), 13, "lineHeight=20");
  swapped.replace(swapped.find("id=65 x=0"), 9, "id=65 x=16");
  swapped.replace(swapped.find("id=67 x=16"), 10, "id=67 x=0");
  const std::string other = scratch_.write("u.fnt", bytesOf(swapped));

  CCLabelBMFont* l = label("AB AB", 20);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(utf8Of(l->getLaidOutText()), "AB\nAB");
  // Changing the font places the characters again but keeps the breaks found with the old one. The
  // new metrics show in the height, 2 lines * 20 = 40, and A is now cut from x = 16.
  l->setFntFile(other.c_str());
  EXPECT_EQ(std::string(l->getFntFile()), other);
  EXPECT_EQ(utf8Of(l->getLaidOutText()), "AB\nAB") << "no new wrapping";
  EXPECT_EQ(glyph(l, 0)->getTextureRect().origin.x, 16.0f);
  EXPECT_EQ(l->getContentSize().height, 40.0f);
  l->setFntFile(other.c_str());
  // Setting the same font again keeps the shared object: a direct load by the same path returns
  // the configuration the label holds.
  EXPECT_EQ(l->getConfiguration(), loadFntConfiguration(other.c_str()));
}

}  // namespace
}  // namespace cocos2d::testing
