/*
 * Loads scene files through the scene reader and checks which components end up on the game object
 * tagged 1, and in what state. The fixture fills a scratch folder with shared images, maps,
 * particle and interface files. A test then adds scene.json or scene.csb, loads it and looks the
 * component up by name, where a null result means the entry was refused. The controller tests and
 * a few others build components directly and watch the engine's dispatchers, scheduler or shared
 * audio engine instead. The reader answers tag lookups for the scene loaded last, so objects have
 * to be fetched again after each load.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "SceneFiles.h"
#include "WidgetImages.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/input/CCTouchHandler.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/components/CCComAttribute.h"
#include "extensions/studio/components/CCComAudio.h"
#include "extensions/studio/components/CCComController.h"
#include "extensions/studio/components/CCComRender.h"
#include "extensions/studio/components/ComponentSerialData.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "extensions/studio/gui/Widget.h"
#include "support/CapturedStdout.h"

namespace scenetest {
namespace {

using namespace cocos2d;
using namespace cocos2d::extension;

// A scene of one game object, tag 1, carrying the component entry.
std::string sceneWith(const std::string& component) {
  // The text is pasted in unchecked, so it must be a complete JSON object. The tail closes, in
  // order, the components array, the game object, the gameobjects array and the root.
  return R"({"classname": "CCNode", "gameobjects": [{"classname": "CCNode", "objecttag": 1, "components": [)" +
         component + "]}]}";
}

const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>f1.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>unrelated.png</string></dict></dict></plist>
)";

// The tileset names its image without a folder, so tiles.png is written next to map.tmx in the
// scratch folder's root.
const char* const kMap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" "
    "height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset name=\"tiles\" firstgid=\"1\" tilewidth=\"8\" "
    "tileheight=\"8\"><image source=\"tiles.png\" width=\"8\" height=\"8\"/></tileset><layer name=\"ground\" "
    "width=\"1\" height=\"1\"><data encoding=\"base64\">AQAAAA==</data></layer></map>";

// The source position is deliberately not zero: the render test expects the node itself at (0, 0),
// so a reader that moved the node to (30, 20) would be caught.
const char* const kParticles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>2</real>
<key>sourcePositionx</key><real>30</real><key>sourcePositiony</key><real>20</real></dict></plist>
)";

// The widget is called "panel" here and "binary" in ui/panel.csb, so a lookup by name tells which
// of the two files was read.
const char* const kInterface = R"({"version": "1.0.0.0", "designWidth": 40, "designHeight": 30,
  "widgetTree": {"classname": "Panel", "options": {"name": "panel", "width": 40, "height": 30}}})";

// Keeps the resources that several tests share. Tests that need a file of their own write it on
// top of these, and scene.json is simply overwritten from one load to the next.
class SceneComponents : public SceneTest {
 protected:
  void SetUp() override {
    // A fatal assertion inside the base SetUp leaves just that function. The wrapper ends this one
    // too, so nothing is written before the folder and search path are ready.
    ASSERT_NO_FATAL_FAILURE(SceneTest::SetUp());
    // Both size and colour matter: the drawing test computes its pixel positions from 4 by 4 and
    // looks for pure red.
    cocos2d::testing::writeSolidImage(folder, "hero.png", 4, 4, 255, 0, 0);
    put("hero.jpg", "not decoded: the row refuses the extension");
    put("a/b.plist", kSheet);
    // Eight pixels wide against the four of hero.png, which lets the sheet check tell the two
    // textures apart by width.
    cocos2d::testing::writeSolidImage(folder, "a/b.png", 8, 8, 0, 255, 0);
    cocos2d::testing::writeSolidImage(folder, "tiles.png", 8, 8);
    put("map.tmx", kMap);
    put("fx.plist", kParticles);
    put("ui/panel.ExportJson", kInterface);
    using namespace csbtest;
    // The binary counterpart of the interface above: a Panel with its own widget name and an empty
    // list of children.
    put("ui/panel.csb",
        write(element({text("version", "1.0.0.0"),
                       object("widgetTree", {text("classname", "Panel"), object("options", {text("name", "binary")}),
                                             array("children", {})})},
                      "Root"),
              true)
            .bytes);
  }

  // The render component of the component named name on the object tagged 1.
  CCComRender* loadRender(const std::string& component, const char* name, int attach = 0) {
    put("scene.json", sceneWith(component));
    // Null stands for several outcomes: the scene did not load, no object has tag 1, the component
    // is absent, or it is of another class. Tests that expect null and care about the cause also
    // read the log.
    if (reader()->createNodeWithSceneFile("scene.json", attach) == nullptr) return nullptr;
    CCNode* object = reader()->getNodeByTag(1);
    return object != nullptr ? dynamic_cast<CCComRender*>(object->getComponent(name)) : nullptr;
  }
};

TEST_F(SceneComponents, RenderRowsPickTheNodeToShow) {
  struct Case {
    const char* entry;
    // The name to look the component up by. An entry without a "name" member is found under its
    // class name, as in all rows here but the "hero" one.
    const char* name;
    // Decides from the type of the node, and where needed its contents, whether the right thing
    // was built.
    std::function<bool(CCNode*)> shows;
  };
  // A sprite alone would not prove the sheet was used, so the width of its texture is checked as
  // well.
  auto sheetSprite = [](CCNode* node) {
    auto* sprite = dynamic_cast<CCSprite*>(node);
    return sprite != nullptr && sprite->getTexture() != nullptr && sprite->getTexture()->getPixelsWide() == 8;
  };
  auto sprite = [](CCNode* node) { return dynamic_cast<CCSprite*>(node) != nullptr; };
  auto map = [](CCNode* node) { return dynamic_cast<CCTMXTiledMap*>(node) != nullptr; };
  auto particles = [](CCNode* node) {
    return dynamic_cast<CCParticleSystemQuad*>(node) != nullptr && node->getPosition().equals(CCPoint(0, 0));
  };
  // Builds a check for one widget name. The inner lambda copies just the pointer, so the name must
  // outlive the case table; the string literals passed below do.
  auto layout = [](const char* widgetName) {
    return [widgetName](CCNode* node) {
      auto* group = dynamic_cast<ui::TouchGroup*>(node);
      return group != nullptr && group->getWidgetByName(widgetName) != nullptr;
    };
  };
  const std::vector<Case> cases = {
      {R"({"classname": "CCSprite", "fileData": {"path": "f1.png", "plistFile": "a/b.plist", "resourceType": 1}})",
       "CCSprite", sheetSprite},
      {R"({"classname": "CCSprite", "name": "hero", "fileData": {"path": "hero.png", "resourceType": 0}})", "hero",
       sprite},
      {R"({"classname": "CCTMXTiledMap", "fileData": {"path": "map.tmx", "resourceType": 0}})", "CCTMXTiledMap", map},
      {R"({"classname": "CCParticleSystemQuad", "fileData": {"path": "fx.plist", "resourceType": 0}})",
       "CCParticleSystemQuad", particles},
      {R"({"classname": "GUIComponent", "fileData": {"path": "ui/panel.ExportJson", "resourceType": 0}})",
       "GUIComponent", layout("panel")},
      {R"({"classname": "GUIComponent", "fileData": {"path": "ui/panel.csb", "resourceType": 0}})", "GUIComponent",
       layout("binary")},
  };
  for (const Case& each : cases) {
    // Each round loads a new scene, so the component and the object compared below both belong to
    // the scene of this row.
    CCComRender* render = loadRender(each.entry, each.name);
    ASSERT_NE(render, nullptr) << each.entry;
    ASSERT_NE(render->getNode(), nullptr) << each.entry;
    EXPECT_TRUE(each.shows(render->getNode())) << each.entry;
    // The component's node must hang under the game object itself, since that is what places it in
    // the scene.
    EXPECT_EQ(render->getNode()->getParent(), reader()->getNodeByTag(1)) << each.entry;
  }
}

// The entries fail for different reasons: a refused extension, a missing file, resource type 1
// without a plist, no resource type, or no file data at all. In each case the scene and its object
// must still load.
TEST_F(SceneComponents, RenderEntriesThatShowNothingAreDropped) {
  for (const char* entry : {
           R"({"classname": "CCSprite", "fileData": {"path": "hero.jpg", "resourceType": 0}})",
           R"({"classname": "CCSprite", "fileData": {"path": "gone.png", "resourceType": 0}})",
           R"({"classname": "CCSprite", "fileData": {"path": "f1.png", "resourceType": 1}})",
           R"({"classname": "CCSprite", "fileData": {"path": "hero.png"}})",
           R"({"classname": "CCSprite"})",
           R"({"classname": "CCTMXTiledMap", "fileData": {"path": "hero.png", "resourceType": 0}})",
           R"({"classname": "GUIComponent", "fileData": {"path": "ui/panel.txt", "resourceType": 0}})",
           R"({"classname": "GUIComponent", "fileData": {"path": "ui/none.json", "resourceType": 0}})",
       }) {
    put("scene.json", sceneWith(entry));
    ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr) << entry;
    CCNode* object = reader()->getNodeByTag(1);
    ASSERT_NE(object, nullptr) << entry;
    // A shown node would be a child of the object, so a count of zero holds whether the component
    // was dropped or kept without a node.
    EXPECT_EQ(object->getChildrenCount(), 0u) << entry;
  }
}

TEST_F(SceneComponents, NamesThatLeaveTheResourceFoldersAreRefused) {
  // One path climbs at once, one is absolute, and the last climbs only in the end: "a" goes one
  // level down, the first ".." returns to the root and the second leaves it. Looking at the start
  // of the path would not be enough.
  for (const char* path : {"../hero.png", "/etc/hero.png", "a/../../hero.png"}) {
    // Made anew for each path, so a line logged for an earlier one cannot satisfy the check.
    CapturedStdout log;
    CCComRender* render = loadRender(
        std::string(R"({"classname": "CCSprite", "fileData": {"path": ")") + path + R"(", "resourceType": 0}})",
        "CCSprite");
    EXPECT_EQ(render, nullptr) << path;
    // A file that is merely missing gives a null component too; the message shows that the path
    // itself was the reason.
    EXPECT_NE(log.text().find("leaves the resource folders"), std::string::npos) << path;
  }
}

// The names hero, body and walk are the ones the test below asks for, so they have to change
// together with it.
const char* const kArmature =
    R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"body"}]}],"animation_data":[)"
    R"({"name":"hero","mov_data":[{"name":"walk","dr":11,"lp":true,"mov_bone_data":[{"name":"body","frame_data":[)"
    R"({"fi":0,"dI":0},{"fi":10,"x":8,"dI":0}]}]}]}]})";

TEST_F(SceneComponents, ArmatureRowsCreateTheArmatureByItsFirstName) {
  put("hero.ExportJson", kArmature);
  using namespace csbtest;
  // This file has bones but no animation data, which is why its row below selects no action.
  put("hero.csb",
      write(element({key("armature_data", 'R', "",
                         {element({text("__type", "ArmatureData"), text("version", "1.0"), text("name", "hero"),
                                   key("bone_data", 'R', "", {element({text("name", "body")})})})})},
                    "Root"))
          .bytes);
  struct Case {
    const char* path;
    // Null leaves "selectedactionname" out of the entry, and the armature is then expected to
    // stand still.
    const char* action;
    bool playing;
  };
  for (auto [path, action, playing] :
       {Case{"hero.ExportJson", "walk", true}, {"hero.ExportJson", nullptr, false}, {"hero.csb", nullptr, false}}) {
    // The entry is left without its closing brace so that the action can still be appended; the
    // brace is added in the call to loadRender.
    std::string entry =
        std::string(R"({"classname": "CCArmature", "fileData": {"path": ")") + path + R"(", "resourceType": 0})";
    if (action != nullptr) entry += std::string(R"(, "selectedactionname": ")") + action + "\"";
    CCComRender* render = loadRender(entry + "}", "CCArmature");
    ASSERT_NE(render, nullptr) << path;
    auto* armature = dynamic_cast<cocostudio::CCArmature*>(render->getNode());
    ASSERT_NE(armature, nullptr) << path;
    EXPECT_EQ(armature->getName(), "hero") << path;
    EXPECT_NE(armature->getBone("body"), nullptr) << path;
    EXPECT_EQ(armature->getAnimation()->isPlaying(), playing) << path;
    // In the other rows action is a null pointer, so there is no text to compare the movement
    // with.
    if (playing) {
      EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), action);
    }
  }
}

// The files go wrong in different ways: armature_data is a string, an empty array, cut off, absent
// with its file, or holds an element without a name. Each must give no component and leave a log
// line.
TEST_F(SceneComponents, ArmatureFilesThatNameNoArmatureFailWithALogLine) {
  put("nameless.json", R"({"armature_data": "hero"})");
  put("empty.ExportJson", R"({"armature_data": []})");
  put("broken.json", R"({"armature_data": [)");
  using namespace csbtest;
  put("nameless.csb",
      write(element({key("armature_data", 'R', "", {element({text("version", "1.0")})})}, "Root")).bytes);
  for (const char* path : {"nameless.json", "empty.ExportJson", "broken.json", "absent.json", "nameless.csb"}) {
    CapturedStdout log;
    EXPECT_EQ(loadRender(std::string(R"({"classname": "CCArmature", "fileData": {"path": ")") + path +
                             R"(", "resourceType": 0}})",
                         "CCArmature"),
              nullptr)
        << path;
    // Taken once, because it is both searched and printed when the check fails.
    const std::string text = log.text();
    EXPECT_NE(text.find("read json file["), std::string::npos) << path << text;
  }
  EXPECT_EQ(
      loadRender(R"({"classname": "CCArmature", "fileData": {"path": "hero.xml", "resourceType": 0}})", "CCArmature"),
      nullptr);
}

// Follows a loaded sprite to the screen: the game object is a plain node, so anything red in the
// picture comes from its render component.
TEST_F(SceneComponents, AnEmptyNodeDrawsItsSprite) {
  CCComRender* render =
      loadRender(R"({"classname": "CCSprite", "fileData": {"path": "hero.png", "resourceType": 0}})", "CCSprite");
  ASSERT_NE(render, nullptr);
  CCNode* object = reader()->getNodeByTag(1);
  object->setPosition(CCPoint(20, 30));
  // The 4 by 4 sprite becomes 16 by 16, centred on the object at (20, 30). It covers x from 12 to
  // 28 and y from 22 to 38.
  object->setScale(4);
  CCScene* scene = CCScene::create();
  // The object already has a parent, the root of the loaded scene, so that root is what goes into
  // the running scene.
  scene->addChild(object->getParent());
  director_->runWithScene(scene);
  RunLoop::main().runFrames(2);
  const HeadlessGL::Pixel red = {255, 0, 0, 255};
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(20, 30), red));
  // Just inside the upper right corner, which ends at (28, 38). The next two points lie just past
  // the right edge and below the lower edge at 22.
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(27, 37), red));
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(29, 30), red));
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(20, 20), red));
}

TEST_F(SceneComponents, RenderComponentShowsItsNodeOnlyWhileAttached) {
  CCNode* owner = CCNode::create();
  CCSprite* sprite = CCSprite::create(folder.path("hero.png").c_str());
  ASSERT_NE(sprite, nullptr);
  CCComRender* render = CCComRender::create(sprite, "look");
  ASSERT_NE(render, nullptr);
  EXPECT_STREQ(render->getName(), "look");
  // Adding the component is enough to make the sprite a child of the owner; the test never calls
  // addChild.
  owner->addComponent(render);
  EXPECT_EQ(sprite->getParent(), owner);
  // The sprite leaves the owner together with the component. The component is still used
  // afterwards, which relies on objects from create() living until the autorelease pool drains.
  owner->removeComponent("look");
  EXPECT_EQ(sprite->getParent(), nullptr);
  render->setNode(nullptr);
  EXPECT_EQ(render->getNode(), nullptr);
  EXPECT_STREQ(CCComRender::create()->getName(), "CCComRender");
}

// Attributes come from two places: values set at run time, and the JSON file. The getters look for
// a value of their own type and otherwise return the default passed in.
TEST_F(SceneComponents, AttributesFromRunTimeValuesThenTheFile) {
  put("stats.json", R"({"hp": 3, "speed": 2.5, "alive": true, "title": "bob", "shadow": 1})");
  put("scene.json", sceneWith(R"({"classname": "CCComAttribute", "name": "stats",
                    "fileData": {"path": "stats.json", "resourceType": 0}})"));
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr);
  auto* stats = dynamic_cast<CCComAttribute*>(reader()->getNodeByTag(1)->getComponent("stats"));
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->getInt("hp", 0), 3);
  EXPECT_FLOAT_EQ(stats->getFloat("speed", 0), 2.5f);
  EXPECT_TRUE(stats->getBool("alive", false));
  EXPECT_STREQ(stats->getCString("title", ""), "bob");
  // "hp" is the number 3 in the file. The text getter does not convert it but gives the default,
  // and likewise the bool getter for "title" below.
  EXPECT_STREQ(stats->getCString("hp", "none"), "none");
  EXPECT_FALSE(stats->getBool("title", false));

  EXPECT_EQ(stats->getInt("missing", 5), 5);
  stats->setFloat("missing", 1.5f);
  // The value set is 1.5 as a float, so asking for an int still yields the default 5 and not a
  // rounded 1.
  EXPECT_EQ(stats->getInt("missing", 5), 5);
  EXPECT_FLOAT_EQ(stats->getFloat("missing", 0), 1.5f);
  stats->setCString("shadow", "over");
  // The file holds 1 for "shadow", yet the result is the default 7: a run-time value hides the
  // file's value of the same name even when its type does not match the getter.
  EXPECT_EQ(stats->getInt("shadow", 7), 7);
  EXPECT_STREQ(stats->getCString("shadow", ""), "over");
  stats->setInt("n", 4);
  stats->setBool("b", true);
  EXPECT_EQ(stats->getInt("n", 0), 4);
  EXPECT_TRUE(stats->getBool("b", false));

  CCComAttribute* fresh = CCComAttribute::create();
  EXPECT_STREQ(fresh->getName(), "CCComAttribute");
  // Without any file loaded the getters must still work and fall back to the default.
  EXPECT_EQ(fresh->getInt("hp", 9), 9);
  put("broken.json", "{\"a\": ");
  // Broken text and a missing file both return false, and neither keeps the same component from
  // parsing a good file afterwards.
  EXPECT_FALSE(fresh->parse(folder.path("broken.json")));
  EXPECT_FALSE(fresh->parse(folder.path("none.json")));
  EXPECT_TRUE(fresh->parse(folder.path("stats.json")));
  EXPECT_EQ(fresh->getInt("hp", 0), 3);
}

TEST_F(SceneComponents, AttributeEntriesNeedALocalFile) {
  put("stats.json", R"({"hp": 3})");
  // The three entries lack, in turn, the resource type, the path and the file itself.
  put("scene.json", R"({"classname": "CCNode", "gameobjects": [{"classname": "CCNode", "objecttag": 1,
    "components": [
      {"classname": "CCComAttribute", "name": "untyped", "fileData": {"path": "stats.json"}},
      {"classname": "CCComAttribute", "name": "pathless", "fileData": {"resourceType": 0}},
      {"classname": "CCComAttribute", "name": "unread", "fileData": {"path": "none.json", "resourceType": 0}}]}]})");
  // The 3 puts fileData right after the id, class name and name. The two entries differ, besides
  // their names, just in the last argument, the resource type, where 0 is accepted and 1 is not.
  put("scene.csb",
      csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "1")},
                                         {component("CCComAttribute", "binary", 3, "stats.json", "", 0),
                                          component("CCComAttribute", "typed", 3, "stats.json", "", 1)})})));
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr);
  for (const char* name : {"untyped", "pathless", "unread"}) {
    EXPECT_EQ(reader()->getNodeByTag(1)->getComponent(name), nullptr) << name;
  }
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.csb"), nullptr);
  auto* binary = dynamic_cast<CCComAttribute*>(reader()->getNodeByTag(1)->getComponent("binary"));
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(binary->getInt("hp", 0), 3);
  EXPECT_EQ(reader()->getNodeByTag(1)->getComponent("typed"), nullptr);
}

// Adds a playable tone for the audio tests. The base fixture has already chosen the Null device
// kind by the time the file is written.
class SceneAudio : public SceneComponents {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SceneComponents::SetUp());
    ASSERT_TRUE(CocosDenshion::testing::writeTone(folder.path("music.wav"), CocosDenshion::testing::Tone{}));
  }
  CocosDenshion::SimpleAudioEngine* audio() { return CocosDenshion::SimpleAudioEngine::sharedEngine(); }
};

TEST_F(SceneAudio, BackgroundAudioStartsWhileTheSceneLoads) {
  put("scene.json", sceneWith(R"({"classname": "CCBackgroundAudio", "name": "music",
                                  "fileData": {"path": "music.wav", "resourceType": 0}, "loop": 1})"));
  CCNode* root = reader()->createNodeWithSceneFile("scene.json");
  ASSERT_NE(root, nullptr);
  // The root has not entered a running scene, so the music checked next can only have been started
  // by loading.
  EXPECT_FALSE(root->isRunning());
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  auto* music = dynamic_cast<CCComAudio*>(reader()->getNodeByTag(1)->getComponent("music"));
  ASSERT_NE(music, nullptr);
  // The component keeps the full path found through the search path, not the short name from the
  // entry.
  EXPECT_EQ(std::string(music->getFile()), folder.path("music.wav"));
  EXPECT_TRUE(music->isLoop());
  reader()->getNodeByTag(1)->removeComponent("music");
  // Taking the component off its object also stops the music it started.
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

// Effects differ from background audio in that loading plays no music and "loop" is not taken
// over. An empty path drops a JSON entry but keeps a binary one.
TEST_F(SceneAudio, EffectEntriesPreloadAndEmptyPathsDependOnTheForm) {
  put("scene.json", R"({"classname": "CCNode", "gameobjects": [{"classname": "CCNode", "objecttag": 1,
    "components": [
      {"classname": "CCComAudio", "name": "hit", "fileData": {"path": "music.wav", "resourceType": 0}, "loop": 1},
      {"classname": "CCComAudio", "name": "silent", "fileData": {"path": "", "resourceType": 0}},
      {"classname": "CCComAudio", "name": "untyped", "fileData": {"path": "music.wav"}}]}]})");
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr);
  CCNode* object = reader()->getNodeByTag(1);
  auto* hit = dynamic_cast<CCComAudio*>(object->getComponent("hit"));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(std::string(hit->getFile()), folder.path("music.wav"));
  // The entry says "loop": 1, but for this class name the flag stays false.
  EXPECT_FALSE(hit->isLoop());
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  EXPECT_EQ(object->getComponent("silent"), nullptr);
  EXPECT_EQ(object->getComponent("untyped"), nullptr);

  put("scene.csb", csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "1")},
                                                      {component("CCComAudio", "silent", 4, "", "", 0)})})));
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.csb"), nullptr);
  auto* silent = dynamic_cast<CCComAudio*>(reader()->getNodeByTag(1)->getComponent("silent"));
  ASSERT_NE(silent, nullptr);
  // The binary entry, with its empty path and resource type 0, yields a component whose file is
  // the empty string.
  EXPECT_STREQ(silent->getFile(), "");
}

TEST_F(SceneAudio, BinaryBackgroundAudioReadsItsLoopFlag) {
  // With fileData at 4 and "loop" at 5, the builder fills position 3 with a placeholder. Positions
  // matter because the binary form is laid out by them.
  put("scene.csb", csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "1")},
                                                      {component("CCBackgroundAudio", "music", 4, "music.wav", "", 0,
                                                                 {{5, number("loop", "1")}})})})));
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.csb"), nullptr);
  auto* music = dynamic_cast<CCComAudio*>(reader()->getNodeByTag(1)->getComponent("music"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isLoop());
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SceneAudio, OtherClassNamesAreRefusedOnceNamed) {
  rapidjson::Document entry;
  entry.Parse(R"({"classname": "CCSound", "name": "odd", "fileData": {"path": "music.wav", "resourceType": 0}})");
  ComponentSerialData data;
  // The data just points at the document, so entry has to stay alive through the call.
  data.jsonValue = &entry;
  CCComAudio* component = CCComAudio::create();
  EXPECT_FALSE(component->serialize(&data));
  // The name is taken before the class name is judged, so a refused component is already called
  // "odd".
  EXPECT_STREQ(component->getName(), "odd");
  EXPECT_FALSE(component->serialize(nullptr));
}

// Counts its update calls, which makes the scheduler's effect on an attached component visible.
class ProbeController : public CCComController {
 public:
  // The caller gets an autoreleased object and does not own it; unless something retains it, it
  // goes when the current pool is popped.
  static ProbeController* create() {
    auto* probe = new ProbeController();
    probe->init();
    probe->autorelease();
    return probe;
  }
  void update(float dt) override {
    (void)dt;
    ++updates;
  }
  int updates = 0;
};

TEST_F(SceneComponents, ControllerTouchModesAndPriority) {
  CCTouchDispatcher* touches = director_->getTouchDispatcher();
  CCComController* controller = CCComController::create();
  // Holds the controller by an explicit reference for the whole test, matched by the release at
  // the end.
  controller->retain();
  EXPECT_STREQ(controller->getName(), "CCComController");
  // Claims the touch even with null arguments, so the default handler does not look at them.
  EXPECT_TRUE(controller->ccTouchBegan(nullptr, nullptr));

  controller->setTouchEnabled(true);
  CCTouchHandler* standard = touches->findHandler(controller);
  ASSERT_NE(standard, nullptr);
  EXPECT_NE(dynamic_cast<CCStandardTouchHandler*>(standard), nullptr);

  // Changing the mode while touches are enabled registers the controller afresh: the targeted
  // handler replaces the standard one, hence the count of zero below.
  controller->setTouchMode(kCCTouchesOneByOne);
  auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(controller));
  ASSERT_NE(targeted, nullptr);
  EXPECT_TRUE(targeted->isSwallowsTouches());
  EXPECT_EQ(touches->getStandardHandlerCount(), 0u);

  controller->setTouchEnabled(false);
  EXPECT_EQ(touches->findHandler(controller), nullptr);
  // Setting the priority while touches are off must just store the value. Registering here would
  // switch touches on behind the caller's back.
  controller->setTouchPriority(-5);
  EXPECT_EQ(touches->findHandler(controller), nullptr);
  EXPECT_EQ(controller->getTouchPriority(), -5);
  controller->setTouchEnabled(true);
  // The one-by-one mode outlasts switching touches off and on again.
  EXPECT_NE(dynamic_cast<CCTargetedTouchHandler*>(touches->findHandler(controller)), nullptr);
  // Takes the handler away before the release, so the dispatcher is not left with an entry for a
  // controller that is going.
  controller->setTouchEnabled(false);
  controller->release();
}

TEST_F(SceneComponents, ControllerKeypadAccelerometerAndUpdates) {
  CCKeypadDispatcher* keypad = director_->getKeypadDispatcher();
  // The checks compare against this count, so delegates registered before the test do not matter.
  const unsigned int keypadBefore = keypad->getDelegateCount();
  // Objects created from here on belong to this inner pool, so the test can decide when the
  // controller is let go.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  ProbeController* controller = ProbeController::create();
  controller->setKeypadEnabled(true);
  EXPECT_EQ(keypad->getDelegateCount(), keypadBefore + 1);
  // Enabling twice must not register a second delegate, or the single disable below would leave
  // one behind.
  controller->setKeypadEnabled(true);
  EXPECT_EQ(keypad->getDelegateCount(), keypadBefore + 1);
  controller->setKeypadEnabled(false);
  EXPECT_EQ(keypad->getDelegateCount(), keypadBefore);

  controller->setAccelerometerEnabled(true);
  EXPECT_EQ(AccelerometerDispatcher::sharedAccelerometerDispather()->getDelegate(),
            static_cast<CCAccelerometerDelegate*>(controller));

  // Another delegate that takes the accelerometer is not undone by one turning it off.
  CCComController* other = CCComController::create();
  other->setAccelerometerEnabled(true);
  controller->setAccelerometerEnabled(false);
  EXPECT_EQ(AccelerometerDispatcher::sharedAccelerometerDispather()->getDelegate(),
            static_cast<CCAccelerometerDelegate*>(other));
  other->setAccelerometerEnabled(false);
  // The controller takes the accelerometer again so that it is still the delegate when the pool is
  // popped.
  controller->setAccelerometerEnabled(true);

  CCNode* owner = CCNode::create();
  // Entered by hand, without a scene, so that the owner counts as running and its components get
  // updates.
  owner->onEnter();
  owner->addComponent(controller);
  // One scheduler step of a sixtieth of a second must reach the controller exactly once.
  director_->getScheduler()->update(1.0f / 60);
  EXPECT_EQ(controller->updates, 1);
  // Drops the owner's hold on the controller, so that popping the pool gives up the last
  // reference.
  owner->removeAllComponents();
  owner->onExit();
  // A controller that goes while it hears the accelerometer takes itself off.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(AccelerometerDispatcher::sharedAccelerometerDispather()->getDelegate(), nullptr);
}

}  // namespace
}  // namespace scenetest
