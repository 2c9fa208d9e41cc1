/*
 * Checks when a node registers for touches and how its touch handlers pass events on to script.
 * The flag tests use a node that journals its registrations, so the journal shows both their order
 * and whether the node was running. The handler tests run a table of calls against a recording
 * script engine and compare the operation, subject, argument, event and phase that arrive there.
 * Each handler test starts from the same touch, touch set and target node, built by the fixture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/platform/CCTouch.h"
#include "support/RecordingScriptEngine.h"
#include "tests/cocos2dx/scene/NodeTestSupport.h"

using namespace cocos2d;

namespace {

// Journals its registrations with the scene, with the running state they
// happened in.
class RegisteringNode : public CCNode {
 public:
  // The node is autoreleased, so the caller owns no reference and has nothing to release. It keeps
  // the bare journal pointer, so the journal must outlive it.
  static RegisteringNode* make(std::vector<std::string>* journal) {
    auto* node = new RegisteringNode(journal);
    node->autorelease();
    return node;
  }
  // The running state is read at the moment of the call. The entry therefore shows whether the
  // node was already running when it was asked to register.
  void registerWithScene() override { journal->push_back(isRunning() ? "register running" : "register"); }
  void unregisterFromScene() override {
    journal->push_back(isRunning() ? "unregister running" : "unregister");
  }

 private:
  explicit RegisteringNode(std::vector<std::string>* journal) : journal(journal) {}
  std::vector<std::string>* journal;
};

using NodeTouchFlags = node_test::NodeFixture;

TEST_F(NodeTouchFlags, EnablingRegistersOnlyWhileRunning) {
  RegisteringNode* n = RegisteringNode::make(&journal);
  n->setTouchEnabled(true);
  EXPECT_TRUE(n->isTouchEnabled());
  // Before onEnter, enabling just sets the flag; registration waits until the node runs.
  EXPECT_TRUE(journal.empty());

  // Five of the next six calls change or repeat the flag or state, but just four entries result:
  // onEnter registers because the flag is already set, the first false unregisters, the last true
  // registers and onExit unregisters. The repeated true and the repeated false add nothing. The
  // last entry says running, so onExit unregisters before the node stops counting as running.
  n->onEnter();
  n->setTouchEnabled(true);
  n->setTouchEnabled(false);
  n->setTouchEnabled(false);
  n->setTouchEnabled(true);
  n->onExit();
  EXPECT_EQ(journal, (std::vector<std::string>{"register running", "unregister running",
                                               "register running", "unregister running"}));
}

TEST_F(NodeTouchFlags, ChangingTheModeOfAnEnabledNodeRegistersItAgain) {
  RegisteringNode* n = RegisteringNode::make(&journal);
  n->onEnter();
  // The node runs but is not touch enabled, so there is no registration to renew.
  n->setTouchMode(kCCTouchesAllAtOnce);
  EXPECT_TRUE(journal.empty());
  n->setTouchEnabled(true);
  // Enabling has just journaled a registration; dropping it leaves the entries of the mode changes
  // alone.
  journal.clear();

  // Setting the mode the node already has must not cause a needless round of unregistering and
  // registering.
  n->setTouchMode(kCCTouchesAllAtOnce);
  EXPECT_TRUE(journal.empty());
  // A real change takes the old registration away before making the new one, and the touch flag
  // stays on throughout.
  n->setTouchMode(kCCTouchesOneByOne);
  EXPECT_EQ(n->getTouchMode(), kCCTouchesOneByOne);
  EXPECT_TRUE(n->isTouchEnabled());
  EXPECT_EQ(journal, (std::vector<std::string>{"unregister running", "register running"}));
  n->onExit();
}

TEST_F(NodeTouchFlags, RemovingATouchEnabledNodeTurnsItsTouchOff) {
  CCNode* parent = CCNode::create();
  RegisteringNode* n = RegisteringNode::make(&journal);
  parent->addChild(n);
  n->setTouchEnabled(true);
  parent->onEnter();
  // The node leaves a running parent here, so it is unregistered while still running. The plain
  // unregister entry in the journal is the one made once it had stopped running.
  parent->removeChild(n, false);
  EXPECT_FALSE(n->isTouchEnabled());

  // Re-added, it stays off until enabled again.
  parent->addChild(n);
  // The parent is running again around the node, so enabling registers at once and gives the last
  // of the four entries.
  n->setTouchEnabled(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"register running", "unregister running", "unregister",
                                               "register running"}));
  parent->onExit();
}

class NodeTouchHandlers : public node_test::NodeFixture {
 protected:
  // The touch comes from new and is released in TearDown. The set and the target come from
  // create(), so the fixture does not release them itself.
  void SetUp() override {
    node_test::NodeFixture::SetUp();
    touch = new CCTouch();
    touches = CCSet::create();
    touches->addObject(touch);
    target = CCNode::create();
  }
  void TearDown() override {
    touch->release();
    node_test::NodeFixture::TearDown();
  }

  // As a fixture member the engine is in place before SetUp and stays until after TearDown, so
  // each handler test runs with a script engine installed.
  ScopedRecordingScriptEngine engine;
  CCTouch* touch = nullptr;
  CCSet* touches = nullptr;
  CCNode* target = nullptr;
};

// One row per handler: how to call it and what the script engine should then record.
struct HandlerCase {
  const char* name;
  // Gives handlers of different signatures one shape. A lambda is handed both the single touch and
  // the set and uses the one its handler takes; void handlers are followed by a plain true, so one
  // check fits the whole table.
  std::function<bool(CCNode*, CCTouch*, CCSet*, CCNode*)> call;  // answers the handler's bool, or true
  // Selects both the expected operation, dispatchNodeTouch or dispatchNodeTouches, and the
  // expected argument, the touch or the set.
  bool oneTouch;
  int event;
  int phase;
};

// Built on the first call and shared by reference afterwards, which works because the lambdas
// capture nothing. Capturing handlers are given the target node, targeting handlers a null last
// argument. The rows that return a real answer are ccTouchCaptureBegan, ccTouchCaptureMoved and
// ccTouchBegan.
const std::vector<HandlerCase>& handlerCases() {
  static const std::vector<HandlerCase> cases = {
      {"ccTouchCaptureBegan", [](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { return n->ccTouchCaptureBegan(t, g); }, true, CCTOUCHBEGAN, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchCaptureMoved", [](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { return n->ccTouchCaptureMoved(t, g); }, true, CCTOUCHMOVED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchCaptureEnded", [](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { n->ccTouchCaptureEnded(t, g); return true; }, true, CCTOUCHENDED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchCaptureCancelled", [](CCNode* n, CCTouch* t, CCSet*, CCNode* g) { n->ccTouchCaptureCancelled(t, g); return true; }, true, CCTOUCHCANCELLED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureBegan", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureBegan(s, g); return true; }, false, CCTOUCHBEGAN, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureMoved", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureMoved(s, g); return true; }, false, CCTOUCHMOVED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureEnded", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureEnded(s, g); return true; }, false, CCTOUCHENDED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureCancelled", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureCancelled(s, g); return true; }, false, CCTOUCHCANCELLED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureAdded", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureAdded(s, g); return true; }, false, CCTOUCHADDED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchesCaptureRemoved", [](CCNode* n, CCTouch*, CCSet* s, CCNode* g) { n->ccTouchesCaptureRemoved(s, g); return true; }, false, CCTOUCHREMOVED, NODE_TOUCH_CAPTURING_PHASE},
      {"ccTouchBegan", [](CCNode* n, CCTouch* t, CCSet*, CCNode*) { return n->ccTouchBegan(t, nullptr); }, true, CCTOUCHBEGAN, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchMoved", [](CCNode* n, CCTouch* t, CCSet*, CCNode*) { n->ccTouchMoved(t, nullptr); return true; }, true, CCTOUCHMOVED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchEnded", [](CCNode* n, CCTouch* t, CCSet*, CCNode*) { n->ccTouchEnded(t, nullptr); return true; }, true, CCTOUCHENDED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchCancelled", [](CCNode* n, CCTouch* t, CCSet*, CCNode*) { n->ccTouchCancelled(t, nullptr); return true; }, true, CCTOUCHCANCELLED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesBegan", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesBegan(s, nullptr); return true; }, false, CCTOUCHBEGAN, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesMoved", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesMoved(s, nullptr); return true; }, false, CCTOUCHMOVED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesEnded", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesEnded(s, nullptr); return true; }, false, CCTOUCHENDED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesCancelled", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesCancelled(s, nullptr); return true; }, false, CCTOUCHCANCELLED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesAdded", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesAdded(s, nullptr); return true; }, false, CCTOUCHADDED, NODE_TOUCH_TARGETING_PHASE},
      {"ccTouchesRemoved", [](CCNode* n, CCTouch*, CCSet* s, CCNode*) { n->ccTouchesRemoved(s, nullptr); return true; }, false, CCTOUCHREMOVED, NODE_TOUCH_TARGETING_PHASE},
  };
  return cases;
}

TEST_F(NodeTouchHandlers, WithoutListenersNothingIsForwardedAndEverythingPasses) {
  CCNode* n = CCNode::create();
  for (const HandlerCase& c : handlerCases()) EXPECT_TRUE(c.call(n, touch, touches, target)) << c.name;
  // An engine is installed, so the silence comes from the node having no listener and not from the
  // lack of an engine.
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(NodeTouchHandlers, EveryHandlerForwardsItsEventAndPhase) {
  CCNode* n = CCNode::create();
  n->addScriptEventListener(NODE_TOUCH_EVENT, 5);
  for (const HandlerCase& c : handlerCases()) {
    // Clearing for each row makes the count of one below speak for that handler alone.
    engine->calls.clear();
    // No reply is set in this test, so the recorder's default answer has to count as acceptance
    // for the handlers that return a bool.
    EXPECT_TRUE(c.call(n, touch, touches, target)) << c.name;
    // This has to stop the test on failure, because the next line indexes the first call.
    ASSERT_EQ(engine->calls.size(), 1u) << c.name;
    const RecordedScriptCall& call = engine->calls[0];
    EXPECT_EQ(call.operation, c.oneTouch ? "dispatchNodeTouch" : "dispatchNodeTouches") << c.name;
    EXPECT_EQ(call.subject, static_cast<const void*>(n)) << c.name;
    // The comparison is by address: the very touch or set handed in must arrive. The cast gives
    // both branches of the conditional a common pointer type.
    EXPECT_EQ(call.argument, c.oneTouch ? static_cast<const void*>(touch) : touches) << c.name;
    EXPECT_EQ(call.number, c.event) << c.name;
    EXPECT_EQ(call.phase, c.phase) << c.name;
  }
}

TEST_F(NodeTouchHandlers, ADecliningListenerAnswersFalseForBeganAndCapturedMoves) {
  CCNode* n = CCNode::create();
  n->addScriptEventListener(NODE_TOUCH_EVENT, 5);
  // Zero is the listener's refusal, and the three bool handlers must turn it into false.
  engine->reply = [](const RecordedScriptCall&) { return 0; };
  EXPECT_FALSE(n->ccTouchBegan(touch, nullptr));
  EXPECT_FALSE(n->ccTouchCaptureBegan(touch, target));
  EXPECT_FALSE(n->ccTouchCaptureMoved(touch, target));
  // The ended handlers return nothing, so the shared script call is made directly to see that the
  // raw 0 comes back.
  EXPECT_EQ(n->executeScriptTouchHandler(CCTOUCHENDED, touches, NODE_TOUCH_TARGETING_PHASE), 0);
}

}  // namespace
