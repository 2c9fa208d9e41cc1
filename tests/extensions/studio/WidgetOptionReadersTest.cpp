/*
 * Gives the button, check box, image view and label atlas readers their options as JSON and as
 * binary nodes, then checks the state each widget is left in. Many cases show where the two forms
 * part: in defaults for absent keys and in which key sets the size. The fixture makes a scratch
 * folder of images both the search path and the interface file's folder. Its helpers parse the
 * options and keep the results in lists, since the returned references and pointers lead into
 * them. A binary read takes the node from binary() together with the document from lastBinary().
 */
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "WidgetImages.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/gui/ImageView.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "extensions/studio/reader/ButtonReader.h"
#include "extensions/studio/reader/CheckBoxReader.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ImageViewReader.h"
#include "extensions/studio/reader/LabelAtlasReader.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocostudio {
namespace {

using namespace cocos2d;
using cocos2d::testing::writeSolidImage;

// Options read from JSON texts and binary trees the tests write, with the
// interface file's folder set to a scratch folder of images.
class OptionReaders : public cocos2d::testing::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // The scope saves the current search paths as it is built and puts them back when it is
    // destroyed.
    searchPaths_ = std::make_unique<cocos2d::testing::SearchPathScope>(scratch_);
    GUIReader::shareReader()->setFilePath(scratch_.path(""));
    // The two images differ in width alone, so a widget's size tells which of them it was taken
    // from.
    writeSolidImage(scratch_, "box.png", 32, 32);
    writeSolidImage(scratch_, "wide.png", 64, 32);
  }

  void TearDown() override {
    // Reset by hand because members are destroyed only after TearDown has returned, and the old
    // paths should be back before the base tears down.
    searchPaths_.reset();
    // Drops the shared reader along with the folder set on it, so the next test starts without
    // that path.
    GUIReader::purge();
    SpriteTest::TearDown();
  }

  // The reference stays valid for the whole test, however many texts are parsed after it. A parse
  // failure fails the test but still returns the document.
  const rapidjson::Value& json(const std::string& text) {
    documents_.emplace_back();
    EXPECT_TRUE(JsonReadHelper::parse(documents_.back(), text.data(), text.size(), "options")) << text;
    return documents_.back();
  }

  // The options node of a binary file holding the keys.
  const CsbNode* binary(std::vector<csbtest::Node> keys) {
    // The file is stored as well as the document, so the bytes outlive this call.
    files_.push_back(csbtest::write(csbtest::element(std::move(keys))));
    binaries_.emplace_back();
    EXPECT_TRUE(binaries_.back().load(files_.back().bytes.data(), files_.back().bytes.size()));
    return binaries_.back().getRoot();
  }
  // Pairs with the node from the latest binary() call. The tests store that node in a local first:
  // argument order is unspecified, so calling both in one argument list could fetch the document
  // before the new one exists.
  const CsbDocument& lastBinary() const { return binaries_.back(); }

  static csbtest::Node resource(const char* name, const char* path, const char* type) {
    // A reference as the binary form holds it: path, an empty plist and the type, in this order.
    return csbtest::object(
        name, {csbtest::text("path", path), csbtest::text("plist", ""), csbtest::key("resourceType", 'T', type)});
  }

  cocos2d::testing::ScratchFolder scratch_;
  std::unique_ptr<cocos2d::testing::SearchPathScope> searchPaths_;
  // Lists rather than vectors, because adding an element must not move those already handed out.
  // Members die in reverse order, so the binary documents go before the bytes they were loaded
  // from.
  std::list<rapidjson::Document> documents_;
  std::list<csbtest::File> files_;
  std::list<CsbDocument> binaries_;
};

// The factory must hand out the shared reader itself, not a fresh instance.
TEST_F(OptionReaders, RegisteredUnderTheirNames) {
  EXPECT_EQ(ObjectFactory::shared()->create("ButtonReader"), ButtonReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("CheckBoxReader"), CheckBoxReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("ImageViewReader"), ImageViewReader::shared());
  EXPECT_EQ(ObjectFactory::shared()->create("LabelAtlasReader"), LabelAtlasReader::shared());
}

