/*
 * Checks how the shared input-method dispatcher gives text to a single attached delegate and
 * spreads keyboard notifications over the registered ones. Recorder delegates append each callback
 * to one global journal, so a test can compare the exact order of calls across several objects.
 * Since the dispatcher is shared between tests while the fixture clears just the journal, a test
 * has to leave no delegate attached, either by detaching it or by letting it be destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/input/CCIMEDispatcher.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> journal;

class Recorder : public CCIMEDelegate {
 public:
  explicit Recorder(std::string name, bool canAttach = true, bool canDetach = true)
      : canDetach_(canDetach), name_(std::move(name)), canAttach_(canAttach) {}

  // Public so that a test can refuse a detach first and allow it later on the same object.
  bool canDetach_;

 protected:
  bool canAttachWithIME() override {
    journal.push_back(name_ + " canAttach");
    return canAttach_;
  }
  bool canDetachWithIME() override {
    journal.push_back(name_ + " canDetach");
    return canDetach_;
  }
  void didAttachWithIME() override { journal.push_back(name_ + " attached"); }
  void didDetachWithIME() override { journal.push_back(name_ + " detached"); }
  void insertText(const char* text, int length) override {
    // Length decides how much is noted: "hi!" with length 2 becomes "hi".
    journal.push_back(name_ + " insert " + std::string(text, length));
  }
  void deleteBackward() override { journal.push_back(name_ + " delete"); }
  void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override {
    journal.push_back(name_ + " willShow " + std::to_string(int(info.end.size.height)));
  }
  void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { journal.push_back(name_ + " didHide"); }

 private:
  std::string name_;
  bool canAttach_;
};

class IMEDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  CCIMEDispatcher* ime() { return CCIMEDispatcher::sharedDispatcher(); }
};

TEST_F(IMEDispatcherTest, DefaultDelegateNeverAttaches) {
  CCIMEDelegate plain;
  // Construction alone registers a delegate; attaching still needs a canAttachWithIME override
  // that answers true, as in Recorder.
  EXPECT_TRUE(ime()->isRegistered(&plain));
  EXPECT_FALSE(plain.attachWithIME());
  EXPECT_EQ(ime()->attachedDelegate(), nullptr);
}

TEST_F(IMEDispatcherTest, TextReachesTheAttachedDelegateOnly) {
  Recorder a("a"), b("b");
  ASSERT_TRUE(a.attachWithIME());
  journal.clear();
  ime()->dispatchInsertText("hi!", 2);
  // Zero length and null text must be dropped before the delegate is called, so three inserts
  // leave one journal entry.
  ime()->dispatchInsertText("x", 0);
  ime()->dispatchInsertText(nullptr, 3);
  ime()->dispatchDeleteBackward();
  EXPECT_EQ(journal, (std::vector<std::string>{"a insert hi", "a delete"}));
  EXPECT_TRUE(a.detachWithIME());
}

TEST_F(IMEDispatcherTest, RefusingToDetachKeepsTheFirstWithoutAskingTheSecond) {
  Recorder a("a", true, false), b("b");
  ASSERT_TRUE(a.attachWithIME());
  journal.clear();
  EXPECT_FALSE(b.attachWithIME());
  // The attached delegate is asked first, and its refusal ends the attempt before b is asked.
  EXPECT_EQ(journal, (std::vector<std::string>{"a canDetach"}));
  EXPECT_EQ(ime()->attachedDelegate(), &a);
  a.canDetach_ = true;
  journal.clear();
  EXPECT_TRUE(b.attachWithIME());
  // Both questions come before either notification, so nobody is told of a change that could still
  // be refused.
  EXPECT_EQ(journal, (std::vector<std::string>{"a canDetach", "b canAttach", "a detached", "b attached"}));
  EXPECT_TRUE(b.detachWithIME());
}

TEST_F(IMEDispatcherTest, ReattachingRunsAFullDetachAndAttach) {
  Recorder a("a");
  ASSERT_TRUE(a.attachWithIME());
  journal.clear();
  EXPECT_TRUE(a.attachWithIME());
  EXPECT_EQ(journal, (std::vector<std::string>{"a canDetach", "a canAttach", "a detached", "a attached"}));
  EXPECT_TRUE(a.detachWithIME());
  EXPECT_FALSE(a.detachWithIME());
}

TEST_F(IMEDispatcherTest, DestroyingTheAttachedDelegateDropsLaterText) {
  {
    Recorder a("a");
    ASSERT_TRUE(a.attachWithIME());
  }
  journal.clear();
  // Destruction has to clear the attached pointer, or the dispatches below would call a dead
  // object.
  EXPECT_EQ(ime()->attachedDelegate(), nullptr);
  ime()->dispatchInsertText("lost", 4);
  ime()->dispatchDeleteBackward();
  EXPECT_TRUE(journal.empty());
}

TEST_F(IMEDispatcherTest, KeyboardNotificationsReachEveryoneNewestFirst) {
  Recorder a("a"), b("b"), c("c");
  CCIMEKeyboardNotificationInfo info;
  info.end = CCRect(0, 0, 320, 216);
  ime()->dispatchKeyboardWillShow(info);
  ime()->dispatchKeyboardDidHide(info);
  EXPECT_EQ(journal, (std::vector<std::string>{"c willShow 216", "b willShow 216", "a willShow 216", "c didHide",
                                               "b didHide", "a didHide"}));
}

TEST_F(IMEDispatcherTest, DelegateDestroyedDuringANotificationIsSkipped) {
  // Registration order is late, killer, first. The newest-first walk therefore reaches killer
  // before late, and must not call the deleted object afterwards.
  auto* late = new Recorder("late");
  class Killer : public CCIMEDelegate {
   public:
    Recorder** victim;
    void keyboardDidShow(CCIMEKeyboardNotificationInfo&) override {
      delete *victim;
      *victim = nullptr;
    }
  } killer;
  killer.victim = &late;
  Recorder first("first");
  CCIMEKeyboardNotificationInfo info;
  ime()->dispatchKeyboardDidShow(info);
  EXPECT_EQ(late, nullptr);
  ime()->dispatchKeyboardWillShow(info);
  // The height is 0 because info.end was left at its default.
  EXPECT_EQ(journal, (std::vector<std::string>{"first willShow 0"}));
}

}  // namespace
}  // namespace cocos2d::testing
