/*
 * Drives actions that finish in one step (visibility, placement, flips, self-removal, native and
 * scripted call-funcs) and checks what they leave behind. The tests put an action on a running
 * node, advance time by hand with frames(count, dt), then look at the node, the receiver or the
 * recorded script calls. The first frame after a start advances no time, so a 0.5 s ProbeAction
 * needs three frames of 0.25 s, while an instant action run directly is done after one. Flipping a
 * real sprite has its own fixture, which sets up GL around the shared one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/RecordingScriptEngine.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;
using action_test::Journal;
using action_test::ProbeAction;

namespace {

using InstantAction = ActionFixture;

// The receiver of native call-func selectors.
class Receiver : public CCObject {
 public:
  static Receiver* make() {
    auto* receiver = new Receiver();
    receiver->autorelease();
    return receiver;
  }
  void called() { ++calls; }
  void calledWith(CCNode* node) {
    ++calls;
    nodes.push_back(node);
  }
  int calls = 0;
  std::vector<CCNode*> nodes;
};

TEST_F(InstantAction, InsideASequenceEachActsWhenTheMoveEnds) {
  struct Case {
    const char* name;
    std::function<CCFiniteTimeAction*()> build;
    // Runs twice, before the start and again in mid-move, so it must be repeatable; for show it
    // also hides the node, which starts out visible.
    std::function<bool(CCNode*)> before;
    std::function<bool(CCNode*)> after;
  };
  const Case cases[] = {
      {"hide", [] { return CCHide::create(); }, [](CCNode* n) { return n->isVisible(); },
       [](CCNode* n) { return !n->isVisible(); }},
      {"show", [] { return CCShow::create(); },
       [](CCNode* n) {
         n->setVisible(false);
         return !n->isVisible();
       },
       [](CCNode* n) { return n->isVisible(); }},
      {"toggle", [] { return CCToggleVisibility::create(); }, [](CCNode* n) { return n->isVisible(); },
       [](CCNode* n) { return !n->isVisible(); }},
      {"place", [] { return CCPlace::create(CCPoint(12, -3)); },
       [](CCNode* n) { return n->getPosition().equals(CCPointZero); },
       [](CCNode* n) { return n->getPosition().equals(CCPoint(12, -3)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCNode* target = runningNode();
    EXPECT_TRUE(c.before(target));
    target->runAction(CCSequence::createWithTwoActions(ProbeAction::make(&journal, "move", 0.5f), c.build()));
    // Two frames bring the 0.5 s move to 0 and then 0.25 s, so the instant action still waits. The
    // third reaches 0.5 s: the move's end, the instant action and the removal of the sequence all
    // fall in that frame.
    frames(2, 0.25f);
    EXPECT_TRUE(c.before(target)) << "acted early";
    frames(1, 0.25f);
    EXPECT_TRUE(c.after(target));
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
  }
}

TEST_F(InstantAction, ToggleTwiceRestoresAndRunningDirectlyActsInTheFirstFrame) {
  CCNode* target = runningNode();
  target->runAction(CCToggleVisibility::create());
  frames(1, 0.1f);
  EXPECT_FALSE(target->isVisible());
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
  target->runAction(CCToggleVisibility::create());
  frames(1, 0.1f);
  EXPECT_TRUE(target->isVisible());
}

TEST_F(InstantAction, ReversesAndCopiesKeepTheirClassAndParameters) {
  EXPECT_NE(dynamic_cast<CCHide*>(CCShow::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<CCShow*>(CCHide::create()->reverse()), nullptr);
  EXPECT_NE(dynamic_cast<CCToggleVisibility*>(CCToggleVisibility::create()->reverse()), nullptr);

  CCNode* target = runningNode();
  // The reverse of a place is no undo: it puts the node at (5, 6) too, not back at the origin.
  target->runAction(CCPlace::create(CCPoint(5, 6))->reverse());
  frames(1, 0.1f);
  EXPECT_TRUE(target->getPosition().equals(CCPoint(5, 6)));

  // copy() hands over a reference that the caller owns, and autorelease() balances it.
  auto* placeCopy = static_cast<CCFiniteTimeAction*>(CCPlace::create(CCPoint(7, 8))->copy()->autorelease());
  ASSERT_NE(dynamic_cast<CCPlace*>(placeCopy), nullptr);
  target->runAction(placeCopy);
  frames(1, 0.1f);
  EXPECT_TRUE(target->getPosition().equals(CCPoint(7, 8)));

  for (bool flag : {true, false}) {
    auto* flipX = dynamic_cast<CCFlipX*>(CCFlipX::create(flag)->reverse());
    auto* flipY = dynamic_cast<CCFlipY*>(CCFlipY::create(flag)->reverse());
    ASSERT_NE(flipX, nullptr);
    ASSERT_NE(flipY, nullptr);
    EXPECT_NE(dynamic_cast<CCFlipX*>(flipX->copy()->autorelease()), nullptr);
    EXPECT_NE(dynamic_cast<CCFlipY*>(flipY->copy()->autorelease()), nullptr);
  }
  EXPECT_NE(dynamic_cast<CCRemoveSelf*>(CCRemoveSelf::create(false)->reverse()), nullptr);
}

TEST_F(InstantAction, RemoveSelfWithCleanupTakesTheRemainingActionsWithIt) {
  for (bool cleanup : {true, false}) {
    SCOPED_TRACE(cleanup);
    CCNode* parent = runningNode();
    CCNode* child = node();
    parent->addChild(child);
    // Removal drops the parent's reference, and the checks below still read the child, so the test
    // holds one of its own.
    child->retain();
    child->runAction(
        CCSequence::createWithTwoActions(ProbeAction::make(&journal, "p", 0.1f), CCRemoveSelf::create(cleanup)));
    child->runAction(CCRepeatForever::create(ProbeAction::make(&journal, "forever", 1)));
    frames(2, 0.1f);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // Without cleanup the other actions stay, paused with the node off stage.
    EXPECT_EQ(child->numberOfRunningActions(), cleanup ? 0u : 1u);
    // After the pass without cleanup the repeating action is still registered for the child and
    // would never end by itself, so it is stopped before the reference goes.
    child->stopAllActions();
    child->release();
  }
}

TEST_F(InstantAction, FlipOnANodeThatIsNotASpriteChangesNothing) {
  CCNode* target = runningNode();
  target->runAction(CCSequence::createWithTwoActions(CCFlipX::create(true), CCFlipY::create(true)));
  frames(2, 0.1f);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
}

TEST_F(InstantAction, NativeCallFuncsCallOnceWithTheRightArgument) {
  CCNode* target = runningNode();
  Receiver* plain = Receiver::make();
  Receiver* withNode = Receiver::make();
  // The nullptr ends the variable argument list. The probe stands at 0.1 s after two frames and
  // ends in the third, where both call-funcs fire together.
  target->runAction(CCSequence::create(
      ProbeAction::make(&journal, "move", 0.2f), CCCallFunc::create(plain, callfunc_selector(Receiver::called)),
      CCCallFuncN::create(withNode, callfuncN_selector(Receiver::calledWith)), nullptr));
  frames(2, 0.1f);
  EXPECT_EQ(plain->calls, 0);
  frames(1, 0.1f);
  EXPECT_EQ(plain->calls, 1);
  EXPECT_EQ(withNode->calls, 1);
  EXPECT_EQ(withNode->nodes, (std::vector<CCNode*>{target}));
  frames(3, 0.1f);
  EXPECT_EQ(plain->calls, 1);
  EXPECT_EQ(withNode->calls, 1);

  // Run directly, a call-func calls in the first frame and is removed.
  target->runAction(CCCallFunc::create(plain, callfunc_selector(Receiver::called)));
  frames(1, 0.1f);
  EXPECT_EQ(plain->calls, 2);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);

  // Repeated, it calls as often as the count says.
  target->runAction(CCRepeat::create(CCCallFunc::create(plain, callfunc_selector(Receiver::called)), 3));
  frames(3, 0.1f);
  EXPECT_EQ(plain->calls, 5);

  // The selector target is held by the action and by its copies.
  CCCallFunc* source = CCCallFunc::create(plain, callfunc_selector(Receiver::called));
  // Read after the source has taken its reference, so the copy alone accounts for the extra one.
  const unsigned int held = plain->retainCount();
  auto* copy = static_cast<CCCallFunc*>(source->copy());
  EXPECT_EQ(plain->retainCount(), held + 1);
  target->runAction(copy);
  // The running action is kept alive by the action system, so the reference from copy() can go
  // before the call has happened.
  copy->release();
  frames(1, 0.1f);
  EXPECT_EQ(plain->calls, 6);
}

TEST_F(InstantAction, ScriptCallFuncsDispatchOnceAndOwnTheirHandlers) {
  ScopedRecordingScriptEngine scope;
  RecordingScriptEngine& engine = *scope;
  CCNode* target = runningNode();
  // The node is used again after drainPool(), which drops autoreleased references, so the test
  // keeps one of its own.
  target->retain();
  {
    CCCallFunc* plain = CCCallFunc::create(11);
    CCCallFuncN* withNode = CCCallFuncN::create(12);
    // The actions give back their handlers when they die. These references keep both alive past
    // the end of the sequence, for the pointer comparisons and the copy below.
    plain->retain();
    withNode->retain();
    target->runAction(CCSequence::create(ProbeAction::make(&journal, "move", 0.1f), plain, withNode, nullptr));
    frames(4, 0.1f);
    std::vector<RecordedScriptCall> calls = engine.callsOf("dispatchCallFuncAction");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].subject, plain);
    EXPECT_EQ(calls[0].argument, nullptr);
    EXPECT_EQ(calls[1].subject, withNode);
    EXPECT_EQ(calls[1].argument, target);

    // A copy duplicates the handler; each action releases its own id.
    auto* copy = static_cast<CCCallFuncN*>(withNode->copy());
    ASSERT_EQ(engine.countOf("duplicateHandler"), 1u);
    EXPECT_EQ(engine.callsOf("duplicateHandler")[0].handler, 12);
    // The id that the recording engine handed out for the duplicate of 12. Had the copy kept 12
    // itself, both actions would release the same handler.
    EXPECT_EQ(copy->getScriptHandler(), 100000);
    EXPECT_EQ(engine.releasedHandlers(), std::vector<int>{});
    copy->release();
    plain->release();
    withNode->release();
    // The pool still holds the references from create(), so the explicit releases alone don't
    // destroy the originals; draining it does, and the handlers are released then.
    drainPool();
    std::vector<int> released = engine.releasedHandlers();
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{11, 12, 100000}));
  }
  // A call-func with neither selector nor handler does nothing.
  target->runAction(CCCallFunc::create(nullptr, nullptr));
  frames(1, 0.1f);
  EXPECT_EQ(engine.countOf("dispatchCallFuncAction"), 2u);
  target->release();
}

TEST_F(InstantAction, UpdateBeforeRunningHasNoTargetAndDoesNothing) {
  ScopedRecordingScriptEngine scope;
  struct Case {
    const char* name;
    CCFiniteTimeAction* action;
    bool logs;
  };
  // The last column tells whether a missing target is reported. The script call-funcs can dispatch
  // without a node, so they stay silent.
  for (auto [name, action, logs] : {Case{"CCShow", CCShow::create(), true},
                                    {"CCHide", CCHide::create(), true},
                                    {"CCToggleVisibility", CCToggleVisibility::create(), true},
                                    {"CCRemoveSelf", CCRemoveSelf::create(true), true},
                                    {"CCFlipX", CCFlipX::create(true), true},
                                    {"CCFlipY", CCFlipY::create(false), true},
                                    {"CCPlace", CCPlace::create(CCPoint(3, 4)), true},
                                    {"CCCallFunc", CCCallFunc::create(11), false},
                                    {"CCCallFuncN", CCCallFuncN::create(12), false}}) {
    ASSERT_EQ(action->getTarget(), nullptr) << name;
    CapturedStdout out;
    action->update(1.0f);
    action->step(0.5f);
    EXPECT_EQ(out.text().find(std::string(name) + ": the action has no target") != std::string::npos, logs) << name;
  }
  // The script call-funcs still call, with no node.
  std::vector<RecordedScriptCall> calls = scope->callsOf("dispatchCallFuncAction");
  // Two script call-funcs, each driven once by update() and once by step(), make four dispatches.
  ASSERT_EQ(calls.size(), 4u);
  for (const RecordedScriptCall& call : calls) EXPECT_EQ(call.argument, nullptr);
}

TEST_F(InstantAction, CallFuncNIdentifiesAsCallFunc) {
  // CCCallFuncN reports its base class here, so this hash can't tell the two classes apart.
  EXPECT_EQ(CCCallFuncN::create(0)->getClassTypeInfo(), ccHashTypeName(typeid(CCCallFunc)));
}

// Sprites need a GL context for their program.
class FlipAction : public ActionFixture {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(16, 16);
    ASSERT_TRUE(gl_->ok());
    ActionFixture::SetUp();
  }
  void TearDown() override {
    // The base fixture goes down first, while the context still exists for whatever GL objects are
    // released with it.
    ActionFixture::TearDown();
    gl_.reset();
  }
  std::unique_ptr<HeadlessGL> gl_;
};

TEST_F(FlipAction, FlipsASpriteAndItsReverseFlipsBack) {
  CCSprite* sprite = CCSprite::create();
  ASSERT_NE(sprite, nullptr);
  // Actions of a node that isn't running stay paused. This sprite has no parent to enter the stage
  // with, so it is entered by hand, and onExit() balances that at the end.
  sprite->onEnter();
  sprite->runAction(CCSequence::createWithTwoActions(CCFlipX::create(true), CCFlipY::create(true)));
  frames(2, 0.1f);
  EXPECT_TRUE(sprite->isFlipX());
  EXPECT_TRUE(sprite->isFlipY());
  // Reversing the spawn reverses both children, so flips created with true now set false.
  sprite->runAction(CCSpawn::createWithTwoActions(CCFlipX::create(true), CCFlipY::create(true))->reverse());
  frames(2, 0.1f);
  EXPECT_FALSE(sprite->isFlipX());
  EXPECT_FALSE(sprite->isFlipY());
  sprite->onExit();
}

}  // namespace
