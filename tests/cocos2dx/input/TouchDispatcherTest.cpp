/*
 * Drives a CCTouchDispatcher directly with hand-made touches and checks which delegates are
 * called, in which order and for which phase. Each Delegate callback appends a line to the shared
 * calls vector, and a test empties it with take(), so an expectation covers just the callbacks
 * since the take before it. Targeted delegates are asked about one touch at a time and may claim
 * it; standard delegates get a whole set. The onCall hooks change registrations while a dispatch
 * is running, to show that such changes are held until it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCTouchDelegateProtocol.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/input/CCTouchHandler.h"
#include "cocos2dx/platform/CCTouch.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> calls;

// Notes "<name> <callback> <touch ids>" and answers began with its claim flag;
// a hook may change registrations from inside the callback.
class Delegate : public CCObject, public CCTouchDelegate {
 public:
  explicit Delegate(std::string name, bool claims = true) : name_(std::move(name)), claims_(claims) {}

  // Autoreleased: handlers may outlive the test body in the pool.
  static Delegate& make(const std::string& name, bool claims = true) {
    auto* delegate = new Delegate(name, claims);
    delegate->autorelease();
    return *delegate;
  }

  // Runs after the line is recorded, on each callback while it is set. The line is therefore in
  // calls even when the hook unregisters the delegate that is being called.
  std::function<void()> onCall;

  bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
    note("began", touch);
    return claims_;
  }
  void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
  void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
  void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }
  void ccTouchesBegan(CCSet* touches, CCEvent*) override { note("Began", touches); }
  void ccTouchesMoved(CCSet* touches, CCEvent*) override { note("Moved", touches); }
  void ccTouchesEnded(CCSet* touches, CCEvent*) override { note("Ended", touches); }
  void ccTouchesCancelled(CCSet* touches, CCEvent*) override { note("Cancelled", touches); }

 private:
  void note(const std::string& what, CCTouch* touch) {
    // Single touches are noted with lower-case phase names and sets with capitalised ones, so
    // "began" in an expectation means a targeted callback and "Began" a standard one.
    calls.push_back(name_ + " " + what + " " + std::to_string(touch->getID()));
    if (onCall) onCall();
  }
  void note(const std::string& what, CCSet* touches) {
    // Ids in ascending order: a set's own order is by address.
    std::vector<int> sortedIds;
    for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
      sortedIds.push_back(static_cast<CCTouch*>(*it)->getID());
    }
    std::sort(sortedIds.begin(), sortedIds.end());
    std::string ids;
    // The comma goes in only once something is there: ids 0 and 1 give "0,1", and one id gives "0"
    // with no comma.
    for (int id : sortedIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    calls.push_back(name_ + " " + what + " " + ids);
    if (onCall) onCall();
  }

  std::string name_;
  bool claims_;
};

using Calls = std::vector<std::string>;

class TouchDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    // The pool has to be in place before any delegate or set is made, since both are autoreleased
    // and end with the pop in TearDown.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    dispatcher_.init();
    for (int id = 0; id < 2; ++id) {
      // The fixture owns this reference itself, outside the pool, and gives it up in TearDown.
      touches_[id] = new CCTouch();
      touches_[id]->setTouchInfo(id, 1.0f + id, 1.0f);
    }
  }
  void TearDown() override {
    // Handlers go first, while their delegates still exist; the pool is popped last because it
    // still holds the sets and delegates of the test.
    dispatcher_.removeAllDelegates();
    for (CCTouch* touch : touches_) touch->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    calls.clear();
  }

  // The two touches (ids 0 and 1), or only the first.
  CCSet* set(bool both = true) {
    CCSet* touches = CCSet::create();
    touches->addObject(touches_[0]);
    if (both) touches->addObject(touches_[1]);
    return touches;
  }

  Calls take() {
    Calls taken;
    taken.swap(calls);
    return taken;
  }

  CCTouchDispatcher dispatcher_;
  CCTouch* touches_[2] = {};
};

// The set's order is by address; these tests name touches by id and sort the
// per-touch lines where the order depends on it.
Calls sorted(Calls lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Both delegates have priority 0, and "first" is added last, so it is asked first. It claims touch
// 0 and swallows it, so "second" hears nothing in any phase, although it would have claimed the
// touch too.
TEST_F(TouchDispatcher, SwallowingTargetedHandlerHidesClaimedTouchesFromLaterHandlers) {
  Delegate &first = Delegate::make("first"), &second = Delegate::make("second");
  dispatcher_.addTargetedDelegate(&second, 0, true);
  dispatcher_.addTargetedDelegate(&first, 0, true);  // newest first among equals
  dispatcher_.touchesBegan(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"first began 0"}));
  dispatcher_.touchesMoved(set(false), nullptr);
  dispatcher_.touchesEnded(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"first moved 0", "first ended 0"}));
  dispatcher_.touchesMoved(set(false), nullptr);
  EXPECT_TRUE(take().empty()) << "an ended touch is no longer claimed";
}

// Added in reverse, so the order of calls is refuses, shares, last. "refuses" is registered as
// swallowing, but without a claim that has no effect. "shares" claims without swallowing, so
// "last" is still asked and claims as well. The cancel then goes to the two that claimed.
TEST_F(TouchDispatcher, UnclaimedTouchGetsNoLaterPhasesAndNonSwallowingLetsOthersSee) {
  Delegate &refuses = Delegate::make("refuses", false), &shares = Delegate::make("shares"),
           &last = Delegate::make("last");
  dispatcher_.addTargetedDelegate(&last, 0, true);
  dispatcher_.addTargetedDelegate(&shares, 0, false);
  dispatcher_.addTargetedDelegate(&refuses, 0, true);
  dispatcher_.touchesBegan(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"refuses began 0", "shares began 0", "last began 0"}));
  dispatcher_.touchesCancelled(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"shares cancelled 0", "last cancelled 0"}));
}

TEST_F(TouchDispatcher, StandardHandlersGetTheTouchesNoSwallowingHandlerClaimed) {
  struct Case {
    bool claims;
    bool swallows;
    Calls expected;
  };
  // Only a claim together with swallowing withholds a touch. In the first case both touches are
  // withheld and the standard delegate is not called at all, not even with an empty set. In the
  // other two it gets both.
  for (const Case& c :
       {Case{true, true, {"t began 0", "t began 1"}}, Case{true, false, {"s Began 0,1", "t began 0", "t began 1"}},
        Case{false, true, {"s Began 0,1", "t began 0", "t began 1"}}}) {
    Delegate &targeted = Delegate::make("t", c.claims), &standard = Delegate::make("s");
    dispatcher_.addTargetedDelegate(&targeted, 0, c.swallows);
    dispatcher_.addStandardDelegate(&standard, 0);
    CCSet* touches = set();
    dispatcher_.touchesBegan(touches, nullptr);
    EXPECT_EQ(touches->count(), 2) << "the view's set is never changed";
    EXPECT_EQ(sorted(take()), c.expected) << c.claims << c.swallows;
    // Clears the handlers of this round, so the next case starts with just its own pair.
    dispatcher_.removeAllDelegates();
  }

  // One touch swallowed, the other left to the standard handler.
  Delegate& standard = Delegate::make("s");
  // Notes the call through the base class but drops the base's answer and claims touch 1 alone.
  // Touch 0 is thus left for the standard delegate.
  struct Picky : Delegate {
    Picky() : Delegate("p") {}
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override {
      Delegate::ccTouchBegan(touch, event);
      return touch->getID() == 1;
    }
  };
  auto* picky = new Picky();
  picky->autorelease();
  dispatcher_.addTargetedDelegate(picky, 0, true);
  dispatcher_.addStandardDelegate(&standard, 0);
  dispatcher_.touchesBegan(set(), nullptr);
  EXPECT_EQ(sorted(take()), (Calls{"p began 0", "p began 1", "s Began 0"}));
  // The split made in the began phase carries over: the claimed touch 1 goes only to "p", and
  // touch 0 only to "s".
  dispatcher_.touchesEnded(set(), nullptr);
  EXPECT_EQ(sorted(take()), (Calls{"p ended 1", "s Ended 0"}));
}

TEST_F(TouchDispatcher, RegistrationChangesDuringADispatchWaitForItsEnd) {
  Delegate &self = Delegate::make("self"), &other = Delegate::make("other"), &late = Delegate::make("late"),
           &flicker = Delegate::make("flicker");
  dispatcher_.addStandardDelegate(&other, 0);
  dispatcher_.addStandardDelegate(&self, 0);
  // Makes four changes from inside the first callback of the dispatch. "self" was added last, so
  // it runs before "other", which shows that the remaining handlers are still visited after the
  // removal. Once the dispatch ends, "late" is the newest at priority 0 and comes before "other".
  self.onCall = [&] {
    dispatcher_.removeDelegate(&self);
    dispatcher_.addStandardDelegate(&late, 0);
    dispatcher_.addStandardDelegate(&flicker, 0);
    dispatcher_.removeDelegate(&flicker);
  };
  dispatcher_.touchesBegan(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"self Began 0", "other Began 0"}))
      << "a delegate that removes itself still lets the dispatch go on; the new one waits";
  self.onCall = nullptr;
  EXPECT_EQ(dispatcher_.findHandler(&self), nullptr);
  EXPECT_EQ(dispatcher_.findHandler(&flicker), nullptr) << "added and removed in one dispatch: never registered";
  dispatcher_.touchesMoved(set(false), nullptr);
  EXPECT_EQ(take(), (Calls{"late Moved 0", "other Moved 0"}));

  // Removed and added again in one dispatch: the old handler stays.
  CCTouchHandler* before = dispatcher_.findHandler(&other);
  other.onCall = [&] {
    dispatcher_.removeDelegate(&other);
    dispatcher_.addStandardDelegate(&other, 0);
  };
  dispatcher_.touchesMoved(set(false), nullptr);
  other.onCall = nullptr;
  EXPECT_EQ(dispatcher_.findHandler(&other), before);
  EXPECT_EQ(dispatcher_.getStandardHandlerCount(), 2u);
}

TEST_F(TouchDispatcher, DuplicatesRemoveAllAndDispatchSwitch) {
  Delegate& a = Delegate::make("a");
  const unsigned before = a.retainCount();
  // The two adds leave autoreleased handlers behind, and each of those may hold the delegate.
  // Popping an inner pool lets them go before the count is read, so before + 1 stands for the one
  // registered handler.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  dispatcher_.addTargetedDelegate(&a, 0, true);
  dispatcher_.addTargetedDelegate(&a, 0, false);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(dispatcher_.getTargetedHandlerCount(), 1u);
  EXPECT_EQ(a.retainCount(), before + 1) << "the handler keeps its delegate alive";

  // Touches sent while dispatching is off are dropped, not stored: after it is switched on again,
  // the next dispatch of two touches gives two lines, not three.
  dispatcher_.setDispatchEvents(false);
  dispatcher_.touchesBegan(set(false), nullptr);
  EXPECT_TRUE(take().empty());
  dispatcher_.setDispatchEvents(true);

  // The hook already runs for the first of the two touches, yet the delegate is still asked about
  // the second. Only the number of lines is checked, because the order within the set is not
  // fixed.
  a.onCall = [&] { dispatcher_.removeAllDelegates(); };
  dispatcher_.touchesBegan(set(), nullptr);
  EXPECT_EQ(take().size(), 2u) << "remove-all inside a delegate waits for the dispatch's end";
  EXPECT_EQ(dispatcher_.getTargetedHandlerCount(), 0u);

  // Calls with nothing to act on must return quietly: a null delegate, one that is no longer
  // registered, a null set and a phase number that is no phase.
  dispatcher_.removeDelegate(nullptr);
  dispatcher_.removeDelegate(&a);
  dispatcher_.touches(nullptr, nullptr, CCTOUCHDISPATCH_BEGAN);
  dispatcher_.touches(set(), nullptr, 7);
  EXPECT_TRUE(take().empty());
}

}  // namespace
}  // namespace cocos2d::testing
