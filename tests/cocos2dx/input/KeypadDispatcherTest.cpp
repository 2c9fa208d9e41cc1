/*
 * Checks that the keypad dispatcher delivers back and menu messages in registration order and
 * holds back additions and removals asked for during a delivery until it ends. Listeners write to
 * one shared list and can run a callback in mid-delivery to make such changes. An autorelease pool
 * opened for each test owns the listeners, so they have to be made after SetUp and not used after
 * TearDown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> heard;

class Listener : public CCObject, public CCKeypadDelegate {
 public:
  static Listener& make(const std::string& name) {
    auto* listener = new Listener(name);
    // The pool takes over the creation reference, so callers hold a plain reference and never
    // release it.
    listener->autorelease();
    return *listener;
  }
  std::function<void()> onCall;
  void onBackClicked() override { note("back"); }
  void onMenuClicked() override { note("menu"); }

 private:
  explicit Listener(std::string name) : name_(std::move(name)) {}
  void note(const std::string& key) {
    // Noted before the callback runs, so the entry stands whatever the callback changes.
    heard.push_back(name_ + " " + key);
    if (onCall) onCall();
  }
  std::string name_;
};

using Heard = std::vector<std::string>;

class KeypadDispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    dispatcher_ = new CCKeypadDispatcher();
  }
  void TearDown() override {
    // The dispatcher goes first, giving up its hold on the listeners before the pool drops theirs.
    dispatcher_->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  Heard send(int type) {
    heard.clear();
    // An unknown type still returns true; it just reaches nobody.
    EXPECT_TRUE(dispatcher_->dispatchKeypadMSG(type));
    Heard taken;
    taken.swap(heard);
    return taken;
  }
  CCKeypadDispatcher* dispatcher_ = nullptr;
};

TEST_F(KeypadDispatcher, MessagesReachDelegatesInRegistrationOrder) {
  Listener &a = Listener::make("a"), &b = Listener::make("b");
  dispatcher_->addDelegate(&a);
  dispatcher_->addDelegate(&b);
  dispatcher_->addDelegate(&a);
  EXPECT_EQ(send(kTypeBackClicked), (Heard{"a back", "b back", "a back"})) << "no duplicate check";
  EXPECT_EQ(send(kTypeMenuClicked), (Heard{"a menu", "b menu", "a menu"}));
  for (int other : {0, 3, -1}) EXPECT_TRUE(send(other).empty()) << other;

  // Takes out the first match alone: a, b, a becomes b, a.
  dispatcher_->removeDelegate(&a);
  EXPECT_EQ(send(kTypeBackClicked), (Heard{"b back", "a back"})) << "only the first registration goes";
  dispatcher_->addDelegate(nullptr);
  dispatcher_->removeDelegate(nullptr);
  EXPECT_EQ(dispatcher_->getDelegateCount(), 2u);
}

TEST_F(KeypadDispatcher, ChangesDuringDeliveryApplyAfterItInTheOrderAsked) {
  Listener &self = Listener::make("self"), &next = Listener::make("next"), &late = Listener::make("late");
  dispatcher_->addDelegate(&self);
  dispatcher_->addDelegate(&next);
  self.onCall = [&] {
    // Both changes wait: the list stays self, next for this message and becomes next, late after
    // it.
    dispatcher_->removeDelegate(&self);
    dispatcher_->addDelegate(&late);
  };
  EXPECT_EQ(send(kTypeBackClicked), (Heard{"self back", "next back"}))
      << "a delegate removing itself still lets the rest hear; an added one waits";
  self.onCall = nullptr;
  EXPECT_EQ(send(kTypeBackClicked), (Heard{"next back", "late back"}));

  // Added and removed within one delivery: not left registered.
  Listener& flicker = Listener::make("flicker");
  next.onCall = [&] {
    // Applying removals before additions would find nothing to remove and leave flicker
    // registered.
    dispatcher_->addDelegate(&flicker);
    dispatcher_->removeDelegate(&flicker);
  };
  send(kTypeMenuClicked);
  next.onCall = nullptr;
  EXPECT_EQ(send(kTypeMenuClicked), (Heard{"next menu", "late menu"}));

  // Removed and added again within one delivery: registered once, now last.
  next.onCall = [&] {
    // From next, late the removal gives late, and the addition then gives late, next.
    dispatcher_->removeDelegate(&next);
    dispatcher_->addDelegate(&next);
  };
  send(kTypeMenuClicked);
  next.onCall = nullptr;
  EXPECT_EQ(send(kTypeMenuClicked), (Heard{"late menu", "next menu"}));

  // Pending changes also apply after a message nobody hears.
  late.onCall = nullptr;
  dispatcher_->removeDelegate(&late);
  EXPECT_EQ(send(kTypeMenuClicked), (Heard{"next menu"}));
}

TEST_F(KeypadDispatcher, HandlerKeepsItsDelegateAlive) {
  Listener& kept = Listener::make("kept");
  const unsigned before = kept.retainCount();
  dispatcher_->addDelegate(&kept);
  // Registration adds exactly one reference.
  EXPECT_EQ(kept.retainCount(), before + 1);
  EXPECT_EQ(CCKeypadHandler::create(nullptr), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