TEST_F(OptionReaders, ButtonTitleFontAndNineSliceSize) {
  ui::Button* button = ui::Button::create();
  ButtonReader::shared()->readJsonOptions(
      button, json(R"({"normalData": {"path": "box.png", "resourceType": 0}, "pressedData": {"path": ""},
                       "text": "go", "textColorG": 256})"));
  // The JSON has no font keys, so the reader fills in its own font name and size.
  EXPECT_STREQ(button->getTitleFontName(), "微软雅黑");
  EXPECT_FLOAT_EQ(button->getTitleFontSize(), 14.0f);
  EXPECT_STREQ(button->getTitleText(), "go");
  // Colour values are cut to a byte: 256 wraps round to 0.
  EXPECT_EQ(button->getTitleColor().g, 0);
  EXPECT_EQ(button->getNormalFileName(), scratch_.path("box.png"));
  EXPECT_TRUE(button->getContentSize().equals(CCSize(32, 32)));
  EXPECT_EQ(button->getPressedFileName(), "");

  ui::Button* nine = ui::Button::create();
  // The JSON size comes from width and height, 40 x 30; the scale9Width of 90 doesn't show. Of the
  // cap insets just the width is given, and the others become 0.
  ButtonReader::shared()->readJsonOptions(
      nine, json(R"({"scale9Enable": true, "width": 40, "height": 30, "scale9Width": 90, "capInsetsWidth": 2})"));
  EXPECT_TRUE(nine->isScale9Enabled());
  EXPECT_TRUE(nine->getSize().equals(CCSize(40, 30)));
  EXPECT_TRUE(nine->getCapInsetNormalRenderer().equals(CCRect(0, 0, 2, 0)));

  using namespace csbtest;
  ui::Button* fromBinary = ui::Button::create();
  // Set beforehand to show that a binary read leaves the font alone when its keys are absent,
  // where a JSON read would set defaults.
  fromBinary->setTitleFontName("Sans");
  fromBinary->setTitleFontSize(20);
  // Here scale9Width wins although width comes after it, and with no height key the height is 0,
  // giving 90 x 0.
  const CsbNode* options =
      binary({key("scale9Enable", 'T', "1"), key("scale9Width", 'T', "90"), key("width", 'T', "40")});
  ButtonReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options);
  EXPECT_STREQ(fromBinary->getTitleFontName(), "Sans");
  EXPECT_FLOAT_EQ(fromBinary->getTitleFontSize(), 20.0f);
  EXPECT_TRUE(fromBinary->getSize().equals(CCSize(90, 0)));
}

TEST_F(OptionReaders, PathsThatLeaveTheResourcesAreRefused) {
  ui::Button* button = ui::Button::create();
  // One path climbs out of the folder and one is absolute; both leave the file name empty. A
  // refused font falls back to the same default as an absent one.
  ButtonReader::shared()->readJsonOptions(
      button, json(R"({"normalData": {"path": "../box.png"}, "disabledData": {"path": "/etc/passwd"},
                       "fontName": "../../fonts/x.ttf"})"));
  EXPECT_EQ(button->getNormalFileName(), "");
  EXPECT_EQ(button->getDisabledFileName(), "");
  EXPECT_STREQ(button->getTitleFontName(), "微软雅黑");

  using namespace csbtest;
  ui::ImageView* view = ui::ImageView::create();
  // Goes one folder down and two up, so it ends above the start although it doesn't begin with
  // "..".
  const CsbNode* options1 = binary({resource("fileNameData", "sub/../../box.png", "0")});
  ImageViewReader::shared()->readBinaryOptions(view, lastBinary(), options1);
  EXPECT_EQ(view->getTextureFileName(), "");
}

TEST_F(OptionReaders, CheckBoxImagesEachFromTheirOwnReference) {
  ui::CheckBox* box = ui::CheckBox::create();
  // Two slots get different images, so a mix-up between references would show in the names. Slots
  // without a reference stay empty.
  CheckBoxReader::shared()->readJsonOptions(
      box, json(R"({"backGroundBoxData": {"path": "box.png"}, "frontCrossDisabledData": {"path": "wide.png"}})"));
  EXPECT_EQ(box->getBackGroundFileName(), scratch_.path("box.png"));
  EXPECT_EQ(box->getFrontCrossDisabledFileName(), scratch_.path("wide.png"));
  EXPECT_EQ(box->getFrontCrossFileName(), "");
  // The box takes the 32 x 32 of its background image, not the 64 x 32 of the cross.
  EXPECT_TRUE(box->getSize().equals(CCSize(32, 32)));

  using namespace csbtest;
  ui::CheckBox* fromBinary = ui::CheckBox::create();
  const CsbNode* options2 = binary({resource("frontCrossData", "wide.png", "0")});
  CheckBoxReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options2);
  EXPECT_EQ(fromBinary->getFrontCrossFileName(), scratch_.path("wide.png"));
}

