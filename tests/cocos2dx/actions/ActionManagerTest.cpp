#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;
using action_test::Journal;
using action_test::ProbeAction;

namespace {

using ActionManager = ActionFixture;

// Runs a function at each step, notes "<name> step" and "<name> stop", and
// is done once `done` is set; notes "<name> freed" when destroyed.
class StepAction : public CCAction {
 public:
  static StepAction* make(Journal* journal, std::string name, std::function<void()> onStep = {}) {
    auto* action = new StepAction(journal, std::move(name), std::move(onStep));
    action->autorelease();
    return action;
  }
  ~StepAction() override { journal->push_back(name + " freed"); }
  void step(float dt) override {
    (void)dt;
    journal->push_back(name + " step");
    if (onStep) onStep();
  }
  bool isDone() override { return done; }
  void stop() override {
    journal->push_back(name + " stop");
    CCAction::stop();
  }

  Journal* journal;
  std::string name;
  std::function<void()> onStep;
  bool done = false;

 private:
  StepAction(Journal* journal, std::string name, std::function<void()> onStep)
      : journal(journal), name(std::move(name)), onStep(std::move(onStep)) {}
};

// A node that notes its destruction.
class MortalNode : public CCNode {
 public:
  static MortalNode* make(bool* freed) { return made(new MortalNode(freed)); }
  ~MortalNode() override { *freed = true; }

 protected:
  explicit MortalNode(bool* freed) : freed(freed) {}
  template <typename Node>
  static Node* made(Node* node) {
    node->autorelease();
    return node;
  }

 private:
  bool* freed;
};

// A mortal node whose every instance lies at one address, as a freed node's
// replacement often does.
class SlotNode : public MortalNode {
 public:
  static SlotNode* make(bool* freed) { return made(new SlotNode(freed)); }
  static void* operator new(std::size_t size) {
    static void* const slot = ::operator new(size);
    return slot;
  }
  static void operator delete(void*) {}

