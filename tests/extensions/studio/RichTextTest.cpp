/*
 * Checks how a rich text turns its list of elements into child nodes, called renderers here, and
 * where it puts them. Tests push text, image and custom node elements, run formatText or a draw,
 * then read the renderers back from the container in line order. There are two layouts: by default
 * everything goes on one line and the widget takes the size of its content; with content
 * adaptation switched on through wrapping(), lines break at a fixed width. Expected text widths
 * are measured with a real label, so the tests don't depend on exact font metrics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WidgetImages.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/studio/gui/RichElement.h"
#include "extensions/studio/gui/RichText.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using ui::RichElementCustomNode;
using ui::RichElementImage;
using ui::RichElementText;
using ui::RichText;

const char* const kFont = "DejaVu Sans";
// A full block (U+2588) fills its label box: a clean target for colours.
const char* const kBlock = "\xe2\x96\x88";
const ccColor3B kWhite3 = {255, 255, 255};
const ccColor3B kRed3 = {255, 0, 0};
const ccColor3B kGreen3 = {0, 255, 0};
const ccColor3B kBlue3 = {0, 0, 255};

// Measures with the font the text elements use, so expected widths follow whatever metrics the
// platform gives.
float widthOf(const std::string& text, float size = 16) {
  return CCLabelTTF::create(text.c_str(), kFont, size)->getContentSize().width;
}

CCNode* box(float width, float height) {
  CCNode* node = CCNode::create();
  node->setContentSize(CCSize(width, height));
  return node;
}

RichElementText* textElement(const std::string& text, const ccColor3B& color = kWhite3, float size = 16) {
  return RichElementText::create(0, color, 255, text.c_str(), kFont, size);
}

RichElementCustomNode* nodeElement(CCNode* node) { return RichElementCustomNode::create(0, kWhite3, 255, node); }

// Passing false is what selects the wrapping layout; the width then limits each line, and lines
// are placed downwards from the height.
RichText* wrapping(float width, float height) {
  RichText* text = RichText::create();
  text->ignoreContentAdaptWithSize(false);
  text->setSize(CCSize(width, height));
  return text;
}

// The renderers of the last layout, in line order.
std::vector<CCNode*> renderersOf(RichText* text) {
  std::vector<CCNode*> result;
  CCArray* children = text->getElementRenderersContainer()->getChildren();
  // The container's child array can be null when nothing has been laid out; the result is then
  // empty.
  for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
    result.push_back(static_cast<CCNode*>(children->objectAtIndex(i)));
  }
  return result;
}

std::string stringOf(CCNode* renderer) {
  auto* label = dynamic_cast<CCLabelTTF*>(renderer);
  // The marker lets a comparison fail with a readable message when the renderer is a sprite or a
  // plain node, instead of dereferencing null.
  return label != nullptr ? label->getString() : "<not a label>";
}

std::string repeated(const std::string& piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

class RichTextTest : public SpriteTest {
 protected:
  void SetUp() override { setUpView(64); }

  ScratchFolder scratch_;
};

// The one-line layout puts each renderer at y = 0, directly after the one before it, and tags it
// with its place in the line. Colour and opacity come from the element for the image and the
// custom node as well as for text.
TEST_F(RichTextTest, ContentAdaptationIgnoredPutsEverythingOnOneLineInElementColours) {
  const std::string image = writeSolidImage(scratch_, "white.png", 10, 6);
  CCNode* custom = box(7, 30);
  RichText* text = RichText::create();
  text->pushBackElement(textElement("ab", kRed3, 12));
  text->pushBackElement(textElement("cd", kWhite3, 20));
  text->pushBackElement(RichElementImage::create(0, kGreen3, 128, image.c_str()));
  text->pushBackElement(RichElementCustomNode::create(0, kBlue3, 64, custom));
  text->formatText();

  const std::vector<CCNode*> renderers = renderersOf(text);
  ASSERT_EQ(renderers.size(), 4u);
  EXPECT_EQ(stringOf(renderers[0]), "ab");
  EXPECT_EQ(renderers[3], custom);
  // Rebuilds the expected layout from the renderers' own sizes: x is the sum of the widths so far,
  // and height is the largest one seen. Both together must equal the widget's size at the end.
  float x = 0, height = 0;
  for (size_t j = 0; j < renderers.size(); ++j) {
    EXPECT_EQ(renderers[j]->getTag(), int(j));
    EXPECT_EQ(renderers[j]->getZOrder(), 1);
    EXPECT_TRUE(renderers[j]->getAnchorPoint().equals(CCPointZero));
    EXPECT_TRUE(renderers[j]->getPosition().equals(CCPoint(x, 0))) << j;
    x += renderers[j]->getContentSize().width;
    height = std::max(height, renderers[j]->getContentSize().height);
  }
  EXPECT_FLOAT_EQ(renderers[0]->getContentSize().width, widthOf("ab", 12));
  EXPECT_EQ(renderers[0]->getColor().r, 255);
  EXPECT_EQ(renderers[2]->getColor().g, 255);
  EXPECT_EQ(renderers[2]->getColor().r, 0);
  EXPECT_EQ(renderers[2]->getOpacity(), 128);
  EXPECT_EQ(custom->getColor().b, 255);
  EXPECT_EQ(custom->getOpacity(), 64);
  EXPECT_TRUE(text->getSize().equals(CCSize(x, height)));
  EXPECT_TRUE(text->getContentSize().equals(CCSize(x, height)));
  // The custom box, 30 high, is the tallest item and so sets the height of the line.
  EXPECT_EQ(height, 30);
}

TEST_F(RichTextTest, ATextThenAnImageWiderThanWhatIsLeftMakeTwoLines) {
  const std::string image = writeSolidImage(scratch_, "wide.png", 60, 10);
  RichText* text = wrapping(100, 80);
  text->setVerticalSpace(3);
  text->pushBackElement(textElement("abcdefg", kRed3));
  text->pushBackElement(RichElementImage::create(0, kRed3, 255, image.c_str()));
  text->formatText();

  const std::vector<CCNode*> renderers = renderersOf(text);
  ASSERT_EQ(renderers.size(), 2u);
  const CCSize first = renderers[0]->getContentSize();
  // These two checks guard the setup rather than the layout: the text must fit in 100, yet leave
  // less than the 60 the image needs. With other font metrics the test could otherwise pass or
  // fail for the wrong reason.
  ASSERT_GT(first.width, 40.0f) << "the text must leave less than the image's width";
  ASSERT_LE(first.width, 100.0f);
  // Positions are bottom edges measured from the top of the 80-high box. Each line, the first
  // included, uses its height plus the space of 3. A label 19 high would sit at 80 - 22 = 58 and
  // the image at 58 - 13 = 45.
  EXPECT_TRUE(renderers[0]->getPosition().equals(CCPoint(0, 80 - (first.height + 3))));
  EXPECT_TRUE(renderers[1]->getPosition().equals(CCPoint(0, 80 - (first.height + 3) - (10 + 3))));
  EXPECT_EQ(renderers[0]->getTag(), 0);
  // While wrapping, a tag is ten times the line number plus the place in the line, so the first
  // renderer of the second line has 10.
  EXPECT_EQ(renderers[1]->getTag(), 10);
  EXPECT_EQ(renderers[0]->getColor().g, 0) << "text takes the element colour";
  EXPECT_EQ(renderers[1]->getColor().g, 255) << "images keep their own while wrapping";
  EXPECT_TRUE(text->getSize().equals(CCSize(100, 80)));
  EXPECT_TRUE(text->getContentSize().equals(CCSize(100, 80)));
}

TEST_F(RichTextTest, AnOverflowingRunSplitsInProportionOnWholeCharacters) {
  struct Case {
    std::string text, head, tail;
  };
  // Characters of two and three bytes in UTF-8. Counting bytes instead of characters would show:
  // six bytes of the second text are only three characters, and in the third text a cut after six
  // bytes would fall inside a euro sign.
  const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac";
  for (const Case& c : {Case{"0123456789", "012345", "6789"}, Case{repeated(e, 10), repeated(e, 6), repeated(e, 4)},
                        Case{"a" + euro + "b" + euro + "c" + euro + "d" + euro + "e" + euro,
                             "a" + euro + "b" + euro + "c" + euro, "d" + euro + "e" + euro}}) {
    // The run is 150 wide on a 100-wide line: trunc(10 x (1 - 50/150)) = 6 stay.
    const float width = widthOf(c.text);
    // Derives the line width from the measured run, so a third of the run overflows whatever the
    // font. The tail, about four tenths of the run, then fits on the second line without another
    // split.
    RichText* text = wrapping(width * 100 / 150, 100);
    text->pushBackElement(textElement(c.text));
    text->formatText();
    const std::vector<CCNode*> renderers = renderersOf(text);
    ASSERT_EQ(renderers.size(), 2u) << c.text;
    EXPECT_EQ(stringOf(renderers[0]), c.head);
    EXPECT_EQ(stringOf(renderers[1]), c.tail);
    EXPECT_EQ(renderers[1]->getTag(), 10);
    EXPECT_LT(renderers[1]->getPositionY(), renderers[0]->getPositionY());
  }
}

TEST_F(RichTextTest, ALineNarrowerThanOneCharacterStillTakesOneAndTheRebuildEnds) {
  const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac";
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{"abc", {"a", "b", "c"}}, Case{e + euro + "x", {e, euro, "x"}}}) {
    // With no room at all the whole run overflows, and the proportional rule keeps 3 x (1 - 1) = 0
    // characters of "abc". Taking at least one per line is what makes the text shorter each time,
    // so that the splitting ends.
    RichText* text = wrapping(0, 100);
    text->pushBackElement(textElement(c.text));
    text->formatText();
    const std::vector<CCNode*> renderers = renderersOf(text);
    ASSERT_EQ(renderers.size(), c.lines.size()) << c.text;
    for (size_t i = 0; i < renderers.size(); ++i) {
      EXPECT_EQ(stringOf(renderers[i]), c.lines[i]);
      EXPECT_EQ(renderers[i]->getTag(), int(i * 10));
    }
  }

  // After a node on a zero-wide line, the text moves to a fresh line before it splits.
  CCNode* custom = box(5, 5);
  RichText* text = wrapping(0, 100);
  text->pushBackElement(nodeElement(custom));
  text->pushBackElement(textElement("ab"));
  text->formatText();
  const std::vector<CCNode*> renderers = renderersOf(text);
  ASSERT_EQ(renderers.size(), 3u);
  EXPECT_EQ(renderers[0], custom);
  EXPECT_EQ(renderers[0]->getTag(), 10) << "a node wider than the line leaves the first line empty";
  EXPECT_EQ(stringOf(renderers[1]), "a");
  EXPECT_EQ(renderers[1]->getTag(), 20);
  EXPECT_EQ(stringOf(renderers[2]), "b");
  EXPECT_EQ(renderers[2]->getTag(), 30);
}

TEST_F(RichTextTest, NodesWiderThanTheLineTakeALineOfTheirOwnAndTagsFollowLines) {
  CCNode* a = box(90, 10);
  CCNode* b = box(50, 8);
  CCNode* c = box(20, 8);
  CCNode* d = box(20, 8);
  CCNode* wide = box(120, 20);
  CCNode* last = box(5, 5);
  RichText* text = wrapping(100, 200);
  for (CCNode* node : {a, b, c, d, wide, last}) text->pushBackElement(nodeElement(node));
  text->formatText();

  struct Want {
    CCNode* node;
    int tag;
    CCPoint position;
  };
  for (const Want& want :
       {Want{a, 0, CCPoint(0, 190)}, Want{b, 10, CCPoint(0, 182)}, Want{c, 11, CCPoint(50, 182)},
        Want{d, 12, CCPoint(70, 182)}, Want{wide, 20, CCPoint(0, 162)}, Want{last, 30, CCPoint(0, 157)}}) {
    EXPECT_EQ(want.node->getParent(), text->getElementRenderersContainer());
    EXPECT_EQ(want.node->getTag(), want.tag);
    EXPECT_TRUE(want.node->getPosition().equals(want.position))
        << want.tag << ": (" << want.node->getPositionX() << ", " << want.node->getPositionY() << ")";
  }

  // Eleven renderers on one line: the eleventh shares its tag with the next line's first.
  RichText* crowded = wrapping(100, 50);
  for (int i = 0; i < 11; ++i) crowded->pushBackElement(nodeElement(box(1, 1)));
  crowded->pushBackElement(nodeElement(box(200, 1)));
  crowded->formatText();
  const std::vector<CCNode*> renderers = renderersOf(crowded);
  ASSERT_EQ(renderers.size(), 12u);
  EXPECT_EQ(renderers[10]->getTag(), 10);
  EXPECT_EQ(renderers[11]->getTag(), 10);
}

// Neither setter marks the layout as out of date, so formatText alone changes nothing after them.
// A new element or a change of adaptation does, and the next layout then picks up both values.
TEST_F(RichTextTest, VerticalSpaceAndSizeWaitForTheNextChangeOfElementsOrAdaptation) {
  RichText* text = wrapping(100, 50);
  CCNode* node = box(10, 10);
  text->pushBackElement(nodeElement(node));
  text->formatText();
  EXPECT_EQ(node->getPositionY(), 40);

  text->setVerticalSpace(5);
  text->setSize(CCSize(100, 60));
  text->formatText();
  EXPECT_EQ(node->getPositionY(), 40);

  text->pushBackElement(nodeElement(box(1, 1)));
  text->formatText();
  // The new size and the space now count together: 60 - (10 + 5) = 45.
  EXPECT_EQ(node->getPositionY(), 45);

  text->ignoreContentAdaptWithSize(true);
  text->formatText();
  EXPECT_EQ(node->getPositionY(), 0);
  // On one line the widths add up, 10 + 1, and the height is the larger of 10 and 1. The vertical
  // space plays no part.
  EXPECT_TRUE(text->getSize().equals(CCSize(11, 10)));
  EXPECT_TRUE(text->getCustomSize().equals(CCSize(100, 60))) << "the custom size survives one-line layouts";
}

// No formatText is called here: drawing an enabled rich text builds its renderers, and drawing a
// disabled one leaves the container empty.
TEST_F(RichTextTest, ADisabledRichTextNeitherRebuildsNorDraws) {
  RichText* text = RichText::create();
  text->setAnchorPoint(CCPointZero);
  text->pushBackElement(textElement(kBlock));
  text->setEnabled(false);
  EXPECT_EQ(draw(text), 0u);
  EXPECT_EQ(text->getElementRenderersContainer()->getChildrenCount(), 0u);

  text->setEnabled(true);
  EXPECT_GT(draw(text), 0u);
  EXPECT_EQ(text->getElementRenderersContainer()->getChildrenCount(), 1u);
}

TEST_F(RichTextTest, AnImageThatCannotLoadIsSkippedWithALogLine) {
  const std::string missing = scratch_.path("missing.png");
  // The order of the two passes matters. The log line is printed once per file, so the one-line
  // pass prints it and the wrapping pass, using the same path, must stay silent.
  for (bool ignore : {true, false}) {
    RichText* text = ignore ? RichText::create() : wrapping(100, 50);
    CCNode* custom = box(4, 4);
    text->pushBackElement(textElement("ab"));
    text->pushBackElement(RichElementImage::create(0, kWhite3, 255, missing.c_str()));
    text->pushBackElement(nodeElement(custom));
    CapturedStdout log;
    text->formatText();
    const std::string printed = log.text();
    // The image's one line, said once for its file.
    EXPECT_EQ(printed.find("image " + ccQuoted(missing) + " cannot be read: it is missing") != std::string::npos,
              ignore)
        << printed;
    const std::vector<CCNode*> renderers = renderersOf(text);
    ASSERT_EQ(renderers.size(), 2u) << ignore;
    EXPECT_EQ(renderers[1], custom);
    // The skipped image takes up no width: the node stands directly after the text.
    EXPECT_EQ(renderers[1]->getPositionX(), renderers[0]->getContentSize().width);
  }
}

TEST_F(RichTextTest, ElementEditsKeepOrderAndRefuseBadArguments) {
  // The widths 1, 2 and 4 differ, so the final size of 4 x 1 can only come from c alone.
  CCNode* a = box(1, 1);
  CCNode* b = box(2, 1);
  CCNode* c = box(4, 1);
  RichElementCustomNode* elementB = nodeElement(b);
  RichText* text = RichText::create();
  text->pushBackElement(nodeElement(a));
  text->pushBackElement(elementB);
  text->insertElement(nodeElement(c), 1);
  text->formatText();
  EXPECT_EQ(renderersOf(text), (std::vector<CCNode*>{a, c, b}));

  {
    CapturedStdout log;
    // With three elements an insertion accepts the indexes 0 to 3, where 3 appends, while a
    // removal accepts only 0 to 2. That is why 4 is refused here and 3 is refused below.
    text->insertElement(nodeElement(box(8, 1)), 4);
    text->insertElement(nodeElement(box(8, 1)), -1);
    text->insertElement(nullptr, 0);
    text->pushBackElement(nullptr);
    text->removeElement(3);
    text->removeElement(-1);
    text->removeElement(nullptr);
    EXPECT_EQ(RichElementCustomNode::create(0, kWhite3, 255, nullptr), nullptr);
    const std::string printed = log.text();
    EXPECT_NE(printed.find("RichText: element index 4 is outside 0 to 3"), std::string::npos) << printed;
    EXPECT_NE(printed.find("RichText: no element at index -1 of 3"), std::string::npos) << printed;
    EXPECT_NE(printed.find("RichElementCustomNode: the custom node is null"), std::string::npos) << printed;
  }
  // Lays out again after the refused calls, to show that none of them changed the list.
  text->formatText();
  EXPECT_EQ(renderersOf(text), (std::vector<CCNode*>{a, c, b}));

  // The literal 0 is an int and so selects removal by index, not by element pointer. It drops a;
  // the next call drops b through its element.
  text->removeElement(0);
  text->removeElement(elementB);
  text->formatText();
  EXPECT_EQ(renderersOf(text), (std::vector<CCNode*>{c}));
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_TRUE(text->getSize().equals(CCSize(4, 1)));

  EXPECT_EQ(text->getDescription(), "RichText");
  // Cloning does not give another rich text: the copy describes itself as a plain Widget. The
  // factory does not know the type by name either.
  EXPECT_EQ(text->clone()->getDescription(), "Widget");
  EXPECT_EQ(cocostudio::ObjectFactory::shared()->create("RichText"), nullptr);
}

// An element whose node holds the rich text (its parent, or a node that keeps
// the parent) would keep the rich text alive for good: pushed back or
// inserted, it is refused with one line, and both nodes go with their last
// outside holder.
TEST_F(RichTextTest, AnElementWhoseNodeHoldsTheRichTextIsRefused) {
  struct Case {
    const char* name;
    bool insert;
    bool throughAnotherNode;
  };
  for (const Case& c : {Case{"pushed back, the parent", false, false}, Case{"inserted, the parent", true, false},
                        Case{"pushed back, a node keeping the parent", false, true}}) {
    // Weak references do not keep the nodes alive, so they can be asked after the pool is drained
    // whether both nodes are gone.
    WeakNode panel;
    WeakNode text;
    std::string printed;
    {
      CCNode* panelNode = CCNode::create();
      RichText* richText = RichText::create();
      panel = panelNode;
      text = richText;
      panelNode->addChild(richText);
      CCNode* held = panelNode;
      if (c.throughAnotherNode) {
        held = CCNode::create();
        // Builds the longer cycle: the rich text would hold the element, the element this node,
        // this node the panel as its user object, and the panel the rich text as its child.
        held->setUserObject(panelNode);
      }
      // Only the push or insertion is captured, and the text is copied out while the capture is
      // still open.
      CapturedStdout out;
      if (c.insert) {
        richText->insertElement(nodeElement(held), 0);
      } else {
        richText->pushBackElement(nodeElement(held));
      }
      printed = out.text();
      richText->formatText();
      EXPECT_TRUE(renderersOf(richText).empty()) << c.name;
    }
    // Popping the pool releases the nodes made by create(), which here have no other outside
    // holder. The push puts a pool back for the next round and for the code that runs after the
    // test.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    EXPECT_NE(printed.find("cannot keep RichElementCustomNode as its element"), std::string::npos) << c.name << "\n"
                                                                                                   << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.name << "\n" << printed;
    EXPECT_TRUE(panel.lost() && text.lost()) << c.name;
  }
}

TEST_F(RichTextTest, CustomNodeElementHoldsItsNode) {
  // Made with new instead of create(), so no pool holds a reference and the counts are exact: one
  // for this test, plus one while the element lives.
  CCNode* node = new CCNode();
  ASSERT_TRUE(node->init());
  auto* element = new RichElementCustomNode();
  ASSERT_TRUE(element->init(7, kRed3, 10, node));
  EXPECT_EQ(node->retainCount(), 2u);
  EXPECT_EQ(element->getType(), ui::RICH_CUSTOM);
  EXPECT_EQ(element->getTag(), 7);
  element->release();
  EXPECT_EQ(node->retainCount(), 1u);
  node->release();
}

TEST_F(RichTextTest, DrawsAWrappedTextAboveAnImage) {
  const std::string image = writeSolidImage(scratch_, "green.png", 60, 12, 0, 255, 0);
  RichText* text = wrapping(64, 64);
  text->setAnchorPoint(CCPointZero);
  text->pushBackElement(textElement(kBlock, kRed3));
  text->pushBackElement(RichElementImage::create(0, kWhite3, 255, image.c_str()));
  draw(text);

  const std::vector<CCNode*> renderers = renderersOf(text);
  ASSERT_EQ(renderers.size(), 2u);
  const CCSize label = renderers[0]->getContentSize();
  ASSERT_GT(label.width + 60, 64.0f) << "the image must not fit beside the text";
  // No vertical space is set, so the image's bottom edge is 64 less the two line heights. A label
  // 19 high gives 64 - 19 - 12 = 33. Rounding turns a fractional label height into a pixel row.
  const int imageBottom = int(std::lround(64 - label.height - 12));
  EXPECT_TRUE(regionIs(0, imageBottom, 60, 12, kGreen));
  EXPECT_TRUE(regionIs(60, imageBottom, 4, 12, kClear));
  EXPECT_TRUE(regionIs(0, 0, 64, imageBottom, kClear));

  // The text line: red inside the label's box, nothing right of it.
  const int textBottom = imageBottom + 12;
  // Rounded up, so that a partly covered last column counts as part of the label and not of the
  // area that must be clear.
  const int right = int(std::ceil(label.width));
  EXPECT_TRUE(regionIs(right, textBottom, 64 - right, 64 - textBottom, kClear));
  const std::vector<std::uint8_t> rgba = gl_->readPixels(0, textBottom, right, 64 - textBottom);
  int red = 0;
  // Steps through four bytes per pixel. The loose limits accept nearly pure red and leave out
  // blended edge pixels, so only more than half of the box has to match.
  for (size_t i = 0; i < rgba.size(); i += 4) red += (rgba[i] > 200 && rgba[i + 1] < 50 && rgba[i + 3] > 200) ? 1 : 0;
  EXPECT_GT(red, right * (64 - textBottom) / 2) << "the block is drawn in the element colour";
}

TEST_F(RichTextTest, OneLineImagesTakeTheElementColour) {
  const std::string image = writeSolidImage(scratch_, "white8.png", 8, 8);
  RichText* text = RichText::create();
  text->setAnchorPoint(CCPointZero);
  // Without wrapping(), the image takes the element's colour as a tint, so the same white file is
  // drawn once in blue and once in red, side by side at x = 0 and x = 8.
  text->pushBackElement(RichElementImage::create(0, kBlue3, 255, image.c_str()));
  text->pushBackElement(RichElementImage::create(0, kRed3, 255, image.c_str()));
  draw(text);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kBlue));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kRed));
  EXPECT_TRUE(regionIs(16, 0, 48, 8, kClear));
  EXPECT_TRUE(regionIs(0, 8, 64, 56, kClear));
}

}  // namespace
}  // namespace cocos2d::testing
