/*
 * Writes interface files of the older format, loads them through GUIReader and checks the widgets
 * that come out. The fixture puts the images in a scratch folder on the search path, and read()
 * wraps a test's child nodes in a fixed panel file and returns its root. The tests then look
 * children up by name and cast them to the expected class, so a failed cast means the class name
 * led to another widget. They cover class names, image sources, the content scale, and values that
 * are absent or need converting.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetImages.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/reader/GUIReader.h"

namespace cocostudio {
namespace {

using namespace cocos2d;
using cocos2d::testing::bytesOf;
using cocos2d::testing::writeSolidImage;

// Interface files of the older layout, written into a scratch folder with
// their images and read through the interface reader.
class LegacyReader : public cocos2d::testing::SpriteTest {
 protected:
  // The base fixture comes first, and the search path has to cover the scratch folder before a
  // test loads an image by its bare name. The full path of box.png is kept because one test
  // compares against it.
  void SetUp() override {
    SpriteTest::SetUp();
    searchPaths_ = std::make_unique<cocos2d::testing::SearchPathScope>(scratch_);
    box_ = writeSolidImage(scratch_, "box.png", 32, 32);
    writeSolidImage(scratch_, "bar.png", 100, 10);
    writeSolidImage(scratch_, "map.png", 480, 64);
  }

  // Undone in reverse: the search path goes while the scratch folder still exists, and the shared
  // reader is purged so that the next test starts with a new one.
  void TearDown() override {
    searchPaths_.reset();
    GUIReader::purge();
    SpriteTest::TearDown();
  }

  // The root of a panel file whose children are the given nodes.
  ui::Widget* read(const std::string& children, const std::string& version = "") {
    const std::string text = "{" + version + R"("designWidth": 100, "designHeight": 100, "widgetTree":
        {"classname": "Panel", "options": {"width": 100, "height": 100}, "children": [)" +
                             children + "]}}";
    const std::string file = scratch_.write("legacy.json", bytesOf(text));
    return GUIReader::shareReader()->widgetFromJsonFile(file.c_str());
  }

  cocos2d::testing::ScratchFolder scratch_;
  // Declared after the folder it was built from, so it is also destroyed before it.
  std::unique_ptr<cocos2d::testing::SearchPathScope> searchPaths_;
  std::string box_;
};

TEST_F(LegacyReader, OlderVersionsAndClassTable) {
  for (const char* version : {"", R"("version": "0.2.4.0",)"}) {
    ui::Widget* root = read(R"({"classname": "TextArea", "options": {"name": "a", "text": "hi", "fontSize": 30}},
        {"classname": "ListView", "options": {"name": "b"}},
        {"classname": "PageView", "options": {"name": "c"}},
        {"classname": "Mystery", "options": {}, "children": [{"classname": "Button", "options": {"name": "d"}}]},
        {"options": {"name": "e"}},
        {"classname": "DragPanel", "options": {"name": "f", "colorR": 9, "colorB": 7, "innerWidth": 300,
                                               "innerHeight": 50, "direction": 2.9, "bounceEnable": true}},
        {"classname": "TextButton", "options": {"name": "g", "text": "go"}})",
                            version);
    ASSERT_NE(dynamic_cast<ui::Layout*>(root), nullptr) << version;
    // Of seven nodes three survive: the TextArea, the DragPanel and the TextButton. ListView,
    // PageView, the unknown class and the node with no class name are dropped, and the Button
    // inside the unknown node goes with its parent.
    ASSERT_EQ(root->getChildrenCount(), 3u) << version;
    auto* label = dynamic_cast<ui::Label*>(root->getChildByName("a"));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getStringValue(), "hi");
    EXPECT_EQ(label->getFontSize(), 30);
    auto* scroll = dynamic_cast<ui::ScrollView*>(root->getChildByName("f"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getColor().r, 9);
    // The file gives no colorG, and a missing channel counts as 255, not 0.
    EXPECT_EQ(scroll->getColor().g, 255);
    EXPECT_EQ(scroll->getColor().b, 7);
    // The direction 2.9 is cut to 2, which is horizontal; rounding would have given 3.
    EXPECT_EQ(scroll->getDirection(), ui::SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_TRUE(scroll->isBounceEnabled());
    EXPECT_TRUE(scroll->getAnchorPoint().equals(CCPointZero));
    auto* button = dynamic_cast<ui::Button*>(root->getChildByName("g"));
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getTitleText(), "go");
    // Dropped nodes leave no gap: the last node of the file is child 2, straight after the label
    // and the scroll view.
    EXPECT_EQ(root->getChildren()->objectAtIndex(2), button);
  }
}

TEST_F(LegacyReader, ImageNamesAreFilesOrMergedFrames) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(box_.c_str());
  // The frame must be in the cache before the file is read, since the button named "frame" refers
  // to it by name. It covers 16 by 8 of the 32 by 32 image, so the content size tells which source
  // was used.
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 16, 8)), "corner");
  ui::Widget* root = read(R"({"classname": "Button", "options": {"name": "file", "normal": "box.png"}},
      {"classname": "Button", "options": {"name": "frame", "normal": "corner", "useMergedTexture": true}},
      {"classname": "Button", "options": {"name": "out", "normal": "../box.png"}})");
  ASSERT_NE(root, nullptr);
  auto* file = dynamic_cast<ui::Button*>(root->getChildByName("file"));
  ASSERT_NE(file, nullptr);
  // A plain file name comes back resolved to its full path, while a merged frame below keeps the
  // bare name.
  EXPECT_EQ(file->getNormalFileName(), box_);
  EXPECT_EQ(file->getNormalTextureType(), ui::UI_TEX_TYPE_LOCAL);
  EXPECT_TRUE(file->getContentSize().equals(CCSize(32, 32)));
  auto* frame = dynamic_cast<ui::Button*>(root->getChildByName("frame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getNormalFileName(), "corner");
  EXPECT_EQ(frame->getNormalTextureType(), ui::UI_TEX_TYPE_PLIST);
  EXPECT_TRUE(frame->getContentSize().equals(CCSize(16, 8)));
  auto* out = dynamic_cast<ui::Button*>(root->getChildByName("out"));
  ASSERT_NE(out, nullptr);
  // For "../box.png" the button is still created, but its normal image name stays empty.
  EXPECT_EQ(out->getNormalFileName(), "");
}

TEST_F(LegacyReader, LabelAtlasCellsFollowTheContentScale) {
  // Set before reading, because the reader converts the cell size from pixels to points: 48 / 2 =
  // 24 and 64 / 2 = 32.
  CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
  ui::Widget* root = read(R"({"classname": "LabelAtlas", "options": {"name": "set", "stringValue": "12",
          "charMapFile": "map.png", "itemWidth": 48, "itemHeight": 64, "startCharMap": "0"}},
      {"classname": "LabelAtlas", "options": {"name": "unset", "stringValue": "12", "charMapFile": "map.png",
          "itemWidth": 48, "itemHeight": 64}})");
  ASSERT_NE(root, nullptr);
  auto* set = dynamic_cast<ui::LabelAtlas*>(root->getChildByName("set"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->getItemWidth(), 24);
  EXPECT_EQ(set->getItemHeight(), 32);
  auto* unset = dynamic_cast<ui::LabelAtlas*>(root->getChildByName("unset"));
  ASSERT_NE(unset, nullptr);
  // Without startCharMap the character map is not applied at all, although the image and the cell
  // size are given; the widget itself still exists.
  EXPECT_EQ(unset->getCharMapFileName(), "");
}

TEST_F(LegacyReader, BarsAndTextFields) {
  ui::Widget* root = read(R"({"classname": "Slider", "options": {"name": "s", "barTextureScale9Enable": true,
          "barFileName": "bar.png", "length": 150, "percent": 40, "progressBarFileName": "bar.png"}},
      {"classname": "LoadingBar", "options": {"name": "l", "texture": "bar.png", "direction": 1}},
      {"classname": "TextField", "options": {"name": "t", "maxLengthEnable": true, "maxLength": 3,
          "text": "abcdef", "passwordEnable": true}})");
  ASSERT_NE(root, nullptr);
  auto* slider = dynamic_cast<ui::Slider*>(root->getChildByName("s"));
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->isScale9Enabled());
  // The bar image is 100 wide, so 150 shows that the length from the file is used once scale-9 is
  // on.
  EXPECT_FLOAT_EQ(slider->getSize().width, 150.0f);
  EXPECT_EQ(slider->getPercent(), 40);
  auto* bar = dynamic_cast<ui::LoadingBar*>(root->getChildByName("l"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getDirection(), ui::LoadingBarTypeRight);
  // The file gives no percent for this bar, and that reads as 0.
  EXPECT_EQ(bar->getPercent(), 0);
  auto* field = dynamic_cast<ui::TextField*>(root->getChildByName("t"));
  ASSERT_NE(field, nullptr);
  // The limit of 3 cuts "abcdef" to "abc", and the field goes on reporting the real text even
  // though a password is shown as stars.
  EXPECT_STREQ(field->getStringValue(), "abc");
  // No "passwordStyleText": the empty text, which the field refuses, so "*" stays.
  EXPECT_STREQ(field->getTextFieldRenderer()->CCLabelTTF::getString(), "***");
  EXPECT_STREQ(field->getPasswordStyleText(), "");
}

}  // namespace
}  // namespace cocostudio
