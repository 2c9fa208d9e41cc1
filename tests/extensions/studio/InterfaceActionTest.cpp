/*
 * Checks animation lists from reading to playback on a widget. The fixture builds a root with one
 * tagged child, and loading a list ties its nodes to that child by the tag. Tests then either
 * position the animation directly at a time or play it and push the shared scheduler forward by
 * hand, so no real clock is involved. The action manager is one shared object, which is why it is
 * purged after each test. The same kind of list is read from JSON and from the binary form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/actions/ActionFrame.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/actions/ActionNode.h"
#include "extensions/studio/actions/ActionObject.h"
#include "extensions/studio/gui/Layout.h"

namespace cocostudio {
namespace {

using namespace cocos2d;

// A move and a turn of the widget with action tag 7 over frames 0 and 10,
// a tenth of a second per frame.
const char* const kAnimation = R"({"actionlist": [
  {"name": "move", "unittime": 0.1, "actionnodelist": [{"ActionTag": 7, "actionframelist": [
    {"frameid": 0, "positionx": 0, "positiony": 0, "rotation": 350},
    {"frameid": 10, "positionx": 100, "positiony": 50, "rotation": 30, "tweenType": 0}]}]},
  {"name": "move", "unittime": 1},
  {"name": "loop", "loop": true},
  {"name": "parts", "actionnodelist": [{"ActionTag": 7, "actionframelist": [
    {"frameid": 0, "scalex": 2, "colorr": 300},
    {"frameid": -2147483648, "opacity": 1},
    {"frameid": 2147483647, "opacity": 2}]}]}
]})";

class InterfaceAction : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pool goes in first and comes out last, so the autoreleased widgets made below live
    // exactly as long as the test.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    root = ui::Layout::create();
    target = ui::Widget::create();
    // This number is the link to the animation: it has to match the ActionTag in the lists and be
    // set before they are loaded.
    target->setActionTag(7);
    root->addChild(target);
    // A node's actions stay paused until it has entered, and no running scene does that for this
    // tree.
    root->onEnter();
  }

  void TearDown() override {
    // The manager's objects point at the widgets, so they go while the widgets are still alive.
    ActionManager::purge();
    root->onExit();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // Kept as a void function because ASSERT_TRUE returns without a value when it fails.
  void load(const char* fileName, const char* text) {
    ASSERT_TRUE(JsonReadHelper::parse(document, text, std::strlen(text), fileName));
    ActionManager::shareManager()->initWithDictionary(fileName, document, root);
  }

  static void step(float seconds) { CCDirector::sharedDirector()->getScheduler()->update(seconds); }

  // A new action takes no time in its first step.
  static void startStep() { step(0.0f); }

  // Rotations compared as angles.
  static float turned(float degrees) { return std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f); }

  // Plain pointers that own nothing: the pool holds root, and root holds target as its child.
  ui::Layout* root = nullptr;
  ui::Widget* target = nullptr;
  rapidjson::Document document;
};

TEST_F(InterfaceAction, ListsAreKeptByFileNameAndTheFirstNameWins) {
  load("ui/panel.json", kAnimation);
  ActionManager* manager = ActionManager::shareManager();
  // Only the part after the last slash serves as the key, so the full path finds nothing.
  EXPECT_EQ(manager->getActionByName("ui/panel.json", "move"), nullptr);
  ActionObject* move = manager->getActionByName("panel.json", "move");
  ASSERT_NE(move, nullptr);
  // Two entries are called move, with unit times 0.1 and 1; the value read here tells that the
  // first was found.
  EXPECT_FLOAT_EQ(move->getUnitTime(), 0.1f);
  EXPECT_FALSE(move->getLoop());
  EXPECT_TRUE(manager->getActionByName("panel.json", "loop")->getLoop());
  EXPECT_EQ(manager->getActionByName("panel.json", "none"), nullptr);
  EXPECT_EQ(manager->playActionByName("other.json", "move"), nullptr);

  rapidjson::Document second;
  const std::string text = R"({"actionlist": [{"name": "other"}]})";
  ASSERT_TRUE(JsonReadHelper::parse(second, text.data(), text.size(), "second"));
  // Another folder but the same file name, hence the same key: the new list replaces the old one
  // and is not merged with it.
  manager->initWithDictionary("more/panel.json", second, root);
  EXPECT_EQ(manager->getActionByName("panel.json", "move"), nullptr);
  EXPECT_NE(manager->getActionByName("panel.json", "other"), nullptr);
  manager->releaseActions();
  EXPECT_EQ(manager->getActionByName("panel.json", "other"), nullptr);
}

TEST_F(InterfaceAction, RecordsMakeOneFramePerGroup) {
  load("panel.json", kAnimation);
  ActionObject* parts = ActionManager::shareManager()->getActionByName("panel.json", "parts");
  ASSERT_EQ(parts->getActionNodes()->count(), 1u);
  auto* node = static_cast<ActionNode*>(parts->getActionNodes()->objectAtIndex(0));
  EXPECT_EQ(node->getTargetNode(), target);
  // One key of a pair is enough to make a frame. The record has scalex but no scaley, and the
  // missing half reads as 0.
  auto* scale = static_cast<ActionScaleFrame*>(node->getFrames(kKeyframeScale)->objectAtIndex(0));
  EXPECT_EQ(scale->getScaleX(), 2.0f);
  EXPECT_EQ(scale->getScaleY(), 0.0f);
  auto* tint = static_cast<ActionTintFrame*>(node->getFrames(kKeyframeTint)->objectAtIndex(0));
  // 300 does not fit a colour byte and wraps: 300 - 256 = 44.
  EXPECT_EQ(tint->getColor().r, 44);
  EXPECT_EQ(tint->getColor().g, 0);
  EXPECT_EQ(tint->getColor().b, 0);
  // Of the three records only the last two carry an opacity, so there are two fade frames.
  EXPECT_EQ(node->getFrames(kKeyframeFade)->count(), 2u);
  // Frame indices at both ends of the int range build and play without harm.
  parts->play();
  step(0.1f);
  parts->stop();
}

TEST_F(InterfaceAction, PositioningAtATime) {
  load("panel.json", kAnimation);
  ActionObject* move = ActionManager::shareManager()->getActionByName("panel.json", "move");
  move->updateToFrameByTime(0.0f);
  EXPECT_TRUE(target->getPosition().equals(CCPoint(0, 0)));
  EXPECT_FLOAT_EQ(turned(target->getRotation()), 350.0f);
  // Half a second at 0.1 a frame is frame 5, midway between 0 and 10. The turn is interpolated on
  // the plain numbers, (350 + 30) / 2 = 190, and does not take the short way through 360, which
  // would give 10.
  move->updateToFrameByTime(0.5f);
  EXPECT_FLOAT_EQ(target->getPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(target->getPosition().y, 25.0f);
  EXPECT_FLOAT_EQ(turned(target->getRotation()), 190.0f);
  EXPECT_FLOAT_EQ(move->getCurrentTime(), 0.5f);
  move->updateToFrameByTime(1.0f);
  EXPECT_FLOAT_EQ(target->getPosition().x, 100.0f);
  // 2.0 seconds is frame 20, past the last one at 10. The odd position is a marker showing that
  // such a time writes nothing to the widget.
  target->setPosition(CCPoint(7, 7));
  move->updateToFrameByTime(2.0f);
  EXPECT_TRUE(target->getPosition().equals(CCPoint(7, 7)));
}

TEST_F(InterfaceAction, PlayRunsToTheEndAndStops) {
  load("panel.json", kAnimation);
  ActionObject* move = ActionManager::shareManager()->playActionByName("panel.json", "move");
  ASSERT_NE(move, nullptr);
  EXPECT_TRUE(move->isPlaying());
  startStep();
  step(0.5f);
  EXPECT_NEAR(target->getPosition().x, 50.0f, 0.01f);
  EXPECT_TRUE(move->isPlaying());
  // 0.5 + 0.6 overshoots the one-second move, yet the widget lands exactly on the last frame's
  // position.
  step(0.6f);
  EXPECT_FLOAT_EQ(target->getPosition().x, 100.0f);
  step(0.1f);
  EXPECT_FALSE(move->isPlaying());
  // The step is gone: the scheduler no longer holds the object.
  EXPECT_EQ(move->retainCount(), 1u);
}

TEST_F(InterfaceAction, PauseHoldsUntilStopOrPlay) {
  load("panel.json", kAnimation);
  ActionObject* move = ActionManager::shareManager()->playActionByName("panel.json", "move");
  startStep();
  step(0.25f);
  const float x = target->getPosition().x;
  move->pause();
  EXPECT_TRUE(move->isPaused());
  // The scheduler goes on while the object is paused; the widget must not move, and the object
  // still counts as playing.
  step(0.5f);
  step(0.5f);
  EXPECT_FLOAT_EQ(target->getPosition().x, x);
  EXPECT_TRUE(move->isPlaying());
  // Playing after a pause starts over: half a second later x is 50, where resuming from a quarter
  // second would give 75.
  move->play();
  EXPECT_FALSE(move->isPaused());
  startStep();
  step(0.5f);
  EXPECT_NEAR(target->getPosition().x, 50.0f, 0.01f);
  move->stop();
  EXPECT_FALSE(move->isPlaying());
  step(1.0f);
  EXPECT_NEAR(target->getPosition().x, 50.0f, 0.01f);
}

TEST_F(InterfaceAction, LoopingObjectKeepsPlaying) {
  load("panel.json", kAnimation);
  // This entry lists no nodes, so nothing in it takes time; the loop flag is what keeps it playing
  // until stop is called.
  ActionObject* loop = ActionManager::shareManager()->playActionByName("panel.json", "loop");
  step(0.1f);
  step(0.1f);
  EXPECT_TRUE(loop->isPlaying());
  loop->stop();
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(InterfaceAction, NodesAddedAndRemoved) {
  auto* object = new ActionObject();
  // Null is ignored both when adding and when removing.
  object->addActionNode(nullptr);
  object->removeActionNode(nullptr);
  EXPECT_EQ(object->getActionNodes()->count(), 0u);
  auto* node = new ActionNode();
  object->setUnitTime(0.5f);
  // Adding hands the object's unit time on to the node, which is why it is set beforehand.
  object->addActionNode(node);
  EXPECT_FLOAT_EQ(node->getUnitTime(), 0.5f);
  object->removeActionNode(node);
  EXPECT_EQ(object->getActionNodes()->count(), 0u);
  // Both objects came from new, so the test still holds a reference to each, even after the node
  // has left the list.
  node->release();
  object->release();
}

TEST_F(InterfaceAction, BinaryListsReadLikeJson) {
  using namespace csbtest;
  // The same structure as the JSON lists, with numbers given as text for the reader to convert.
  // The easing sits on frame 10, the frame being moved to.
  const Node animation =
      object("animation",
             {array("actionlist",
                    {element({text("name", "move"), key("unittime", 'T', "0.1"), key("loop", 'T', "0"),
                              array("actionnodelist",
                                    {element({key("ActionTag", 'T', "7"),
                                              array("actionframelist",
                                                    {element({key("frameid", 'T', "0"), key("positionx", 'T', "0"),
                                                              key("positiony", 'T', "0")}),
                                                     element({key("frameid", 'T', "10"), key("tweenType", 'T', "5"),
                                                              key("positionx", 'T', "100"), key("positiony", 'T', "50"),
                                                              key("colorr", 'T', "3")})})})})})})});
  const File file = write(element({animation}, "Root"));
  CsbDocument csb;
  ASSERT_TRUE(csb.load(file.bytes.data(), file.bytes.size()));
  // The reader wants the node that directly holds the action list, which is the root's first
  // child.
  const CsbNode* node = csb.getRoot()->getChild(csb, 0);
  ActionManager::shareManager()->initWithBinary("ui/bin.csb", root, csb, node);
  ActionObject* move = ActionManager::shareManager()->getActionByName("bin.csb", "move");
  ASSERT_NE(move, nullptr);
  EXPECT_FLOAT_EQ(move->getUnitTime(), 0.1f);
  auto* actionNode = static_cast<ActionNode*>(move->getActionNodes()->objectAtIndex(0));
  // Only the second record has a colour, so the first tint frame belongs to frame 10. Missing
  // channels read as 255 here, where the JSON reader gives 0.
  auto* tint = static_cast<ActionTintFrame*>(actionNode->getFrames(kKeyframeTint)->objectAtIndex(0));
  EXPECT_EQ(tint->getColor().r, 3);
  EXPECT_EQ(tint->getColor().g, 255);
  EXPECT_EQ(tint->getColor().b, 255);
  EXPECT_EQ(tint->getEasingType(), 5);
  EXPECT_EQ(tint->getFrameIndex(), 10);
  move->updateToFrameByTime(0.5f);
  EXPECT_FLOAT_EQ(target->getPosition().x, 75.0f);  // quadratic out at one half

  // The root has no action list directly below it, so no move can be found under this name.
  ActionManager::shareManager()->initWithBinary("empty.csb", root, csb, csb.getRoot());
  EXPECT_EQ(ActionManager::shareManager()->getActionByName("empty.csb", "move"), nullptr);
}

}  // namespace
}  // namespace cocostudio