 private:
  using MortalNode::MortalNode;
};

// One action object run on two nodes, in the forms a game reaches: the action
// itself, a sequence, one inner action of two repeats, and a repeat. Each
// form runs on a first, then on b.
struct SharingForm {
  const char* name;
  std::function<void(CCNode* a, CCNode* b)> run;
};

std::vector<SharingForm> sharingForms() {
  return {
      {"one action",
       [](CCNode* a, CCNode* b) {
         CCAction* move = CCMoveBy::create(1, CCPoint(8, 0));
         a->runAction(move);
         b->runAction(move);
       }},
      {"sequence",
       [](CCNode* a, CCNode* b) {
         CCAction* path = CCSequence::createWithTwoActions(CCMoveBy::create(0.5f, CCPoint(8, 0)),
                                                           CCMoveBy::create(0.5f, CCPoint(0, 8)));
         a->runAction(path);
         b->runAction(path);
       }},
      {"inner action of two repeats",
       [](CCNode* a, CCNode* b) {
         CCActionInterval* move = CCMoveBy::create(1, CCPoint(8, 0));
         a->runAction(CCRepeatForever::create(move));
         b->runAction(CCRepeatForever::create(move));
       }},
      {"repeat",
       [](CCNode* a, CCNode* b) {
         CCAction* repeat = CCRepeatForever::create(CCMoveBy::create(1, CCPoint(8, 0)));
         a->runAction(repeat);
         b->runAction(repeat);
       }},
  };
}

std::string positions(CCNode* a, CCNode* b) {
  auto at = [](CCNode* node) {
    return action_test::number(node->getPosition().x) + "," + action_test::number(node->getPosition().y);
  };
  return at(a) + " " + at(b);
}

// While both nodes live, the record of each steps the shared action once per
// frame, and it moves the node it was started on last.
TEST_F(ActionManager, AnActionSharedByTwoLiveNodesIsSteppedByBothRecords) {
  // Two steps a frame, the first of them the start's step at time 0: b is
  // there in half the time. The inner action comes round on a's repeat
  // first, which starts it on a, and then both records move a.
  const std::vector<std::string> expected[] = {
      {"0,0 2,0", "0,0 6,0", "0,0 8,0", "0,0 8,0", "0,0 8,0"},
      {"0,0 4,0", "0,0 8,4", "0,0 8,8", "0,0 8,8", "0,0 8,8"},
      {"0,0 2,0", "0,0 6,0", "2,0 8,0", "6,0 8,0", "10,0 8,0"},
      {"0,0 2,0", "0,0 6,0", "0,0 10,0", "0,0 14,0", "0,0 18,0"},
  };
  const std::vector<SharingForm> forms = sharingForms();
  for (size_t i = 0; i < forms.size(); ++i) {
    CCNode* a = runningNode();
    CCNode* b = runningNode();
    a->retain();
    b->retain();
    forms[i].run(a, b);
    drainPool();
    std::vector<std::string> seen;
    for (int frame = 0; frame < 5; ++frame) {
      manager->update(0.25f);
      seen.push_back(positions(a, b));
    }
    EXPECT_EQ(seen, expected[i]) << forms[i].name;
    manager->removeAllActions();
    a->release();
    b->release();
  }
}

// A finished action leaves each record that steps it to its end, whichever
// node it was started on last: no record keeps a done action, stepping it
// again every frame.
TEST_F(ActionManager, AFinishedSharedActionLeavesEveryRecord) {
  struct Case {
    const char* name;
    std::function<CCAction*()> make;
  };
  const Case cases[] = {
      {"move", [] { return CCMoveBy::create(0.5f, CCPoint(8, 0)); }},
      {"sequence",
       [] {
         return CCSequence::createWithTwoActions(CCMoveBy::create(0.25f, CCPoint(8, 0)),
                                                 CCMoveBy::create(0.25f, CCPoint(0, 8)));
       }},
      {"repeat", [] { return CCRepeat::create(CCMoveBy::create(0.25f, CCPoint(8, 0)), 2); }},
  };
  for (const Case& c : cases) {
    for (bool firstRecordLast : {false, true}) {
      CCNode* a = runningNode();
      CCNode* b = runningNode();
      a->retain();
      b->retain();
      CCAction* action = c.make();
      (firstRecordLast ? b : a)->runAction(action);
      (firstRecordLast ? a : b)->runAction(action);
      drainPool();
      frames(4, 0.25f);
      EXPECT_EQ(a->numberOfRunningActions(), 0u) << c.name << (firstRecordLast ? ", started on a last" : "");
      EXPECT_EQ(b->numberOfRunningActions(), 0u) << c.name << (firstRecordLast ? ", started on a last" : "");
      a->release();
      b->release();
    }
  }
}

// Two running nodes that will share an action: a, and b under a running
// parent. The caller holds a and the parent; b, only the parent and b's
// record hold.
struct SharingNodes {
  CCNode* parent;
  CCNode* a;
  MortalNode* b;
};

SharingNodes nodesThatShare(ActionFixture& fixture, bool* bFreed) {
  SharingNodes nodes{fixture.runningNode(), fixture.runningNode(), MortalNode::make(bFreed)};
  nodes.parent->retain();
  nodes.a->retain();
  nodes.parent->addChild(nodes.b);
  return nodes;
}

// Once b, the node the shared action moves, is freed, with a cleanup or
// without, no record steps that action again (none may step it into freed
// memory): a's record drops it at its next step, and a keeps what is its own.
TEST_F(ActionManager, ASharedActionLeavesEveryRecordOnceItsNodeIsFreed) {
  const unsigned int keptByA[] = {0, 0, 1, 0};
  const std::vector<SharingForm> forms = sharingForms();
  for (size_t i = 0; i < forms.size(); ++i) {
    for (bool cleanup : {true, false}) {
      const std::string name = std::string(forms[i].name) + (cleanup ? ", cleanup" : ", freed without cleanup");
      bool freed = false;
      auto [parent, a, b] = nodesThatShare(*this, &freed);
      forms[i].run(a, b);
      drainPool();
      manager->update(0.25f);
      if (!cleanup) b->stopAllActions();
      parent->removeChild(b, cleanup);
      ASSERT_TRUE(freed) << name;
      frames(3, 0.25f);
      EXPECT_EQ(a->numberOfRunningActions(), keptByA[i]) << name;
      EXPECT_TRUE(a->getPosition().equals(CCPointZero)) << name;
      manager->removeAllActions();
      a->release();
      parent->release();
    }
  }
}

// Every action that wraps others, around a move as a game builds it, and the
// reverse of each that has one (which wraps the move's reverse). The targeted
// action moves `forced`.
struct WrapperForm {
  std::string name;
  std::function<CCAction*()> make;
};

std::vector<WrapperForm> wrapperForms(CCNode* forced) {
  using Wrap = std::function<CCAction*(CCActionInterval*)>;
  auto turn = [] { return CCRotateBy::create(0.25f, 30); };
  const std::vector<std::pair<const char*, Wrap>> wraps = {
      {"CCRepeatForever", [](CCActionInterval* m) { return CCRepeatForever::create(m); }},
      {"CCRepeat", [](CCActionInterval* m) { return CCRepeat::create(m, 3); }},
      {"CCSpeed", [](CCActionInterval* m) { return CCSpeed::create(m, 0.5f); }},
      {"CCSpawn", [&](CCActionInterval* m) { return CCSpawn::createWithTwoActions(m, turn()); }},
      {"CCSpawn, the move second and shorter",
       [](CCActionInterval* m) { return CCSpawn::createWithTwoActions(CCDelayTime::create(1), m); }},
      {"CCSequence", [&](CCActionInterval* m) { return CCSequence::createWithTwoActions(m, turn()); }},
      {"CCSequence, the move second",
       [](CCActionInterval* m) { return CCSequence::createWithTwoActions(CCDelayTime::create(0.25f), m); }},
      {"CCReverseTime", [](CCActionInterval* m) { return CCReverseTime::create(m); }},
      {"CCTargetedAction", [=](CCActionInterval* m) { return CCTargetedAction::create(forced, m); }},
      {"CCAccelDeccelAmplitude", [](CCActionInterval* m) { return CCAccelDeccelAmplitude::create(m, 4); }},
      {"CCAccelAmplitude", [](CCActionInterval* m) { return CCAccelAmplitude::create(m, 4); }},
      {"CCDeccelAmplitude", [](CCActionInterval* m) { return CCDeccelAmplitude::create(m, 4); }},
      {"CCActionEase", [](CCActionInterval* m) { return CCActionEase::create(m); }},
      {"CCEaseRateAction", [](CCActionInterval* m) { return CCEaseRateAction::create(m, 2); }},
      {"CCEaseIn", [](CCActionInterval* m) { return CCEaseIn::create(m, 2); }},
      {"CCEaseOut", [](CCActionInterval* m) { return CCEaseOut::create(m, 2); }},
      {"CCEaseInOut", [](CCActionInterval* m) { return CCEaseInOut::create(m, 2); }},
      {"CCEaseExponentialIn", [](CCActionInterval* m) { return CCEaseExponentialIn::create(m); }},
      {"CCEaseExponentialOut", [](CCActionInterval* m) { return CCEaseExponentialOut::create(m); }},
      {"CCEaseExponentialInOut", [](CCActionInterval* m) { return CCEaseExponentialInOut::create(m); }},
      {"CCEaseSineIn", [](CCActionInterval* m) { return CCEaseSineIn::create(m); }},
      {"CCEaseSineOut", [](CCActionInterval* m) { return CCEaseSineOut::create(m); }},
      {"CCEaseSineInOut", [](CCActionInterval* m) { return CCEaseSineInOut::create(m); }},
      {"CCEaseElastic", [](CCActionInterval* m) { return CCEaseElastic::create(m); }},
      {"CCEaseElasticIn", [](CCActionInterval* m) { return CCEaseElasticIn::create(m); }},
      {"CCEaseElasticOut", [](CCActionInterval* m) { return CCEaseElasticOut::create(m); }},
      {"CCEaseElasticInOut", [](CCActionInterval* m) { return CCEaseElasticInOut::create(m); }},
      {"CCEaseBounce", [](CCActionInterval* m) { return CCEaseBounce::create(m); }},
      {"CCEaseBounceIn", [](CCActionInterval* m) { return CCEaseBounceIn::create(m); }},
      {"CCEaseBounceOut", [](CCActionInterval* m) { return CCEaseBounceOut::create(m); }},
      {"CCEaseBounceInOut", [](CCActionInterval* m) { return CCEaseBounceInOut::create(m); }},
      {"CCEaseBackIn", [](CCActionInterval* m) { return CCEaseBackIn::create(m); }},
      {"CCEaseBackOut", [](CCActionInterval* m) { return CCEaseBackOut::create(m); }},
      {"CCEaseBackInOut", [](CCActionInterval* m) { return CCEaseBackInOut::create(m); }},
      {"nested",
       [&](CCActionInterval* m) {
         CCActionInterval* there =
             CCSequence::createWithTwoActions(m, CCReverseTime::create(CCMoveBy::create(0.25f, CCPoint(4, 0))));
         CCActionInterval* both =
             CCSpawn::createWithTwoActions(CCRepeat::create(there, 2), CCEaseBounceIn::create(turn()));
         return CCRepeatForever::create(CCEaseOut::create(both, 2));
       }},
      {"nested under a speed",
       [](CCActionInterval* m) { return CCSpeed::create(CCRepeat::create(CCEaseSineIn::create(m), 2), 0.5f); }},
  };
  std::vector<WrapperForm> forms;
  for (const auto& [name, wrap] : wraps) {
    auto make = [wrap = wrap] { return wrap(CCMoveBy::create(2, CCPoint(0, 10))); };
    forms.push_back({name, make});
    CCAction* sample = make();
    CCAction* reversed = nullptr;
    if (auto* speed = dynamic_cast<CCSpeed*>(sample))
      reversed = speed->reverse();
    else
      reversed = static_cast<CCFiniteTimeAction*>(sample)->reverse();
    if (reversed == nullptr) continue;
    forms.push_back({std::string(name) + " reversed", [make] {
                       CCAction* made = make();
                       if (auto* speed = dynamic_cast<CCSpeed*>(made)) return static_cast<CCAction*>(speed->reverse());
                       return static_cast<CCAction*>(static_cast<CCFiniteTimeAction*>(made)->reverse());
                     }});
  }
  return forms;
}

// How b, the node a shared wrapper was started on last, ends while the
// wrapper runs. The wrapper is held by the records alone, so its leaving them
// frees it and what it wraps; the test holds b until then, as a game's
// variable would.
struct Ending {
  const char* name;
  std::function<void(ActionFixture&, SharingNodes&, CCAction* wrapper)> end;
};

std::vector<Ending> endings() {
  return {
      {"removed with cleanup", [](ActionFixture&, SharingNodes& n, CCAction*) { n.parent->removeChild(n.b, true); }},
      {"all stopped, removed with cleanup",
       [](ActionFixture&, SharingNodes& n, CCAction*) {
         n.b->stopAllActions();
         n.parent->removeChild(n.b, true);
       }},
      {"all stopped, removed without cleanup",
       [](ActionFixture&, SharingNodes& n, CCAction*) {
         n.b->stopAllActions();
         n.parent->removeChild(n.b, false);
       }},
      {"removed without cleanup, added again, removed with cleanup",
       [](ActionFixture& fixture, SharingNodes& n, CCAction*) {
         n.parent->removeChild(n.b, false);
         fixture.frames(2, 0.25f);
         n.parent->addChild(n.b);
         fixture.frames(1, 0.25f);
         n.parent->removeChild(n.b, true);
       }},
      {"cleaned up, added again and shared again, cleaned up again",
       [](ActionFixture& fixture, SharingNodes& n, CCAction* wrapper) {
         wrapper->retain();
         n.parent->removeChild(n.b, true);
         n.parent->addChild(n.b);
         n.a->runAction(wrapper);
         n.b->runAction(wrapper);
         wrapper->release();
         fixture.frames(1, 0.25f);
         n.parent->removeChild(n.b, true);
       }},
  };
}

// A wrapper starts what it wraps on each node it is started on, so b's end
// finds the wrapper and its inner actions together, in any order; each must
// leave every record and be freed with nothing left pointing at it (the
// sanitizer build reports any read), and a is never moved.
TEST_F(ActionManager, EveryWrapperSharedByTwoNodesEndsSoundlyWithTheNodeItMoves) {
  CCNode* forced = runningNode();
  forced->retain();
  for (const WrapperForm& form : wrapperForms(forced)) {
    for (const Ending& ending : endings()) {
      const std::string name = form.name + ", " + ending.name;
      bool freed = false;
      SharingNodes nodes = nodesThatShare(*this, &freed);
      nodes.b->retain();
      CCAction* wrapper = form.make();
      nodes.a->runAction(wrapper);
      nodes.b->runAction(wrapper);
      drainPool();
      frames(1, 0.25f);
      ending.end(*this, nodes, wrapper);
      nodes.b->release();
      EXPECT_TRUE(freed) << name;
      frames(3, 0.25f);
      EXPECT_EQ(nodes.a->numberOfRunningActions(), 0u) << name;
      EXPECT_TRUE(nodes.a->getPosition().equals(CCPointZero)) << name;
      manager->removeAllActions();
      nodes.a->release();
      nodes.parent->release();
    }
  }
  forced->release();
}

// A game keeps an action to run again. A paused record still holds it, done,
// when the node it moved is freed, and the game runs it on a new node that
// takes the freed one's address. Once that node is freed too, the paused
// record holds an action whose node is gone: it drops it at its first step,
// which would otherwise reach freed memory.
TEST_F(ActionManager, AnActionRunOnAFreedNodesReplacementLeavesEveryRecordWithIt) {
  CCNode* parked = node();  // not running: its record starts paused
  CCNode* parent = runningNode();
  parked->retain();
  parent->retain();
  CCAction* move = CCMoveBy::create(0.25f, CCPoint(8, 0));
  move->retain();
  bool firstFreed = false;
  SlotNode* first = SlotNode::make(&firstFreed);
  parent->addChild(first);
  parked->runAction(move);
  first->runAction(move);
  drainPool();
  frames(2, 0.25f);
  ASSERT_EQ(first->numberOfRunningActions(), 0u);
  parent->removeChild(first, true);
  ASSERT_TRUE(firstFreed);

  bool replacementFreed = false;
  SlotNode* replacement = SlotNode::make(&replacementFreed);
  ASSERT_EQ(static_cast<void*>(replacement), static_cast<void*>(first));
  parent->addChild(replacement);
  replacement->runAction(move);
  frames(1, 0.25f);
  parent->removeChild(replacement, true);
  drainPool();
  ASSERT_TRUE(replacementFreed);
  EXPECT_EQ(parked->numberOfRunningActions(), 1u);
  move->release();
  parked->onEnter();
  frames(1, 0.25f);
  EXPECT_EQ(parked->numberOfRunningActions(), 0u);
  EXPECT_TRUE(parked->getPosition().equals(CCPointZero));
  parked->onExit();
  parked->release();
  parent->release();
}

// A move its own node runs is also wrapped by a repeat that two nodes share,
// the owner running it before the sharing or after, and the game runs the
// repeat again on a node that goes too. A record holding the repeat or the
// move while it moves the node that goes lets it go at its next step.
TEST_F(ActionManager, AnInnerActionItsOwnNodeAlsoRunsLeavesThatRecordWithTheNodeItMoves) {
  for (bool ownerFirst : {true, false}) {
    const char* name = ownerFirst ? "the owner runs it first" : "the owner runs it after";
    CCNode* owner = runningNode();
    owner->retain();
    bool bFreed = false;
    auto [parent, a, b] = nodesThatShare(*this, &bFreed);
    CCActionInterval* move = CCMoveBy::create(2, CCPoint(8, 0));
    CCAction* repeat = CCRepeatForever::create(move);
    repeat->retain();
    if (ownerFirst) owner->runAction(move);
    a->runAction(repeat);
    b->runAction(repeat);
    if (!ownerFirst) owner->runAction(move);
    drainPool();
    frames(1, 0.25f);
    parent->removeChild(b, true);
    ASSERT_TRUE(bFreed) << name;
    frames(1, 0.25f);
    EXPECT_EQ(a->numberOfRunningActions(), 0u) << name;

    bool laterFreed = false;
    MortalNode* later = MortalNode::make(&laterFreed);
    parent->addChild(later);
    later->runAction(repeat);
    repeat->release();
    drainPool();
    frames(1, 0.25f);
    parent->removeChild(later, true);
    ASSERT_TRUE(laterFreed) << name;
    frames(1, 0.25f);
    EXPECT_EQ(owner->numberOfRunningActions(), 0u) << name;
    frames(2, 0.25f);
    manager->removeAllActions();
    owner->release();
    a->release();
    parent->release();
  }
}

// The inner move of a's repeat was started on b last, by b's repeat. Once b
// is cleaned up, b's record lets go of b's repeat, and the move finishes its
// run within a's repeat: it moves b while b lives (a game that keeps b), and
// nothing once b is freed. Then a's repeat starts it on a again, and a moves.
TEST_F(ActionManager, ARepeatKeepsItsInnerActionWhenTheOtherNodeGoes) {
  for (bool kept : {true, false}) {
    const char* name = kept ? "b kept" : "b freed";
    CCNode* a = runningNode();
    bool bFreed = false;
    MortalNode* b = MortalNode::make(&bFreed);
    b->onEnter();
    a->retain();
    if (kept) b->retain();
    CCActionInterval* move = CCMoveBy::create(1, CCPoint(8, 0));
    a->runAction(CCRepeatForever::create(move));
    b->runAction(CCRepeatForever::create(move));
    drainPool();
    manager->update(0.25f);
    b->cleanup();
    ASSERT_EQ(bFreed, !kept) << name;
    frames(3, 0.25f);
    if (kept) EXPECT_FLOAT_EQ(b->getPosition().x, 8) << name;
    EXPECT_TRUE(a->getPosition().equals(CCPointZero)) << name;
    frames(1, 0.25f);
    EXPECT_FLOAT_EQ(a->getPosition().x, 2) << name;
    manager->removeAllActions();
    a->release();
    if (kept) {
      b->onExit();
      b->release();
    }
  }
}

// A paused record holds the action while another node runs it to its end
// and a third runs it again. Once the third node is freed the paused record
// still holds it, as a record holds what its node runs, and drops it
// unstepped when its node runs again.
TEST_F(ActionManager, AnActionLeavesAPausedRecordWhenTheNodeItMovesGoes) {
  bool freed = false;
  CCNode* parked = node();  // not running: its record starts paused
  CCNode* first = runningNode();
  MortalNode* last = MortalNode::make(&freed);
  last->onEnter();
  parked->retain();
  first->retain();
  CCAction* move = CCMoveBy::create(0.25f, CCPoint(8, 0));
  parked->runAction(move);
  first->runAction(move);
  frames(2, 0.25f);
  EXPECT_EQ(first->numberOfRunningActions(), 0u);
  last->runAction(move);
  drainPool();
  frames(1, 0.25f);
  last->cleanup();
  ASSERT_TRUE(freed);
  EXPECT_EQ(parked->numberOfRunningActions(), 1u);
  parked->onEnter();
  frames(2, 0.25f);
  EXPECT_EQ(parked->numberOfRunningActions(), 0u);
  EXPECT_TRUE(parked->getPosition().equals(CCPointZero));
  first->release();
  parked->release();
}

// The shared action's own last member removes the node it moves while the
// other node's record steps it: it leaves that record in its own step.
TEST_F(ActionManager, AnActionThatRemovesItsNodeInAnotherRecordsStepEndsThere) {
  bool freed = false;
  auto [parent, a, b] = nodesThatShare(*this, &freed);
  CCAction* path = CCSequence::createWithTwoActions(CCMoveBy::create(0.5f, CCPoint(8, 0)), CCRemoveSelf::create(true));
  a->runAction(path);
  b->runAction(path);
  drainPool();
  frames(2, 0.25f);
  EXPECT_TRUE(freed);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_EQ(a->numberOfRunningActions(), 0u);
  frames(2, 0.25f);
  EXPECT_TRUE(a->getPosition().equals(CCPointZero));
  a->release();
  parent->release();
}

// A parent off the scene (never added, or removed without a cleanup) and its
// child run one repeat, so the parent's record is the parent's last holder.
// The child's cleanup, inside the parent's removeChild, lets go of nothing the
// parent needs: the parent lives on, still holding the repeat it runs. Once
// back on the scene its record drops the repeat, whose node is gone, and
// moves nothing.
TEST_F(ActionManager, AParentOffTheSceneOutlivesItsChildsCleanupOfTheActionTheyShare) {
  for (bool removed : {false, true}) {
    const char* name = removed ? "removed without cleanup" : "never added";
    CCNode* root = runningNode();
    root->retain();
    bool parentFreed = false;
    bool childFreed = false;
    MortalNode* parent = MortalNode::make(&parentFreed);
    MortalNode* child = MortalNode::make(&childFreed);
    if (removed) root->addChild(parent);
    parent->addChild(child);
    CCAction* spin = CCRepeatForever::create(CCRotateBy::create(1, 90));
    parent->runAction(spin);
    child->runAction(spin);
    frames(1, 0.25f);
    if (removed) root->removeChild(parent, false);
    drainPool();
    frames(1, 0.25f);
    child->removeFromParentAndCleanup(true);
    ASSERT_TRUE(childFreed) << name;
    ASSERT_FALSE(parentFreed) << name;
    EXPECT_EQ(parent->numberOfRunningActions(), 1u) << name;

    root->addChild(parent);
    frames(1, 0.25f);
    EXPECT_EQ(parent->numberOfRunningActions(), 0u) << name;
    EXPECT_EQ(parent->getRotation(), 0.0f) << name;
    root->removeChild(parent, true);
    EXPECT_TRUE(parentFreed) << name;
    root->release();
  }
}

// A sequence holds a targeted action, and the targeted action alone holds
// its node and its inner move, which another node ran first. When the
// sequence's holder stops it or is cleaned up, the targeted action lets go
// of its node and then of the move, and both go: neither is held again, nor
// reached, once its count is 0.
TEST_F(ActionManager, ATargetedActionLetsGoOfItsNodeAndOfAMoveAnotherNodeRanFirst) {
  for (bool cleanup : {false, true}) {
    const char* name = cleanup ? "holder cleaned up" : "holder stopped";
    CCNode* first = runningNode();
    CCNode* holder = runningNode();
    first->retain();
    holder->retain();
    bool forcedFreed = false;
    MortalNode* forced = MortalNode::make(&forcedFreed);
    CCActionInterval* move = CCMoveBy::create(1, CCPoint(5, 0));
    first->runAction(move);
    frames(1, 0.25f);
    first->stopAllActions();
    holder->runAction(CCSequence::createWithTwoActions(CCTargetedAction::create(forced, move), CCDelayTime::create(5)));
    drainPool();
    frames(2, 0.25f);
    ASSERT_FALSE(forcedFreed) << name;
    if (cleanup)
      holder->cleanup();
    else
      holder->stopAllActions();
    EXPECT_TRUE(forcedFreed) << name;
    frames(1, 0.25f);
    EXPECT_TRUE(first->getPosition().equals(CCPointZero)) << name;
    first->release();
    holder->release();
  }
}

// Empties the records as it is destroyed, as the director does when the game
// ends: everything the records let go of waits until this destruction ends.
class EndOfGame : public CCObject {
 public:
  explicit EndOfGame(CCActionManager* manager) : manager(manager) {}
  ~EndOfGame() override { manager->removeAllActions(); }

