/*
 * Reads whole interface files, JSON and binary, through the shared GUIReader and checks the widget
 * tree, design size, actions and log lines that come out. A test writes its files into a scratch
 * folder that is the sole search path, starts a stdout capture, reads the file by its relative
 * name and compares the captured text. The log is part of the contract: a fault must name the file
 * and its cause, and a good file must stay silent. The reader and the action manager are shared,
 * so the fixture purges both after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WidgetImages.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/actions/ActionObject.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocostudio {
namespace {

using namespace cocos2d;

// A widget class without a reader of its own: the interface reader reads it
// with "WidgetReader".
class ProbeWidget : public ui::Widget {
 public:
  // The caller gets an autoreleased widget, or null when init() fails; it must be retained, or
  // added to a parent, to outlive the current pool.
  static ProbeWidget* create() {
    auto* probe = new ProbeWidget();
    if (!probe->init()) {
      delete probe;
      return nullptr;
    }
    probe->autorelease();
    return probe;
  }
  // The same text as the registered name below and the "classname" in the test files.
  std::string getDescription() const override { return "ProbeWidget"; }
};

// The factory takes a function returning CCObject*. ProbeWidget::create returns another pointer
// type, and function pointers do not convert between the two, hence this wrapper.
CCObject* createProbe() { return ProbeWidget::create(); }

// Registers the class during static initialization, before a test runs, so that files can name
// "ProbeWidget" like a built-in class.
ObjectFactory::TypeEntry s_probeEntry("ProbeWidget", &createProbe);

// Gives each test an empty scratch folder with a "ui" folder inside, and undoes the changes to the
// shared search paths and managers afterwards.
class InterfaceReader : public cocos2d::testing::EngineTest {
 protected:
  InterfaceReader() : EngineTest(64, 48) {}

  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(folder.path("ui"));
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // The old paths must be saved before the next line replaces them, as TearDown puts them back.
    savedPaths_ = files->getSearchPaths();
    files->setSearchPaths({folder.path("")});
  }

  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    // Actions are kept by file name and the reader remembers design sizes and its file path, so a
    // test that reuses a name such as "panel.json" must not find those of the test before.
    ActionManager::purge();
    GUIReader::purge();
    EngineTest::TearDown();
  }

  // Names are relative to the scratch root, which is also the search path, so the text given here
  // is the one to pass to the reader. An existing file of that name is replaced, which lets one
  // test write "ui/panel.json" twice.
  void put(const std::string& name, const std::string& text) { folder.write(name, cocos2d::testing::bytesOf(text)); }
  void put(const std::string& name, const std::vector<unsigned char>& bytes) { folder.write(name, bytes); }

  // Lives as long as the fixture object, so the files still exist while TearDown runs.
  cocos2d::testing::ScratchFolder folder;

 private:
  std::vector<std::string> savedPaths_;
};

// A plain TEST: the version is computed from text alone and needs no engine.
TEST(InterfaceVersion, FourFieldsOfSevenCharactersAtLeast) {
  struct Case {
    const char* text;
    int number;
  };
  for (auto [text, number] : {Case{"1.2.0.1", 1201},
                              {"0.2.5.0", 250},
                              {"0.2.4.0", 240},
                              {"1.0.0.0", 1000},
                              {"1.2.3", 0},
                              {"1.0", 0},
                              {"9999999999.0.0.0", 2147483647},
                              {"1234567", 1234567 * 1000 + 123456 * 100 + 12345 * 10 + 1234}}) {
    EXPECT_EQ(GUIReader::getVersionInteger(text), number) << text;
  }
  // A null text is accepted and counts as version 0, like one that is too short.
  EXPECT_EQ(GUIReader::getVersionInteger(nullptr), 0);
}

TEST(InterfaceClassNames, AliasesAndReaderNames) {
  EXPECT_EQ(WidgetPropertiesReader::guiClassName("Panel"), "Layout");
  EXPECT_EQ(WidgetPropertiesReader::readerNameForClass("TextButton"), "ButtonReader");
  EXPECT_EQ(WidgetPropertiesReader::readerNameForClass("TextArea"), "LabelReader");
  // This test has no engine fixture, so it opens a pool of its own for the autoreleased widgets
  // made below; the pop at the end frees them.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(ui::Layout::create()), "LayoutReader");
  // ProbeWidget has no reader registered under its own name, so the lookup falls back to the base
  // reader.
  EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(ProbeWidget::create()), "WidgetReader");
  EXPECT_EQ(WidgetPropertiesReader::readerNameForWidget(nullptr), "");
  // The factory knows widgets and readers alike by name, so each lookup must also check the kind:
  // a reader's name gives no widget, and on the next line a widget's name gives no reader.
  EXPECT_EQ(WidgetPropertiesReader::createWidgetForClass("WidgetReader"), nullptr);
  EXPECT_EQ(WidgetPropertiesReader::createReaderByName("Layout"), nullptr);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

// One file with good and bad parts together. The design width of 0 is refused, two sheet names
// lead outside the resources and one is null, and two of the three child nodes cannot be built.
// The widget with "actiontag" 7 is the one the action "wave" moves, through its node with
// "ActionTag" 7.
const char* const kPanel = R"({"version": "1.0.0.0", "designWidth": 0, "designHeight": 640,
  "textures": ["../../outside.plist", "/abs.plist", null],
  "widgetTree": {"classname": "Panel", "options": {}, "children": [
    {"classname": "ProbeWidget", "options": {"name": "hero", "tag": 4, "actiontag": 7, "x": 5, "opacity": 256},
     "children": [{"classname": "ProbeWidget", "options": {"name": "hat"}}]},
    {"classname": "Unknown", "options": {}},
    {"options": {}}]},
  "animation": {"actionlist": [{"name": "wave", "unittime": 0.1, "actionnodelist": [
    {"ActionTag": 7, "actionframelist": [{"frameid": 0, "positionx": 1, "positiony": 2}]}]}]}})";

TEST_F(InterfaceReader, JsonFileBuildsTheWidgetTree) {
  put("ui/panel.json", kPanel);
  GUIReader* reader = GUIReader::shareReader();
  // Started before the read, because the complaints checked below are logged during it.
  CapturedStdout log;
  ui::Widget* root = reader->widgetFromJsonFile("ui/panel.json");
  const std::string text = log.text();
  ASSERT_NE(root, nullptr) << text;
  EXPECT_NE(dynamic_cast<ui::Layout*>(root), nullptr);
  // The root takes the file's own numbers, 0 x 640, even though they are refused as a design size;
  // the size recorded for the file is the window's 64 x 48 instead.
  EXPECT_TRUE(root->getSize().equals(CCSize(0, 640)));
  EXPECT_TRUE(reader->getFileDesignSize("ui/panel.json").equals(CCSize(64, 48)));
  // Design sizes are looked up by the name given to the read, so the full path of the same file is
  // unknown and gives zero.
  EXPECT_TRUE(reader->getFileDesignSize(folder.path("ui/panel.json").c_str()).equals(CCSizeZero));
  EXPECT_NE(text.find("Read design size error!"), std::string::npos);
  EXPECT_NE(text.find("../../outside.plist"), std::string::npos);
  EXPECT_NE(text.find("/abs.plist"), std::string::npos);
  // Reading a file sets the reader's path to that file's folder with a closing slash, so image
  // names in it resolve beside it.
  EXPECT_EQ(reader->getFilePath(), folder.path("ui") + "/");

  // Three child nodes are in the file; "Unknown" and the node without a class name are dropped,
  // which leaves the first.
  ASSERT_EQ(root->getChildrenCount(), 1u);
  auto* hero = dynamic_cast<ProbeWidget*>(root->getChildren()->objectAtIndex(0));
  ASSERT_NE(hero, nullptr);
  EXPECT_STREQ(hero->getName(), "hero");
  EXPECT_EQ(hero->getTag(), 4);
  // Opacity is held in a byte, so 256 wraps round to 0 and does not stop at 255.
  EXPECT_EQ(hero->getOpacity(), 0);
  EXPECT_FLOAT_EQ(hero->getPosition().x, 5.0f);
  ASSERT_EQ(hero->getChildrenCount(), 1u);
  EXPECT_STREQ(static_cast<ui::Widget*>(hero->getChildren()->objectAtIndex(0))->getName(), "hat");

  // Actions are filed under the file's name without its folder: "panel.json", not "ui/panel.json".
  ActionObject* wave = ActionManager::shareManager()->getActionByName("panel.json", "wave");
  ASSERT_NE(wave, nullptr);
  // Applies the frame at time 0, which moves the widget from x 5 to (1, 2) and so proves that the
  // action found its widget by tag.
  wave->updateToFrameByTime(0);
  EXPECT_TRUE(hero->getPosition().equals(CCPoint(1, 2)));
}

TEST_F(InterfaceReader, JsonFilesThatAreNotRead) {
  put("ui/bad.json", R"({"version": "1.0.0.0", "widgetTree": )");
  put("ui/array.json", R"([1, 2])");
  put("ui/empty.json", "");
  struct Case {
    const char* file;
    const char* line;
  };
  // An empty file and a missing one both give the plain read error. For the file that breaks off
  // in the middle, only its name is looked for in the log.
  for (auto [file, line] : {Case{"ui/bad.json", "ui/bad.json"},
                            {"ui/array.json", "not an object"},
                            {"ui/empty.json", "read json file[ui/empty.json] error!"},
                            {"ui/missing.json", "read json file[ui/missing.json] error!"}}) {
    CapturedStdout log;
    EXPECT_EQ(GUIReader::shareReader()->widgetFromJsonFile(file), nullptr) << file;
    EXPECT_NE(log.text().find(line), std::string::npos) << file;
  }
}

TEST_F(InterfaceReader, JsonNestingPastTheLimitIsCut) {
  std::string text = R"({"version": "1.0.0.0", "designWidth": 10, "designHeight": 10, "widgetTree": )";
  // Far more levels than the reader follows, yet valid JSON: 200 openings, the same number of
  // closings, and then the brace that ends the file object.
  const int depth = 200;
  for (int i = 0; i < depth; ++i) text += R"({"classname": "ProbeWidget", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  text += "}";
  put("ui/deep.json", text);
  CapturedStdout log;
  ui::Widget* root = GUIReader::shareReader()->widgetFromJsonFile("ui/deep.json");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(log.text().find("nested deeper"), std::string::npos);
  // Starts at 1 to count the root itself; the loop then follows the first child until a widget has
  // none.
  int levels = 1;
  for (ui::Widget* at = root; at->getChildrenCount() > 0; ++levels)
    at = static_cast<ui::Widget*>(at->getChildren()->objectAtIndex(0));
  // The root and 64 levels below it are built. The rest is cut with a log line, and the read still
  // returns a tree.
  EXPECT_EQ(levels, 65);
  // The cut affects the widgets only; the file's design size is recorded as usual.
  EXPECT_TRUE(GUIReader::shareReader()->getFileDesignSize("ui/deep.json").equals(CCSize(10, 10)));
}

// Builds one binary widget node with its class name first, then the options, then the children.
// The children array is written even when it is empty.
csbtest::Node widgetNode(const char* className, std::vector<csbtest::Node> options,
                         std::vector<csbtest::Node> children = {}) {
  using namespace csbtest;
  return element(
      {text("classname", className), object("options", std::move(options)), array("children", std::move(children))},
      "WidgetNode");
}

TEST_F(InterfaceReader, BinaryFileBuildsTheWidgetTree) {
  using namespace csbtest;
  const Node animation = object(
      "animation",
      {array("actionlist",
             {element({text("name", "wave"), array("actionnodelist", {element({key("ActionTag", 'T', "7")})})})})});
  // The design keys stand before the widget tree on purpose: the next test shows that the binary
  // reader does not use them when they come after it.
  const Node root = element(
      {text("version", "1.0.0.0"), key("designWidth", 'T', "320"), key("designHeight", 'T', "240"),
       object("widgetTree", {text("classname", "Panel"), object("options", {}),
                             array("children", {widgetNode("ProbeWidget", {text("name", "hero"), key("x", 'T', "5"),
                                                                           key("visible", 'P', "1")}),
                                                text("notAWidget", "x")})}),
       animation},
      "Root");
  // Written under the extension the binary reader is given below. The action lookup at the end
  // uses this name without its folder.
  put("ui/panel.csb", write(root, true).bytes);
  GUIReader* reader = GUIReader::shareReader();
  ui::Widget* widget = reader->widgetFromBinaryFile("ui/panel.csb");
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->getSize().equals(CCSize(320, 240)));
  EXPECT_TRUE(reader->getFileDesignSize("ui/panel.csb").equals(CCSize(320, 240)));
  // The children array also holds a text node, which is no widget node and is passed over.
  ASSERT_EQ(widget->getChildrenCount(), 1u);
  auto* hero = static_cast<ui::Widget*>(widget->getChildren()->objectAtIndex(0));
  EXPECT_STREQ(hero->getName(), "hero");
  EXPECT_FLOAT_EQ(hero->getPosition().x, 5.0f);
  EXPECT_NE(ActionManager::shareManager()->getActionByName("panel.csb", "wave"), nullptr);
}

TEST_F(InterfaceReader, BinaryDesignKeysAfterTheTreeAndRootsThatAreNoLayout) {
  using namespace csbtest;
  // The nodes are taken in file order, so the tree is built before the design keys are reached.
  // The window's 64 x 48 is then recorded for the file, and the root keeps a size of zero.
  put("ui/late.csb", write(element({text("version", "1.0.0.0"), object("widgetTree", {text("classname", "Panel")}),
                                    key("designWidth", 'T', "320"), key("designHeight", 'T', "240")}))
                         .bytes);
  ui::Widget* late = GUIReader::shareReader()->widgetFromBinaryFile("ui/late.csb");
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(GUIReader::shareReader()->getFileDesignSize("ui/late.csb").equals(CCSize(64, 48)));
  EXPECT_TRUE(late->getSize().equals(CCSizeZero));

  // Here the keys come first but the root is no layout. The design size is given to a layout root
  // only, so this widget stays at zero.
  put("ui/probe.csb",
      write(element({text("version", "1.0.0.0"), key("designWidth", 'T', "320"), key("designHeight", 'T', "240"),
                     object("widgetTree", {text("classname", "ProbeWidget")})}))
          .bytes);
  ui::Widget* probe = GUIReader::shareReader()->widgetFromBinaryFile("ui/probe.csb");
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->getSize().equals(CCSizeZero));
}

// A name with ".." parts is refused only when it leads out of the resources:
// ui/panel.* may name ../img/btn.png, not ../../img/btn.png.
TEST_F(InterfaceReader, ImageNamesMayClimbWhileTheyStayInTheResources) {
  using namespace csbtest;
  // A sibling of "ui", so "../img/btn.png" seen from "ui" lands in it, while one more ".." leaves
  // the scratch folder, the only resource folder there is.
  std::filesystem::create_directories(folder.path("img"));
  // Unequal sides that also differ from the 64 x 48 window, so a size of 12 x 8 can only come from
  // this image.
  cocos2d::testing::writeSolidImage(folder, "img/btn.png", 12, 8);
  // Assembles a file with a panel and one button named "b". The two option texts are passed in
  // because the older and the current layout name their images with different keys.
  auto jsonFile = [](const std::string& version, const std::string& panel, const std::string& button) {
    return R"({"version": ")" + version + R"(", "designWidth": 64, "designHeight": 48, "widgetTree":
        {"classname": "Panel", "options": {)" +
           panel + R"(}, "children": [
        {"classname": "Button", "options": {"name": "b", )" +
           button + "}}]}}";
  };
  // The same panel and button in binary form, using one path for both the background and the
  // button image.
  auto binaryFile = [](const std::string& path) {
    const Node image = object("normalData", {text("path", path), text("plist", ""), key("resourceType", 'T', "0")});
    const Node background =
        object("backGroundImageData", {text("path", path), text("plist", ""), key("resourceType", 'T', "0")});
    return write(
               element({text("version", "1.0.0.0"), key("designWidth", 'T', "64"), key("designHeight", 'T', "48"),
                        object("widgetTree", {text("classname", "Panel"), object("options", {background}),
                                              array("children", {widgetNode("Button", {text("name", "b"), image})})})}))
        .bytes;
  };
  // Each path is tried in all three file forms, since each has its own way of reading an image
  // name.
  for (auto [path, loads] : {std::pair{"../img/btn.png", true}, {"../../img/btn.png", false}}) {
    const std::string name = path;
    const std::string resource = R"({"path": ")" + name + R"(", "resourceType": 0})";
    put("ui/panel.json", jsonFile("1.0.0.0", R"("backGroundImageData": )" + resource, R"("normalData": )" + resource));
    put("ui/legacy.json",
        jsonFile("0.2.4.0", R"("backGroundImage": ")" + name + R"(")", R"("normal": ")" + name + R"(")"));
    put("ui/panel.csb", binaryFile(name));
    for (const char* file : {"ui/panel.json", "ui/legacy.json", "ui/panel.csb"}) {
      CapturedStdout log;
      GUIReader* reader = GUIReader::shareReader();
      // The extension picks the read method, as the reader has a separate one for each form.
      const std::string extension = std::filesystem::path(file).extension().string();
      auto* root = dynamic_cast<ui::Layout*>(extension == ".csb" ? reader->widgetFromBinaryFile(file)
                                                                 : reader->widgetFromJsonFile(file));
      ASSERT_NE(root, nullptr) << file;
      auto* button = dynamic_cast<ui::Button*>(root->getChildByName("b"));
      ASSERT_NE(button, nullptr) << file;
      // A refused image leaves the widget in place but without content, so its size is zero.
      const CCSize expected = loads ? CCSize(12, 8) : CCSizeZero;
      EXPECT_TRUE(button->getContentSize().equals(expected)) << file << " " << path;
      EXPECT_TRUE(root->getBackGroundImageTextureSize().equals(expected)) << file << " " << path;
      // The refusal must be logged when the name is refused and must be absent when the image
      // loads.
      EXPECT_EQ(log.text().find("leaves the resource folders") != std::string::npos, !loads) << file << " " << path;
    }
  }
}

TEST_F(InterfaceReader, BinaryFilesThatAreNotRead) {
  using namespace csbtest;
  std::vector<unsigned char> damaged = write(element({text("version", "1.0.0.0")})).bytes;
  damaged.resize(90);
  struct Case {
    const char* file;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {"ui/text.csb", write(text("version", "1.0.0.0")).bytes},
      {"ui/old.csb",
       write(element({text("version", "0.2.4.0"), object("widgetTree", {text("classname", "Panel")})})).bytes},
      {"ui/unversioned.csb", write(element({object("widgetTree", {text("classname", "Panel")})})).bytes},
      {"ui/damaged.csb", damaged},
      {"ui/empty.csb", {}},
  };
  for (const Case& c : cases) {
    put(c.file, c.bytes);
    // Keeps the expected complaints out of the test output; their text is not checked here.
    CapturedStdout quiet;
    EXPECT_EQ(GUIReader::shareReader()->widgetFromBinaryFile(c.file), nullptr) << c.file;
  }
  // This name was never written, so the read ends at the missing file.
  EXPECT_EQ(GUIReader::shareReader()->widgetFromBinaryFile("ui/missing.csb"), nullptr);
}

// A binary file's font sizes of 0 or below are said as a JSON file's are: one
// line naming the file and the first widget, and none from the labels.
TEST_F(InterfaceReader, BinaryFontSizesOfZeroOrBelowAreSaidOnceNamingTheFile) {
  using namespace csbtest;
  // Two of the three sizes are bad. The first, 0 on "status", is spelled out in the line, the -2
  // on "start" is only counted as "1 more", and the valid 12 on "nick" is not mentioned.
  const Node tree = object(
      "widgetTree",
      {text("classname", "Panel"), object("options", {}),
       array("children",
             {widgetNode("Label", {text("name", "status"), text("text", "ready"), key("fontSize", 'T', "0")}),
              widgetNode("Button", {text("name", "start"), text("text", "go"), key("fontSize", 'T', "-2")}),
              widgetNode("TextField", {text("name", "nick"), text("text", "me"), key("fontSize", 'T', "12")})})});
  put("ui/sizes.csb",
      write(element({text("version", "1.0.0.0"), key("designWidth", 'T', "64"), key("designHeight", 'T', "48"), tree},
                    "Root"),
            true)
          .bytes);
  CapturedStdout log;
  ui::Widget* root = GUIReader::shareReader()->widgetFromBinaryFile("ui/sizes.csb");
  ASSERT_NE(root, nullptr);
  // Draws the tree before the log is compared, so a complaint made by the labels only while
  // drawing would show up too.
  root->visit();
  // Compares the whole log and not a part of it, so a second line from anywhere fails the test.
  EXPECT_EQ(
      log.text(),
      "Cocos2d: Interface file \"ui/sizes.csb\": \"fontSize\" of widget \"status\" (Label) is 0: font size 0 is 0 "
      "or below; using 1 pixel, so its text is a speck (and 1 more font size)\n");
}

// A binary file's width or height below 0 is said as a JSON file's is, once
// per file and naming the widget: the widget keeps it and takes no touch.
TEST_F(InterfaceReader, BinarySizesBelowZeroAreSaidNamingTheWidget) {
  using namespace csbtest;
  // Only the width is below zero; the height of 120 is valid and must not appear in the line.
  const Node tree = object(
      "widgetTree", {text("classname", "Panel"), object("options", {}),
                     array("children", {widgetNode("PageView", {text("name", "levels"), key("width", 'T', "-280"),
                                                                key("height", 'T', "120")})})});
  put("ui/pages.csb",
      write(element({text("version", "1.0.0.0"), key("designWidth", 'T', "64"), key("designHeight", 'T', "48"), tree},
                    "Root"),
            true)
          .bytes);
  CapturedStdout log;
  ASSERT_NE(GUIReader::shareReader()->widgetFromBinaryFile("ui/pages.csb"), nullptr);
  // The value is reported and kept as it is, so the line describes the effect on touches and not a
  // corrected size.
  EXPECT_EQ(log.text(),
            "Cocos2d: Interface file \"ui/pages.csb\": \"width\" of widget \"levels\" (PageView) is -280, below 0: "
            "the widget keeps it, so no touch falls inside it\n");
}

// A file the older layout reads, whose current-layout keys then go unread,
// says so once with how its version reads; a binary file of such a version,
// which nothing reads, says so on every read.
TEST_F(InterfaceReader, AFileOfAnOlderVersionSaysHowItsVersionReads) {
  using namespace csbtest;
  // The part all the JSON cases share. It holds no version, so each case can put its own in front
  // or leave it out.
  const std::string tree = R"("designWidth": 64, "designHeight": 48, "widgetTree": {"classname": "Panel"})";
  // The advice that the JSON lines and the binary lines have in common.
  const char* const current = R"("version": "0.2.5.0" or later (such as "1.0.0.0"))";
  struct Case {
    const char* file;
    std::string text;     // JSON; empty: the binary file below
    std::string version;  // what the line says of it
  };
  // Four ways to end up below 250: no version, a text too short to count, a text that reads as
  // 240, and a number where text is needed. Each has its own wording.
  const Case cases[] = {
      {"ui/none.json", "{" + tree + "}", R"(it has no "version")"},
      {"ui/short.json", R"({"version": "1.0", )" + tree + "}",
       R"(its "version" "1.0" reads as 0 (a text shorter than 7 characters reads as 0), below 250)"},
      {"ui/below.json", R"({"version": "0.2.4.0", )" + tree + "}",
       R"(its "version" "0.2.4.0" reads as 240, below 250)"},
      {"ui/number.json", R"({"version": 1.0, )" + tree + "}", R"(its "version" is not text)"},
  };
  for (const Case& c : cases) {
    put(c.file, c.text);
    // Built in full, so that the comparison below also fixes the wording around the version.
    const std::string line =
        "Cocos2d: Interface file \"" + std::string(c.file) +
        "\" is read in the older layout, which knows fewer classes and reads other keys: " + c.version + "; " +
        current + " reads the current layout (said once per file)\n";
    // One capture spans both reads, so a line said twice would make the text differ.
    CapturedStdout log;
    // The older layout still builds the widget: the line is a notice, not a failure.
    for (int read = 0; read < 2; ++read) EXPECT_NE(GUIReader::shareReader()->widgetFromJsonFile(c.file), nullptr);
    EXPECT_EQ(log.text(), line) << "once, however often the file is read";
  }

  struct Binary {
    const char* file;
    std::vector<unsigned char> bytes;
    const char* version;
  };
  // The same version faults as above, but here they mean that no widget is returned.
  const Binary binaries[] = {
      {"ui/short.csb",
       write(element({text("version", "1.0"), object("widgetTree", {text("classname", "Panel")})})).bytes,
       R"(its "version" "1.0" reads as 0 (a text shorter than 7 characters reads as 0), below 250)"},
      {"ui/none.csb", write(element({object("widgetTree", {text("classname", "Panel")})})).bytes,
       R"(it has no "version")"},
  };
  for (const Binary& b : binaries) {
    put(b.file, b.bytes);
    const std::string line = "Cocos2d: Interface file \"" + std::string(b.file) + "\" is not read: " + b.version +
                             ", and binary files are read only in the current layout; " + current + " reads it\n";
    CapturedStdout log;
    // Both reads must return null, while the log over the two is compared with a single line.
    for (int read = 0; read < 2; ++read) EXPECT_EQ(GUIReader::shareReader()->widgetFromBinaryFile(b.file), nullptr);
    EXPECT_EQ(log.text(), line) << "once, however often the file is read";
  }
}

// Each fault that would leave a widget or a size out quietly logs one line that
// names the file and the cause; the rest of the file is read.
TEST_F(InterfaceReader, QuietFaultsLogTheFileAndTheirCause) {
  using namespace csbtest;
  using cocos2d::testing::bytesOf;
  // Ends after the "widgetTree" key with the outer object still open, so each case adds the tree
  // and one more closing brace.
  const std::string top = R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTree": )";
  // The expected line for the empty file quotes its full path in normalized form, so the path is
  // built the same way here.
  const std::string full = std::filesystem::path(folder.path("ui/empty.json")).lexically_normal().string();
  struct Case {
    const char* file;
    std::vector<unsigned char> bytes;  // none: the file is not written
    // Pieces that must each occur somewhere in the log. A message with a path that depends on the
    // machine is split round it, as for the missing JSON file.
    std::vector<std::string> lines;
  };
  // Rows whose root keeps a child name that child "kept", which the loop below looks for. Where a
  // fault repeats, the line tells the first and counts the rest: in "ui/numbers.json" the text
  // "50" is told and the Slider's array is the "1 more value". In "ui/class.json" the unknown
  // class is left out with its 2 children, and the node without a class with its one.
  const Case cases[] = {
      {"ui/class.json",
       bytesOf(top + R"({"classname": "Panel", "children": [
           {"classname": "Buton", "options": {"name": "b"}, "children": [{"classname": "Label"}, {"classname": "Label"}]},
           {"classname": "ProbeWidget", "options": {"name": "kept"}},
           {"options": {}, "children": [{"classname": "Label"}]}]}})"),
       {R"(Interface file "ui/class.json": no widget class is named "Buton"; the widget is left out with its 2 child widgets)",
        R"(Interface file "ui/class.json": a widget node without "classname" is left out with its child widget)"}},
      {"ui/beside.json",
       bytesOf(top + R"({"classname": "Panel", "children": [{"classname": "ProbeWidget", "name": "beside", "x": 5,
           "width": null, "texture": "a.png", "options": {"name": "kept"}}]}})"),
       {R"(Interface file "ui/beside.json": "name", "x" beside "classname" "ProbeWidget" is not read: a widget's options are read only inside its "options")"}},
      {"ui/size.json",
       bytesOf(
           R"({"version": "1.0.0.0", "designHeight": 30, "designSize": [64, 30], "widgetTree": {"classname": "Panel"}})"),
       {R"(Read design size error! Interface file "ui/size.json": its design size is "designWidth" by "designHeight", numbers above 0 at the top level of the file (read: 0 by 30); the window size, 64 by 48, stands in)"}},
      {"ui/old.json",
       bytesOf(R"({"designWidth": 64, "designHeight": 48, "widgetTree": {"classname": "Panel", "children": [
           {"classname": "ListView"}, {"classname": "Button", "x": 3, "options": {"name": "kept"}}]}})"),
       {R"(Interface file "ui/old.json" (read in the older layout, as it has no "version" of "0.2.5.0" or above): no widget class is named "ListView"; the widget is left out)",
        R"(Interface file "ui/old.json" (read in the older layout, as it has no "version" of "0.2.5.0" or above): "x" beside "classname" "Button" is not read)"}},
      {"ui/empty.json", {}, {"read json file[ui/empty.json] error! (" + ccQuoted(full) + " is empty)"}},
      {"ui/missing.json",
       {},
       {"read json file[ui/missing.json] error! (looked for in \"", "\" and the current folder \""}},
      {"ui/class.csb",
       write(element({text("version", "1.0.0.0"), key("designWidth", 'T', "64"), key("designHeight", 'T', "48"),
                      object("widgetTree", {text("classname", "Panel"), object("options", {}),
                                            array("children", {widgetNode("Buton", {}, {widgetNode("ProbeWidget", {})}),
                                                               widgetNode("ProbeWidget", {text("name", "kept")})})})}))
           .bytes,
       {R"(Interface file "ui/class.csb": no widget class is named "Buton"; the widget is left out with its child widget)"}},
      {"ui/late.csb",
       write(element({text("version", "1.0.0.0"), object("widgetTree", {text("classname", "Panel")}),
                      key("designWidth", 'T', "64"), key("designHeight", 'T', "48")}))
           .bytes,
       {R"(Read design size error! Interface file "ui/late.csb": its design size is "designWidth" by "designHeight")"}},
      {"ui/missing.csb", {}, {"Interface file \"ui/missing.csb\" is not read (looked for in \""}},
      {"ui/numbers.json",
       bytesOf(top + R"({"classname": "Panel", "children": [{"classname": "LoadingBar",
           "options": {"name": "kept", "percent": "50"}, "children": [{"classname": "Slider",
           "options": {"percent": [40], "name": "inner"}}]}]}})"),
       {R"(Interface file "ui/numbers.json": "percent" of widget "kept" (LoadingBar) is the text "50" where a number is needed, so it reads as 100 (and 1 more value))"}},
      {"ui/frames.json",
       bytesOf(top + R"({"classname": "Panel", "children": [{"classname": "Button", "options": {"name": "kept",
           "normalData": {"path": "nobody.png", "resourceType": 1},
           "pressedData": {"path": "nobody.png", "resourceType": 1}}}]}})"),
       {R"(Interface file "ui/frames.json": "normalData" of widget "kept" (Button) names the sprite frame "nobody.png" (resource type 1), which the sprite-frame cache does not have, so the widget draws nothing for it; a sheet the file names in "textures", or one loaded before it, adds its frames (and 1 more image))"}},
      {"ui/children.json",
       bytesOf(top + R"({"classname": "Panel", "children": {"classname": "ProbeWidget"}}})"),
       {R"(Interface file "ui/children.json": "children" of a widget without "name" (Panel) is an object where an array of widget nodes is needed, so none of its child widgets is read)"}},
      {"ui/oldchildren.json",
       bytesOf(R"({"widgetTree": {"classname": "Panel", "options": {"name": "p"}, "children": "Button"}})"),
       {R"(Interface file "ui/oldchildren.json" (read in the older layout, as it has no "version" of "0.2.5.0" or above): "children" of widget "p" (Panel) is the text "Button" where an array of widget nodes is needed)"}},
      {"ui/tree.json",
       bytesOf(R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTre": {}})"),
       {R"(Interface file "ui/tree.json": the top level has no "widgetTree", the root widget node, so the file holds no widget)"}},
      {"ui/treetext.json",
       bytesOf(top + R"("Panel"})"),
       {R"(Interface file "ui/treetext.json": "widgetTree" is the text "Panel" where the root widget node, an object, is needed, so the file holds no widget)"}},
  };
  for (const Case& c : cases) {
    const std::string name = c.file;
    // No bytes normally means the file must not exist. "ui/empty.json" is the exception: it has to
    // be written with no content, to differ from a missing file.
    if (!c.bytes.empty() || name == "ui/empty.json") put(name, c.bytes);
    CapturedStdout log;
    GUIReader* reader = GUIReader::shareReader();
    ui::Widget* root = std::filesystem::path(name).extension() == ".csb" ? reader->widgetFromBinaryFile(c.file)
                                                                         : reader->widgetFromJsonFile(c.file);
    const std::string text = log.text();
    // Looks for each piece inside the log, so further lines are allowed here, unlike in the tests
    // that compare the whole text.
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
    // Some rows return null, as for a missing file or one without a tree, and others a root
    // without children; the log alone is checked for those.
    if (root != nullptr && root->getChildrenCount() > 0) {
      // The nodes left out must not be counted, so "kept" is the only child.
      EXPECT_EQ(root->getChildrenCount(), 1u) << name;
      EXPECT_NE(root->getChildByName("kept"), nullptr) << name << ": the rest of the file is read";
    }
  }
}

// What the report lines say went unused reads as the tables' defaults; a
// frame the cache has and a node read outside a file say nothing.
TEST_F(InterfaceReader, ValuesOfAnotherTypeReadAsTheirDefaults) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(
      cocos2d::testing::writeSolidImage(folder, "known.png", 4, 4).c_str());
  ASSERT_NE(texture, nullptr);
  // Puts a frame into the cache under the name the button uses with resource type 1, so that image
  // is found and adds no line to the log.
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4)), "known.png");
  // Two values have the wrong type: a text for the slider and false for the loading bar. Even
  // though "40" looks like a number, it is not converted.
  put("ui/values.json", R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTree":
      {"classname": "Panel", "options": {"name": "root"}, "children": [
        {"classname": "Slider", "options": {"name": "slider", "percent": "40"}},
        {"classname": "LoadingBar", "options": {"name": "bar", "percent": false}},
        {"classname": "Button", "options": {"name": "button", "normalData": {"path": "known.png", "resourceType": 1}}}]}})");
  CapturedStdout log;
  ui::Widget* root = GUIReader::shareReader()->widgetFromJsonFile("ui/values.json");
  ASSERT_NE(root, nullptr);
  // One line covers both values: the slider's is spelled out and the loading bar's is the "1 more
  // value".
  EXPECT_EQ(log.text(),
            "Cocos2d: Interface file \"ui/values.json\": \"percent\" of widget \"slider\" (Slider) is the text \"40\" "
            "where a number is needed, so it reads as 0 (and 1 more value)\n");
  // The fallback belongs to the class and is not a common zero: 0 for a slider, 100 for a loading
  // bar on the next line.
  EXPECT_EQ(static_cast<ui::Slider*>(root->getChildByName("slider"))->getPercent(), 0);
  EXPECT_EQ(static_cast<ui::LoadingBar*>(root->getChildByName("bar"))->getPercent(), 100);
  // The width of the 4 x 4 frame, which shows that the cached image was really used.
  EXPECT_FLOAT_EQ(root->getChildByName("button")->getSize().width, 4);

  // A widget node of a node timeline is no file's: its values go unremarked.
  rapidjson::Document node;
  // Holds two things that are reported in a file, a text for "percent" and an object for
  // "children", so the silence below is due to the missing file and not to clean data.
  node.Parse(R"({"classname": "Slider", "options": {"percent": "40"}, "children": {}})");
  CapturedStdout quiet;
  // Made with new and not autoreleased, so the test owns it and must release it. The slider is
  // checked only after that and does not depend on the reader.
  auto* reader = new WidgetPropertiesReader0300();
  ui::Widget* slider = reader->widgetFromJsonNode(node);
  reader->release();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(quiet.text(), "");
}

// A file without faults reads without a line, and keys a file reader does not
// know beside "classname" go unremarked.
TEST_F(InterfaceReader, AFileWithoutFaultsReadsQuietly) {
  // A null "name" beside "classname" counts as absent, and "dataScale" is no option the reader
  // knows, so neither is taken for an option in the wrong place.
  put("ui/good.json", R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTree":
      {"classname": "Panel", "name": null, "options": {"name": "root"}, "children": [
        {"classname": "ProbeWidget", "dataScale": 1, "options": {"name": "probe", "x": 5}}]}})");
  CapturedStdout log;
  ui::Widget* root = GUIReader::shareReader()->widgetFromJsonFile("ui/good.json");
  // Checked before the root, so that an unexpected complaint is shown even when the read fails.
  EXPECT_EQ(log.text(), "");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->getChildByName("probe"), nullptr);
}

// Text widgets read from a file in an installed font log no font line: not for
// the renderers' own first font, which they draw in before the file's is set,
// nor for the readers' default where a file names none. A font the file names
// that is not installed gets its line, once however many widgets name it.
TEST_F(InterfaceReader, TextInInstalledFontsLogsNoFontLine) {
  using namespace csbtest;
  // Forgets the fonts resolved by earlier tests. A font already looked up might log nothing, and
  // the silence checked below would then prove nothing.
  purgeFontResolverCache();
  // Needs DejaVu Sans on the machine that runs the test. Three kinds of text widget name it, and
  // the label "unnamed" names no font, to cover the readers' default.
  put("ui/text.json", R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTree":
      {"classname": "Panel", "options": {"name": "root"}, "children": [
        {"classname": "Label", "options": {"name": "label", "text": "Label", "fontName": "DejaVu Sans"}},
        {"classname": "Button", "options": {"name": "button", "text": "Button", "fontName": "DejaVu Sans"}},
        {"classname": "TextField", "options": {"name": "field", "text": "Field", "fontName": "DejaVu Sans"}},
        {"classname": "Label", "options": {"name": "unnamed", "text": "No font"}}]}})");
  put("ui/text.csb",
      write(element({text("version", "1.0.0.0"), key("designWidth", 'T', "64"), key("designHeight", 'T', "48"),
                     object("widgetTree", {text("classname", "Panel"), object("options", {}),
                                           array("children", {widgetNode("Label",
                                                                         {
                                                                             text("name", "label"),
                                                                             text("text", "Label"),
                                                                             text("fontName", "DejaVu Sans"),
                                                                         })})})}))
          .bytes);
  {
    // The block ends this capture before the next one begins, so the line about the unknown font
    // below cannot mix with it.
    CapturedStdout log;
    // Reads repeatedly, so a line that appears only when fonts are looked up again would be caught
    // as well.
    for (int read = 0; read < 3; ++read) {
      ui::Widget* json = GUIReader::shareReader()->widgetFromJsonFile("ui/text.json");
      ASSERT_NE(json, nullptr);
      auto* label = dynamic_cast<ui::Label*>(json->getChildByName("label"));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getFontName(), "DejaVu Sans");
      auto* unnamed = dynamic_cast<ui::Label*>(json->getChildByName("unnamed"));
      ASSERT_NE(unnamed, nullptr);
      // The widget keeps the default name it was given, whichever font it is then drawn with.
      EXPECT_EQ(unnamed->getFontName(), "微软雅黑") << "the readers' default, as before";
      ASSERT_NE(GUIReader::shareReader()->widgetFromBinaryFile("ui/text.csb"), nullptr);
    }
    EXPECT_EQ(log.text(), "");
  }

  // Two widgets of different classes name the same unknown family, so the count below shows that
  // the line is said per font and not per widget.
  put("ui/missing.json", R"({"version": "1.0.0.0", "designWidth": 64, "designHeight": 48, "widgetTree":
      {"classname": "Panel", "options": {"name": "root"}, "children": [
        {"classname": "Label", "options": {"text": "One", "fontName": "No Such Family 12345"}},
        {"classname": "Button", "options": {"text": "Two", "fontName": "No Such Family 12345"}}]}})");
  CapturedStdout log;
  ASSERT_NE(GUIReader::shareReader()->widgetFromJsonFile("ui/missing.json"), nullptr);
  const std::string text = log.text();
  // Only the start of the line is matched, since the font used instead depends on what the machine
  // has installed.
  EXPECT_EQ(cocos2d::testing::occurrences(text, "font \"No Such Family 12345\" is not installed; using \""), 1) << text;
  // Drops the unknown family as well, so that its lookup does not carry over into later tests.
  purgeFontResolverCache();
}

}  // namespace
}  // namespace cocostudio
