/*
 * Checks how a control passes events to native targets and script handlers, when it gives handler
 * ids back, and how its flags and state relate; the colour and rectangle helpers are tested at the
 * end. Native targets and the recording script engine write into one string, so the order of calls
 * between the two kinds can be compared as text. The fixture owns one reference to the control,
 * and a test that gives it up early must set the pointer to null before teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/controls/CCControl.h"
#include "extensions/controls/CCControlUtils.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

// Appends its name and the event's number to a log it doesn't own, which has to outlive it. Two
// methods with the same signature let a test register two different actions on one target and tell
// them apart.
class Journal : public CCObject {
 public:
  explicit Journal(std::string name, std::string* log) : name_(std::move(name)), log_(log) {}
  void heard(CCObject* sender, CCControlEvent event) {
    (void)sender;
    *log_ += name_ + ":" + std::to_string(event) + " ";
  }
  void other(CCObject* sender, CCControlEvent event) {
    (void)sender;
    *log_ += name_ + "-other:" + std::to_string(event) + " ";
  }

 private:
  std::string name_;
  std::string* log_;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Objects created as autoreleased in a test live until TearDown pops this pool. The control is
    // made with new and so stays alive on the fixture's own reference.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    control = new CCControl();
    ASSERT_TRUE(control->init());
    // Script handlers report into the same log as the native targets.
    script->reply = [this](const RecordedScriptCall& call) {
      // The member is read when the call arrives, not when the lambda is made. Once a test has set
      // it to null, the argument is logged as '?'.
      if (call.operation == "dispatchEvent")
        log += "script" + std::to_string(call.handler) + "('" + call.text + "'," +
               (call.argument == control ? "control" : "?") + ") ";
      return 0;
    };
  }
  void TearDown() override {
    // Null means that the test has already given up the fixture's reference, and a second release
    // would be one too many.
    if (control != nullptr) control->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  ScopedRecordingScriptEngine script;
  std::string log;
  Journal a{"a", &log};
  Journal b{"b", &log};
  CCControl* control = nullptr;
};

TEST_F(ControlTest, TargetsRunInOrderThenTheScriptHandlerOfTheEvent) {
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::heard), CCControlEventTouchUpInside);
  control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Journal::heard), CCControlEventTouchUpInside);
  control->addHandleOfControlEvent(7, CCControlEventTouchUpInside);
  control->sendActionsForControlEvents(CCControlEventTouchUpInside);
  EXPECT_EQ(log, "a:32 b:32 script7('',control) ");

  log.clear();
  control->sendActionsForControlEvents(0);
  control->sendActionsForControlEvents(1u << 9 | 1u << 12);
  EXPECT_EQ(log, "") << "0 and bits above 8 do nothing";
}

// Native targets are stored per bit, script handlers under the whole mask they were registered
// with. Sending 32 therefore misses the handler kept under 96, while sending 96 (32 and 64) runs
// the targets of the lower bit, the handler, then the same for the higher bit.
TEST_F(ControlTest, HandlerUnderACombinedKeyRunsOncePerSetBit) {
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::heard),
                                               CCControlEventTouchUpInside | CCControlEventTouchUpOutside);
  control->addHandleOfControlEvent(9, 96);
  control->sendActionsForControlEvents(CCControlEventTouchUpInside);
  EXPECT_EQ(log, "a:32 ");
  log.clear();
  control->sendActionsForControlEvents(96);
  EXPECT_EQ(log, "a:32 script9('',control) a:64 script9('',control) ");
}

TEST_F(ControlTest, RemovingByTargetOrEverythingEmptiesTheEvent) {
  const CCControlEvent down = CCControlEventTouchDown;
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::heard), down);
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::other), down);
  control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Journal::heard), down);
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::heard), down);
  // A null action matches whichever action the target has. Of a, a-other, b, a this leaves b; the
  // first two are adjacent, where a loop that removes while it steps forward could skip one.
  control->removeTargetWithActionForControlEvents(&a, nullptr, down);
  control->sendActionsForControlEvents(down);
  EXPECT_EQ(log, "b:1 ") << "every pair of the target goes, also neighbours";

  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::other), down);
  control->removeTargetWithActionForControlEvents(nullptr, cccontrol_selector(Journal::heard), down);
  log.clear();
  control->sendActionsForControlEvents(down);
  EXPECT_EQ(log, "a-other:1 ");

  control->removeTargetWithActionForControlEvents(nullptr, nullptr, down);
  log.clear();
  control->sendActionsForControlEvents(down);
  EXPECT_EQ(log, "");
  // No target was added for this event, so there is nothing to remove; the call must simply
  // return.
  control->removeTargetWithActionForControlEvents(&a, nullptr, CCControlEventValueChanged);
}

TEST_F(ControlTest, DroppedHandlerIdsAreReleasedOnceUnlessStillHeld) {
  control->addHandleOfControlEvent(11, CCControlEventTouchUpInside);
  control->addHandleOfControlEvent(12, CCControlEventTouchUpInside);
  EXPECT_EQ(script->releasedHandlers(), std::vector<int>{11}) << "replaced";
  control->sendActionsForControlEvents(CCControlEventTouchUpInside);
  EXPECT_EQ(log, "script12('',control) ");

  // Id 12 is now held under two keys, so taking it from one must not release it yet.
  control->addHandleOfControlEvent(12, CCControlEventTouchDown);
  control->removeHandleOfControlEvent(CCControlEventTouchUpInside);
  EXPECT_EQ(script->releasedHandlers(), std::vector<int>{11}) << "another key still holds 12";
  control->removeHandleOfControlEvent(CCControlEventTouchUpInside);

  control->addHandleOfControlEvent(13, CCControlEventTouchCancel);
  control->addHandleOfControlEvent(13, CCControlEventValueChanged);
  control->release();
  // The release above dropped the last reference; null keeps TearDown from repeating it.
  control = nullptr;
  EXPECT_EQ(script->releasedHandlers(), (std::vector<int>{11, 12, 13})) << "each id once at destruction";
}

// Drops the last reference to the control that calls it.
class Dropper : public CCObject {
 public:
  // Points at the fixture's pointer, so that dropping the reference can also clear it.
  CCControl** control = nullptr;
  void drop(CCObject* sender, CCControlEvent event) {
    (void)event;
    sender->release();
    *control = nullptr;
  }
};

// The drop happens during the first of two events, yet the second still reaches its target and
// handler. The control has to keep itself alive until sending ends, and releases handler 5 when it
// is destroyed.
TEST_F(ControlTest, TargetMayDropTheLastReferenceWhileEventsAreSent) {
  Dropper dropper;
  dropper.control = &control;
  control->addTargetWithActionForControlEvents(&dropper, cccontrol_selector(Dropper::drop), CCControlEventTouchDown);
  control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Journal::heard), CCControlEventTouchUpInside);
  control->addHandleOfControlEvent(5, CCControlEventTouchDown | CCControlEventTouchUpInside);
  control->sendActionsForControlEvents(CCControlEventTouchDown | CCControlEventTouchUpInside);
  EXPECT_EQ(control, nullptr);
  EXPECT_EQ(log, "script5('',?) a:32 script5('',?) ") << "the send finishes before the control goes";
  EXPECT_EQ(script->releasedHandlers(), std::vector<int>{5});
}

TEST_F(ControlTest, FlagsAndState) {
  EXPECT_EQ(control->getState(), unsigned(CCControlStateNormal));
  EXPECT_TRUE(control->isEnabled());
  EXPECT_TRUE(control->isCascadeColorEnabled());
  EXPECT_TRUE(control->isCascadeOpacityEnabled());
  control->setHighlighted(true);
  control->setEnabled(false);
  EXPECT_EQ(control->getState(), unsigned(CCControlStateDisabled));
  control->setEnabled(true);
  EXPECT_EQ(control->getState(), unsigned(CCControlStateNormal));
  EXPECT_TRUE(control->isHighlighted()) << "only setEnabled changes the state";

  EXPECT_TRUE(control->hasVisibleParents());
  CCNode* root = CCNode::create();
  CCNode* middle = CCNode::create();
  root->addChild(middle);
  middle->addChild(control);
  EXPECT_TRUE(control->hasVisibleParents());
  // The hidden node is two levels up and the direct parent still visible, so the whole chain has
  // to be walked.
  root->setVisible(false);
  EXPECT_FALSE(control->hasVisibleParents());
  root->removeAllChildren();
}

TEST(ControlUtils, HueSaturationValueFromRGB) {
  struct Case {
    RGBA in;
    HSV want;
  };
  const Case cases[] = {{{1, 0, 0, 1}, {0, 1, 1}},
                        {{0, 1, 0, 1}, {120, 1, 1}},
                        {{0, 0, 1, 1}, {240, 1, 1}},
                        {{1, 0, 1, 1}, {300, 1, 1}},
                        {{0, 0, 0, 1}, {-1, 0, 0}}};
  for (const Case& c : cases) {
    const HSV got = CCControlUtils::HSVfromRGB(c.in);
    EXPECT_DOUBLE_EQ(got.h, c.want.h) << c.in.r << c.in.g << c.in.b;
    EXPECT_DOUBLE_EQ(got.s, c.want.s);
    EXPECT_DOUBLE_EQ(got.v, c.want.v);
  }
  // Grey has equal channels, which leaves the hue as 0 / 0. NaN equals nothing, itself included,
  // so this case can't go in the table above.
  const HSV grey = CCControlUtils::HSVfromRGB({0.5, 0.5, 0.5, 1});
  EXPECT_TRUE(std::isnan(grey.h));
  EXPECT_EQ(grey.s, 0);
}

TEST(ControlUtils, RGBFromHueSaturationValue) {
  struct Case {
    HSV in;
    RGBA want;
  };
  // Hue 360 counts as 0. With zero saturation, NaN as the hue gives the grey while a real hue
  // gives black, so the NaN from HSVfromRGB must be kept for a grey to survive the round trip.
  // Results aren't clamped: -90 / 60 is -1.5, truncated to -1 with -0.5 over, and blue becomes 1 +
  // 0.5 = 1.5.
  const Case cases[] = {{{360, 1, 1}, {1, 0, 0, 1}},         {{0, 1, 1}, {1, 0, 0, 1}},
                        {{120, 1, 1}, {0, 1, 0, 1}},         {{42, 0, 0.5}, {0, 0, 0, 1}},
                        {{NAN, 0, 0.5}, {0.5, 0.5, 0.5, 1}}, {{-90, 1, 1}, {1, 0, 1.5, 1}}};
  for (const Case& c : cases) {
    const RGBA got = CCControlUtils::RGBfromHSV(c.in);
    EXPECT_DOUBLE_EQ(got.r, c.want.r) << c.in.h;
    EXPECT_DOUBLE_EQ(got.g, c.want.g) << c.in.h;
    EXPECT_DOUBLE_EQ(got.b, c.want.b) << c.in.h;
    EXPECT_DOUBLE_EQ(got.a, 1) << c.in.h;
  }
}

TEST(ControlUtils, RectUnionAndMissingFrame) {
  // The union runs to x 5 + 10 = 15 and y 20 + 10 = 30, and covers the gap between the two
  // rectangles.
  const CCRect both = CCControlUtils::CCRectUnion(CCRect(0, 0, 10, 10), CCRect(5, 20, 10, 10));
  EXPECT_TRUE(both.equals(CCRect(0, 0, 15, 30)));
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCNode* target = CCNode::create();
  EXPECT_EQ(CCControlUtils::addSpriteToTargetWithPosAndAnchor("no-such-frame", target, CCPoint(), CCPoint()), nullptr);
  EXPECT_EQ(target->getChildrenCount(), 0u);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

}  // namespace
