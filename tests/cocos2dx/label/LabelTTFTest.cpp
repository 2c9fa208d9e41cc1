/*
 * Checks CCLabelTTF, which draws its text into a texture with an installed font and shows that
 * texture as a sprite. Two kinds of evidence are used: the texture pointer, which changes when the
 * label draws its text anew, and pixels read back from a 64 x 64 view. As glyph shapes depend on
 * the font, pixel checks compare bounding boxes with tolerances and use a solid block character
 * for colours. Several tests capture stdout, because lines about sizes and fonts must appear once
 * and not on each redraw. Tests that change the director's content scale do so before the setter
 * that redraws the label.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/platform/text/TextRenderer.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// A full block (U+2588) draws a solid rectangle: a clean target for colours.
const char* const kBlock = "\xe2\x96\x88";
const char* const kFont = "DejaVu Sans";

// The using declaration makes the method callable from a test, which can then see the values as
// they are passed on for drawing.
class Probe : public CCLabelTTF {
 public:
  using CCLabelTTF::prepareTextDefinition;
};

// The start values are an inside-out box: left and bottom lie above any pixel of the view, right
// and top below, so the first accepted pixel sets all four. If none is accepted, right stays -1
// and the box is empty.
struct Box {
  int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
  bool empty() const { return right < 0; }
};

class LabelTTFTest : public SpriteTest {
 protected:
  void SetUp() override { setUpView(64); }

  // The pixels of the label drawn from the bottom-left corner of the view.
  std::vector<std::uint8_t> render(CCLabelTTF* label) {
    // Anchor and position are set to the corner on each call, so box coordinates can be read as
    // offsets within the label.
    label->setAnchorPoint(ccp(0, 0));
    label->setPosition(ccp(0, 0));
    draw(label);
    return gl_->readPixels(0, 0, size_, size_);
  }

  // The bounding box of pixels the predicate accepts.
  Box boxOf(const std::vector<std::uint8_t>& rgba, const std::function<bool(const std::uint8_t*)>& accept) const {
    // The pixels are RGBA, 4 bytes each, row by row from the bottom, so a larger y is higher up.
    // The bounds are inclusive: a width is right - left + 1.
    Box box;
    for (int y = 0; y < size_; ++y) {
      for (int x = 0; x < size_; ++x) {
        if (!accept(&rgba[(size_t(y) * size_t(size_) + size_t(x)) * 4])) continue;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y), box.top = std::max(box.top, y);
      }
    }
    return box;
  }

  // The limit of 200 leaves out the faint pixels of smoothed glyph edges.
  static bool opaque(const std::uint8_t* p) { return p[3] > 200; }
};

TEST_F(LabelTTFTest, CreateCentresInitialiserAlignsLeft) {
  CCLabelTTF* created = CCLabelTTF::create("A", kFont, 20);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->getHorizontalAlignment(), kCCTextAlignmentCenter);
  EXPECT_EQ(created->getVerticalAlignment(), kCCVerticalTextAlignmentTop);
  EXPECT_GT(created->getContentSize().width, 0.0f);

  // create and initWithString differ in their default alignment, centre against left, so swapping
  // one for the other moves text inside a box. This label is not autoreleased, hence the release
  // below.
  auto* initialised = new CCLabelTTF();
  ASSERT_TRUE(initialised->initWithString("A", kFont, 20));
  EXPECT_EQ(initialised->getHorizontalAlignment(), kCCTextAlignmentLeft);
  initialised->release();

  CCLabelTTF* plain = CCLabelTTF::create();
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->getFontName(), "Helvetica");
  EXPECT_EQ(plain->getFontSize(), 12.0f);
  EXPECT_EQ(plain->getHorizontalAlignment(), kCCTextAlignmentLeft);
  // The pointer is kept to show that setters on an empty label only store their values; the
  // texture is replaced at the first real text.
  const CCTexture2D* blank = plain->getTexture();
  EXPECT_EQ(plain->getContentSize().width, 0.0f) << "an empty text renders nothing";
  plain->setFontSize(30);
  plain->setDimensions(CCSize(5, 5));
  EXPECT_EQ(plain->getTexture(), blank) << "nor do setters while the text is empty";
  plain->setString("x");
  EXPECT_NE(plain->getTexture(), blank);
  EXPECT_GT(plain->getContentSize().width, 0.0f);
}

TEST_F(LabelTTFTest, RendersOnlyWhenAValueChanges) {
  CCLabelTTF* label = CCLabelTTF::create("Hi", kFont, 16);
  ASSERT_NE(label, nullptr);
  struct Step {
    const char* what;
    std::function<void()> run;
    bool renders;
  };
  const CCSize offset(2, -2);
  // The order matters: each step starts from the state the steps before it left, so "same" means
  // equal to the value now set. A deferred change stores its value without drawing; the next step
  // that draws picks it up. Emptying the text still draws, since the label has a box of 40 x 30 by
  // then.
  const std::vector<Step> steps = {
      {"same text", [&] { label->setString("Hi"); }, false},
      {"new text", [&] { label->setString("Ho"); }, true},
      {"same size", [&] { label->setFontSize(16); }, false},
      {"new size", [&] { label->setFontSize(18); }, true},
      {"same font", [&] { label->setFontName(kFont); }, false},
      {"new font", [&] { label->setFontName("DejaVu Serif"); }, true},
      {"same box", [&] { label->setDimensions(CCSizeZero); }, false},
      {"new box", [&] { label->setDimensions(CCSize(40, 30)); }, true},
      {"same alignment", [&] { label->setHorizontalAlignment(kCCTextAlignmentCenter); }, false},
      {"new alignment", [&] { label->setHorizontalAlignment(kCCTextAlignmentRight); }, true},
      {"same vertical alignment", [&] { label->setVerticalAlignment(kCCVerticalTextAlignmentTop); }, false},
      {"new vertical alignment", [&] { label->setVerticalAlignment(kCCVerticalTextAlignmentBottom); }, true},
      {"shadow on", [&] { label->enableShadow(offset, 0.5f, 1.0f); }, true},
      {"the same shadow", [&] { label->enableShadow(offset, 0.5f, 1.0f); }, false},
      {"another shadow, deferred", [&] { label->enableShadow(offset, 0.7f, 1.0f, false); }, false},
      {"shadow off", [&] { label->disableShadow(); }, true},
      {"shadow off again", [&] { label->disableShadow(); }, false},
      {"stroke on", [&] { label->enableStroke(ccBLUE, 1.0f); }, true},
      {"the same stroke", [&] { label->enableStroke(ccBLUE, 1.0f); }, false},
      {"stroke off, deferred", [&] { label->disableStroke(false); }, false},
      {"same fill", [&] { label->setFontFillColor(ccWHITE); }, false},
      {"new fill", [&] { label->setFontFillColor(ccRED); }, true},
      {"empty text", [&] { label->setString(""); }, true},
      {"a size while empty", [&] { label->setFontSize(30); }, false},
  };
  for (const Step& step : steps) {
    // A redraw makes a new texture, so comparing pointers around one step tells whether it drew.
    const CCTexture2D* before = label->getTexture();
    step.run();
    EXPECT_EQ(label->getTexture() != before, step.renders) << step.what;
  }
  EXPECT_TRUE(label->getContentSize().equals(label->getTexture()->getContentSize()))
      << "the picture of an empty text, as large as its box";
}

TEST_F(LabelTTFTest, SizesFollowTheContentScale) {
  auto* label = new Probe();
  ASSERT_TRUE(label->initWithString("A", kFont, 16.7f, CCSize(10, 20), kCCTextAlignmentLeft));
  // The shadow is stored without drawing, and the stroke on the next line draws both at once.
  label->enableShadow(CCSize(1, -2), 0.5f, 3.0f, false);
  label->enableStroke(ccBLUE, 1.5f);
  // The font size is a whole number, cut and not rounded: 16.7 becomes 16.
  EXPECT_EQ(label->prepareTextDefinition(true).m_fontSize, 16);
  const unsigned int pixelsAtOne = label->getTexture()->getPixelsHigh();

  CCDirector::sharedDirector()->setContentScaleFactor(2);
  const ccFontDefinition scaled = label->prepareTextDefinition(true);
  // The size is scaled before it is cut: 16.7 * 2 = 33.4 gives 33, whereas cutting first would
  // give 32. Box, shadow offset and stroke width double as well.
  EXPECT_EQ(scaled.m_fontSize, 33);
  EXPECT_EQ(scaled.m_dimensions.width, 20.0f);
  EXPECT_EQ(scaled.m_shadow.m_shadowOffset.height, -4.0f);
  EXPECT_EQ(scaled.m_shadow.m_shadowBlur, 3.0f) << "blur is not scaled";
  EXPECT_EQ(scaled.m_stroke.m_strokeSize, 3.0f);

  // getTextDefinition hands over an object the caller must delete, hence the unique_ptr. Its
  // values are points and stay the same at any content scale.
  std::unique_ptr<ccFontDefinition> points(label->getTextDefinition());
  EXPECT_EQ(points->m_fontSize, 16);
  EXPECT_EQ(points->m_dimensions.height, 20.0f);
  EXPECT_EQ(points->m_shadow.m_shadowOffset.height, -2.0f);
  EXPECT_EQ(points->m_stroke.m_strokeSize, 1.5f);

  label->updateTexture();
  // Twice the scale doubles the pixels while the size in points stays about the same. The
  // tolerances allow for glyph metrics and box sizes that do not scale exactly.
  EXPECT_NEAR(label->getTexture()->getPixelsHigh(), 2.0 * pixelsAtOne, 4.0) << "twice the pixels";
  EXPECT_NEAR(label->getContentSize().height, pixelsAtOne, 2.0) << "about the same points";
  label->release();
}

TEST_F(LabelTTFTest, AHugeContentScaleKeepsTheBitmapWithinItsBudget) {
  CCLabelTTF* label = CCLabelTTF::create("The quick brown fox", kFont, 12);
  ASSERT_NE(label, nullptr);
  const float heightAtOne = label->getContentSize().height;
  CapturedStdout captured;
  CCDirector::sharedDirector()->setContentScaleFactor(65536);
  // The size has to differ from the present one, or nothing would be drawn at the new scale.
  // Unlimited, it would ask for glyphs of 13 * 65536 = 851968 pixels.
  label->setFontSize(13);
  CCTexture2D* texture = label->getTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_GT(texture->getPixelsWide(), 0u);
  // One factor is widened first, so that a huge bitmap cannot pass by wrapping around in 32 bits.
  EXPECT_LE(uint64_t(texture->getPixelsWide()) * texture->getPixelsHigh(), kMaxTextBitmapPixels);
  EXPECT_NE(captured.text().find("drawn at"), std::string::npos) << captured.text();

  // An ordinary scale draws as before.
  CCDirector::sharedDirector()->setContentScaleFactor(1);
  label->setFontSize(12);
  // Back at the first scale and size, the height must be equal and not just near: the reduction
  // for the huge scale leaves nothing behind.
  EXPECT_EQ(label->getContentSize().height, heightAtOne);
}

// Font sizes a script can pass that lie past int's range once scaled: the
// label is still made, within the bitmap budget, and nothing is undefined.
TEST_F(LabelTTFTest, FontSizesPastIntsRangeStillMakeALabel) {
  CapturedStdout captured;
  // Converting a float outside int's range, or NaN, to int is undefined in C++, so these sizes
  // have to be limited before the conversion. 3e9 already exceeds the largest int, 2147483647.
  for (float size : {3e9f, -3e9f, INFINITY, -INFINITY, NAN}) {
    SCOPED_TRACE(size);
    CCLabelTTF* label = CCLabelTTF::create("A", kFont, size);
    ASSERT_NE(label, nullptr);
    CCTexture2D* texture = label->getTexture();
    // A label without a texture is accepted here; where there is one, it must keep within the
    // budget.
    if (texture != nullptr) {
      EXPECT_LE(uint64_t(texture->getPixelsWide()) * texture->getPixelsHigh(), kMaxTextBitmapPixels);
    }
  }
  // A content scale that takes an ordinary size past the range.
  CCDirector::sharedDirector()->setContentScaleFactor(2147483648.0f);
  CCLabelTTF* scaled = CCLabelTTF::create("A", kFont, 12);
  EXPECT_NE(scaled, nullptr);
  CCDirector::sharedDirector()->setContentScaleFactor(1);
}

// A size of 0 or below draws a text 1 pixel high: said once for each such
// size a label draws its text at, and not for an empty label (the edit box
// makes them at 0) nor once the size is back above 0.
TEST_F(LabelTTFTest, ASizeOfZeroOrBelowIsSaidOnceForEachSize) {
  const std::string zero = "CCLabelTTF \"Score\": font size 0 is 0 or below; using 1 pixel, so the text is a speck\n";
  CapturedStdout log;
  // An empty label at size 0 draws no text, so neither its creation nor the font change may print
  // a line.
  CCLabelTTF* empty = CCLabelTTF::create("", kFont, 0);
  ASSERT_NE(empty, nullptr);
  empty->setFontName("DejaVu Serif");
  CCLabelTTF* label = CCLabelTTF::create("Score", kFont, 0);
  ASSERT_NE(label, nullptr);
  EXPECT_LE(label->getContentSize().height, 2) << "a speck";
  // This redraws at size 0, which has been reported, so it adds nothing. Size -3 is new and gets a
  // line; the changed text and the return to -3 by way of 12 do not. That makes two lines in all.
  label->setFontName("DejaVu Serif");
  label->setFontSize(-3);
  label->setString("Score 2");
  label->setFontSize(12);
  label->setFontSize(-3);
  const std::string text = log.text();
  EXPECT_EQ(occurrences(text, zero), 1) << text;
  EXPECT_EQ(occurrences(text, "CCLabelTTF \"Score\": font size -3 is 0 or below; using 1 pixel"), 1) << text;
  EXPECT_EQ(occurrences(text, "font size"), 2) << text;

  // The reader of a file that gave the size has said it.
  CapturedStdout quiet;
  CCLabelTTF* read = CCLabelTTF::create();
  // The label is told that size 0 has been reported elsewhere, so drawing "Start" at that size
  // must stay silent.
  read->noteFontSizeReported(0);
  read->setFontSize(0);
  read->setString("Start");
  EXPECT_EQ(quiet.text().find("font size"), std::string::npos) << quiet.text();

  // A long text is named by its start, cut at a whole character.
  CapturedStdout cut;
  // The accented letter takes two bytes, the 40th and 41st. The shortened name ends after the 39
  // letters before it, so no half character reaches the log.
  CCLabelTTF::create((std::string(39, 'a') + "\xc3\xa9" + std::string(20, 'b')).c_str(), kFont, 0);
  EXPECT_NE(cut.text().find("CCLabelTTF \"" + std::string(39, 'a') + "...\": font size 0"), std::string::npos)
      << cut.text();
}

TEST_F(LabelTTFTest, TextDefinitionKeepsEnabledEffects) {
  CCLabelTTF* label = CCLabelTTF::create("A", kFont, 20);
  ASSERT_NE(label, nullptr);
  // Stored without drawing; the definition applied below has its own shadow switched off.
  label->enableShadow(CCSize(3, -3), 0.8f, 0.0f, false);
  ccFontDefinition definition;
  definition.m_fontName = "DejaVu Serif";
  definition.m_fontSize = 14;
  definition.m_alignment = kCCTextAlignmentRight;
  definition.m_fontFillColor = ccGREEN;
  // Font, size, alignment and fill are taken over, but an effect that is off in the definition
  // does not switch off the label's. To remove a shadow, call disableShadow.
  label->setTextDefinition(&definition);
  std::unique_ptr<ccFontDefinition> now(label->getTextDefinition());
  EXPECT_TRUE(now->m_shadow.m_shadowEnabled) << "a disabled shadow in the definition changes nothing";
  EXPECT_EQ(now->m_shadow.m_shadowOffset.width, 3.0f);
  EXPECT_EQ(now->m_fontName, "DejaVu Serif");
  EXPECT_EQ(now->m_fontSize, 14);
  EXPECT_EQ(now->m_alignment, kCCTextAlignmentRight);
  EXPECT_EQ(now->m_fontFillColor.g, 255);
  EXPECT_EQ(now->m_fontFillColor.r, 0);
  // A null definition has to be tolerated; the line passes by not crashing.
  label->setTextDefinition(nullptr);

  CCLabelTTF* made = CCLabelTTF::createWithFontDefinition("B", definition);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getHorizontalAlignment(), kCCTextAlignmentRight);
  EXPECT_GT(made->getContentSize().height, 0.0f);
}

TEST_F(LabelTTFTest, BoxAlignmentAndColoursReadBack) {
  CCLabelTTF* label = CCLabelTTF::create(kBlock, kFont, 20, CCSize(60, 60), kCCTextAlignmentLeft);
  ASSERT_NE(label, nullptr);
  // The box is rounded up to even sizes plus a pixel each side.
  EXPECT_EQ(label->getContentSize().width, 62.0f);
  EXPECT_EQ(label->getContentSize().height, 62.0f);

  // The first box gives the block's place and width, against which the later alignments are
  // compared.
  Box left = boxOf(render(label), opaque);
  ASSERT_FALSE(left.empty());
  const int blockWidth = left.right - left.left + 1;
  EXPECT_GT(blockWidth, 6);
  EXPECT_LE(left.left, 2);
  EXPECT_GE(left.top, 55) << "top-aligned in a box of 60, y up";

  label->setHorizontalAlignment(kCCTextAlignmentRight);
  label->setVerticalAlignment(kCCVerticalTextAlignmentBottom);
  Box right = boxOf(render(label), opaque);
  EXPECT_GE(right.right, 57);
  EXPECT_LE(right.bottom, 4);
  // Alignment must move the glyph without resizing it; one pixel is allowed for smoothing at the
  // edges.
  EXPECT_NEAR(right.right - right.left + 1, blockWidth, 1);

  label->setHorizontalAlignment(kCCTextAlignmentCenter);
  label->setVerticalAlignment(kCCVerticalTextAlignmentCenter);
  Box centre = boxOf(render(label), opaque);
  EXPECT_NEAR((centre.left + centre.right) / 2.0, 29.5, 2.0);
  EXPECT_NEAR((centre.bottom + centre.top) / 2.0, 29.5, 3.0);

  label->setFontFillColor(ccRED);
  std::vector<std::uint8_t> red = render(label);
  // The middle of the block is taken from the centred white picture and used again below, as
  // colour and stroke must not move the glyph.
  const int cx = (centre.left + centre.right) / 2, cy = (centre.bottom + centre.top) / 2;
  EXPECT_TRUE(regionIs(cx - 2, cy - 2, 5, 5, kRed, 2)) << "the fill colour";

  // A stroke draws blue round the red glyph; the middle stays red.
  label->enableStroke(ccBLUE, 2.0f);
  std::vector<std::uint8_t> stroked = render(label);
  // The predicate asks for strong blue with little red, which leaves out pixels where stroke and
  // fill blend.
  Box blue = boxOf(stroked, [](const std::uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[3] > 200; });
  ASSERT_FALSE(blue.empty());
  EXPECT_LT(blue.left, centre.left + 2);
  EXPECT_GT(blue.right, centre.right - 2);
  EXPECT_TRUE(regionIs(cx - 1, cy - 1, 3, 3, kRed, 2));
  label->disableStroke();

  // A shadow puts dark, translucent pixels beside the glyph, off in the offset's direction.
  auto dark = [](const std::uint8_t* p) { return p[3] > 40 && p[0] < 40 && p[1] < 40 && p[2] < 40; };
  // No dark pixel may exist before the shadow is on; otherwise the box found below could not be
  // put down to the shadow.
  EXPECT_TRUE(boxOf(render(label), dark).empty());
  label->enableShadow(CCSize(4, -4), 1.0f, 0.0f);
  std::vector<std::uint8_t> shaded = render(label);
  Box shadow = boxOf(shaded, dark);
  Box glyph = boxOf(shaded, [](const std::uint8_t* p) { return p[0] > 200 && p[3] > 200; });
  ASSERT_FALSE(shadow.empty());
  ASSERT_FALSE(glyph.empty());
  // Glyph and shadow have the same shape, so their right edges differ by the offset's width, 4. At
  // the bottom the glyph lies higher by 4, as y points up.
  EXPECT_NEAR(shadow.right - glyph.right, 4, 1);
  EXPECT_NEAR(glyph.bottom - shadow.bottom, 4, 1) << "a negative height offset casts downward";
}

// An empty label's font is the engine's default until the game names one:
// its texts are drawn without a font line, however many labels there are,
// and the game's own name of a missing font, even a default's, gets its line
// once.
TEST_F(LabelTTFTest, TheDefaultFontIsQuietAndANamedOneIsNot) {
  // The resolver remembers what it has seen, so its cache is emptied first; otherwise an earlier
  // test could have used up the line expected below.
  purgeFontResolverCache();
  CapturedStdout defaults;
  for (int i = 0; i < 5; ++i) {
    CCLabelTTF* plain = CCLabelTTF::create();
    EXPECT_TRUE(plain->isFontNameDefault());
    plain->setString("plain");
    // The same missing font is passed as a default, which must still draw something and print
    // nothing.
    CCLabelTTF* chosen = CCLabelTTF::createWithDefaultFont("chosen", "No Default Font", 12);
    EXPECT_TRUE(chosen->isFontNameDefault());
    EXPECT_GT(chosen->getContentSize().width, 0.0f);
  }
  // The whole output is compared, so any other line printed by these ten labels would fail the
  // test too.
  EXPECT_EQ(defaults.text(), "");

  CapturedStdout log;
  CCLabelTTF* named = CCLabelTTF::createWithDefaultFont("", "No Default Font", 12);
  // Setting the name marks it as chosen by the game even though the string is unchanged, so a
  // setter that returned early on an equal name would have to update that mark first.
  named->setFontName("No Default Font");
  EXPECT_FALSE(named->isFontNameDefault()) << "the same name, now the game's";
  named->setString("named");
  // Three more labels with the missing font must not repeat the line.
  for (int i = 0; i < 3; ++i) CCLabelTTF::create("named", "No Default Font", 12);
  const std::string text = log.text();
  EXPECT_EQ(occurrences(text, "font \"No Default Font\" is not installed"), 1) << text;
  // Emptied again so that the missing font is not remembered by the tests that follow.
  purgeFontResolverCache();
}

TEST_F(LabelTTFTest, MissingFontFallsBack) {
  CCLabelTTF* missing = CCLabelTTF::create("Hello", "No Such Font At All", 20);
  // An empty font name serves as the reference: the missing font must end up with text of the same
  // height as this one.
  CCLabelTTF* system = CCLabelTTF::create("Hello", "", 20);
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(system, nullptr);
  EXPECT_GT(missing->getContentSize().width, 20.0f) << "drawn with the closest installed font";
  EXPECT_EQ(missing->getContentSize().height, system->getContentSize().height);
  EXPECT_GT(boxOf(render(missing), opaque).right, 0);
}

}  // namespace
}  // namespace cocos2d::testing
