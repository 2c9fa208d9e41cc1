/*
 * Checks how the five widget readers turn an options object into a configured widget, from JSON
 * text and from a binary tree, and how GUIReader builds a whole interface file out of the same
 * classes. A test creates a widget, passes it to a reader with options from json() or binary(),
 * and asks the widget what it ended up with. Several expectations concern keys the options leave
 * out, because the defaults differ between the two formats. The fixture points GUIReader at a
 * scratch folder, so relative file names in the options resolve to files written there.
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "WidgetImages.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/LabelBMFont.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/LabelBMFontReader.h"
#include "extensions/studio/reader/LabelReader.h"
#include "extensions/studio/reader/LoadingBarReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/SliderReader.h"
#include "extensions/studio/reader/TextFieldReader.h"

namespace cocostudio {
namespace {

using namespace cocos2d;
using cocos2d::testing::writeSolidImage;

// One glyph, "A", a solid 8 × 10 block of the page.
const char* const kFont =
    "info face=\"t\" size=10 padding=0,0,0,0 spacing=0,0\n"
    "common lineHeight=10 base=8 scaleW=16 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=1\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n";

// Text and bar options read from JSON texts and binary trees the tests
// write, with the interface file's folder set to a scratch folder.
class TextAndBarReaders : public cocos2d::testing::SpriteTest {
 protected:
  // The base fixture comes up first, then the folder the readers resolve against, then the files.
  // page.png has to lie beside t.fnt because the font text names it. bar.png is 100 pixels wide,
  // which is where the lengths of 100 expected further down come from.
  void SetUp() override {
    SpriteTest::SetUp();
    searchPaths_ = std::make_unique<cocos2d::testing::SearchPathScope>(scratch_);
    GUIReader::shareReader()->setFilePath(scratch_.path(""));
    writeSolidImage(scratch_, "bar.png", 100, 10);
    writeSolidImage(scratch_, "page.png", 16, 16);
    scratch_.write("t.fnt", cocos2d::testing::bytesOf(kFont));
  }

  // Runs SetUp backwards, with the base fixture last. The shared reader and the font cache outlive
  // a fixture object, so both are purged to keep this test's folder and fonts out of the next one.
  void TearDown() override {
    searchPaths_.reset();
    GUIReader::purge();
    CCLabelBMFont::purgeCachedData();
    SpriteTest::TearDown();
  }

  // Parses into a document kept by the fixture, so the returned reference stays good until the
  // test ends, even after further calls. A parse error is recorded with the text but does not stop
  // the test.
  const rapidjson::Value& json(const std::string& text) {
    documents_.emplace_back();
    EXPECT_TRUE(JsonReadHelper::parse(documents_.back(), text.data(), text.size(), "options")) << text;
    return documents_.back();
  }

  // Writes the keys as a binary file, loads it and returns the root node. The readers want the
  // node together with its document, so pass lastBinary() along before calling this again.
  const CsbNode* binary(std::vector<csbtest::Node> keys) {
    files_.push_back(csbtest::write(csbtest::element(std::move(keys))));
    binaries_.emplace_back();
    EXPECT_TRUE(binaries_.back().load(files_.back().bytes.data(), files_.back().bytes.size()));
    return binaries_.back().getRoot();
  }
  // The document behind the latest binary() call. At least one such call must have been made,
  // since back() of an empty list is undefined.
  const CsbDocument& lastBinary() const { return binaries_.back(); }

  // A file reference in the shape the binary options use: an object with three children, where
  // even the numeric type is passed as text, such as "0".
  static csbtest::Node resource(const char* name, const char* path, const char* type) {
    return csbtest::object(
        name, {csbtest::text("path", path), csbtest::text("plist", ""), csbtest::key("resourceType", 'T', type)});
  }

  cocos2d::testing::ScratchFolder scratch_;
  // Held by pointer so that the scope can open after the base fixture is up and close before it
  // goes down.
  std::unique_ptr<cocos2d::testing::SearchPathScope> searchPaths_;
  // Lists, because adding to them never moves earlier elements and handed-out references stay
  // valid. Members are destroyed in reverse order, so the documents in binaries_ go before the
  // bytes in files_ they were loaded from.
  std::list<rapidjson::Document> documents_;
  std::list<csbtest::File> files_;
  std::list<CsbDocument> binaries_;
};

// For these names the factory hands back the shared reader itself, hence the comparison of
// pointers.
TEST_F(TextAndBarReaders, RegisteredUnderTheirNames) {
  EXPECT_EQ(ObjectFactory::shared()->create("LabelReader"), LabelReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("TextFieldReader"), TextFieldReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("LabelBMFontReader"), LabelBMFontReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("SliderReader"), SliderReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("LoadingBarReader"), LoadingBarReader::shared());
}

TEST_F(TextAndBarReaders, LabelFontNamesAndDefaults) {
  const std::string folder = scratch_.path("");
  struct Case {
    const char* given;
    std::string want;
  };
  // From JSON, a name ending in .ttf, in either letter case, gets the folder put in front. "Sans"
  // and "x.ttf.otf" do not end that way and pass through unchanged. A .ttf name that climbs out of
  // the folder or is absolute gives way to the default font.
  for (const auto& [given, want] :
       {Case{"a.ttf", folder + "a.ttf"}, Case{"B.TtF", folder + "B.TtF"}, Case{"Sans", "Sans"},
        Case{"x.ttf.otf", "x.ttf.otf"}, Case{"../x.ttf", "微软雅黑"}, Case{"/fonts/x.ttf", "微软雅黑"}}) {
    ui::Label* label = ui::Label::create();
    LabelReader::shared()->readJsonOptions(label, json(std::string(R"({"fontName": ")") + given + R"("})"));
    EXPECT_EQ(label->getFontName(), want) << given;
  }

  ui::Label* label = ui::Label::create();
  // A width without a height sets no text area, so it stays zero, while the alignment of 2 is
  // still applied. The other values checked are the JSON defaults.
  LabelReader::shared()->readJsonOptions(label, json(R"({"areaWidth": 50, "hAlignment": 2})"));
  EXPECT_STREQ(label->getStringValue(), "Text Label");
  EXPECT_EQ(label->getFontSize(), 20);
  EXPECT_EQ(label->getFontName(), "微软雅黑");
  EXPECT_TRUE(label->getTextAreaSize().equals(CCSizeZero));
  EXPECT_EQ(label->getTextHorizontalAlignment(), kCCTextAlignmentRight);
  // Numbers outside the enumerations leave the alignment as it was.
  LabelReader::shared()->readJsonOptions(label, json(R"({"hAlignment": 9, "vAlignment": -1})"));
  EXPECT_EQ(label->getTextHorizontalAlignment(), kCCTextAlignmentRight);
  EXPECT_EQ(label->getTextVerticalAlignment(), kCCVerticalTextAlignmentTop);

  using namespace csbtest;
  ui::Label* fromBinary = ui::Label::create();
  // The binary path puts the folder in front of "Sans" as well, although it has no .ttf ending;
  // the JSON path above leaves the same name alone.
  const CsbNode* options = binary({text("fontName", "Sans"), text("text", "hi")});
  LabelReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_EQ(fromBinary->getFontName(), folder + "Sans");
  EXPECT_STREQ(fromBinary->getStringValue(), "hi");

  ui::Label* climbing = ui::Label::create();
  // A climbing name is dropped here too, but the label then keeps the font it was created with
  // instead of taking the JSON default.
  const CsbNode* options2 = binary({text("fontName", "../f.ttf")});
  LabelReader::shared()->readBinaryOptions(climbing, lastBinary(), options2);
  EXPECT_EQ(climbing->getFontName(), "Thonburi");
}

TEST_F(TextAndBarReaders, TextFieldMaxLengthAndPassword) {
  ui::TextField* field = ui::TextField::create();
  // With maxLengthEnable false the given maximum of 2 is not stored: the limit reads 0 and all
  // four characters of "abcd" survive.
  TextFieldReader::shared()->readJsonOptions(
      field, json(R"({"maxLengthEnable": false, "maxLength": 2, "text": "abcd", "passwordEnable": true})"));
  EXPECT_FALSE(field->isMaxLengthEnabled());
  EXPECT_EQ(field->getMaxLength(), 0);
  EXPECT_STREQ(field->getStringValue(), "abcd");
  // The qualified call skips any override in the renderer's class and reads the string the label
  // draws, which is the mask and not the typed text.
  EXPECT_STREQ(field->getTextFieldRenderer()->CCLabelTTF::getString(), "****");
  // This is the reader's default and differs by one letter from the "input words here" of a newly
  // created field.
  EXPECT_STREQ(field->getPlaceHolder(), "inputs words here");
  EXPECT_STREQ(field->getFontName(), "微软雅黑");

  ui::TextField* limited = ui::TextField::create();
  // Switching the limit on without a number gives 10, which the default text "Text Field" fills
  // exactly, so it is not cut. A touch width without a height is ignored.
  TextFieldReader::shared()->readJsonOptions(limited, json(R"({"maxLengthEnable": true, "touchSizeWidth": 5})"));
  EXPECT_EQ(limited->getMaxLength(), 10);
  EXPECT_STREQ(limited->getStringValue(), "Text Field");
  EXPECT_TRUE(limited->getTouchSize().equals(CCSizeZero));

  using namespace csbtest;
  ui::TextField* fromBinary = ui::TextField::create();
  // The binary path is looser: the maximum of 2 is stored without maxLengthEnable, a lone touch
  // width gives (7, 0), and the font name gets no folder, unlike a label's.
  const CsbNode* options = binary(
      {text("text", "abcd"), key("maxLength", 'T', "2"), key("touchSizeWidth", 'T', "7"), text("fontName", "Sans")});
  TextFieldReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_EQ(fromBinary->getMaxLength(), 2);
  EXPECT_TRUE(fromBinary->getTouchSize().equals(CCSize(7, 0)));
  EXPECT_STREQ(fromBinary->getFontName(), "Sans");
}

TEST_F(TextAndBarReaders, BitmapLabelFontOnlyFromLocalFiles) {
  ui::LabelBMFont* label = ui::LabelBMFont::create();
  LabelBMFontReader::shared()->readJsonOptions(label, json(R"({"fileNameData": {"path": "t.fnt"}, "text": "AA"})"));
  EXPECT_EQ(label->getFntFileName(), scratch_.path("t.fnt"));
  EXPECT_TRUE(label->getSize().equals(CCSize(16, 10)));

  // Three references that must load no font: a resource type of 1, a missing path and a path that
  // climbs out of the folder. The text is still set to its default each time, so a refused font
  // does not end the reading.
  for (const char* options :
       {R"({"fileNameData": {"path": "t.fnt", "resourceType": 1}})", R"({"fileNameData": {"resourceType": 0}})",
        R"({"fileNameData": {"path": "../t.fnt"}})"}) {
    ui::LabelBMFont* other = ui::LabelBMFont::create();
    LabelBMFontReader::shared()->readJsonOptions(other, json(options));
    EXPECT_EQ(other->getFntFileName(), "") << options;
    EXPECT_STREQ(other->getStringValue(), "Text Label");
  }

  using namespace csbtest;
  ui::LabelBMFont* fromBinary = ui::LabelBMFont::create();
  // The text key stands before the font key, and the label must still end up with both.
  const CsbNode* options = binary({text("text", "A"), resource("fileNameData", "t.fnt", "0")});
  LabelBMFontReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_EQ(fromBinary->getFntFileName(), scratch_.path("t.fnt"));
  EXPECT_STREQ(fromBinary->getStringValue(), "A");
}

TEST_F(TextAndBarReaders, NineSliceSliderLengthDefaultsDiffer) {
  ui::Slider* slider = ui::Slider::create();
  // No width is given for the nine-slice bar, so the JSON default of 290 applies, not the image's
  // own 100.
  SliderReader::shared()->readJsonOptions(
      slider, json(R"({"scale9Enable": true, "barFileNameData": {"path": "bar.png"}, "percent": 30,
                       "ballNormalData": {"path": ""}, "progressBarData": {"path": "bar.png"}})"));
  EXPECT_FLOAT_EQ(slider->getSize().width, 290.0f);
  EXPECT_EQ(slider->getPercent(), 30);
  EXPECT_EQ(slider->getSlidBallNormalFileName(), "");
  EXPECT_EQ(slider->getProgressBarFileName(), scratch_.path("bar.png"));

  ui::Slider* plain = ui::Slider::create();
  // With ignoreSize false the given 40 × 8 becomes the slider's size in place of the image's 100 ×
  // 10.
  SliderReader::shared()->readJsonOptions(
      plain, json(R"({"ignoreSize": false, "width": 40, "height": 8, "barFileNameData": {"path": "bar.png"}})"));
  EXPECT_TRUE(plain->getSize().equals(CCSize(40, 8)));

  using namespace csbtest;
  ui::Slider* fromBinary = ui::Slider::create();
  // The same omission as in the JSON case, but the binary path has no default length and the width
  // comes out as 0.
  const CsbNode* options =
      binary({key("scale9Enable", 'T', "1"), resource("barFileNameData", "bar.png", "0"), key("percent", 'T', "70")});
  SliderReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_FLOAT_EQ(fromBinary->getSize().width, 0.0f);
  EXPECT_EQ(fromBinary->getPercent(), 70);
}

TEST_F(TextAndBarReaders, LoadingBarPercentDefaultsDifferAndInsetsComeLast) {
  ui::LoadingBar* bar = ui::LoadingBar::create();
  // A missing percent means 100 in JSON, so the renderer's texture rectangle spans the whole
  // 100-pixel image.
  LoadingBarReader::shared()->readJsonOptions(bar, json(R"({"textureData": {"path": "bar.png"}, "direction": 1})"));
  EXPECT_EQ(bar->getPercent(), 100);
  EXPECT_EQ(bar->getDirection(), ui::LoadingBarTypeRight);
  EXPECT_FLOAT_EQ(static_cast<CCSprite*>(bar->getVirtualRenderer())->getTextureRect().size.width, 100.0f);

  ui::LoadingBar* nine = ui::LoadingBar::create();
  // In nine-slice mode the progress shows as the renderer's width: 50 percent of 60 is 30, while
  // the widget itself keeps 60 × 12. Cap insets left out of JSON become (0, 0, 1, 1).
  LoadingBarReader::shared()->readJsonOptions(
      nine, json(R"({"textureData": {"path": "bar.png"}, "scale9Enable": true, "width": 60, "height": 12,
                     "percent": 50})"));
  EXPECT_TRUE(nine->getSize().equals(CCSize(60, 12)));
  EXPECT_TRUE(nine->getCapInsets().equals(CCRect(0, 0, 1, 1)));
  // The cast is unchecked and holds only because scale9Enable chose this renderer; the plain bar
  // above is cast to CCSprite instead.
  EXPECT_FLOAT_EQ(static_cast<extension::CCScale9Sprite*>(nine->getVirtualRenderer())->getPreferredSize().width, 30.0f);

  ui::LoadingBar* unnamed = ui::LoadingBar::create();
  // Without scale9Enable the inset of 4 is not applied and the insets stay zero.
  LoadingBarReader::shared()->readJsonOptions(unnamed, json(R"({"textureData": {"path": ""}, "capInsetsX": 4})"));
  EXPECT_EQ(unnamed->getTextureFileName(), "");
  EXPECT_TRUE(unnamed->getCapInsets().equals(CCRectZero));

  using namespace csbtest;
  ui::LoadingBar* fromBinary = ui::LoadingBar::create();
  // capInsetsX comes before scale9Enable in the tree, yet the inset of 3 must survive the switch
  // to nine-slice. The inset values left out are 0 here, where JSON gives a width and height of 1,
  // and a missing percent is 0 instead of 100.
  const CsbNode* options = binary({resource("textureData", "bar.png", "0"), key("capInsetsX", 'T', "3"),
                                   key("scale9Enable", 'T', "1"), key("width", 'T', "80")});
  LoadingBarReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_EQ(fromBinary->getPercent(), 0);
  EXPECT_TRUE(fromBinary->getCapInsets().equals(CCRect(3, 0, 0, 0)));
  // The total length is the full width of 80, whatever the percent, which is 0 here.
  EXPECT_FLOAT_EQ(fromBinary->getTotalLength(), 80.0f);
}

TEST_F(TextAndBarReaders, InterfaceFileBuildsTheseClasses) {
  // Class names in the file need not match the C++ ones: "TextArea" must produce a ui::Label. The
  // name options are what the lookups below go by.
  const std::string file = scratch_.write("ui.json", cocos2d::testing::bytesOf(R"({"version": "1.0.0.0",
      "designWidth": 200, "designHeight": 100, "widgetTree": {"classname": "Panel", "options": {}, "children": [
        {"classname": "TextArea", "options": {"text": "hello", "name": "label"}},
        {"classname": "TextField", "options": {"name": "field", "placeHolder": "who"}},
        {"classname": "Slider", "options": {"name": "slider", "barFileNameData": {"path": "bar.png"}, "percent": 20}},
        {"classname": "LoadingBar", "options": {"name": "bar", "textureData": {"path": "bar.png"}}},
        {"classname": "LabelBMFont", "options": {"name": "font", "fileNameData": {"path": "t.fnt"}, "text": "A"}}]}})"));
  ui::Widget* root = GUIReader::shareReader()->widgetFromJsonFile(file.c_str());
  ASSERT_NE(root, nullptr);
  // The cast gives null both for a missing child and for one of the wrong class, so each assertion
  // covers the two cases and guards the dereferences after it.
  auto* label = dynamic_cast<ui::Label*>(root->getChildByName("label"));
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->getStringValue(), "hello");
  auto* field = dynamic_cast<ui::TextField*>(root->getChildByName("field"));
  ASSERT_NE(field, nullptr);
  EXPECT_STREQ(field->getPlaceHolder(), "who");
  auto* slider = dynamic_cast<ui::Slider*>(root->getChildByName("slider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->getPercent(), 20);
  EXPECT_FLOAT_EQ(slider->getBarLength(), 100.0f);
  auto* bar = dynamic_cast<ui::LoadingBar*>(root->getChildByName("bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getPercent(), 100);
  auto* font = dynamic_cast<ui::LabelBMFont*>(root->getChildByName("font"));
  ASSERT_NE(font, nullptr);
  // A single glyph, so 8 × 10, which also shows that the font was found relative to the interface
  // file's folder.
  EXPECT_TRUE(font->getSize().equals(CCSize(8, 10)));
}

}  // namespace
}  // namespace cocostudio
