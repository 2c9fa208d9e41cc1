/*
 * Checks how key frames put values on a node and how playback reaches them, at two levels. Some
 * tests bind a timeline straight to a node and move it by frame index, while others build an
 * action, start it on a node tree so that timelines find their nodes by action tag, and then step
 * time through it. Small builder functions make the key frames, timelines and tagged nodes. Two
 * test doubles record what playback does: one counts entries into a key frame, the other logs
 * frame events. The fixture supplies the engine and empties the shared caches, so tests do not see
 * one another's images.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/studio/WidgetImages.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/Timeline.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace cocostudio::timeline {
namespace {

using namespace cocos2d;

// A sixtieth of a second, which is one timeline frame at speed 1: twelve steps from frame 0 give
// frame 12.
constexpr float kStep = 1.0f / 60;

// Counts how often the timeline enters it and keeps the last percent applied.
class CountingFrame : public Frame {
 public:
  static CountingFrame* create(unsigned int index) {
    // The new object starts with one reference and autorelease hands that to the pool. A frame
    // that must outlive the pool therefore needs another owner, such as the timeline it is added
    // to.
    auto* frame = new CountingFrame();
    frame->setFrameIndex(index);
    frame->autorelease();
    return frame;
  }
  void enter(Frame* nextFrame) override {
    (void)nextFrame;
    ++entered;
  }
  void apply(float percent) override { lastPercent = percent; }
  // Copies the index alone; the counters of the clone start afresh.
  Frame* clone() override { return create(getFrameIndex()); }

  int entered = 0;
  // Lies outside the 0 to 1 range of a percent, so a frame that was never applied can be told from
  // one applied with 0.
  float lastPercent = -1;
};

// Target for the action's event callback, which is why it derives from CCObject. It can also
// remove a timeline from inside the callback.
class EventRecorder : public CCObject {
 public:
  void onFrameEvent(Frame* frame) {
    auto* event = dynamic_cast<EventFrame*>(frame);
    // A frame of another type is logged as "?", so an unexpected caller shows up in the comparison
    // instead of crashing the test.
    events.push_back(event != nullptr ? event->getEvent() : "?");
    // The event is logged before the removal, so the log is complete even when the removed
    // timeline is the one that raised it. The cast is unchecked: removeWhat must really point to a
    // Timeline.
    if (removeOnEvent != nullptr) removeOnEvent->removeTimeline(static_cast<Timeline*>(removeWhat));
  }
  std::vector<std::string> events;
  ActionTimeline* removeOnEvent = nullptr;
  CCObject* removeWhat = nullptr;
};

// Works for a frame type T that has a static create(). Values the caller does not set afterwards
// keep the defaults of T, and some tests rely on those.
template <typename T>
T* frameAt(unsigned int index, bool tween = true) {
  T* frame = T::create();
  frame->setFrameIndex(index);
  frame->setTween(tween);
  return frame;
}

PositionFrame* positionAt(unsigned int index, float x, float y, bool tween = true) {
  PositionFrame* frame = frameAt<PositionFrame>(index, tween);
  frame->setPosition(CCPoint(x, y));
  return frame;
}

EventFrame* eventAt(unsigned int index, const char* name) {
  EventFrame* frame = frameAt<EventFrame>(index);
  frame->setEvent(name);
  return frame;
}

// Frames are added in the order given, and the tests list them by ascending index. The tag matters
// only when an action binds the timeline; tests that call setNode themselves pass an arbitrary
// one.
Timeline* timelineOf(int tag, std::initializer_list<Frame*> frames) {
  Timeline* timeline = Timeline::create();
  timeline->setActionTag(tag);
  for (Frame* frame : frames) timeline->addFrame(frame);
  return timeline;
}

CCNode* taggedNode(int actionTag) {
  CCNode* node = CCNode::create();
  // The action tag travels in the user object, not in the node's own tag, and startWithTarget
  // matches timelines against it.
  node->setUserObject(TimelineActionData::create(actionTag));
  return node;
}

class Timelines : public cocos2d::testing::EngineTest {
 protected:
  Timelines() : EngineTest(16, 16) {}

  void TearDown() override {
    // Both caches are process-wide singletons, so a "pic.png" left in them could be found by a
    // later test. They go before the engine is torn down, sprite frames first because these hold
    // references to textures.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    EngineTest::TearDown();
  }

  // An action of that duration over one root bound to the timelines by tag 1.
  ActionTimeline* actionOn(CCNode* root, int duration, std::initializer_list<Frame*> frames) {
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(duration);
    // Added before the start, because starting is what walks the tree and binds timelines to
    // nodes. The tagged node may be the root or a descendant of it.
    action->addTimeline(timelineOf(1, frames));
    action->startWithTarget(root);
    return action;
  }
};

TEST_F(Timelines, PositionAndColourTweenLinearlyAndTruncate) {
  CCSprite* sprite = CCSprite::create();
  ColorFrame* from = frameAt<ColorFrame>(0);
  from->setAlpha(0);
  ColorFrame* to = frameAt<ColorFrame>(10);
  to->setAlpha(255);
  Timeline* colours = timelineOf(0, {from, to});
  Timeline* positions = timelineOf(0, {positionAt(0, 0, 0), positionAt(10, 100, 50)});
  colours->setNode(sprite);
  positions->setNode(sprite);

  // Frame 5 of a span of 10 gives percent 0.5: x is 50, y is 25, and alpha 127.5 is cut to 127
  // rather than rounded to 128.
  positions->gotoFrame(5);
  colours->gotoFrame(5);
  EXPECT_FLOAT_EQ(sprite->getPositionX(), 50);
  EXPECT_FLOAT_EQ(sprite->getPositionY(), 25);
  EXPECT_EQ(sprite->getOpacity(), 127);

  // The colour is set on every frame of the span, though only alpha changes.
  sprite->setColor(ccc3(1, 2, 3));
  // Percent 0.6 gives alpha 255 * 0.6 = 153. Neither key frame was given a colour, so the 255
  // expected below is their default, written over the 1, 2, 3 set just before.
  colours->gotoFrame(6);
  EXPECT_EQ(sprite->getColor().r, 255);
  EXPECT_EQ(sprite->getColor().b, 255);
  EXPECT_EQ(sprite->getOpacity(), 153);
}

TEST_F(Timelines, WithoutTweenTheValueIsSetOnceOnEntering) {
  CCNode* node = CCNode::create();
  Timeline* timeline = timelineOf(0, {positionAt(0, 10, 20, false), positionAt(10, 100, 50, false)});
  timeline->setNode(node);
  timeline->gotoFrame(5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  // Moves the node behind the timeline's back. Frame 6 is still in the span entered at frame 5, so
  // 7 must survive; frame 10 enters the second key frame and writes 100.
  node->setPosition(CCPoint(7, 7));
  timeline->gotoFrame(6);
  EXPECT_FLOAT_EQ(node->getPositionX(), 7);
  timeline->gotoFrame(10);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(Timelines, ScaleSkewRotationAndTheirRotationSkewSibling) {
  CCNode* node = CCNode::create();
  ScaleFrame* scale = frameAt<ScaleFrame>(0);
  scale->setScaleX(1);
  scale->setScaleY(2);
  ScaleFrame* scaleEnd = frameAt<ScaleFrame>(4);
  scaleEnd->setScaleX(3);
  scaleEnd->setScaleY(2);
  RotationSkewFrame* turn = frameAt<RotationSkewFrame>(0);
  RotationSkewFrame* turnEnd = frameAt<RotationSkewFrame>(4);
  // At frame 1 of 4 the percent is 0.25, so these skews become rotations of 10 and 20. The plain
  // rotation timeline would leave 90 * 0.25 = 22.5 on both axes, which shows that the later
  // timeline overwrote it.
  turnEnd->setSkewX(40);
  turnEnd->setSkewY(80);
  SkewFrame* skew = frameAt<SkewFrame>(0);
  SkewFrame* skewEnd = frameAt<SkewFrame>(4);
  skewEnd->setSkewY(8);
  RotationFrame* rotation = frameAt<RotationFrame>(0);
  RotationFrame* rotationEnd = frameAt<RotationFrame>(4);
  rotationEnd->setRotation(90);
  // Rotation sets both rotations: the rotation-skew timeline comes after it.
  for (Timeline* timeline : {timelineOf(0, {scale, scaleEnd}), timelineOf(0, {rotation, rotationEnd}),
                             timelineOf(0, {turn, turnEnd}), timelineOf(0, {skew, skewEnd})}) {
    timeline->setNode(node);
    // Runs one timeline before the next is bound, so the list order decides which one writes a
    // shared property last.
    timeline->gotoFrame(1);
  }
  EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(node->getScaleY(), 2);
  EXPECT_FLOAT_EQ(node->getRotationX(), 10);
  EXPECT_FLOAT_EQ(node->getRotationY(), 20);
  EXPECT_FLOAT_EQ(node->getSkewX(), 0);
  EXPECT_FLOAT_EQ(node->getSkewY(), 2);
}

TEST_F(Timelines, KeyFramesWithoutTweenSetVisibilityAnchorAndZOrder) {
  CCNode* node = CCNode::create();
  VisibleFrame* hidden = frameAt<VisibleFrame>(0);
  hidden->setVisible(false);
  AnchorPointFrame* anchor = frameAt<AnchorPointFrame>(0);
  anchor->setAnchorPoint(CCPoint(0, 1));
  ZOrderFrame* zOrder = frameAt<ZOrderFrame>(0);
  zOrder->setZOrder(7);
  // The list type is spelled out because three different pointer types give the compiler no common
  // element type to deduce.
  for (Frame* frame : std::initializer_list<Frame*>{hidden, anchor, zOrder}) {
    Timeline* timeline = timelineOf(0, {frame});
    timeline->setNode(node);
    // Frame 3 lies past the sole key frame, which is still entered and sets its value.
    timeline->gotoFrame(3);
  }
  EXPECT_FALSE(node->isVisible());
  EXPECT_FLOAT_EQ(node->getAnchorPoint().y, 1);
  EXPECT_EQ(node->getZOrder(), 7);
}

TEST_F(Timelines, TextureFramesPreferTheSpriteFrameCacheAndLeaveOtherNodesAlone) {
  cocos2d::testing::ScratchFolder folder;
  // The search paths belong to a shared object, so they are kept here and put back at the end of
  // the test.
  const std::vector<std::string> savedPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
  CCFileUtils::sharedFileUtils()->setSearchPaths({folder.path("")});
  // The file is 4 by 4, while the sprite frame cached under the same name is 2 by 2 with its own
  // texture. Comparing texture pointers below tells which of the two was used.
  cocos2d::testing::writeSolidImage(folder, "pic.png", 4, 4);
  cocos2d::testing::writeSolidImage(folder, "other.png", 6, 2);
  cocos2d::testing::SolidImage pixels(2, 2, 255, 0, 0);
  auto* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithImage(&pixels));
  texture->autorelease();
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 2, 2)), "pic.png");

  CCSprite* sprite = CCSprite::create();
  CCNode* plain = CCNode::create();
  for (const char* name : {"pic.png", "other.png"}) {
    // The plain node goes first: a texture frame bound to something other than a sprite must do
    // nothing, neither fail nor add a child.
    for (CCNode* node : {plain, static_cast<CCNode*>(sprite)}) {
      TextureFrame* frame = frameAt<TextureFrame>(0);
      frame->setTextureName(name);
      timelineOf(0, {frame})->setNode(node);
      frame->getTimeline()->gotoFrame(0);
    }
    // Checked before the second name replaces the texture. "other.png" is not in the cache, so it
    // must come from the file, which is where the final width of 6 comes from.
    if (std::string(name) == "pic.png") {
      EXPECT_EQ(sprite->getTexture(), texture);
    }
  }
  EXPECT_FLOAT_EQ(sprite->getContentSize().width, 6);
  EXPECT_EQ(plain->getChildrenCount(), 0u);
  CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths);
}

TEST_F(Timelines, ClonesKeepValuesIndexAndTweenButNotTheBetweenValues) {
  CCNode* node = CCNode::create();
  PositionFrame* start = positionAt(3, 10, 20, false);
  Timeline* timeline = timelineOf(4, {start, positionAt(9, 40, 20)});
  timeline->setNode(node);
  // Enters the first key frame, so the clone below is taken from one that already has a timeline
  // and a node; neither may be carried over.
  timeline->gotoFrame(4);

  auto* copy = static_cast<PositionFrame*>(start->clone());
  EXPECT_EQ(copy->getFrameIndex(), 3u);
  EXPECT_FALSE(copy->isTween());
  EXPECT_FLOAT_EQ(copy->getX(), 10);
  EXPECT_EQ(copy->getTimeline(), nullptr);
  EXPECT_EQ(copy->getNode(), nullptr);

  PositionFrame* tweened = positionAt(0, 0, 0);
  timelineOf(0, {tweened, positionAt(10, 100, 0)})->setNode(node);
  tweened->getTimeline()->gotoFrame(0);
  auto* tweenedCopy = static_cast<PositionFrame*>(tweened->clone());
  // The copy gets a node so that a missing one cannot be the reason why apply moves nothing. The
  // original, entered with a distance of 100 to cover, would put x at 50; the copy was never
  // entered and has no distance, so x stays 5.
  tweenedCopy->setNode(node);
  node->setPosition(CCPoint(5, 5));
  tweenedCopy->apply(0.5f);
  EXPECT_FLOAT_EQ(node->getPositionX(), 5);

  Timeline* timelineCopy = timeline->clone();
  EXPECT_EQ(timelineCopy->getActionTag(), 4);
  EXPECT_EQ(timelineCopy->getFrames()->count(), 2u);
  EXPECT_EQ(timelineCopy->getNode(), nullptr);
}

TEST_F(Timelines, JumpsFindSpansAndReenterTheFirstKeyFrameGoingBack) {
  CountingFrame* first = CountingFrame::create(10);
  CountingFrame* middle = CountingFrame::create(20);
  CountingFrame* last = CountingFrame::create(30);
  Timeline* timeline = timelineOf(0, {first, middle, last});

  // Jumps straight into the span from 20 to 30, halfway, without passing through the first key
  // frame.
  timeline->gotoFrame(25);
  EXPECT_EQ(middle->entered, 1);
  EXPECT_FLOAT_EQ(middle->lastPercent, 0.5f);

  // Frame 5 comes before the first key frame, which is entered all the same so that its values
  // hold during the lead-in. Going on to 3 stays in the lead-in and does not enter again, but 12
  // starts the frame's own span and does.
  timeline->gotoFrame(5);
  EXPECT_EQ(first->entered, 1);
  EXPECT_EQ(timeline->getCurrentKeyFrameIndex(), 0);
  EXPECT_EQ(timeline->getBetweenDuration(), 10);
  timeline->gotoFrame(3);
  EXPECT_EQ(first->entered, 1);
  timeline->gotoFrame(12);
  EXPECT_EQ(first->entered, 2);

  // Past the last key frame there is nothing to tween towards: the duration is 0 and the percent
  // stays 0 instead of coming from a division by that duration.
  timeline->gotoFrame(40);
  EXPECT_EQ(last->entered, 1);
  EXPECT_EQ(timeline->getBetweenDuration(), 0);
  EXPECT_FLOAT_EQ(last->lastPercent, 0);
}

// The last key frame spans no frames: each step at or after it (frames 10 to
// 15, six a pass) enters it again.
TEST_F(Timelines, PlaybackEntersMiddleKeyFramesOncePerPassAndTheLastOnEveryStepAtOrAfterIt) {
  CountingFrame* first = CountingFrame::create(0);
  CountingFrame* middle = CountingFrame::create(5);
  CountingFrame* last = CountingFrame::create(10);
  Timeline* timeline = timelineOf(0, {first, middle, last});
  for (int pass = 0; pass < 2; ++pass) {
    // Falling from 15 back to 1 begins the second pass, which enters the first key frame a second
    // time.
    for (int frame = 1; frame <= 15; ++frame) timeline->stepToFrame(frame);
  }
  EXPECT_EQ(first->entered, 2);
  EXPECT_EQ(middle->entered, 2);
  EXPECT_EQ(last->entered, 12);
}

// Entered again, the last key frame sets its values again: what moved the
// node after it was reached is undone on the next step while playing.
TEST_F(Timelines, TheLastKeyFrameSetsItsValuesAgainOnEveryStepUntilTheEnd) {
  CCNode* root = taggedNode(1);
  ActionTimeline* action = actionOn(root, 20, {positionAt(0, 0, 0, false), positionAt(10, 100, 0, false)});
  action->gotoFrameAndPlay(0, false);
  // Step 10 reaches the last key frame; steps 11 and 12 enter it again. The node is then moved by
  // hand, and step 13 puts it back.
  for (int i = 0; i < 12; ++i) action->step(kStep);
  EXPECT_EQ(action->getCurrentFrame(), 12);
  root->setPosition(CCPoint(5, 5));
  action->step(kStep);
  EXPECT_FLOAT_EQ(root->getPositionX(), 100);
  EXPECT_FLOAT_EQ(root->getPositionY(), 0);

  // Past its end frame the action no longer plays and sets nothing.
  for (int i = 0; i < 20; ++i) action->step(kStep);
  // Thirteen steps and twenty more run well past the duration of 20.
  EXPECT_FALSE(action->isPlaying());
  root->setPosition(CCPoint(5, 5));
  action->step(kStep);
  EXPECT_FLOAT_EQ(root->getPositionX(), 5);
}

TEST_F(Timelines, SpeedTwoAdvancesTwoFramesPerStep) {
  CCNode* root = taggedNode(1);
  ActionTimeline* action = actionOn(root, 60, {positionAt(0, 0, 0), positionAt(60, 60, 0)});
  // The position grows by one unit per frame, so x equals the frame number: two steps at double
  // speed give 4.
  action->setTimeSpeed(2);
  action->gotoFrameAndPlay(0);
  action->step(kStep);
  EXPECT_EQ(action->getCurrentFrame(), 2);
  action->step(kStep);
  EXPECT_EQ(action->getCurrentFrame(), 4);
  EXPECT_FLOAT_EQ(root->getPositionX(), 4);
}

// Frame 61 is reached in both modes. The next step either wraps to frame 1, not 0, or stops
// playback with the frame number left at 61.
TEST_F(Timelines, DurationSixtyWrapsWhenLoopingAndHoldsOtherwise) {
  struct Case {
    bool loop;
    int frameAfter62Steps;
    bool playing;
  };
  for (auto [loop, frameAfter, playing] : {Case{true, 1, true}, {false, 61, false}}) {
    CCNode* root = taggedNode(1);
    ActionTimeline* action = actionOn(root, 60, {positionAt(0, 0, 0), positionAt(60, 60, 0)});
    action->gotoFrameAndPlay(0, loop);
    for (int i = 0; i < 61; ++i) action->step(kStep);
    EXPECT_EQ(action->getCurrentFrame(), 61) << loop;
    action->step(kStep);
    EXPECT_EQ(action->getCurrentFrame(), frameAfter) << loop;
    EXPECT_EQ(action->isPlaying(), playing) << loop;
    // When playback stops, the time is set back to the end, 60 frames' worth, although the current
    // frame still reads 61.
    if (!loop) {
      EXPECT_DOUBLE_EQ(action->getTime(), 60.0 * static_cast<double>(kStep));
    }
    EXPECT_FALSE(action->isDone());
  }
}

TEST_F(Timelines, SetCurrentFrameAcceptsTheWholeRangeFromStartToEnd) {
  struct Case {
    int index;
    int current;
  };
  for (auto [index, current] : {Case{9, 15}, {10, 10}, {14, 14}, {20, 20}, {21, 15}}) {
    ActionTimeline* action = ActionTimeline::create();
    // Plays from 10 to 20, starting at 15. Both ends are accepted as the current frame, while 9
    // and 21 are ignored and leave 15 in place.
    action->gotoFrameAndPlay(10, 20, 15, false);
    action->setCurrentFrame(index);
    EXPECT_EQ(action->getCurrentFrame(), current) << index;
  }
}

std::vector<std::string> repeated(const std::string& name, size_t times) {
  return std::vector<std::string>(times, name);
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A looping action of duration 60 stepped 122 times plays frames 1 to 61
// twice (the play itself goes to frame 0). A middle event frame fires once a
// pass; the last fires on every step at or after its index.
TEST_F(Timelines, FrameEventsFireOncePerPassInTheMiddleAndOnEveryStepOnTheLastKeyFrame) {
  // With keys at 0 and 30, "e0" fires when play goes to frame 0, then "e30" on frames 30 to 61,
  // which is 32 times; the wrap to frame 1 starts the same again. With the sole key at 0, that key
  // is also the last one, so it fires once on play and on each of the 122 steps.
  struct Case {
    std::vector<unsigned int> indices;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{0, 30}, joined({{"e0"}, repeated("e30", 32), {"e0"}, repeated("e30", 32)})},
      {{0}, repeated("e0", 1 + 122)},
  };
  for (const Case& c : cases) {
    EventRecorder recorder;
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(1);
    for (unsigned int index : c.indices) timeline->addFrame(eventAt(index, ("e" + std::to_string(index)).c_str()));
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(60);
    action->addTimeline(timeline);
    action->startWithTarget(taggedNode(1));
    // Set before play, because gotoFrameAndPlay itself enters frame 0 and raises the first event.
    action->setFrameEventCallFunc(&recorder, frameEvent_selector(EventRecorder::onFrameEvent));
    action->gotoFrameAndPlay(0, true);
    for (int i = 0; i < 122; ++i) action->step(kStep);
    EXPECT_EQ(recorder.events, c.expected) << c.indices.size();

    action->clearFrameEventCallFunc();
    // Enters the key at 0 again, but with the callback cleared the log must not grow.
    action->gotoFrame(0);
    EXPECT_EQ(recorder.events.size(), c.expected.size());
  }
}

TEST_F(Timelines, StartBindsTimelinesDepthFirstByActionTagTheLastNodeWinning) {
  CCNode* root = taggedNode(1);
  CCNode* first = taggedNode(2);
  CCNode* grandchild = taggedNode(3);
  CCNode* second = taggedNode(2);
  // Has no user object at all, so the walk over the tree has to cope with a node without action
  // data.
  CCNode* untagged = CCNode::create();
  root->addChild(first);
  first->addChild(grandchild);
  root->addChild(second);
  root->addChild(untagged);

  Timeline* two = timelineOf(2, {positionAt(0, 1, 1)});
  Timeline* three = timelineOf(3, {positionAt(0, 1, 1)});
  Timeline* nine = timelineOf(9, {positionAt(0, 1, 1)});
  ActionTimeline* action = ActionTimeline::create();
  for (Timeline* timeline : {two, three, nine}) action->addTimeline(timeline);
  // Adding a timeline a second time changes nothing, hence the count of 3.
  action->addTimeline(two);
  EXPECT_EQ(action->getTimelines()->count(), 3u);

  action->startWithTarget(root);
  // The walk visits root, first, grandchild, second. Both first and second carry tag 2, and the
  // later visit overwrites the earlier binding.
  EXPECT_EQ(two->getNode(), second);
  EXPECT_EQ(three->getNode(), grandchild);
  EXPECT_EQ(nine->getNode(), nullptr);
  // No node has tag 9, so this timeline stays unbound, and moving it must not touch a null node.
  nine->gotoFrame(0);

  action->removeTimeline(nine);
  EXPECT_EQ(nine->getActionTimeline(), nullptr);
  EXPECT_EQ(action->getTimelines()->count(), 2u);
}

TEST_F(Timelines, ClonesOfAPlayingActionStandStill) {
  ActionTimeline* action = ActionTimeline::create();
  action->setDuration(30);
  action->setTimeSpeed(0.5f);
  action->addTimeline(timelineOf(1, {positionAt(0, 0, 0)}));
  action->addTimeline(timelineOf(-4, {positionAt(0, 0, 0)}));
  // Gives the original a range, a position and a playing state, none of which the copy may take
  // over. Duration, speed and timelines are kept.
  action->gotoFrameAndPlay(5, 25, 9, true);

  ActionTimeline* copy = action->clone();
  EXPECT_NE(copy, action);
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_EQ(copy->getStartFrame(), 0);
  EXPECT_EQ(copy->getEndFrame(), 0);
  EXPECT_EQ(copy->getCurrentFrame(), 0);
  EXPECT_EQ(copy->getDuration(), 30);
  EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 0.5f);
  ASSERT_EQ(copy->getTimelines()->count(), 2u);
  // Tag by tag in ascending order.
  EXPECT_EQ(static_cast<Timeline*>(copy->getTimelines()->objectAtIndex(0))->getActionTag(), -4);
  EXPECT_EQ(copy->reverse(), nullptr);
}

TEST_F(Timelines, ANodeLeavingTheTreeUnderARunningActionIsNeverTouchedFreed) {
  CCNode* root = taggedNode(0);
  CCNode* child = taggedNode(1);
  root->addChild(child);
  ActionTimeline* action = actionOn(root, 60, {positionAt(0, 0, 0), positionAt(60, 60, 0)});
  // The test takes its own references to the root and the action because draining the pool below
  // would drop the pool's. The child gets none on purpose: the timeline alone has to keep it
  // alive.
  root->retain();
  action->retain();
  action->gotoFrameAndPlay(0);
  root->removeChild(child, true);
  // Drains the pool: the child is left with the timeline's reference only.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Provides a new pool for objects autoreleased from here on.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  for (int i = 0; i < 3; ++i) action->step(kStep);
  // Three steps at one unit per frame: the detached child still moves to x = 3.
  EXPECT_FLOAT_EQ(static_cast<Timeline*>(action->getTimelines()->objectAtIndex(0))->getNode()->getPositionX(), 3);
  action->release();
  root->release();
}

TEST_F(Timelines, AnEventCallbackMayRemoveTheTimelineThatRaisedIt) {
  EventRecorder recorder;
  Timeline* timeline = timelineOf(1, {eventAt(0, "a"), eventAt(2, "b")});
  ActionTimeline* action = ActionTimeline::create();
  action->setDuration(10);
  action->addTimeline(timeline);
  // A second timeline on the same node shows that the removal takes out just the one that raised
  // the event.
  action->addTimeline(timelineOf(1, {positionAt(0, 0, 0)}));
  action->startWithTarget(taggedNode(1));
  recorder.removeOnEvent = action;
  recorder.removeWhat = timeline;
  action->setFrameEventCallFunc(&recorder, frameEvent_selector(EventRecorder::onFrameEvent));
  // Going to frame 0 raises "a", whose callback removes the timeline while it is still in that
  // call. Its "b" at frame 2 must then never arrive, though four steps pass it.
  action->gotoFrameAndPlay(0);
  for (int i = 0; i < 4; ++i) action->step(kStep);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"a"});
  EXPECT_EQ(action->getTimelines()->count(), 1u);
}

}  // namespace
}  // namespace cocostudio::timeline