 private:
  CCActionManager* manager;
};

// A parent removed without cleanup shares a repeat with its child or
// grandchild until the game ends. The end lets go of the parent and of the
// repeat, which wait; the parent's destruction lets go of the child, whose
// destruction comes before the repeat's: nothing holds the waiting repeat
// again, nor reaches it.
TEST_F(ActionManager, ARepeatAParentOffTheSceneSharesWithItsChildGoesWhenTheGameEnds) {
  for (bool grandchild : {false, true}) {
    const char* name = grandchild ? "grandchild" : "child";
    CCNode* root = runningNode();
    bool freed[3] = {false, false, false};
    MortalNode* parent = MortalNode::make(&freed[0]);
    MortalNode* child = MortalNode::make(&freed[1]);
    MortalNode* grand = MortalNode::make(&freed[2]);
    root->addChild(parent);
    parent->addChild(child);
    child->addChild(grand);
    CCAction* spin = CCRepeatForever::create(CCRotateBy::create(1, 90));
    parent->runAction(spin);
    (grandchild ? grand : child)->runAction(spin);
    frames(1, 0.25f);
    root->removeChild(parent, false);
    drainPool();
    ASSERT_FALSE(freed[0]) << name;
    (new EndOfGame(manager))->release();
    EXPECT_TRUE(freed[0] && freed[1] && freed[2]) << name;
  }
}

// A parent off the scene that nothing holds but an action its child runs
// (following the parent, or aimed at it): the child's cleanup lets go of that
// action inside the parent's removeChild, and the parent lives until that
// call is done with it.
TEST_F(ActionManager, AParentThatOnlyItsChildsActionHoldsLivesThroughThatChildsRemoval) {
  const std::vector<std::pair<const char*, std::function<CCAction*(CCNode*)>>> holders = {
      {"follow", [](CCNode* parent) { return CCFollow::create(parent); }},
      {"targeted", [](CCNode* parent) { return CCTargetedAction::create(parent, CCDelayTime::create(5)); }},
  };
  for (const auto& [name, holding] : holders) {
    bool parentFreed = false;
    bool childFreed = false;
    MortalNode* parent = MortalNode::make(&parentFreed);
    MortalNode* child = MortalNode::make(&childFreed);
    parent->addChild(child);
    child->runAction(holding(parent));
    child->retain();
    drainPool();
    ASSERT_FALSE(parentFreed) << name;
    child->removeFromParentAndCleanup(true);
    EXPECT_TRUE(parentFreed) << name;
    EXPECT_EQ(child->getParent(), nullptr) << name;
    child->release();
    EXPECT_TRUE(childFreed) << name;
  }
}

TEST_F(ActionManager, StepsTargetsInFirstActionOrderAndActionsInAddOrder) {
  CCNode* first = runningNode();
  CCNode* second = runningNode();
  second->runAction(StepAction::make(&journal, "s1"));
  first->runAction(StepAction::make(&journal, "f1"));
  second->runAction(StepAction::make(&journal, "s2"));
  journal.clear();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"s1 step", "s2 step", "f1 step"}));
}