TEST_F(OptionReaders, ImageViewDefaultsAndSizes) {
  ui::ImageView* empty = ui::ImageView::create();
  ImageViewReader::shared()->readJsonOptions(empty, json(R"({"fileNameData": {"path": "", "resourceType": 0}})"));
  EXPECT_EQ(empty->getTextureFileName(), "");

  ui::ImageView* nine = ui::ImageView::create();
  ImageViewReader::shared()->readJsonOptions(nine,
                                             json(R"({"fileNameData": {"path": "wide.png"}, "scale9Enable": true})"));
  EXPECT_TRUE(nine->isScale9Enabled());
  // With no width or height in the JSON, a nine-slice view becomes 80 x 80 with cap insets of 0,
  // 0, 1, 1. Its content size is still the image's 64 x 32.
  EXPECT_TRUE(nine->getSize().equals(CCSize(80, 80)));
  EXPECT_TRUE(nine->getCapInsets().equals(CCRect(0, 0, 1, 1)));
  EXPECT_TRUE(nine->getContentSize().equals(CCSize(64, 32)));

  using namespace csbtest;
  ui::ImageView* fromBinary = ui::ImageView::create();
  // The other way round from the binary button: width 50 wins over scale9Width 100. Cap insets
  // with no key are 0 here, so the inset width isn't the 1 of the JSON read.
  const CsbNode* options3 = binary({key("scale9Enable", 'T', "1"), key("scale9Width", 'T', "100"),
                                    key("width", 'T', "50"), key("capInsetsX", 'T', "3")});
  ImageViewReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options3);
  EXPECT_FLOAT_EQ(fromBinary->getSize().width, 50.0f);
  EXPECT_TRUE(fromBinary->getCapInsets().equals(CCRect(3, 0, 0, 0)));
}

TEST_F(OptionReaders, LabelAtlasDefaultsAndCellSizes) {
  // At 240 x 32 the map has room for ten cells of 24 x 32, one for each digit of the default
  // string.
  writeSolidImage(scratch_, "map.png", 240, 32);
  ui::LabelAtlas* label = ui::LabelAtlas::create();
  LabelAtlasReader::shared()->readJsonOptions(label, json(R"({"charMapFileData": {"path": "map.png"}})"));
  EXPECT_STREQ(label->getStringValue(), "0123456789");
  EXPECT_EQ(label->getItemWidth(), 24);
  EXPECT_EQ(label->getItemHeight(), 32);
  EXPECT_EQ(label->getCharMapFileName(), scratch_.path("map.png"));

  using namespace csbtest;
  ui::LabelAtlas* fromBinary = ui::LabelAtlas::create();
  // Fractions are cut towards zero, for text typed 'S' and 'T' alike: 12.9 gives 12 and -3.5 gives
  // -3.
  const CsbNode* options4 = binary({key("itemWidth", 'S', "12.9"), key("itemHeight", 'T', "-3.5"),
                                    resource("charMapFileData", "map.png", "0"), text("stringValue", "12")});
  LabelAtlasReader::shared()->readBinaryOptions(fromBinary, lastBinary(), options4);
  EXPECT_EQ(fromBinary->getItemWidth(), 12);
  EXPECT_EQ(fromBinary->getItemHeight(), -3);
  EXPECT_STREQ(fromBinary->getStringValue(), "");

  ui::LabelAtlas* frames = ui::LabelAtlas::create();
  // With resource type 1 the atlas isn't set up at all: the file name stays empty and the item
  // width stays 0 despite the 8 given.
  const CsbNode* options5 = binary({resource("charMapFileData", "map.png", "1"), key("itemWidth", 'T', "8")});
  LabelAtlasReader::shared()->readBinaryOptions(frames, lastBinary(), options5);
  EXPECT_EQ(frames->getItemWidth(), 0);
  EXPECT_EQ(frames->getCharMapFileName(), "");
}

}  // namespace
}  // namespace cocostudio
