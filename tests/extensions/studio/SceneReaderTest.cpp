/*
 * Builds small JSON and binary (.csb) scenes in a test folder, loads them through SceneReader and
 * checks the node tree that comes back. A test writes its scenes with put, calls
 * createNodeWithSceneFile and then looks nodes up with getNodeByTag. That lookup searches the root
 * of the latest load, so the order of loads matters, and a failed load leaves nothing to find.
 * Refused input is checked through a null result, an absent tag or component, or a line in the
 * captured standard output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFiles.h"
#include "WidgetImages.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/studio/components/CCComAttribute.h"
#include "extensions/studio/components/CCComRender.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/ObjectFactory.h"
#include "support/CapturedStdout.h"
#include "support/RecordingScriptEngine.h"

namespace scenetest {
namespace {

using namespace cocos2d;
using cocos2d::extension::CCComAttribute;
using cocos2d::extension::CCComRender;
using cocos2d::extension::SceneReader;

// The smallest scene whose root can be looked up. Tests search for tag 7 afterwards to learn
// whether the reader still holds this root.
const char* const kTaggedScene = R"({"classname": "CCNode", "objecttag": 7})";

// Letter case in the extension does not matter, while an unknown or absent extension is refused
// before a root is built.
TEST_F(SceneTest, TheExtensionPicksTheReader) {
  // The five names share one valid JSON text, so only the extension can explain why e.txt and
  // noext fail.
  for (const char* name : {"a.json", "b.Json", "c.JSON", "e.txt", "noext"}) put(name, kTaggedScene);
  put("d.csb", csbBytes(sceneRoot({number("objecttag", "7")}, {})));
  struct Case {
    const char* name;
    bool built;
  };
  for (auto [name, built] : {Case{"a.json", true},
                             {"b.Json", true},
                             {"c.JSON", true},
                             {"d.csb", true},
                             {"e.txt", false},
                             {"noext", false}}) {
    // A fresh capture for each name keeps the message of one refusal from satisfying the check of
    // the next.
    CapturedStdout log;
    CCNode* root = reader()->createNodeWithSceneFile(name);
    const std::string text = log.text();
    if (built) {
      ASSERT_NE(root, nullptr) << name << text;
      EXPECT_EQ(root->getTag(), 7) << name;
      EXPECT_EQ(reader()->getNodeByTag(7), root) << name;
    } else {
      EXPECT_EQ(root, nullptr) << name;
      // The message quotes the whole name when there is no extension: noext must give "read json
      // file extension [noext] error!".
      EXPECT_NE(text.find(std::string("read json file extension [") + name + "] error!"), std::string::npos) << text;
      // The load of d.csb just before left a root with tag 7, so finding nothing here shows that a
      // refusal also drops the previous root.
      EXPECT_EQ(reader()->getNodeByTag(7), nullptr) << name;
    }
  }
  EXPECT_STREQ(SceneReader::sceneReaderVersion(), "1.2.0.0");
}

TEST_F(SceneTest, JsonPropertiesAndTheirDefaults) {
  // The two scale factors differ, so swapping them would show, and visibility is given as the
  // number 0 instead of a JSON boolean. The second object has nothing but its class and shows the
  // defaults.
  put("scene.json", R"({"classname": "CCNode", "gameobjects": [
    {"classname": "CCNode", "x": 3, "y": 4, "visible": 0, "objecttag": 9, "zorder": 2, "scalex": 2, "scaley": 0.5,
     "rotation": 30},
    {"classname": "CCNode"}]})");
  CCNode* root = reader()->createNodeWithSceneFile("scene.json");
  ASSERT_NE(root, nullptr);
  // An absent objecttag reads as -1, not 0, for the root as well as for its children.
  EXPECT_EQ(root->getTag(), -1);
  ASSERT_EQ(root->getChildrenCount(), 2u);
  auto* set = static_cast<CCNode*>(root->getChildren()->objectAtIndex(0));
  EXPECT_EQ(set->getTag(), 9);
  EXPECT_FALSE(set->isVisible());
  EXPECT_FLOAT_EQ(set->getPosition().x, 3);
  EXPECT_FLOAT_EQ(set->getPosition().y, 4);
  EXPECT_EQ(set->getZOrder(), 2);
  EXPECT_FLOAT_EQ(set->getScaleX(), 2);
  EXPECT_FLOAT_EQ(set->getScaleY(), 0.5f);
  EXPECT_FLOAT_EQ(set->getRotation(), 30);
  auto* plain = static_cast<CCNode*>(root->getChildren()->objectAtIndex(1));
  EXPECT_EQ(plain->getTag(), -1);
  EXPECT_TRUE(plain->isVisible());
  EXPECT_FLOAT_EQ(plain->getScaleX(), 1);
  EXPECT_EQ(reader()->getAttachComponentType(), SceneReader::ATTACH_EMPTY_NODE);
}

// Two rules meet here: an entry that cannot be built is skipped and reading goes on, but a null
// entry ends its list. They hold for game objects and for components alike.
TEST_F(SceneTest, ObjectsThatAreNoNodesAndListsThatEndEarly) {
  put("attributes.json", R"({"hp": 3})");
  // The sprite is no CCNode by class name and takes its child 2 down with it, and object 3 has no
  // class. Object 4 is built, the null stops the list, and object 5 is never reached, which leaves
  // one child under the root.
  put("scene.json", R"({"classname": "CCNode", "gameobjects": [
    {"classname": "CCSprite", "objecttag": 1, "gameobjects": [{"classname": "CCNode", "objecttag": 2}]},
    {"objecttag": 3},
    {"classname": "CCNode", "objecttag": 4, "components": [
      {"classname": "Unheard"}, {"fileData": {}},
      {"classname": "CCComAttribute", "name": "stats", "fileData": {"path": "attributes.json", "resourceType": 0}},
      null,
      {"classname": "CCComAttribute", "name": "late", "fileData": {"path": "attributes.json", "resourceType": 0}}]},
    null,
    {"classname": "CCNode", "objecttag": 5}]})");
  CCNode* root = reader()->createNodeWithSceneFile("scene.json");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 1u);
  for (int tag : {1, 2, 3, 5}) EXPECT_EQ(reader()->getNodeByTag(tag), nullptr) << tag;
  CCNode* kept = reader()->getNodeByTag(4);
  ASSERT_NE(kept, nullptr);
  // The component is found under its "name" value. It comes after an unknown class and an entry
  // without a class, so neither of those ends the list.
  auto* stats = dynamic_cast<CCComAttribute*>(kept->getComponent("stats"));
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->getInt("hp", 0), 3);
  // This entry equals the one for stats except for its name, so its absence comes from the null in
  // front of it.
  EXPECT_EQ(kept->getComponent("late"), nullptr);
}

CCObject* createPlainNode() { return CCNode::create(); }

// Being at namespace scope, the entry is constructed during static initialization, so the class
// name is known before a test asks for it.
cocostudio::ObjectFactory::TypeEntry s_plainNodeEntry("PlainNodeNotAComponent", &createPlainNode);

// Unlike an unknown class name, this one does produce an object, but of a type that is not a
// component. The reader must check the type before attaching it, and the owning node is still
// built.
TEST_F(SceneTest, ClassesThatAreNoComponentsAreRefusedWithALogLine) {
  put("scene.json", R"({"classname": "CCNode", "objecttag": 2,
    "components": [{"classname": "PlainNodeNotAComponent", "name": "odd"}]})");
  CapturedStdout log;
  CCNode* root = reader()->createNodeWithSceneFile("scene.json");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getComponent("odd"), nullptr);
  // A component without a usable name may be stored under its class name, so both keys are tried.
  EXPECT_EQ(root->getComponent("PlainNodeNotAComponent"), nullptr);
  EXPECT_NE(log.text().find("is not a component"), std::string::npos);
  EXPECT_EQ(reader()->createNodeWithSceneFile(nullptr), nullptr);
}

const char* const kSpriteObject = R"({"classname": "CCNode", "gameobjects": [
  {"classname": "CCNode", "objecttag": 3, "x": 10, "y": 5,
   "components": [{"classname": "CCSprite", "fileData": {"path": "hero.png", "resourceType": 0}}],
   "gameobjects": [{"classname": "CCNode", "objecttag": 4}]}]})";

// With ATTACH_RENDER_NODE the sprite itself takes over the tag, position and children of the game
// object. With ATTACH_EMPTY_NODE a plain node stays the game object and the sprite hangs below it,
// owned by a render component. Both formats must agree.
TEST_F(SceneTest, AttachingTheRenderNodeMakesTheSpriteTheGameObject) {
  cocos2d::testing::writeSolidImage(folder, "hero.png", 4, 4, 255, 0, 0);
  put("sprite.json", kSpriteObject);
  // The same tree as the JSON text: object 3 at (10, 5) with a sprite component and the child
  // object 4.
  put("sprite.csb",
      csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "3"), number("x", "10"), number("y", "5")},
                                         {component("CCSprite", "", 4, "hero.png", "", 0)},
                                         {gameObject("CCNode", {number("objecttag", "4")})})})));
  for (const char* file : {"sprite.json", "sprite.csb"}) {
    ASSERT_NE(reader()->createNodeWithSceneFile(file, SceneReader::ATTACH_RENDER_NODE), nullptr) << file;
    auto* sprite = dynamic_cast<CCSprite*>(reader()->getNodeByTag(3));
    ASSERT_NE(sprite, nullptr) << file;
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 10) << file;
    EXPECT_FLOAT_EQ(sprite->getPosition().y, 5) << file;
    // The sprite has become the node, so no render component is left that would refer to it a
    // second time.
    EXPECT_EQ(sprite->getComponent("CCSprite"), nullptr) << file;
    ASSERT_NE(reader()->getNodeByTag(4), nullptr) << file;
    EXPECT_EQ(reader()->getNodeByTag(4)->getParent(), sprite) << file;

    ASSERT_NE(reader()->createNodeWithSceneFile(file, SceneReader::ATTACH_EMPTY_NODE), nullptr) << file;
    CCNode* object = reader()->getNodeByTag(3);
    ASSERT_NE(object, nullptr) << file;
    EXPECT_EQ(dynamic_cast<CCSprite*>(object), nullptr) << file;
    // The JSON component has no name, so its class name is the key it is found under.
    auto* render = dynamic_cast<CCComRender*>(object->getComponent("CCSprite"));
    ASSERT_NE(render, nullptr) << file;
    ASSERT_NE(dynamic_cast<CCSprite*>(render->getNode()), nullptr) << file;
    EXPECT_EQ(render->getNode()->getParent(), object) << file;
    // One child is the sprite of the render component, the other is object 4.
    EXPECT_EQ(object->getChildrenCount(), 2u) << file;
  }
}

// The root gives only its tag and x, the first object gives the full set and the second gives
// none, so an absent member must not shift the values of those that follow.
TEST_F(SceneTest, BinaryPropertiesAreReadByNameAndAbsentOnesKeepTheDefaults) {
  put("scene.csb",
      csbBytes(sceneRoot({number("objecttag", "5"), number("x", "2")},
                         {gameObject("CCNode", {number("x", "12.5"), number("y", "-3"), number("visible", "0"),
                                                number("objecttag", "8"), number("zorder", "3"), number("scalex", "2"),
                                                number("scaley", "4"), number("rotation", "45")}),
                          gameObject("CCNode", {}), gameObject("CCSprite", {number("objecttag", "9")})})));
  CCNode* root = reader()->createNodeWithSceneFile("scene.csb");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getTag(), 5);
  EXPECT_FLOAT_EQ(root->getPosition().x, 2);
  // Three objects are written, but the CCSprite one is refused as it is in JSON, which leaves two.
  ASSERT_EQ(root->getChildrenCount(), 2u);
  CCNode* set = reader()->getNodeByTag(8);
  ASSERT_NE(set, nullptr);
  EXPECT_FLOAT_EQ(set->getPosition().x, 12.5f);
  EXPECT_FLOAT_EQ(set->getPosition().y, -3);
  EXPECT_FALSE(set->isVisible());
  EXPECT_EQ(set->getZOrder(), 3);
  EXPECT_FLOAT_EQ(set->getScaleX(), 2);
  EXPECT_FLOAT_EQ(set->getScaleY(), 4);
  EXPECT_FLOAT_EQ(set->getRotation(), 45);
  auto* plain = static_cast<CCNode*>(root->getChildren()->objectAtIndex(1));
  EXPECT_EQ(plain->getTag(), -1);
  EXPECT_TRUE(plain->isVisible());
  EXPECT_FLOAT_EQ(plain->getScaleY(), 1);
  EXPECT_EQ(reader()->getNodeByTag(9), nullptr);
}

// A component list on the binary root counts only if its key has the expected name. Under another
// key it is ignored, without harm to the game objects and triggers beside it.
TEST_F(SceneTest, BinaryRootComponentsOnlyUnderTheirName) {
  put("attributes.json", R"({"hp": 3})");
  // The test writes no missing.png. The child count of 1 below shows that this sprite component
  // adds no node to the root.
  const std::vector<Node> components{component("CCComAttribute", "stats", 3, "attributes.json", "", 0),
                                     component("CCSprite", "", 4, "missing.png", "", 0)};
  const std::vector<Node> triggers{csbtest::element({number("id", "1")}, "Trigger")};
  put("named.csb", csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "2")})}, triggers, components)));
  put("misnamed.csb", csbBytes(sceneRoot({}, {gameObject("CCNode", {number("objecttag", "2")})}, triggers, components,
                                         "notcomponents")));
  // Stands in for the script engine during both loads and records the calls that the triggers
  // cause.
  ScopedRecordingScriptEngine engine;
  CCNode* named = reader()->createNodeWithSceneFile("named.csb");
  ASSERT_NE(named, nullptr);
  EXPECT_NE(named->getComponent("stats"), nullptr);
  EXPECT_EQ(named->getChildrenCount(), 1u);

  CCNode* misnamed = reader()->createNodeWithSceneFile("misnamed.csb");
  ASSERT_NE(misnamed, nullptr);
  EXPECT_EQ(misnamed->getComponent("stats"), nullptr);
  EXPECT_NE(reader()->getNodeByTag(2), nullptr);
  // Each of the two scenes has one trigger, so a count of 2 means that the misnamed component list
  // did not stop the trigger from being read.
  EXPECT_EQ(engine->countOf("parseConfigText"), 2u);
}

// The nested object with tag 7 has x = 1 and the later sibling with the same tag has x = 2. A
// breadth-first search would return the sibling.
TEST_F(SceneTest, SearchByTagIsDepthFirstOverTheLatestRoot) {
  put("first.json", R"({"classname": "CCNode", "gameobjects": [
    {"classname": "CCNode", "objecttag": 10, "gameobjects": [{"classname": "CCNode", "objecttag": 7, "x": 1}]},
    {"classname": "CCNode", "objecttag": 7, "x": 2}]})");
  put("second.json", R"({"classname": "CCNode", "gameobjects": [{"classname": "CCNode", "objecttag": 11}]})");
  CCNode* first = reader()->createNodeWithSceneFile("first.json");
  ASSERT_NE(first, nullptr);
  // Keeps the first tree alive across the next load, so that a failed search for tag 10 proves the
  // reader changed roots and not merely that the nodes were destroyed.
  first->retain();
  ASSERT_NE(reader()->getNodeByTag(7), nullptr);
  EXPECT_FLOAT_EQ(reader()->getNodeByTag(7)->getPosition().x, 1);
  EXPECT_EQ(reader()->getNodeByTag(12), nullptr);

  ASSERT_NE(reader()->createNodeWithSceneFile("second.json"), nullptr);
  EXPECT_EQ(reader()->getNodeByTag(10), nullptr);
  EXPECT_NE(reader()->getNodeByTag(11), nullptr);
  first->release();

  CapturedStdout log;
  EXPECT_EQ(reader()->createNodeWithSceneFile("absent.json"), nullptr);
  EXPECT_NE(log.text().find("absent.json"), std::string::npos);
  // The failed load replaced the second root with nothing, so even its objects are out of reach.
  EXPECT_EQ(reader()->getNodeByTag(11), nullptr);
}

// The search walks real children only: a widget's child array that a script
// made hold the widget itself (or anything else) neither loops nor misleads it.
TEST_F(SceneTest, SearchByTagWalksOnlyRealChildren) {
  put("scene.json", kTaggedScene);
  CCNode* root = reader()->createNodeWithSceneFile("scene.json");
  ASSERT_NE(root, nullptr);
  ui::Widget* widget = ui::Widget::create();
  widget->setTag(3);
  root->addChild(widget);
  // The array is changed directly, past addChild, so the widget is listed as its own child without
  // being its own parent.
  widget->getChildren()->addObject(widget);
  widget->getChildren()->addObject(CCArray::create());
  // Leads back to an ancestor, a longer cycle than the widget listing itself.
  widget->getChildren()->addObject(root);
  EXPECT_EQ(reader()->getNodeByTag(3), widget);
  // A tag that no node has forces the search through the whole tree, past the planted entries,
  // whereas the search for 3 may stop at the widget.
  EXPECT_EQ(reader()->getNodeByTag(12), nullptr);
  // CCArray retains its entries, so the widget would keep itself and the root alive if the array
  // were not emptied.
  widget->getChildren()->removeAllObjects();
}

TEST_F(SceneTest, FilesThatHoldNoSceneGiveNullAndALogLine) {
  put("broken.json", "{\"classname\": \"CCNode\", ");
  put("array.json", "[1, 2]");
  put("sprite.json", R"({"classname": "CCSprite"})");
  // The explicit length of 3 keeps the leading zero byte; without it the string would end there
  // and be empty.
  put("zero.json", std::string("\0{}", 3));
  put("empty.csb", "");
  put("garbage.csb", "not a binary file at all, but long enough for a header? no.");
  put("array.csb", csbBytes(csbtest::array("root", {pad(0)})));
  put("bare.csb", csbBytes(csbtest::element({}, "Scene")));
  put("good.json", kTaggedScene);
  for (const char* name : {"broken.json", "array.json", "sprite.json", "zero.json", "missing.json", "empty.csb",
                           "garbage.csb", "array.csb", "bare.csb"}) {
    // Reloading the good scene in each round puts tag 7 back within reach, so its absence
    // afterwards is the work of this failure and not of an earlier one.
    ASSERT_NE(reader()->createNodeWithSceneFile("good.json"), nullptr);
    CapturedStdout log;
    EXPECT_EQ(reader()->createNodeWithSceneFile(name), nullptr) << name;
    EXPECT_FALSE(log.text().empty()) << name;
    EXPECT_EQ(reader()->getNodeByTag(7), nullptr) << name;
  }
}

// Elements with fewer members than usual must be checked for length before a member is taken by
// its index. What can still be built is built.
TEST_F(SceneTest, BinaryMembersTakenByPositionAreReadOnlyWhenPresent) {
  // A class in second place is enough for an object, even with nothing after it; the lonely one
  // stops before the class and is skipped.
  Node shortObject = csbtest::element({csbtest::text("name", "x"), csbtest::text("classname", "CCNode")}, "GameObject");
  Node lonely = csbtest::element({csbtest::text("name", "x")}, "GameObject");
  Node shortComponent =
      csbtest::element({csbtest::text("id", ""), csbtest::text("classname", "CCSprite")}, "Component");
  Node headless = csbtest::element({csbtest::text("id", "")}, "Component");
  put("short.csb",
      csbBytes(sceneRoot(
          {}, {shortObject, lonely, gameObject("CCNode", {number("objecttag", "6")}, {shortComponent, headless})})));
  put("tiny.csb", csbBytes(csbtest::element({number("objecttag", "3")}, "Scene")));
  CCNode* root = reader()->createNodeWithSceneFile("short.csb");
  ASSERT_NE(root, nullptr);
  // These are the short object and object 6. Neither component of object 6 has file data, and they
  // do not keep it from being built.
  EXPECT_EQ(root->getChildrenCount(), 2u);
  ASSERT_NE(reader()->getNodeByTag(6), nullptr);
  EXPECT_EQ(reader()->getNodeByTag(6)->getComponent("CCSprite"), nullptr);
  CCNode* tiny = reader()->createNodeWithSceneFile("tiny.csb");
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->getTag(), 3);
}

TEST_F(SceneTest, DeepNestingIsCutWithALogLine) {
  std::string text = R"({"classname": "CCNode")";
  for (int i = 0; i < 200; ++i) text += R"(, "gameobjects": [{"classname": "CCNode")";
  // Each nested object closes with its own brace and the bracket of its list; the brace of the
  // root follows after the loop.
  for (int i = 0; i < 200; ++i) text += "}]";
  text += "}";
  put("deep.json", text);
  CapturedStdout log;
  CCNode* root = reader()->createNodeWithSceneFile("deep.json");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(log.text().find("deeper than 64"), std::string::npos);
  int levels = 0;
  // Counts steps down from the root, so 64 levels mean 65 nodes in the chain out of the 201 in the
  // text.
  for (CCNode* at = root; at->getChildrenCount() > 0; ++levels) {
    at = static_cast<CCNode*>(at->getChildren()->objectAtIndex(0));
  }
  EXPECT_EQ(levels, 64);
}

}  // namespace
}  // namespace scenetest