// Freed records leave holes that are closed later; neither may change the
// stepping order or what lookups find.
TEST_F(ActionManager, OrderAndLookupsHoldWhileManyTargetsComeAndGo) {
  constexpr int kTargets = 24;
  CCNode* nodes[kTargets];
  for (int i = 0; i < kTargets; ++i) {
    nodes[i] = runningNode();
    nodes[i]->retain();
    StepAction* action = StepAction::make(&journal, std::to_string(i));
    action->setTag(100 + i);
    nodes[i]->runAction(action);
  }
  for (int i = 1; i < kTargets; i += 2) nodes[i]->stopAllActions();
  // A target whose record was freed moves to the end.
  nodes[1]->runAction(StepAction::make(&journal, "again"));
  drainPool();
  journal.clear();
  frames(1, 0.1f);
  Journal expected;
  for (int i = 0; i < kTargets; i += 2) expected.push_back(std::to_string(i) + " step");
  expected.push_back("again step");
  EXPECT_EQ(journal, expected);

  for (int i = 0; i < kTargets; i += 2) {
    EXPECT_EQ(nodes[i]->numberOfRunningActions(), 1u) << i;
    ASSERT_NE(nodes[i]->getActionByTag(100 + i), nullptr) << i;
  }
  EXPECT_EQ(nodes[3]->numberOfRunningActions(), 0u);
  nodes[kTargets - 2]->stopActionByTag(100 + kTargets - 2);
  nodes[3]->runAction(StepAction::make(&journal, "late"));
  journal.clear();
  frames(1, 0.1f);
  expected.clear();
  for (int i = 0; i < kTargets - 2; i += 2) expected.push_back(std::to_string(i) + " step");
  expected.insert(expected.end(), {"again step", "late step"});
  EXPECT_EQ(journal, expected);
  for (CCNode* node : nodes) node->release();
}

