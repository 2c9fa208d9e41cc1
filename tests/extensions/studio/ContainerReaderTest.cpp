/*
 * Feeds option sets to the readers of the four container widgets and checks what each read leaves
 * on the widget. JSON text goes through json() and binary options through readBinary(), which
 * writes a small file in memory, loads it and hands its options node to the reader. Many tests run
 * both forms side by side, because their defaults differ when a key is absent. The readers are
 * shared instances and a widget is often read twice, so a second read also shows what the first
 * one leaves behind. The last test reads a whole interface file through the shared GUIReader.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "extensions/studio/reader/ScrollViewReader.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace cocostudio {
namespace {

using namespace cocos2d;

// One row per container class, so that a test can run the same checks on all of them. The name
// plus "Reader" must be the name under which the factory knows the reader, and jsonColour is the
// background colour a JSON read sets when the options hold no colour keys.
struct Kind {
  const char* name;
  ui::Layout* (*make)();
  WidgetReader* (*reader)();
  ccColor3B jsonColour;
};

// The spelled-out return types are needed: a lambda returning ScrollView* or LayoutReader* does
// not convert to a pointer to a function returning the base type.
const Kind kKinds[] = {
    {"Layout",
     [] { return ui::Layout::create(); },
     []() -> WidgetReader* { return LayoutReader::shared(); },
     {150, 200, 255}},
    {"ScrollView",
     []() -> ui::Layout* { return ui::ScrollView::create(); },
     []() -> WidgetReader* { return ScrollViewReader::shared(); },
     {255, 150, 100}},
    {"ListView",
     []() -> ui::Layout* { return ui::ListView::create(); },
     []() -> WidgetReader* { return ListViewReader::shared(); },
     {150, 150, 255}},
    {"PageView",
     []() -> ui::Layout* { return ui::PageView::create(); },
     []() -> WidgetReader* { return PageViewReader::shared(); },
     {150, 150, 100}},
};

// The window is 64 x 48; options are parsed from texts and binary files
// written here.
class ContainerReading : public cocos2d::testing::EngineTest {
 protected:
  ContainerReading() : EngineTest(64, 48) {}

  void TearDown() override {
    // The path lives in the shared GUIReader, so one left set here would decide where the images
    // of later tests are looked up.
    GUIReader::shareReader()->setFilePath("");
    EngineTest::TearDown();
  }

  // Parses options that stay valid until the test ends. A text that does not parse is reported
  // with EXPECT, since ASSERT cannot be used in a function that returns a value.
  const rapidjson::Value& json(const std::string& text) {
    documents_.emplace_back();
    EXPECT_TRUE(JsonReadHelper::parse(documents_.back(), text.data(), text.size(), "options")) << text;
    return documents_.back();
  }

  // Reads the options of one binary widget node holding the given keys.
  void readBinary(WidgetReader* reader, ui::Widget* widget, std::vector<csbtest::Node> keys) {
    using namespace csbtest;
    // The options object is the root's one child, which is why child 0 is passed to the reader
    // below. The file is declared before the document and so is destroyed after it.
    const File file = write(element({object("options", std::move(keys))}));
    CsbDocument document;
    // A failed load leaves this helper only; the calling test goes on with a widget that was not
    // read.
    ASSERT_TRUE(document.load(file.bytes.data(), file.bytes.size()));
    reader->readBinaryOptions(widget, document, document.getRoot()->getChild(document, 0));
  }

  // A list, because json() hands out references to its elements: growing a list moves none of
  // them, while a growing vector would leave earlier references dangling.
  std::list<rapidjson::Document> documents_;
};

TEST_F(ContainerReading, EachReaderIsRegisteredAsItsSharedInstance) {
  for (const Kind& kind : kKinds) {
    const std::string name = std::string(kind.name) + "Reader";
    // Compares pointers: asking the factory for "LayoutReader" must return the same object as
    // LayoutReader::shared(), not a new reader.
    EXPECT_EQ(ObjectFactory::shared()->create(name), kind.reader()) << name;
  }
}

TEST_F(ContainerReading, JsonColourDefaultsFollowTheClassBinaryHasNone) {
  for (const Kind& kind : kKinds) {
    ui::Layout* layout = kind.make();
    // Empty options still set values: a solid background of opacity 100 in the colour of the
    // class, for example 255, 150, 100 for a ScrollView.
    kind.reader()->readJsonOptions(layout, json("{}"));
    const ccColor3B colour = layout->getBackGroundColor();
    EXPECT_EQ(colour.r, kind.jsonColour.r) << kind.name;
    EXPECT_EQ(colour.g, kind.jsonColour.g) << kind.name;
    EXPECT_EQ(colour.b, kind.jsonColour.b) << kind.name;
    EXPECT_EQ(layout->getBackGroundColorType(), ui::LAYOUT_COLOR_SOLID);
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 100);
    EXPECT_EQ(layout->getBackGroundStartColor().g, 255);

    // A fresh widget, so that the colours set by the JSON read cannot be taken for binary
    // defaults. With no keys the binary read gives black, opacity 0 and no background colour type.
    ui::Layout* binary = kind.make();
    readBinary(kind.reader(), binary, {});
    EXPECT_EQ(binary->getBackGroundColor().r, 0) << kind.name;
    EXPECT_EQ(binary->getBackGroundColor().b, 0) << kind.name;
    EXPECT_EQ(binary->getBackGroundColorOpacity(), 0);
    EXPECT_EQ(binary->getBackGroundColorType(), ui::LAYOUT_COLOR_NONE);
    EXPECT_EQ(binary->getBackGroundImageColor().g, 255) << "white without colour keys";
  }
}

TEST_F(ContainerReading, AdaptScreenTakesTheWindowSize) {
  ui::Layout* layout = ui::Layout::create();
  // The window size wins over the 10 x 10 in the same options.
  LayoutReader::shared()->readJsonOptions(layout, json(R"({"adaptScreen": true, "width": 10, "height": 10})"));
  EXPECT_EQ(layout->getSize().width, 64.0f);
  EXPECT_EQ(layout->getSize().height, 48.0f);
  // The same layout is read again without adaptScreen and takes its height of 12 from the options,
  // so the flag of the first read does not carry over.
  LayoutReader::shared()->readJsonOptions(layout, json(R"({"width": 10, "height": 12, "clipAble": true})"));
  EXPECT_EQ(layout->getSize().height, 12.0f);
  EXPECT_TRUE(layout->isClippingEnabled());

  ui::Layout* binary = ui::Layout::create();
  using csbtest::key;
  // The width of 5 comes first in the file and still gives way to the window's 64.
  readBinary(LayoutReader::shared(), binary, {key("width", 'T', "5"), key("adaptScreen", 'S', "1")});
  EXPECT_EQ(binary->getSize().width, 64.0f);
}

TEST_F(ContainerReading, JsonListViewWithoutDirectionEndsHorizontal) {
  ui::ListView* list = ui::ListView::create();
  ListViewReader::shared()->readJsonOptions(list, json("{}"));
  EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
  EXPECT_EQ(list->getGravity(), ui::LISTVIEW_GRAVITY_TOP);
  // A fractional direction is cut to a whole number: 1.9 becomes 1, which is vertical.
  ListViewReader::shared()->readJsonOptions(list, json(R"({"direction": 1.9, "itemMargin": 6, "gravity": 0})"));
  EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
  EXPECT_EQ(list->getItemsMargin(), 6.0f);
  EXPECT_EQ(list->getGravity(), ui::LISTVIEW_GRAVITY_LEFT);
  // 1e30 is not treated as an absent key, which would end horizontal as above; the list stays
  // vertical from the read before.
  ListViewReader::shared()->readJsonOptions(list, json(R"({"direction": 1e30})"));
  EXPECT_EQ(list->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL) << "a number no direction holds is ignored";

  using csbtest::key;
  ui::ListView* binary = ui::ListView::create();
  readBinary(ListViewReader::shared(), binary, {key("direction", 'T', "2"), key("itemMargin", 'T', "3.5")});
  EXPECT_EQ(binary->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
  EXPECT_EQ(binary->getItemsMargin(), 3.5f);
}

TEST_F(ContainerReading, InnerContainerIs200SquareInJsonAndEmptyInBinary) {
  ui::ScrollView* view = ui::ScrollView::create();
  // No inner size is given, so the inner container becomes 200 x 200, larger than the 100 x 50
  // view.
  ScrollViewReader::shared()->readJsonOptions(view, json(R"({"width": 100, "height": 50, "bounceEnable": true})"));
  EXPECT_EQ(view->getInnerContainerSize().width, 200.0f);
  EXPECT_EQ(view->getInnerContainerSize().height, 200.0f);
  EXPECT_EQ(view->getDirection(), ui::SCROLLVIEW_DIR_VERTICAL);
  EXPECT_TRUE(view->isBounceEnabled());

  using csbtest::key;
  ui::ScrollView* binary = ui::ScrollView::create();
  // Neither the view nor its inner container has size keys here, so both inner sides stay 0.
  readBinary(ScrollViewReader::shared(), binary, {key("direction", 'T', "3")});
  EXPECT_EQ(binary->getInnerContainerSize().width, 0.0f);
  EXPECT_EQ(binary->getInnerContainerSize().height, 0.0f);
  EXPECT_EQ(binary->getDirection(), ui::SCROLLVIEW_DIR_BOTH);
  // The inner width is absent and is raised to the view's 40, while the inner height of 90 already
  // exceeds the view's 30 and is kept.
  readBinary(ScrollViewReader::shared(), binary,
             {key("width", 'T', "40"), key("height", 'T', "30"), key("innerHeight", 'T', "90")});
  EXPECT_EQ(binary->getInnerContainerSize().width, 40.0f) << "never narrower than the view";
  EXPECT_EQ(binary->getInnerContainerSize().height, 90.0f);
}

TEST_F(ContainerReading, CapInsetsOnlyWithScaleNine) {
  ui::Layout* plain = ui::Layout::create();
  // Insets are given but scale nine is not turned on, so the width of 4 does not reach the layout.
  LayoutReader::shared()->readJsonOptions(plain, json(R"({"capInsetsX": 3, "capInsetsWidth": 4})"));
  EXPECT_EQ(plain->getBackGroundImageCapInsets().size.width, 0.0f);

  ui::Layout* nine = ui::Layout::create();
  // The reverse case: scale nine without inset keys gives insets of 1 x 1.
  LayoutReader::shared()->readJsonOptions(nine, json(R"({"backGroundScale9Enable": true})"));
  EXPECT_TRUE(nine->isBackGroundImageScale9Enabled());
  EXPECT_EQ(nine->getBackGroundImageCapInsets().size.width, 1.0f);
  EXPECT_EQ(nine->getBackGroundImageCapInsets().size.height, 1.0f);

  using csbtest::key;
  ui::Layout* binary = ui::Layout::create();
  readBinary(LayoutReader::shared(), binary, {key("capInsetsWidth", 'T', "7")});
  EXPECT_EQ(binary->getBackGroundImageCapInsets().size.width, 0.0f);
  // The same inset width of 7 that the read above left at 0 is applied once scale nine is on. A
  // layoutType of 2 is the horizontal linear layout.
  readBinary(LayoutReader::shared(), binary,
             {key("backGroundScale9Enable", 'S', "1"), key("capInsetsWidth", 'T', "7"), key("layoutType", 'T', "2")});
  EXPECT_EQ(binary->getBackGroundImageCapInsets().size.width, 7.0f);
  EXPECT_EQ(binary->getLayoutType(), ui::LAYOUT_LINEAR_HORIZONTAL);
}

TEST_F(ContainerReading, BackgroundImagesStayInsideTheResourceFolders) {
  const char* fixtures = std::getenv("VARNOWE_TEST_FIXTURES");
  // Image names resolve against this folder. The current folder stands in when the variable is not
  // set, so the test then needs a "fixtures" folder there.
  GUIReader::shareReader()->setFilePath(std::string(fixtures != nullptr ? fixtures : ".") + "/fixtures/");
  struct Case {
    const char* image;
    bool loads;
  };
  // What counts is where a name ends up, not whether it holds "..": "../fixtures/white.png" leaves
  // the folder and comes back, so it loads, while "../../white.png" and an absolute path do not.
  // An empty path and resource type 2 also give no image.
  for (auto [image, loads] : {Case{R"({"resourceType": 0, "path": "white.png"})", true},
                              {R"({"resourceType": 0, "path": ""})", false},
                              {R"({"resourceType": 2, "path": "white.png"})", false},
                              {R"({"resourceType": 0, "path": "../fixtures/white.png"})", true},
                              {R"({"resourceType": 0, "path": "../../white.png"})", false},
                              {R"({"resourceType": 0, "path": "/etc/passwd"})", false}}) {
    ui::Layout* layout = ui::Layout::create();
    LayoutReader::shared()->readJsonOptions(layout, json(std::string(R"({"backGroundImageData": )") + image + "}"));
    // The renderer's presence stands for a loaded image; a refused name leaves it null.
    EXPECT_EQ(layout->getBackGroundImageRenderer() != nullptr, loads) << image;
  }

  using namespace csbtest;
  // The binary form must accept and refuse the same climbing names as the JSON form.
  for (auto [path, loads] :
       {std::pair{"white.png", true}, {"../fixtures/white.png", true}, {"../../white.png", false}}) {
    ui::Layout* layout = ui::Layout::create();
    readBinary(LayoutReader::shared(), layout,
               {object("backGroundImageData", {text("path", path), text("plist", ""), key("resourceType", 'T', "0")})});
    EXPECT_EQ(layout->getBackGroundImageRenderer() != nullptr, loads) << path;
  }
}

TEST_F(ContainerReading, InterfaceFileFillsPagesAndItems) {
  cocos2d::testing::ScratchFolder folder;
  // The page view is given a plain Widget between two Panels. Only a Panel becomes a page, so the
  // second Panel is page 1 and sits one page width, 40, to the right.
  folder.write("ui.json", cocos2d::testing::bytesOf(R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48,
    "widgetTree": {"classname": "Panel", "options": {}, "children": [
      {"classname": "PageView", "options": {"width": 40, "height": 30}, "children": [
        {"classname": "Panel", "options": {}}, {"classname": "Widget", "options": {}}, {"classname": "Panel", "options": {}}]},
      {"classname": "ListView", "options": {"width": 40, "height": 30, "direction": 1, "itemMargin": 5}, "children": [
        {"classname": "Panel", "options": {"width": 40, "height": 20}},
        {"classname": "Panel", "options": {"width": 40, "height": 20}}]}]}})"));
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::vector<std::string> saved = files->getSearchPaths();
  // The search paths are shared by the whole program. They are put back right after the read,
  // before an ASSERT can leave the test early.
  files->setSearchPaths({folder.path("")});
  ui::Widget* root = GUIReader::shareReader()->widgetFromJsonFile("ui.json");
  files->setSearchPaths(saved);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 2u);
  auto* pages = dynamic_cast<ui::PageView*>(root->getChildren()->objectAtIndex(0));
  auto* list = dynamic_cast<ui::ListView*>(root->getChildren()->objectAtIndex(1));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(pages->getPages()->count(), 2u) << "a plain widget is no page";
  EXPECT_FLOAT_EQ(pages->getPage(1)->getPosition().x, 40.0f);
  ASSERT_EQ(list->getItems()->count(), 2u);
  // Lays the items out before the inner height is measured: 20 + 5 + 20 = 45, with the margin
  // between the two items only.
  list->refreshView();
  EXPECT_EQ(list->getInnerContainerSize().height, 45.0f);
}

}  // namespace
}  // namespace cocostudio
