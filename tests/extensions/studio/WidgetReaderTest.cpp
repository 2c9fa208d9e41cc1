/*
 * Checks the base widget reader: how common, colour and layout keys reach a widget from JSON and
 * from binary options, and how texts and resource references are converted. JSON is read as a
 * whole, so an absent key may bring a default, while binary keys act one by one as they are met.
 * Some tests call the full read, and the last group runs the begin, key and end steps itself. The
 * reader and the interface folder are shared state, so the tests also watch that nothing carries
 * over from one widget to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/reader/WidgetReader.h"
#include "support/EngineTest.h"

namespace cocostudio {
namespace {

using namespace cocos2d;

// A reader of its own widget class calls the base's passes itself.
class ConcreteReader : public WidgetReader {};

// Each test runs inside its own autorelease pool, so the widgets it creates are let go at the pop
// in TearDown, even when an ASSERT ends the test early.
class WidgetReading : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }

  const rapidjson::Value& json(const std::string& text) {
    // A list keeps earlier documents in place, so references returned before stay valid as more
    // are added.
    documents_.emplace_back();
    EXPECT_TRUE(JsonReadHelper::parse(documents_.back(), text.data(), text.size(), "options")) << text;
    return documents_.back();
  }

  // The base reads the common and the colour keys of the widgets it reads.
  void readJson(ui::Widget* widget, const std::string& text) {
    WidgetReader::shared()->readJsonOptions(widget, json(text));
  }

  std::list<rapidjson::Document> documents_;
};

TEST_F(WidgetReading, RegisteredAsTheFallbackReader) {
  CCObject* made = ObjectFactory::shared()->create("WidgetReader");
  // Same pointer, not an equal object: the factory gives out the shared reader.
  EXPECT_EQ(made, WidgetReader::shared());
  // The factory returns a plain CCObject, so users must be able to cast across to the protocol;
  // null here would mean the reader can't be used through it.
  EXPECT_NE(dynamic_cast<WidgetReaderProtocol*>(made), nullptr);
}

TEST_F(WidgetReading, JsonAbsentKeysKeepOrDefault) {
  ui::Widget* widget = ui::Widget::create();
  // Visibility, the size mode and the colour start away from their usual values, so a value that
  // was kept can be told from one that was reset.
  widget->setVisible(false);
  widget->ignoreContentAdaptWithSize(false);
  widget->setColor(ccc3(1, 2, 3));
  readJson(widget, R"({"colorR": 10, "colorG": 20, "opacity": 256})");
  EXPECT_FALSE(widget->isVisible());
  EXPECT_FALSE(widget->isIgnoreContentAdaptWithSize());
  // Without colorB the other two channels are ignored as well: red stays 1, not 10.
  EXPECT_EQ(widget->getColor().r, 1);
  // Opacity is cut to a byte, so 256 becomes 0.
  EXPECT_EQ(widget->getOpacity(), 0);
  EXPECT_STREQ(widget->getName(), "default");
  EXPECT_FLOAT_EQ(widget->getAnchorPoint().x, 0.5f);
  EXPECT_FLOAT_EQ(widget->getScaleX(), 1.0f);
  // The timeline's action tag lives in an object attached as the widget's user object, which is
  // there with tag 0 even when the key is absent.
  auto* data = dynamic_cast<TimelineActionData*>(widget->getUserObject());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->getActionTag(), 0);
  EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);

  // Now all three channels are present and the colour is applied, with 286 - 256 = 30 for blue.
  // The keys actionTag and actiontag differ only in case but fill two places: the user object gets
  // 9 and the widget itself gets 5.
  readJson(widget, R"({"colorR": 10, "colorG": 20, "colorB": 286, "visible": true, "name": "hero", "actionTag": 9,
                       "tag": 4, "actiontag": 5, "x": 3, "y": 4, "width": 30, "height": 20, "rotation": 45})");
  EXPECT_EQ(widget->getColor().r, 10);
  EXPECT_EQ(widget->getColor().b, 30);
  // This text has no opacity key, yet the 0 from the first read doesn't stay: absent opacity means
  // 255.
  EXPECT_EQ(widget->getOpacity(), 255);
  EXPECT_TRUE(widget->isVisible());
  EXPECT_STREQ(widget->getName(), "hero");
  EXPECT_EQ(static_cast<TimelineActionData*>(widget->getUserObject())->getActionTag(), 9);
  EXPECT_EQ(widget->getTag(), 4);
  EXPECT_EQ(widget->getActionTag(), 5);
  EXPECT_TRUE(widget->getPosition().equals(CCPoint(3, 4)));
  EXPECT_TRUE(widget->getSize().equals(CCSize(30, 20)));
  EXPECT_FLOAT_EQ(widget->getRotation(), 45.0f);

  // The default anchor depends on the widget: a layout gets 0 for the missing x, where the plain
  // widget above got 0.5.
  ui::Layout* layout = ui::Layout::create();
  readJson(layout, R"({"anchorPointY": 0.25})");
  EXPECT_FLOAT_EQ(layout->getAnchorPoint().x, 0.0f);
  EXPECT_FLOAT_EQ(layout->getAnchorPoint().y, 0.25f);
}

TEST_F(WidgetReading, JsonLayoutParameters) {
  ui::Widget* widget = ui::Widget::create();
  // Type 0 creates no parameter of either kind, and its margin is dropped with it.
  readJson(widget, R"({"layoutParameter": {"type": 0, "marginLeft": 3}})");
  EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR), nullptr);
  EXPECT_EQ(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE), nullptr);
  // Type 2 makes a relative parameter. Align 5 maps to the centre of the parent, and the absent
  // relativeToName-style target reads as an empty string, not null.
  readJson(widget, R"({"layoutParameter": {"type": 2, "relativeName": "me", "align": 5, "marginDown": 7}})");
  auto* relative =
      dynamic_cast<ui::RelativeLayoutParameter*>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_RELATIVE));
  ASSERT_NE(relative, nullptr);
  EXPECT_STREQ(relative->getRelativeName(), "me");
  EXPECT_STREQ(relative->getRelativeToWidgetName(), "");
  EXPECT_EQ(relative->getAlign(), ui::RELATIVE_CENTER_IN_PARENT);
  EXPECT_FLOAT_EQ(relative->getMargin().bottom, 7.0f);
  // Type 1 makes a linear parameter, which is looked up on the same widget under its own kind.
  readJson(widget, R"({"layoutParameter": {"type": 1, "gravity": 2, "marginTop": 1}})");
  auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->getGravity(), ui::LINEAR_GRAVITY_TOP);
  EXPECT_FLOAT_EQ(linear->getMargin().top, 1.0f);
}

TEST_F(WidgetReading, BinaryCommonKeysActWhenMet) {
  using namespace csbtest;
  // The visible text "true" counts as false, and the empty name is there to bring the default
  // name. There is no y key, so y must keep its earlier value.
  const File file = write(element({object(
      "options",
      {key("x", 'T', "12"), key("visible", 'S', "true"), key("name", 'S', ""), key("tag", 'T', "3"),
       object("layoutParameter", {key("type", 'T', "1"), key("gravity", 'T', "4"), key("marginLeft", 'T', "2")})})}));
  CsbDocument document;
  ASSERT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
  const CsbNode* options = document.getRoot()->getChild(document, 0);
  // The keys act at once in a concrete reader's common pass and in the base's
  // own basic pass alike.
  auto* concrete = new ConcreteReader();
  for (WidgetReader* reader : {static_cast<WidgetReader*>(concrete), WidgetReader::shared()}) {
    ui::Widget* widget = ui::Widget::create();
    // Presets that show what the read touches: x goes from 1 to 12, y keeps its 9, and "before"
    // gives way to "default".
    widget->setPosition(CCPoint(1, 9));
    widget->setName("before");
    reader->readBinaryOptions(widget, document, options);
    EXPECT_TRUE(widget->getPosition().equals(CCPoint(12, 9)));
    EXPECT_FALSE(widget->isVisible());
    EXPECT_STREQ(widget->getName(), "default");
    EXPECT_EQ(widget->getTag(), 3);
    auto* linear = dynamic_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter(ui::LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->getGravity(), ui::LINEAR_GRAVITY_BOTTOM);
    EXPECT_FLOAT_EQ(linear->getMargin().left, 2.0f);
    // Null options must be accepted; the call has no result to check beyond returning.
    reader->readBinaryOptions(widget, document, nullptr);
  }
  // Made with new and never put in the pool, so the test gives up its own reference. The shared
  // reader isn't the test's to release.
  concrete->release();
}

TEST_F(WidgetReading, TextConversionsAndResourcePaths) {
  struct Case {
    const char* text;
    int integer;
    float number;
    bool flag;
  };
  // The first row names its type so that the list's element type can be deduced; the bare rows
  // then follow it. A leading blank is skipped and reading stops at the first character that
  // doesn't fit, so " -12.5x" gives -12 and -12.5. Too large an integer is held at 2147483647, hex
  // and "inf" give 0, and of these texts just "1" is true.
  for (auto [text, integer, number, flag] : {Case{"1", 1, 1.0f, true},
                                             {"true", 0, 0.0f, false},
                                             {" -12.5x", -12, -12.5f, false},
                                             {"", 0, 0.0f, false},
                                             {"99999999999", 2147483647, 99999999999.0f, false},
                                             {"0x10", 0, 0.0f, false},
                                             {"inf", 0, 0.0f, false}}) {
    EXPECT_EQ(WidgetReader::textToInt(text), integer) << text;
    EXPECT_FLOAT_EQ(WidgetReader::textToFloat(text), number) << text;
    EXPECT_EQ(WidgetReader::textToBool(text), flag) << text;
  }

  using namespace csbtest;
  // Three references: a two-character path, a three-character path and one with no children.
  const File file = write(
      element({object("short", {text("path", "ab"), text("plist", ""), key("type", 'T', "0")}),
               object("long", {text("path", "a.p"), text("plist", ""), key("type", 'T', "1")}), object("bare", {})}));
  CsbDocument document;
  ASSERT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
  const CsbNode* root = document.getRoot();
  // The folder is put in front of file paths as it stands, so it needs its own slash. It is shared
  // state and is set back to empty at the end of the test.
  GUIReader::shareReader()->setFilePath("ui/");
  // A path of two characters counts as none, while the three of "a.p" are enough.
  EXPECT_EQ(WidgetReader::binaryResourcePath(document, root->getChild(document, 0), 0), "");
  // The type passed in decides, not the one stored in the node: 0 adds the folder, 1 gives the
  // bare name and 2 gives nothing, although the node itself says 1.
  EXPECT_EQ(WidgetReader::binaryResourcePath(document, root->getChild(document, 1), 0), "ui/a.p");
  EXPECT_EQ(WidgetReader::binaryResourcePath(document, root->getChild(document, 1), 1), "a.p");
  EXPECT_EQ(WidgetReader::binaryResourcePath(document, root->getChild(document, 1), 2), "");
  EXPECT_EQ(WidgetReader::binaryResourceType(document, root->getChild(document, 1)), 1);
  // A reference without children gives an empty path and type 0.
  EXPECT_EQ(WidgetReader::binaryResourcePath(document, root->getChild(document, 2), 0), "");
  EXPECT_EQ(WidgetReader::binaryResourceType(document, root->getChild(document, 2)), 0);

  ResourceReference local = WidgetReader::jsonResource(json(R"({"path": "b.png", "resourceType": 0})"));
  // The two flags are separate: an empty path clears named, and a type of 2 clears loads.
  EXPECT_TRUE(local.loads && local.named);
  EXPECT_EQ(local.name, "ui/b.png");
  ResourceReference frame = WidgetReader::jsonResource(json(R"({"path": "b.png", "resourceType": 1})"));
  EXPECT_EQ(frame.name, "b.png");
  EXPECT_FALSE(WidgetReader::jsonResource(json(R"({"path": "", "resourceType": 0})")).named);
  EXPECT_FALSE(WidgetReader::jsonResource(json(R"({"path": "b.png", "resourceType": 2})")).loads);
  GUIReader::shareReader()->setFilePath("");
}

// The window size matters here: the director runs over a 64 x 48 view.
class BinaryBasics : public cocos2d::testing::EngineTest {
 protected:
  // A small view of unusual size, so a widget stretched to the screen can't be mistaken for one
  // with a default size.
  BinaryBasics() : EngineTest(64, 48) {}

  // Runs one widget through the basic steps by hand: begin once, then each key, then end once. A
  // failed load returns from this helper alone, and the calling test goes on.
  void pass(ui::Widget* widget, const csbtest::Node& options) {
    const csbtest::File file = csbtest::write(options);
    CsbDocument document;
    ASSERT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
    const CsbNode* root = document.getRoot();
    // The same reader serves each pass, so anything it remembers from one widget would show up in
    // the next.
    WidgetReader* reader = WidgetReader::shared();
    reader->beginBinaryBasics(widget);
    for (int i = 0; i < root->getChildCount(); ++i)
      reader->readBinaryBasicKey(widget, document, root->getChild(document, i));
    reader->endBinaryBasics(widget);
  }
};

TEST_F(BinaryBasics, OneWidgetsKeysNeverLeakIntoTheNext) {
  using namespace csbtest;
  ui::Widget* first = ui::Widget::create();
  first->ignoreContentAdaptWithSize(false);
  ui::Widget* second = ui::Widget::create();
  second->ignoreContentAdaptWithSize(false);
  // Given its own size and percentages, so that values left over from the first widget would
  // visibly replace them.
  second->setSize(CCSize(30, 20));
  second->setSizePercent(CCPoint(0.5f, 0.5f));
  // Opacity 300 wraps to 44. A lone colorR is applied and leaves green at 255, where the JSON read
  // wants all three channels. With adaptScreen set, the size is the 64 x 48 of the view.
  pass(first, element({key("adaptScreen", 'P', "1"), key("sizePercentX", 'T', "0.25"), key("opacity", 'T', "300"),
                       key("colorR", 'T', "7"), key("x", 'T', "5"), key("anchorPointX", 'T', "0")}));
  EXPECT_TRUE(first->getSize().equals(CCSize(64, 48)));
  EXPECT_FLOAT_EQ(first->getSizePercent().x, 0.25f);
  EXPECT_EQ(first->getOpacity(), 44);
  EXPECT_EQ(first->getColor().r, 7);
  EXPECT_EQ(first->getColor().g, 255);
  EXPECT_FLOAT_EQ(first->getPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(first->getAnchorPoint().x, 0.0f);

  // With y as the sole key, everything else must be the second widget's own: size 30 x 20 rather
  // than 64 x 48, percent 0.5 rather than 0.25, x 0 rather than 5 and anchor 0.5 rather than 0.
  pass(second, element({key("y", 'T', "6")}));
  EXPECT_TRUE(second->getSize().equals(CCSize(30, 20)));
  EXPECT_FLOAT_EQ(second->getSizePercent().x, 0.5f);
  EXPECT_TRUE(second->getPosition().equals(CCPoint(0, 6)));
  EXPECT_FLOAT_EQ(second->getAnchorPoint().x, 0.5f);
}

}  // namespace
}  // namespace cocostudio