// One target with more actions than fit beside its record, one of them added
// while the list is stepped.
TEST_F(ActionManager, ManyActionsOfOneTargetStepInAddOrder) {
  CCNode* target = runningNode();
  bool added = false;
  for (const char* name : {"a", "b", "c"}) target->runAction(StepAction::make(&journal, name));
  target->runAction(StepAction::make(&journal, "d", [&] {
    if (added) return;
    added = true;
    target->runAction(StepAction::make(&journal, "e"));
  }));
  journal.clear();
  frames(2, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step", "b step", "c step", "d step", "e step", "a step", "b step", "c step", "d step",
                              "e step"}));
  EXPECT_EQ(target->numberOfRunningActions(), 5u);
}

TEST_F(ActionManager, ZeroDurationIntervalGetsZeroThenOneAndIsRemovedAfterTheSecondFrame) {
  CCNode* target = runningNode();
  target->runAction(ProbeAction::make(&journal, "p", 0));
  frames(1, 0.1f);
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
  frames(1, 0.1f);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
  EXPECT_EQ(journal, (Journal{"p start", "p 0", "p 1", "p stop"}));
}

TEST_F(ActionManager, PauseAndResumePerTarget) {
  CCNode* paused = runningNode();
  CCNode* running = runningNode();
  paused->runAction(StepAction::make(&journal, "a"));
  running->runAction(StepAction::make(&journal, "b"));
  manager->pauseTarget(paused);
  journal.clear();
  frames(2, 0.1f);
  EXPECT_EQ(journal, (Journal{"b step", "b step"}));

  manager->resumeTarget(paused);
  journal.clear();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step", "b step"}));

  // A node that is not running gets its new actions paused.
  CCNode* offstage = node();
  offstage->runAction(StepAction::make(&journal, "c"));
  journal.clear();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step", "b step"}));
}

