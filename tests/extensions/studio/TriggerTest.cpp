/*
 * Reads scene files that carry trigger lists, in JSON and in binary form, and follows each list to
 * one of two ends. With a script engine in place the list goes out as one compact JSON text;
 * without one it becomes trigger objects, found by id and by event. Probe condition and action
 * classes, registered by name, let a scene file name them and let the tests count the calls they
 * get. The trigger manager is shared by the tests, so the fixture destroys it after each one. The
 * last test drives a trigger by hand, without a scene file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFiles.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/studio/trigger/TriggerBase.h"
#include "extensions/studio/trigger/TriggerMng.h"
#include "extensions/studio/trigger/TriggerObj.h"
#include "support/CapturedStdout.h"
#include "support/RecordingScriptEngine.h"

namespace scenetest {
namespace {

using namespace cocos2d;
using namespace cocos2d::extension;

// A condition whose answer the test sets; counts what the trigger asks of it.
class ProbeCondition : public BaseTriggerCondition {
 public:
  bool detect() override {
    ++asked;
    return answer;
  }
  // Notes only that the key is there, so an empty dataitems array also sets the flag.
  void serialize(const rapidjson::Value& value) override { fromJson = value.HasMember("dataitems"); }
  void serialize(const cocostudio::CsbDocument& document, const cocostudio::CsbNode* element) override {
    (void)document;
    // Counts the element's direct children, the classname entry among them: classname, k and l
    // make 3.
    binaryChildren = element->getChildCount();
  }
  void removeAll() override { ++removed; }

  bool answer = false;
  int asked = 0;
  int removed = 0;
  bool fromJson = false;
  // Stays -1 until the binary overload runs, which tells "not called" from "called with no
  // children", which would be 0.
  int binaryChildren = -1;
};

// Counts runs rather than keeping a flag, so that one action listed twice in a trigger shows as 2.
class ProbeAction : public BaseTriggerAction {
 public:
  void done() override { ++performed; }
  int performed = 0;
};

// These statics are constructed before the tests run, so the names are known by the time a scene
// is read. The strings must match the classname values in the scene files below.
TriggerClassEntry<ProbeCondition> s_conditionEntry("ProbeCondition");
TriggerClassEntry<ProbeAction> s_actionEntry("ProbeAction");

// The cast is unchecked: the caller must know that the index is in range and that a ProbeCondition
// sits there. The scene tests therefore assert the count first.
ProbeCondition* conditionAt(TriggerObj* trigger, unsigned int index) {
  return static_cast<ProbeCondition*>(trigger->getConditions()->objectAtIndex(index));
}

class SceneTriggers : public SceneTest {
 protected:
  // The manager goes before the base tears down, so that ids and event lists from one test can't
  // be found by the next.
  void TearDown() override {
    TriggerMng::destroyInstance();
    SceneTest::TearDown();
  }
  TriggerMng* triggers() { return TriggerMng::getInstance(); }
};

TEST_F(SceneTriggers, ScriptsGetTheJsonListAsCompactText) {
  // Must be in place before the first load, because the presence of an engine decides where the
  // triggers go.
  ScopedRecordingScriptEngine engine;
  put("none.json", R"({"classname": "CCNode"})");
  put("empty.json", R"({"classname": "CCNode", "Triggers": []})");
  put("one.json", R"({"classname": "CCNode", "Triggers": [
    {"id": 1, "conditions": [{"classname": "C", "dataitems": [{"key": "a", "value": 2.5}, {"key": "b", "value": "x"}]}],
     "actions": [], "events": [{"id": 3}]}]})");
  ASSERT_NE(reader()->createNodeWithSceneFile("none.json"), nullptr);
  ASSERT_NE(reader()->createNodeWithSceneFile("empty.json"), nullptr);
  // Neither a missing list nor an empty one reaches the scripts. Checking this before the third
  // load ties the single call counted below to one.json.
  EXPECT_EQ(engine->countOf("parseConfigText"), 0u);
  ASSERT_NE(reader()->createNodeWithSceneFile("one.json"), nullptr);
  const std::vector<RecordedScriptCall> calls = engine->callsOf("parseConfigText");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number, 1);
  // Blanks and line breaks between tokens are gone, while key order and the value 2.5 come through
  // as written.
  EXPECT_EQ(
      calls[0].text,
      R"([{"id":1,"conditions":[{"classname":"C","dataitems":[{"key":"a","value":2.5},{"key":"b","value":"x"}]}],)"
      R"("actions":[],"events":[{"id":3}]}])");
  // The list holds id 1, yet no object exists for it: a list handed to the scripts isn't built
  // natively as well.
  EXPECT_EQ(triggers()->getTriggerObj(1), nullptr);
}

TEST_F(SceneTriggers, BinaryTriggersBecomeJsonForTheScripts) {
  using csbtest::array;
  using csbtest::element;
  using csbtest::text;
  // One item for each kind of value: a whole number, a fraction, a word and a key of type 'P'. The
  // last keeps its key in the output but loses its value.
  const Node items = array("dataitems", {element({text("key", "n"), number("value", "3")}),
                                         element({text("key", "f"), number("value", "2.5")}),
                                         element({text("key", "s"), text("value", "word")}),
                                         element({text("key", "b"), csbtest::key("value", 'P', "1")})});
  // Entries named "ignored" and "other" have no place in the output, and the event without an id
  // vanishes with its entry. The event with id -1 does stay in the text, unlike in triggers built
  // natively.
  const Node trigger = element(
      {number("id", "7"), array("conditions", {element({text("classname", "C"), items})}), text("ignored", "x"),
       array("actions", {element({text("classname", "A")})}),
       array("events", {element({number("id", "4")}), element({number("id", "-1")}), element({text("other", "9")})})});
  put("scene.csb", csbBytes(sceneRoot({}, {}, {trigger})));
  put("quiet.csb", csbBytes(sceneRoot({}, {}, {})));
  ScopedRecordingScriptEngine engine;
  ASSERT_NE(reader()->createNodeWithSceneFile("quiet.csb"), nullptr);
  EXPECT_EQ(engine->countOf("parseConfigText"), 0u);
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.csb"), nullptr);
  const std::vector<RecordedScriptCall> calls = engine->callsOf("parseConfigText");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].number, 1);
  EXPECT_EQ(
      calls[0].text,
      R"([{"id":7,"conditions":[{"classname":"C","dataitems":[{"key":"n","value":3},{"key":"f","value":2.5},)"
      R"({"key":"s","value":"word"},{"key":"b"}]}],"actions":[{"classname":"A"}],"events":[{"id":4},{"id":-1}]}])");
}

TEST_F(SceneTriggers, ListsNestedTooDeepStayWithTheReader) {
  ScopedRecordingScriptEngine engine;
  // A hundred nested arrays stand as the conditions value. The node must still load; just the
  // trigger text is withheld, and a message says why.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  put("deep.json", R"({"classname": "CCNode", "Triggers": [{"id": 1, "conditions": )" + deep + "}]}");
  // Starts right before the load, so the text searched below comes from that load.
  CapturedStdout log;
  ASSERT_NE(reader()->createNodeWithSceneFile("deep.json"), nullptr);
  EXPECT_EQ(engine->countOf("parseConfigText"), 0u);
  EXPECT_NE(log.text().find("nests deeper"), std::string::npos);
}

// Of the four conditions one survives: ProbeAction is registered but is no condition, Unheard
// isn't registered, and the last has no classname. The actions are sifted the same way, leaving
// one of two.
TEST_F(SceneTriggers, WithoutScriptsTriggersAreBuiltAndIndexed) {
  put("scene.json", R"({"classname": "CCNode", "Triggers": [
    {"id": 2, "conditions": [{"classname": "ProbeCondition", "dataitems": []}, {"classname": "ProbeAction"},
                             {"classname": "Unheard"}, {}],
     "actions": [{"classname": "ProbeAction"}, {"classname": "ProbeCondition"}],
     "events": [{"id": 5}, {"id": -1}, {"id": 5}, {"id": 6}]},
    {"id": 3, "events": [{"id": 5}]}]})");
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.json"), nullptr);
  TriggerObj* trigger = triggers()->getTriggerObj(2);
  ASSERT_NE(trigger, nullptr);
  // Id -1 is dropped, while the repeated 5 stays and the order is that of the file.
  EXPECT_EQ(trigger->getEvents(), (std::vector<int>{5, 5, 6}));
  ASSERT_EQ(trigger->getConditions()->count(), 1u);
  EXPECT_TRUE(conditionAt(trigger, 0)->fromJson);
  EXPECT_EQ(trigger->getActions()->count(), 1u);
  ASSERT_NE(triggers()->getEventTriggers(5), nullptr);
  // Trigger 2 names event 5 twice but is indexed under it once; trigger 3 makes the second entry.
  EXPECT_EQ(triggers()->getEventTriggers(5)->count(), 2u);
  EXPECT_EQ(triggers()->getEventTriggers(6)->count(), 1u);
  EXPECT_EQ(triggers()->getEventTriggers(-1), nullptr);

  // Empties the triggers and the event index but keeps the triggers themselves, so id 2 still
  // gives the same object.
  triggers()->removeAll();
  EXPECT_EQ(trigger->getConditions()->count(), 0u);
  EXPECT_EQ(triggers()->getEventTriggers(5), nullptr);
  EXPECT_EQ(triggers()->getTriggerObj(2), trigger);
}

TEST_F(SceneTriggers, WithoutScriptsBinaryTriggersAreBuilt) {
  using csbtest::array;
  using csbtest::element;
  using csbtest::text;
  const Node trigger =
      element({number("id", "9"),
               array("conditions",
                     {element({text("classname", "ProbeCondition"), text("k", "v"), text("l", "w")}), element({})}),
               array("actions", {element({text("classname", "ProbeAction")})}),
               array("events", {element({number("id", "4")}), element({number("id", "-1")}), element({})})});
  put("scene.csb", csbBytes(sceneRoot({}, {}, {trigger})));
  ASSERT_NE(reader()->createNodeWithSceneFile("scene.csb"), nullptr);
  TriggerObj* built = triggers()->getTriggerObj(9);
  ASSERT_NE(built, nullptr);
  // The event with id -1 and the one with no id are both left out.
  EXPECT_EQ(built->getEvents(), std::vector<int>{4});
  // The second condition element is empty, so there is no class to create from it.
  ASSERT_EQ(built->getConditions()->count(), 1u);
  EXPECT_EQ(conditionAt(built, 0)->binaryChildren, 3);
  EXPECT_EQ(built->getActions()->count(), 1u);
}

TEST_F(SceneTriggers, DetectAsksUntilOneHoldsAndDoneRunsEveryAction) {
  // Holds the autoreleased objects until the pop at the end. Keep to EXPECT checks in between: a
  // failed ASSERT would return before the pop.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  TriggerObj* trigger = TriggerObj::create();
  // A new trigger's id is -1 seen as unsigned, and with no conditions it counts as holding.
  EXPECT_EQ(trigger->getId(), 0xFFFFFFFFu);
  EXPECT_TRUE(trigger->detect());
  std::vector<ProbeCondition*> conditions;
  for (bool answer : {false, true, false}) {
    auto* condition = new ProbeCondition();
    condition->autorelease();
    condition->answer = answer;
    trigger->getConditions()->addObject(condition);
    conditions.push_back(condition);
  }
  auto* action = new ProbeAction();
  action->autorelease();
  trigger->getActions()->addObject(action);
  // The same object goes in twice on purpose; done() runs it once per entry, giving 2.
  trigger->getActions()->addObject(action);

  // The conditions answer false, true, false. Asking stops at the first true, so the third is
  // never reached.
  EXPECT_TRUE(trigger->detect());
  EXPECT_EQ(conditions[0]->asked, 1);
  EXPECT_EQ(conditions[1]->asked, 1);
  EXPECT_EQ(conditions[2]->asked, 0);
  conditions[1]->answer = false;
  EXPECT_FALSE(trigger->detect());
  trigger->done();
  EXPECT_EQ(action->performed, 2);

  // A disabled trigger reports true without asking, so the count stays at the 2 from the two calls
  // above, and done() performs nothing.
  trigger->setEnabled(false);
  EXPECT_TRUE(trigger->detect());
  EXPECT_EQ(conditions[0]->asked, 2);
  trigger->done();
  EXPECT_EQ(action->performed, 2);

  // Adding the same trigger to the same event again leaves one entry.
  triggers()->addEventTrigger(1, trigger);
  triggers()->addEventTrigger(1, trigger);
  EXPECT_EQ(triggers()->getEventTriggers(1)->count(), 1u);
  // Passes removeAll on to the conditions before dropping them. The pool still holds a reference,
  // so the probe can be read afterwards.
  trigger->removeAll();
  EXPECT_EQ(conditions[0]->removed, 1);
  EXPECT_EQ(trigger->getActions()->count(), 0u);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace scenetest
