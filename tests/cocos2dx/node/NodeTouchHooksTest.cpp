/*
 * Checks how a CCNode turns its touch settings into scene registrations and its touch callbacks
 * into script calls. The flag tests change enabling, mode, running state and parentage in a set
 * order, then compare the journal of registrations or ask a real CCScene whether it dispatches.
 * The handler tests walk a table of adapters that gives handlers of six signatures one calling
 * form, and read back what the recording script engine stored. Both groups build on NodeFixture,
 * whose autorelease pool keeps a node usable after its parent has let go of it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/RecordingScriptEngine.h"
#include "tests/cocos2dx/node/NodeTestSupport.h"

using namespace cocos2d;

namespace {

// Journals its registrations with the scene, with the running state they
// happened in.
class RegisteringNode : public CCNode {
 public:
  // The node comes back autoreleased, so a caller that wants it beyond the pool has to retain it
  // or give it a parent. The journal is borrowed and must outlive every hook call.
  static RegisteringNode* make(std::vector<std::string>* journal) {
    auto* node = new RegisteringNode(journal);
    node->autorelease();
    return node;
  }
  // Neither override calls the base version, so these nodes never register with a real scene and
  // their tests need none. Reading isRunning inside the hook shows on which side of the running
  // flag's change the call comes.
  void registerWithScene() override { journal->push_back(isRunning() ? "register running" : "register"); }
  void unregisterFromScene() override { journal->push_back(isRunning() ? "unregister running" : "unregister"); }

 private:
  explicit RegisteringNode(std::vector<std::string>* journal) : journal(journal) {}
  std::vector<std::string>* journal;
};

using NodeTouchFlags = node_test::NodeFixture;

// Enabling before onEnter only stores the flag, and onEnter does the registering. The first true
// and the second false after it repeat the current state and log nothing, which leaves four
// entries: enter, off, on, exit. The last one says running because onExit unregisters before the
// flag drops.
TEST_F(NodeTouchFlags, EnablingRegistersOnlyWhileRunning) {
  RegisteringNode* n = RegisteringNode::make(&journal);
  n->setTouchEnabled(true);
  EXPECT_TRUE(n->isTouchEnabled());
  EXPECT_TRUE(journal.empty());

  n->onEnter();
  n->setTouchEnabled(true);
  n->setTouchEnabled(false);
  n->setTouchEnabled(false);
  n->setTouchEnabled(true);
  n->onExit();
  EXPECT_EQ(journal, (std::vector<std::string>{"register running", "unregister running", "register running",
                                               "unregister running"}));
}

// A mode change registers again only if the node is enabled and the mode really differs. The old
// registration goes before the new one is made, and the node stays enabled throughout.
TEST_F(NodeTouchFlags, ChangingTheModeOfAnEnabledNodeRegistersItAgain) {
  RegisteringNode* n = RegisteringNode::make(&journal);
  n->onEnter();
  n->setTouchMode(kCCTouchesAllAtOnce);
  EXPECT_TRUE(journal.empty());
  n->setTouchEnabled(true);
  // Drops the entry made by enabling, so the checks below see mode changes alone.
  journal.clear();

  n->setTouchMode(kCCTouchesAllAtOnce);
  EXPECT_TRUE(journal.empty());
  n->setTouchMode(kCCTouchesOneByOne);
  EXPECT_EQ(n->getTouchMode(), kCCTouchesOneByOne);
  EXPECT_TRUE(n->isTouchEnabled());
  EXPECT_EQ(journal, (std::vector<std::string>{"unregister running", "register running"}));
  n->onExit();
}

// Removal unregisters twice: once from onExit while the node still runs, then once more when its
// touch is switched off, by which time it no longer runs. That is why the journal holds both
// "unregister running" and a plain "unregister".
TEST_F(NodeTouchFlags, RemovingATouchEnabledNodeTurnsItsTouchOff) {
  CCNode* parent = CCNode::create();
  RegisteringNode* n = RegisteringNode::make(&journal);
  parent->addChild(n);
  n->setTouchEnabled(true);
  parent->onEnter();
  parent->removeChild(n, false);
  EXPECT_FALSE(n->isTouchEnabled());

  // Re-added, it stays off until enabled again.
  parent->addChild(n);
  // Had re-adding registered the node by itself, the journal would hold one more entry than the
  // four expected.
  n->setTouchEnabled(true);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"register running", "unregister running", "unregister", "register running"}));
  parent->onExit();
}

// The button sits two levels below the scene, so its registration has to find the scene through
// the layer. Dispatching is off before onEnter although the button is already enabled, and it
// follows the only enabled node from then on.
TEST_F(NodeTouchFlags, ARunningSceneDispatchesWhileItHasTouchEnabledNodes) {
  CCScene* scene = CCScene::create();
  CCNode* layer = CCNode::create();
  CCNode* button = CCNode::create();
  scene->addChild(layer);
  layer->addChild(button);
  button->setTouchEnabled(true);
  EXPECT_FALSE(scene->isTouchDispatchingEnabled());

  scene->onEnter();
  EXPECT_TRUE(scene->isTouchDispatchingEnabled());
  button->setTouchEnabled(false);
  EXPECT_FALSE(scene->isTouchDispatchingEnabled());
  button->setTouchEnabled(true);
  EXPECT_TRUE(scene->isTouchDispatchingEnabled());

  // Removing the last enabled node has to stop dispatching just as disabling it does.
  layer->removeChild(button);
  EXPECT_FALSE(button->isTouchEnabled());
  EXPECT_FALSE(scene->isTouchDispatchingEnabled());
  scene->onExit();
  scene->cleanup();
}

class NodeTouchHandlers : public node_test::NodeFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the set and the target created below are autoreleased
    // and need the fixture's pool.
    node_test::NodeFixture::SetUp();
    touch = new CCTouch();
    touches = CCSet::create();
    touches->addObject(touch);
    target = CCNode::create();
  }
  void TearDown() override {
    // The touch came from new, so this gives back the fixture's own reference; the set holds
    // another until it is destroyed.
    touch->release();
    node_test::NodeFixture::TearDown();
  }

  // Being a member, the engine is in place before SetUp runs and goes away only after TearDown.
  ScopedRecordingScriptEngine engine;
  CCTouch* touch = nullptr;
  CCSet* touches = nullptr;
  CCNode* target = nullptr;
};

// One handler with the script call expected from it: oneTouch chooses between the single touch and
// the set as argument, while event and phase are the numbers to be forwarded.
struct HandlerCase {
  const char* name;
  // Calls the handler; answers its result, or true for the handlers without one.
  std::function<bool(CCNode* node, CCTouch* touch, CCSet* touches, CCNode* target)> call;
  bool oneTouch;
  int event;
  int phase;
};

// The overloads are picked by the handler's signature, which also fixes oneTouch and the phase, so
// a table row needs only name, pointer and event.
HandlerCase captureCase(const char* name, bool (CCNode::*handler)(CCTouch*, CCNode*), int event) {
  return {name, [handler](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { return (n->*handler)(t, g); }, true, event,
          NODE_TOUCH_CAPTURING_PHASE};
}
HandlerCase captureCase(const char* name, void (CCNode::*handler)(CCTouch*, CCNode*), int event) {
  // The comma runs the void handler first and then yields true, giving it the same result type as
  // the bool handlers.
  return {name, [handler](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { return (n->*handler)(t, g), true; }, true, event,
          NODE_TOUCH_CAPTURING_PHASE};
}
HandlerCase captureCase(const char* name, void (CCNode::*handler)(CCSet*, CCNode*), int event) {
  return {name, [handler](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { return (n->*handler)(s, g), true; }, false, event,
          NODE_TOUCH_CAPTURING_PHASE};
}
// Targeting handlers take an event in place of a target node; the adapters pass null for it and
// ignore the target.
HandlerCase targetCase(const char* name, bool (CCNode::*handler)(CCTouch*, CCEvent*), int event) {
  return {name, [handler](CCNode* n, CCTouch* t, CCSet*, CCNode*) { return (n->*handler)(t, nullptr); }, true, event,
          NODE_TOUCH_TARGETING_PHASE};
}
HandlerCase targetCase(const char* name, void (CCNode::*handler)(CCTouch*, CCEvent*), int event) {
  return {name, [handler](CCNode* n, CCTouch* t, CCSet*, CCNode*) { return (n->*handler)(t, nullptr), true; }, true,
          event, NODE_TOUCH_TARGETING_PHASE};
}
HandlerCase targetCase(const char* name, void (CCNode::*handler)(CCSet*, CCEvent*), int event) {
  return {name, [handler](CCNode* n, CCTouch*, CCSet* s, CCNode*) { return (n->*handler)(s, nullptr), true; }, false,
          event, NODE_TOUCH_TARGETING_PHASE};
}

const std::vector<HandlerCase>& handlerCases() {
  static const std::vector<HandlerCase> cases = {
      captureCase("ccTouchCaptureBegan", &CCNode::ccTouchCaptureBegan, CCTOUCHBEGAN),
      captureCase("ccTouchCaptureMoved", &CCNode::ccTouchCaptureMoved, CCTOUCHMOVED),
      captureCase("ccTouchCaptureEnded", &CCNode::ccTouchCaptureEnded, CCTOUCHENDED),
      captureCase("ccTouchCaptureCancelled", &CCNode::ccTouchCaptureCancelled, CCTOUCHCANCELLED),
      captureCase("ccTouchesCaptureBegan", &CCNode::ccTouchesCaptureBegan, CCTOUCHBEGAN),
      captureCase("ccTouchesCaptureMoved", &CCNode::ccTouchesCaptureMoved, CCTOUCHMOVED),
      captureCase("ccTouchesCaptureEnded", &CCNode::ccTouchesCaptureEnded, CCTOUCHENDED),
      captureCase("ccTouchesCaptureCancelled", &CCNode::ccTouchesCaptureCancelled, CCTOUCHCANCELLED),
      captureCase("ccTouchesCaptureAdded", &CCNode::ccTouchesCaptureAdded, CCTOUCHADDED),
      captureCase("ccTouchesCaptureRemoved", &CCNode::ccTouchesCaptureRemoved, CCTOUCHREMOVED),
      targetCase("ccTouchBegan", &CCNode::ccTouchBegan, CCTOUCHBEGAN),
      targetCase("ccTouchMoved", &CCNode::ccTouchMoved, CCTOUCHMOVED),
      targetCase("ccTouchEnded", &CCNode::ccTouchEnded, CCTOUCHENDED),
      targetCase("ccTouchCancelled", &CCNode::ccTouchCancelled, CCTOUCHCANCELLED),
      targetCase("ccTouchesBegan", &CCNode::ccTouchesBegan, CCTOUCHBEGAN),
      targetCase("ccTouchesMoved", &CCNode::ccTouchesMoved, CCTOUCHMOVED),
      targetCase("ccTouchesEnded", &CCNode::ccTouchesEnded, CCTOUCHENDED),
      targetCase("ccTouchesCancelled", &CCNode::ccTouchesCancelled, CCTOUCHCANCELLED),
      targetCase("ccTouchesAdded", &CCNode::ccTouchesAdded, CCTOUCHADDED),
      targetCase("ccTouchesRemoved", &CCNode::ccTouchesRemoved, CCTOUCHREMOVED),
  };
  return cases;
}

// For void handlers the true comes from the adapter, so the result check bears on the bool ones;
// the empty call list covers all of them.
TEST_F(NodeTouchHandlers, WithoutListenersNothingIsForwardedAndEverythingPasses) {
  CCNode* n = CCNode::create();
  for (const HandlerCase& c : handlerCases()) EXPECT_TRUE(c.call(n, touch, touches, target)) << c.name;
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(NodeTouchHandlers, EveryHandlerForwardsItsEventAndPhase) {
  CCNode* n = CCNode::create();
  n->addScriptEventListener(NODE_TOUCH_EVENT, 5);
  for (const HandlerCase& c : handlerCases()) {
    engine->calls.clear();
    EXPECT_TRUE(c.call(n, touch, touches, target)) << c.name;
    // Stops the test here if the count is wrong, since the next line indexes the first call.
    ASSERT_EQ(engine->calls.size(), 1u) << c.name;
    const RecordedScriptCall& call = engine->calls[0];
    EXPECT_EQ(call.operation, c.oneTouch ? "dispatchNodeTouch" : "dispatchNodeTouches") << c.name;
    EXPECT_EQ(call.subject, static_cast<const void*>(n)) << c.name;
    EXPECT_EQ(call.argument, c.oneTouch ? static_cast<const void*>(touch) : touches) << c.name;
    EXPECT_EQ(call.number, c.event) << c.name;
    EXPECT_EQ(call.phase, c.phase) << c.name;
  }
}

// A reply of 0 becomes false in the three bool handlers, while executeScriptTouchHandler hands the
// number back as it is.
TEST_F(NodeTouchHandlers, ADecliningListenerAnswersFalseForBeganAndCapturedMoves) {
  CCNode* n = CCNode::create();
  n->addScriptEventListener(NODE_TOUCH_EVENT, 5);
  engine->reply = [](const RecordedScriptCall&) { return 0; };
  EXPECT_FALSE(n->ccTouchBegan(touch, nullptr));
  EXPECT_FALSE(n->ccTouchCaptureBegan(touch, target));
  EXPECT_FALSE(n->ccTouchCaptureMoved(touch, target));
  EXPECT_EQ(n->executeScriptTouchHandler(CCTOUCHENDED, touches, NODE_TOUCH_TARGETING_PHASE), 0);
}

}  // namespace