TEST_F(ActionManager, PauseAllThenResumeLeavesEarlierPausedTargetsPaused) {
  CCNode* earlier = runningNode();
  CCNode* other = runningNode();
  earlier->runAction(StepAction::make(&journal, "a"));
  other->runAction(StepAction::make(&journal, "b"));
  manager->pauseTarget(earlier);

  CCSet* resumed = manager->pauseAllRunningActions();
  EXPECT_EQ(resumed->count(), 1);
  EXPECT_TRUE(resumed->containsObject(other));
  journal.clear();
  frames(1, 0.1f);
  EXPECT_TRUE(journal.empty());

  manager->resumeTargets(resumed);
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"b step"}));
}

TEST_F(ActionManager, NodeLeavingTheSceneKeepsItsActionsPausedAndCleanupRemovesThem) {
  CCNode* parent = runningNode();
  CCNode* child = node();
  parent->addChild(child);
  ASSERT_TRUE(child->isRunning());
  child->runAction(StepAction::make(&journal, "a"));
  journal.clear();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step"}));

  parent->onExit();
  journal.clear();
  frames(2, 0.1f);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(child->numberOfRunningActions(), 1u);

  parent->onEnter();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step"}));

  journal.clear();
  child->retain();
  parent->removeChild(child, true);
  drainPool();
  EXPECT_EQ(child->numberOfRunningActions(), 0u);
  EXPECT_EQ(journal, (Journal{"a freed"}));
  child->release();
}

