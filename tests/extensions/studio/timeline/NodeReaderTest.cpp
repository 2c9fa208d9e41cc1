/*
 * Writes node files into a scratch folder, loads them and checks the node trees and timeline
 * actions that come out. NodeReader turns the "nodeTree" part into nodes, while
 * ActionTimelineCache turns the "action" part into an action that finds its nodes by action tag.
 * The fixture makes the scratch folder the sole search path, so file names in the tests are
 * relative to it. The readers and caches are shared objects that keep state between loads, and
 * several tests depend on that; the fixture destroys them after each test. Bad input is checked by
 * its result and by the line it logs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/studio/WidgetImages.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/NodeReader.h"
#include "extensions/studio/timeline/Timeline.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace cocostudio::timeline {
namespace {

using namespace cocos2d;

// Two 8x8 frames, "a.png" and "b.png", on a 16x8 sheet.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>
)";

// Names white.png as its texture, so a test that uses this list has to write that image too.
const char* kParticle = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>2</real>
<key>textureFileName</key><string>white.png</string></dict></plist>
)";

// A node file whose root is a plain node with these children and this action.
std::string nodeFile(const std::string& children, const std::string& action = "{}", const std::string& extra = "") {
  // The children are joined JSON objects, and an empty string gives a root without any. The extra
  // text goes in front of "nodeTree" and must bring its own trailing comma. The root carries
  // action tag 1, which timelines can use to address it.
  return R"({)" + extra + R"("nodeTree": {"classname": "Node", "options": {"visible": true, "actionTag": 1},
             "children": [)" +
         children + R"(]}, "action": )" + action + "}";
}

// The action tag is not the node's tag but sits in a data object attached as user object. The
// result -999 means that no such object is there; the tests use no such tag themselves.
int actionTagOf(CCNode* node) {
  auto* data = dynamic_cast<TimelineActionData*>(node->getUserObject());
  return data != nullptr ? data->getActionTag() : -999;
}

// Gives null past the end, so that a missing child shows up as a failed check and not as a bad
// index.
CCNode* childAt(CCNode* node, unsigned int index) {
  return node->getChildrenCount() > index ? static_cast<CCNode*>(node->getChildren()->objectAtIndex(index)) : nullptr;
}

class NodeFiles : public cocos2d::testing::EngineTest {
 protected:
  NodeFiles() : EngineTest(32, 32) {}

  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directories(folder.path("anim"));
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    savedPaths_ = files->getSearchPaths();
    // Replaces the earlier paths, which TearDown() puts back, so that a name cannot be found
    // anywhere but in the scratch folder.
    files->setSearchPaths({folder.path("")});
  }

  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    // These singletons outlive a test. They are dropped so that cached actions, frames and
    // textures do not leak into the next one, and this happens while the engine is still up.
    NodeReader::destroyInstance();
    ActionTimelineCache::destroyInstance();
    GUIReader::purge();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    EngineTest::TearDown();
  }

  void put(const std::string& name, const std::string& text) { folder.write(name, cocos2d::testing::bytesOf(text)); }
  CCNode* load(const std::string& name) { return NodeReader::getInstance()->createNode(name); }

  cocos2d::testing::ScratchFolder folder;

 private:
  std::vector<std::string> savedPaths_;
};

TEST_F(NodeFiles, CommonPropertiesReachTheNodeInTheirOwnSetters) {
  // The values differ where a mix-up is likely, so a swapped pair of setters would fail. Blue is
  // 254 because a fully white colour is treated as nothing to set, as the widget test below shows.
  put("all.json", nodeFile(R"({"classname": "Node", "options": {"x": 3, "y": 4, "scaleX": 2, "scaleY": 3,
      "rotationSkewX": 5, "rotationSkewY": 6, "skewX": 7, "skewY": 8, "anchorPointX": 0, "anchorPointY": 1,
      "ZOrder": 4, "visible": true, "opacity": 384, "colorR": 255, "colorG": 255, "colorB": 254, "tag": 9,
      "actionTag": 11}})"));
  CCNode* root = load("all.json");
  ASSERT_NE(root, nullptr);
  CCNode* node = childAt(root, 0);
  ASSERT_NE(node, nullptr);
  EXPECT_FLOAT_EQ(node->getPositionX(), 3);
  EXPECT_FLOAT_EQ(node->getPositionY(), 4);
  EXPECT_FLOAT_EQ(node->getScaleX(), 2);
  EXPECT_FLOAT_EQ(node->getScaleY(), 3);
  EXPECT_FLOAT_EQ(node->getRotationX(), 5);
  EXPECT_FLOAT_EQ(node->getRotationY(), 6);
  EXPECT_FLOAT_EQ(node->getSkewX(), 7);
  EXPECT_FLOAT_EQ(node->getSkewY(), 8);
  EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0);
  EXPECT_FLOAT_EQ(node->getAnchorPoint().y, 1);
  EXPECT_EQ(node->getZOrder(), 4);
  EXPECT_TRUE(node->isVisible());
  // Opacity is cut to one byte: 384 - 256 = 128.
  EXPECT_EQ(node->getOpacity(), 128);
  EXPECT_EQ(node->getColor().b, 254);
  EXPECT_EQ(node->getTag(), 9);
  // "tag" and "actionTag" go to different places and are read back separately.
  EXPECT_EQ(actionTagOf(node), 11);
  EXPECT_EQ(actionTagOf(root), 1);
}

TEST_F(NodeFiles, ANodeWithoutVisibleIsHidden) {
  // Five entries give three nodes. The one without a class name and the one with an unknown class
  // are left out, and the others close up to indexes 0, 1 and 2. Missing options do not stop a
  // sprite from being made, but it is hidden like a node without "visible".
  put("v.json", nodeFile(R"({"classname": "Node", "options": {}}, {"classname": "Sprite"},
      {"classname": "Node", "options": {"visible": true}}, {"options": {}}, {"classname": "Nothing"})"));
  CCNode* root = load("v.json");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 3u);
  EXPECT_FALSE(childAt(root, 0)->isVisible());
  EXPECT_NE(dynamic_cast<CCSprite*>(childAt(root, 1)), nullptr);
  EXPECT_FALSE(childAt(root, 1)->isVisible());
  EXPECT_TRUE(childAt(root, 2)->isVisible());
}

TEST_F(NodeFiles, AWidgetUnderANodeSitsInItsOwnTouchGroupAndAtTheRootStandsBare) {
  // The node keys stand beside the class name while the widget's own keys are in "options". The
  // z-order goes to the touch group, because that is the child the root sorts; the action tag goes
  // to the widget inside, which is what a timeline has to find.
  put("w.json", nodeFile(R"({"classname": "Panel", "ZOrder": 3, "visible": true, "actionTag": 5,
      "options": {"width": 10, "height": 10}, "children": [{"classname": "Button", "options": {}}]})"));
  CapturedStdout log;
  CCNode* root = load("w.json");
  EXPECT_EQ(log.text().find("beside \"classname\""), std::string::npos) << "node keys stand beside the class name";
  ASSERT_NE(root, nullptr);
  auto* group = dynamic_cast<ui::TouchGroup*>(childAt(root, 0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->getZOrder(), 3);
  ASSERT_EQ(group->getRootWidget()->getChildrenCount(), 1u);
  auto* widget = dynamic_cast<ui::Widget*>(childAt(group->getRootWidget(), 0));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(actionTagOf(widget), 5);
  EXPECT_NE(dynamic_cast<ui::Layout*>(widget), nullptr);

  // White and full opacity in the node keys leave what the widget reader set.
  put("bare.json", R"({"nodeTree": {"classname": "Panel", "visible": true, "colorB": 254,
      "options": {"colorR": 10, "colorG": 20, "colorB": 30, "opacity": 100}}})");
  put("white.json", R"({"nodeTree": {"classname": "Panel", "visible": true,
      "options": {"colorR": 10, "colorG": 20, "colorB": 30, "opacity": 100}}})");
  CCNode* bare = load("bare.json");
  ASSERT_NE(dynamic_cast<ui::Widget*>(bare), nullptr);
  EXPECT_EQ(bare->getParent(), nullptr);
  // One colour key is enough to count. The missing red and green stand at 255, so the node colour
  // is (255, 255, 254), which is not white and replaces the widget's 10, 20, 30.
  EXPECT_EQ(bare->getColor().r, 255);
  EXPECT_EQ(bare->getColor().b, 254);
  CCNode* white = load("white.json");
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->getColor().r, 10);
  EXPECT_EQ(white->getColor().b, 30);
  EXPECT_EQ(white->getOpacity(), 100);
}

TEST_F(NodeFiles, SpritesTakeCachedFramesFirstThenImagesUnderTheFilesFolder) {
  // Two images share the name but differ in width, 4 in the folder and 8 at the top, so the width
  // tells which one was loaded.
  cocos2d::testing::writeSolidImage(folder, "anim/pic.png", 4, 4);
  cocos2d::testing::writeSolidImage(folder, "pic.png", 8, 6);
  const std::string sprite = nodeFile(R"({"classname": "Sprite", "options": {"fileName": "pic.png", "flipX": true}})");
  put("anim/s.json", sprite);

  CCSprite* fromFolder = dynamic_cast<CCSprite*>(childAt(load("anim/s.json"), 0));
  ASSERT_NE(fromFolder, nullptr);
  EXPECT_FLOAT_EQ(fromFolder->getContentSize().width, 4);
  EXPECT_TRUE(fromFolder->isFlipX());
  EXPECT_EQ(NodeReader::getInstance()->getJsonPath(), "anim/");
  // The widget reader is given the same folder, so names inside widgets are looked up there too.
  EXPECT_EQ(GUIReader::shareReader()->getFilePath(), "anim/");

  // With recording off, "pic.png" is taken as written and finds the top image. The setting stays
  // on the shared reader, so it is switched back on before the sheet is tried.
  NodeReader::getInstance()->setRecordJsonPath(false);
  CCSprite* asWritten = dynamic_cast<CCSprite*>(childAt(load("anim/s.json"), 0));
  ASSERT_NE(asWritten, nullptr);
  EXPECT_FLOAT_EQ(asWritten->getContentSize().width, 8);
  EXPECT_EQ(NodeReader::getInstance()->getJsonPath(), "");

  put("anim/sheet.plist", kSheet);
  cocos2d::testing::writeSolidImage(folder, "anim/sheet.png", 16, 8);
  NodeReader::getInstance()->setRecordJsonPath(true);
  // No file called b.png exists, so the sprite can come from nothing but the sheet; its frame
  // starts at x 8. The second list is missing and has no image beside it, yet the load goes on.
  put("anim/frames.json", nodeFile(R"({"classname": "Sprite", "options": {"fileName": "b.png"}})", "{}",
                                   R"("textures": ["sheet.plist", "gone.plist"], "texturesPng": ["sheet.png"],)"));
  CCSprite* fromSheet = dynamic_cast<CCSprite*>(childAt(load("anim/frames.json"), 0));
  ASSERT_NE(fromSheet, nullptr);
  EXPECT_FLOAT_EQ(fromSheet->getTextureRect().origin.x, 8);
}

TEST_F(NodeFiles, ParticlesLoadTheirListWithoutTheFolderAndNeedOne) {
  put("fire.plist", kParticle);
  cocos2d::testing::writeSolidImage(folder, "white.png", 2, 2);
  // The list lies at the top while the node file is in anim/, so the particle is found just
  // because the folder is not put in front, unlike a sprite's image. The second particle names no
  // list and gives no node.
  put("anim/p.json", nodeFile(R"({"classname": "Particle", "options": {"plistFile": "fire.plist", "x": 2}},
      {"classname": "Particle", "options": {}})"));
  CCNode* root = load("anim/p.json");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 1u);
  auto* particle = dynamic_cast<CCParticleSystemQuad*>(childAt(root, 0));
  ASSERT_NE(particle, nullptr);
  EXPECT_FLOAT_EQ(particle->getPositionX(), 2);
}

// The nested name is also looked up without the outer folder: parts/ lies at the top, not under
// anim/. The inner root takes its place in the outer tree and gets the outer options, hence tag 5,
// while its own child keeps 77. The sprite that follows loads only if the nested load has put
// "anim/" back.
TEST_F(NodeFiles, NestedFilesBringTheirRootAndKeepTheOuterFolderForLaterSiblings) {
  cocos2d::testing::writeSolidImage(folder, "anim/pic.png", 4, 4);
  std::filesystem::create_directories(folder.path("parts"));
  put("parts/inner.json", nodeFile(R"({"classname": "Node", "options": {"tag": 77}})"));
  put("anim/outer.json", nodeFile(R"({"classname": "Node", "options": {"fileName": "parts/inner.json", "tag": 5}},
      {"classname": "Sprite", "options": {"fileName": "pic.png"}})"));
  CCNode* root = load("anim/outer.json");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 2u);
  CCNode* inner = childAt(root, 0);
  EXPECT_EQ(inner->getTag(), 5);
  EXPECT_EQ(childAt(inner, 0)->getTag(), 77);
  EXPECT_NE(dynamic_cast<CCSprite*>(childAt(root, 1)), nullptr);
  EXPECT_EQ(NodeReader::getInstance()->getJsonPath(), "anim/");
}

TEST_F(NodeFiles, AFileIncludingItselfGivesNullWithALogLine) {
  const std::string includes = R"({"classname": "Node", "options": {"fileName": "%s"}})";
  // Puts the name in place of the marker by plain text replacement, giving a file whose single
  // child loads that name.
  auto including = [&](const std::string& name) {
    std::string text = includes;
    text.replace(text.find("%s"), 2, name);
    return nodeFile(text);
  };
  put("self.json", including("self.json"));
  put("b.json", including("c.json"));
  put("c.json", including("b.json"));
  put("user.json", nodeFile(R"({"classname": "Node", "options": {"fileName": "self.json"}}, {"classname": "Node"})"));

  // A file that includes itself says so; two that include each other are both named.
  struct Case {
    const char* name;
    const char* line;
  };
  // Spelling out Case on the first entry is what lets the compiler work out the type of the list.
  for (const Case& c : {Case{"self.json", "includes itself"},
                        {"b.json", "include one another: b.json includes c.json, which includes b.json; not loaded"},
                        {"c.json", "include one another: c.json includes b.json, which includes c.json; not loaded"}}) {
    CapturedStdout out;
    EXPECT_EQ(load(c.name), nullptr) << c.name;
    EXPECT_NE(out.text().find(c.line), std::string::npos) << c.name << "\n" << out.text();
    // A loop of two must not be reported with the wording meant for a file that includes itself.
    if (c.name != std::string("self.json")) EXPECT_EQ(out.text().find("itself"), std::string::npos) << out.text();
  }
  CCNode* user = load("user.json");
  ASSERT_NE(user, nullptr);
  // The looping child is dropped, but its sibling and the file around it still load.
  EXPECT_EQ(user->getChildrenCount(), 1u);
  // The reader is usable again after a loop.
  put("plain.json", nodeFile(""));
  EXPECT_NE(load("plain.json"), nullptr);
}

// The outer file counts towards the limit: 1 + 255 = 256, so 45 of the 300 children are left out.
// The second pass gives the same number, which shows that the count starts afresh with each load.
TEST_F(NodeFiles, OneLoadReadsAtMostTwoHundredFiftySixFiles) {
  std::string children = R"({"classname": "Node", "options": {"fileName": "plain.json"}})";
  for (int i = 1; i < 300; ++i) children += R"(, {"classname": "Node", "options": {"fileName": "plain.json"}})";
  put("plain.json", nodeFile(""));
  put("many.json", nodeFile(children));
  CapturedStdout out;
  for (int pass = 0; pass < 2; ++pass) {
    CCNode* root = load("many.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 255u);
  }
  EXPECT_NE(out.text().find("more than 256 node files"), std::string::npos);
  // Text passed in directly is not a file read, so all 256 go to the children.
  EXPECT_EQ(NodeReader::getInstance()->loadNodeWithContent(nodeFile(children))->getChildrenCount(), 256u);
}

TEST_F(NodeFiles, NamesFromFilesStayInsideTheResourceFolders) {
  std::filesystem::create_directories(folder.path("deep/er"));
  cocos2d::testing::writeSolidImage(folder, "pic.png", 4, 4);
  struct Case {
    const char* child;
  };
  // The sprite's name starts from deep/er, so three steps up leave the scratch folder. The nested
  // node file and the particle list get no folder in front, so their ".." steps climb from the top
  // and leave at once. The absolute path is refused as well.
  for (auto [child] : {Case{R"({"classname": "Sprite", "options": {"fileName": "../../../pic.png"}})"},
                       {R"({"classname": "Node", "options": {"fileName": "/etc/hostname"}})"},
                       {R"({"classname": "Node", "options": {"fileName": "../outside.json"}})"},
                       {R"({"classname": "Particle", "options": {"plistFile": "../../fire.plist"}})"}}) {
    put("deep/er/x.json", nodeFile(child));
    CapturedStdout out;
    CCNode* root = load("deep/er/x.json");
    ASSERT_NE(root, nullptr) << child;
    // The refused child is left out while the file itself still loads.
    EXPECT_EQ(root->getChildrenCount(), 0u) << child;
    EXPECT_NE(out.text().find("outside the resource folders"), std::string::npos) << child;
  }
  // Climbing within the resources is fine.
  put("deep/er/y.json", nodeFile(R"({"classname": "Sprite", "options": {"fileName": "../../pic.png"}})"));
  EXPECT_EQ(load("deep/er/y.json")->getChildrenCount(), 1u);

  put("t.json", nodeFile("", R"({"duration": 5, "timelines": [{"frameType": "TextureFrame", "frames": [
      {"frameIndex": 0, "value": "../../secret.png"}, {"frameIndex": 1, "value": "a.png"}]}]})"));
  ActionTimeline* action = ActionTimelineCache::getInstance()->createAction("t.json");
  auto* timeline = static_cast<Timeline*>(action->getTimelines()->objectAtIndex(0));
  // The frame with the refused name is kept with its name blanked, so the next frame stays at
  // index 1.
  EXPECT_EQ(static_cast<TextureFrame*>(timeline->getFrames()->objectAtIndex(0))->getTextureName(), "");
  EXPECT_EQ(static_cast<TextureFrame*>(timeline->getFrames()->objectAtIndex(1))->getTextureName(), "a.png");
}

TEST_F(NodeFiles, AFileLoadedTwiceBuildsTwoTreesButParsesItsActionOnce) {
  put("twice.json", nodeFile("", R"({"duration": 40, "speed": 0.5})"));
  CCNode* first = load("twice.json");
  ActionTimelineCache* cache = ActionTimelineCache::getInstance();
  ActionTimeline* cached = cache->loadAnimationActionWithFile("twice.json");
  EXPECT_EQ(cached->getDuration(), 40);
  EXPECT_FLOAT_EQ(cached->getTimeSpeed(), 0.5f);

  // The file changes after its action was cached. A second load builds new nodes, but the cache
  // still hands out the same action with a duration of 40.
  put("twice.json", nodeFile("", R"({"duration": 99})"));
  CCNode* second = load("twice.json");
  EXPECT_NE(first, second);
  EXPECT_EQ(cache->loadAnimationActionWithFile("twice.json"), cached);
  EXPECT_EQ(cached->getDuration(), 40);

  // createAction() gives a separate object on each call, neither shared between callers nor the
  // cached one, so playing one does not disturb another.
  ActionTimeline* one = cache->createAction("twice.json");
  ActionTimeline* two = cache->createAction("twice.json");
  EXPECT_NE(one, two);
  EXPECT_NE(one, cached);
  EXPECT_EQ(two->getDuration(), 40);

  // Removing the entry makes the next call read the file again, which now says 99.
  cache->removeAction("twice.json");
  EXPECT_EQ(cache->createAction("twice.json")->getDuration(), 99);
  // Emptying the cache must not stop the reader from building nodes afterwards.
  cache->purge();
  EXPECT_EQ(NodeReader::getInstance()->loadNodeWithContent(nodeFile(""))->getChildrenCount(), 0u);
}

// Nodes and actions fail differently. A missing, cut-off or malformed node file gives a null node,
// so callers must check; createAction() gives an empty action with duration 0, speed 1 and no
// timelines, which a caller can use without a check. The name "never.json" covers a file that
// load() was not asked for first.
TEST_F(NodeFiles, UnreadableFilesGiveNullNodesAndAnEmptyCachedAction) {
  CapturedStdout out;
  EXPECT_EQ(load("missing.json"), nullptr);
  put("broken.json", "{\"nodeTree\": ");
  EXPECT_EQ(load("broken.json"), nullptr);
  EXPECT_EQ(NodeReader::getInstance()->loadNodeWithContent("[1, 2"), nullptr);
  for (const char* name : {"missing.json", "broken.json", "never.json"}) {
    ActionTimeline* action = ActionTimelineCache::getInstance()->createAction(name);
    ASSERT_NE(action, nullptr) << name;
    EXPECT_EQ(action->getDuration(), 0) << name;
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1) << name;
    EXPECT_EQ(action->getTimelines()->count(), 0u) << name;
  }
  EXPECT_NE(out.text().find("missing.json"), std::string::npos);
}

TEST_F(NodeFiles, FrameKeysTakeTheirDefaultsAndFramesComeInOrder) {
  // Nine timelines are written and seven are kept: the unknown frame type and the entry without a
  // type are dropped. The position frames are listed backwards, with index 10 before 0, and must
  // be put in order for the tween to work.
  put("keys.json", nodeFile("", R"({"duration": 20, "timelines": [
      {"frameType": "ScaleFrame", "actionTag": 1, "frames": [{"frameIndex": 0}]},
      {"frameType": "AnchorFrame", "actionTag": 1, "frames": [{"frameIndex": 0}]},
      {"frameType": "RotationSkewFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "x": 4, "y": 5}]},
      {"frameType": "ColorFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "alpha": 300, "red": 1, "green": 2}]},
      {"frameType": "ZOrderFrame", "actionTag": 1, "frames": [{"frameIndex": 0, "value": 6}]},
      {"frameType": "InnerActionFrame", "actionTag": 1, "frames": [{"innerActionType": 2, "startFrame": 3}]},
      {"frameType": "PositionFrame", "actionTag": 1, "frames": [
          {"frameIndex": 10, "x": 100, "tween": true}, {"frameIndex": 0, "x": 0, "tween": true}]},
      {"frameType": "AnchorPointFrame", "frames": [{}]},
      {"frames": [{}]}]})"));
  CCNode* root = load("keys.json");
  ASSERT_NE(root, nullptr);
  ActionTimeline* action = ActionTimelineCache::getInstance()->createAction("keys.json");
  EXPECT_EQ(action->getTimelines()->count(), 7u);
  // Started by hand instead of through runAction(), so that one jump to a frame can be checked
  // without any time passing.
  action->startWithTarget(root);
  action->gotoFrame(5);
  // A missing scale key means 0, not 1, so this frame shrinks the node to nothing.
  EXPECT_FLOAT_EQ(root->getScaleX(), 0);
  EXPECT_FLOAT_EQ(root->getScaleY(), 0);
  EXPECT_FLOAT_EQ(root->getAnchorPoint().x, 0);
  EXPECT_FLOAT_EQ(root->getAnchorPoint().y, 0);
  EXPECT_FLOAT_EQ(root->getRotationX(), 4);
  EXPECT_FLOAT_EQ(root->getRotationY(), 5);
  // An alpha of 300 is cut to one byte: 300 - 256 = 44.
  EXPECT_EQ(root->getOpacity(), 44);
  EXPECT_EQ(root->getColor().g, 2);
  EXPECT_EQ(root->getZOrder(), 6);
  // Frame 5 is halfway between 0 and 10, so x is 100 * 5 / 10 = 50.
  EXPECT_FLOAT_EQ(root->getPositionX(), 50);
  auto* inner = static_cast<InnerActionFrame*>(
      static_cast<Timeline*>(action->getTimelines()->objectAtIndex(5))->getFrames()->objectAtIndex(0));
  EXPECT_EQ(inner->getInnerActionType(), 2);
  EXPECT_EQ(inner->getStartFrame(), 3);
  EXPECT_FALSE(inner->isTween());
}

TEST_F(NodeFiles, ALoadedActionPlaysOnItsTreeThroughTheDirector) {
  // The timelines use action tag 2, so they move the child and not the root. No listener is set
  // for the event at frame 10, and playback simply passes it.
  put("play.json", nodeFile(R"({"classname": "Node", "options": {"visible": true, "actionTag": 2}})",
                            R"({"duration": 30, "speed": 1, "timelines": [
      {"frameType": "PositionFrame", "actionTag": 2, "frames": [
          {"frameIndex": 0, "x": 0, "y": 0, "tween": true}, {"frameIndex": 30, "x": 30, "y": 60}]},
      {"frameType": "EventFrame", "actionTag": 2, "frames": [{"frameIndex": 10, "value": "hit"}]}]})"));
  CCNode* root = load("play.json");
  ASSERT_NE(root, nullptr);
  ActionTimeline* action = ActionTimelineCache::getInstance()->createAction("play.json");
  // The root is in no scene, so it is entered by hand; an action on a node that is not running
  // would stay paused. The matching onExit() is at the end.
  root->onEnter();
  root->runAction(action);
  action->gotoFrameAndPlay(0, false);
  // Fifteen steps of 1/60 s at speed 1 reach frame 15 of 30, so the child is halfway: x 15 of 30
  // and y 30 of 60.
  for (int i = 0; i < 15; ++i) director_->getScheduler()->update(1.0f / 60);
  CCNode* child = childAt(root, 0);
  EXPECT_FLOAT_EQ(child->getPositionX(), 15);
  EXPECT_FLOAT_EQ(child->getPositionY(), 30);
  // Thirty more steps would go past the end. Looping is off, so the action stops there and the
  // child rests at the last frame's x of 30.
  for (int i = 0; i < 30; ++i) director_->getScheduler()->update(1.0f / 60);
  EXPECT_FALSE(action->isPlaying());
  EXPECT_FLOAT_EQ(child->getPositionX(), 30);
  root->onExit();
}

}  // namespace
}  // namespace cocostudio::timeline