TEST_F(ActionManager, RemovingALowerActionDuringAStepSkipsNothing) {
  CCNode* target = runningNode();
  StepAction* first = StepAction::make(&journal, "a");
  target->runAction(first);
  CCAction* toRemove = first;
  target->runAction(StepAction::make(&journal, "b", [this, &toRemove] {
    manager->removeAction(toRemove);
    toRemove = nullptr;
  }));
  target->runAction(StepAction::make(&journal, "c"));
  journal.clear();
  drainPool();
  frames(2, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step", "b step", "a freed", "c step", "b step", "c step"}));
}

TEST_F(ActionManager, ActionRemovingItselfIsNeitherStoppedNorSteppedAgain) {
  CCNode* target = runningNode();
  StepAction* self = StepAction::make(&journal, "a", [target] { target->stopAllActions(); });
  self->done = true;
  target->retain();
  target->runAction(self);
  target->runAction(StepAction::make(&journal, "b"));
  journal.clear();
  drainPool();
  frames(2, 0.1f);
  EXPECT_EQ(journal, (Journal{"a step", "b freed", "a freed"}));
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
  target->release();
}

TEST_F(ActionManager, ActionAddedDuringAStepRunsInTheSameFrame) {
  CCNode* target = runningNode();
  bool added = false;
  target->runAction(StepAction::make(&journal, "a", [&] {
    if (added) return;
    added = true;
    target->runAction(ProbeAction::make(&journal, "p", 1));
  }));
  journal.clear();
  frames(2, 0.5f);
  EXPECT_EQ(journal, (Journal{"a step", "p start", "p 0", "a step", "p 0.5"}));
}

TEST_F(ActionManager, RecordSurvivesWhenItsActionsAreReplacedDuringAStep) {
  CCNode* target = runningNode();
  target->runAction(StepAction::make(&journal, "a", [&] {
    target->stopAllActions();
    target->runAction(StepAction::make(&journal, "b"));
  }));
  journal.clear();
  drainPool();
  frames(1, 0.1f);
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
  // The new action went into the place the loop has already passed.
  EXPECT_EQ(journal, (Journal{"a step", "a freed"}));
  journal.clear();
  frames(1, 0.1f);
  EXPECT_EQ(journal, (Journal{"b step"}));
}

TEST_F(ActionManager, RemovingATargetWhileItsActionRunsFreesItAfterTheStep) {
  bool freed = false;
  CCNode* parent = runningNode();
  parent->retain();
  MortalNode* child = MortalNode::make(&freed);
  parent->addChild(child);
  child->runAction(
      CCSequence::createWithTwoActions(ProbeAction::make(&journal, "p", 0.2f), CCRemoveSelf::create(true)));
  child->runAction(StepAction::make(&journal, "other"));
  drainPool();
  journal.clear();
  frames(2, 0.1f);
  EXPECT_FALSE(freed);
  frames(1, 0.1f);
  EXPECT_TRUE(freed);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_EQ(journal, (Journal{"p start", "p 0", "other step", "p 0.5", "other step", "p 1", "p stop", "other freed"}));
  frames(1, 0.1f);
  parent->release();
}

TEST_F(ActionManager, NodeWithActionsStaysAliveUntilTheyEnd) {
  bool freed = false;
  MortalNode* target = MortalNode::make(&freed);
  target->onEnter();
  target->runAction(ProbeAction::make(&journal, "p", 0.1f));
  drainPool();
  EXPECT_FALSE(freed);
  frames(1, 0.1f);
  EXPECT_FALSE(freed);
  frames(1, 0.1f);
  EXPECT_TRUE(freed);
}

TEST_F(ActionManager, TagsFindAndRemoveTheFirstMatch) {
  CCNode* target = runningNode();
  CCNode* elsewhere = runningNode();
  StepAction* first = StepAction::make(&journal, "a");
  StepAction* second = StepAction::make(&journal, "b");
  first->setTag(7);
  second->setTag(7);
  target->runAction(first);
  target->runAction(second);
  EXPECT_EQ(target->getActionByTag(7), first);
  EXPECT_EQ(target->getActionByTag(8), nullptr);

  target->stopActionByTag(7);
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
  EXPECT_EQ(target->getActionByTag(7), second);

  // An action started on another node since is still found by tag, but not
  // removed by tag from the node whose record holds it.
  second->startWithTarget(elsewhere);
  EXPECT_EQ(target->getActionByTag(7), second);
  target->stopActionByTag(7);
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
}

TEST_F(ActionManager, NullAndUnknownArgumentsAreIgnored) {
  CCNode* target = runningNode();
  manager->addAction(nullptr, target, false);
  manager->addAction(StepAction::make(&journal, "a"), nullptr, false);
  manager->removeAction(nullptr);
  manager->removeAllActionsFromTarget(nullptr);
  manager->removeActionByTag(3, nullptr);
  manager->pauseTarget(target);
  manager->resumeTarget(nullptr);
  EXPECT_EQ(manager->getActionByTag(3, target), nullptr);
  EXPECT_EQ(manager->numberOfRunningActionsInTarget(target), 0u);
  EXPECT_EQ(target->runAction(nullptr), nullptr);
  frames(1, 0.1f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(ActionManager, StoppedActionIsStillFoundThroughItsStartTarget) {
  CCNode* target = runningNode();
  ProbeAction* action = ProbeAction::make(&journal, "p", 1);
  target->runAction(action);
  action->stop();
  EXPECT_EQ(action->getTarget(), nullptr);
  EXPECT_EQ(action->getStartTarget(), target);
  target->stopAction(action);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
}

}  // namespace
