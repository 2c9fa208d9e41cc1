/*
 * Tests how the sequences of a scene document play: documents are encoded with Writer, loaded by
 * CCBReader and stepped by hand, so values and events can be checked at known times. In the
 * Timeline tests play loads and enters the scene, the test starts a sequence on manager_, and
 * steps advances time while Journal notes when callbacks and completions arrive. Sequences must be
 * added to the writer before play, which encodes the file. Other tests run rotations directly on
 * nodes, replace a delegate that holds its manager, and listen for a sound keyframe through a
 * separate fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "extensions/builder_reader/CCBActions.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

// The owner of the documents: notes callback keyframes and completions with the time they came at.
class Journal : public CCObject, public CCBSelectorResolver, public CCBAnimationManagerDelegate {
 public:
  SEL_MenuHandler resolveMenuItemSelector(CCObject*, const char*) override { return nullptr; }
  SEL_CCControlHandler resolveControlSelector(CCObject*, const char*) override { return nullptr; }
  SEL_CallFuncN resolveCallFuncSelector(CCObject* target, const char* name) override {
    (void)target;
    // The name must match the one given to Writer::sequence; other names resolve to null.
    return std::string(name) == "hit" ? callfuncN_selector(Journal::hit) : nullptr;
  }
  void animationSequenceCompleted(const char* name) override { events.push_back(at() + " done " + name); }
  void hit(CCNode* node) {
    (void)node;
    events.push_back(at() + " hit");
  }
  std::string at() const { return std::to_string(frame); }

  int frame = 0;
  std::vector<std::string> events;
};

// Inside Journal, at() is the step number instead; this free function builds keyframes.
Keyframe at(float time, Bytes value, int easing = 1) { return Keyframe(time, easing, std::move(value)); }

class Timeline : public BuilderTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BuilderTest::SetUp());
    journal_ = new Journal();
  }
  void TearDown() override {
    // Stays null in tests that do not call play, and when loading failed.
    if (root_ != nullptr) {
      root_->onExit();
      root_->release();
    }
    BuilderTest::TearDown();
    // The journal served the scene as owner and delegate, so the fixture drops its reference only
    // after the root and the base fixture are torn down.
    journal_->release();
  }

  // Loads the document with the journal as owner and delegate, running, and answers its child.
  CCNode* play(Writer& writer, Node child) {
    write("timeline.ccbi", writer.file(Node("CCNode", {}, {std::move(child)})));
    CCBReader* r = reader();
    root_ = r->load(path("timeline").c_str(), journal_);
    EXPECT_NE(root_, nullptr);
    if (root_ == nullptr) return nullptr;
    // Balanced by the release in TearDown; keeps the root alive when the autorelease pool is
    // drained.
    root_->retain();
    // Borrowed: the fixture takes no reference of its own.
    manager_ = r->getAnimationManager();
    manager_->setDelegate(journal_);
    // Actions advance only on a running node, and no director scene enters this one.
    root_->onEnter();
    return static_cast<CCNode*>(root_->getChildren()->objectAtIndex(0));
  }

  // Steps of 0.1 s; the journal counts them.
  void steps(int count) {
    for (int i = 0; i < count; ++i) {
      // Raised before time advances, so an event during the first step is noted as 1.
      ++journal_->frame;
      frames(1, 0.1f);
    }
  }

  Journal* journal_ = nullptr;
  CCNode* root_ = nullptr;
  CCBAnimationManager* manager_ = nullptr;
};

// A tween of 0.5 s makes the whole run last 1.5 s: 15 steps and one to start the clock give 16.
// The callback at 0.3 s is not shifted and comes at step 3 + 1 = 4.
TEST_F(Timeline, TweenShiftsKeyframesAndCompletionButNotCallbacks) {
  Writer writer;
  writer.sequence(1.0f, "run", 0, -1, {{0.3f, "hit", 2}});
  Node mover("CCNode", {{kCCBPropTypePosition, "position", position(40, 40, 0)}});
  mover.animations = {{0, {{"position", kCCBPropTypePosition, {at(0, pair(0, 0)), at(1, pair(100, 0))}}}}};
  CCNode* node = play(writer, mover);
  ASSERT_NE(node, nullptr);
  manager_->runAnimationsForSequenceNamedTweenDuration("run", 0.5f);
  EXPECT_STREQ(manager_->getRunningSequenceName(), "run");
  // Each action's first step only starts its clock: times lag one step.
  steps(4);
  // 0.3 s of the 0.5 s tween have passed, 60% of the way from 40 to 0, which leaves 16.
  EXPECT_EQ(text(node->getPosition()), text(16, 16)) << "tweening from (40, 40) toward the first keyframe";
  steps(7);
  // By step 11, 1.0 s has passed: 0.5 s of tween and half of the one-second move to 100.
  EXPECT_EQ(text(node->getPosition()), text(50, 0)) << "the keyframes begin after the tween";
  steps(6);
  EXPECT_EQ(text(node->getPosition()), text(100, 0));
  EXPECT_EQ(journal_->events, (std::vector<std::string>{"4 hit", "16 done run"}));
  EXPECT_EQ(manager_->getLastCompletedSequenceName(), "run");
  EXPECT_EQ(manager_->getRunningSequenceName(), nullptr);
}

// A negative tween ends the sequence that much sooner; one that is not a
// number, or infinite, would keep its completion from ever coming.
TEST_F(Timeline, ANegativeTweenShortensTheSequenceAndOneThatIsNoNumberRunsAsNone) {
  Writer writer;
  writer.sequence(1.0f, "run", 0, -1);
  Node mover("CCNode", {{kCCBPropTypePosition, "position", position(40, 40, 0)}});
  mover.animations = {{0, {{"position", kCCBPropTypePosition, {at(0, pair(0, 0)), at(1, pair(100, 0))}}}}};
  CCNode* node = play(writer, mover);
  ASSERT_NE(node, nullptr);
  // The completion is due at 1 s plus the tween. With -0.5 that is 0.5 s, five steps after the
  // clock starts, hence 6. With -0.95 only 0.05 s is left and with -3 nothing, and both end on
  // step 2, the first one after the clock has started.
  struct Case {
    float tween;
    const char* completion;
  };
  // Steps of 0.1 s; the first only starts the clock.
  for (auto [tween, completion] : {Case{0, "11 done run"},
                                   {-0.5f, "6 done run"},
                                   {-0.95f, "2 done run"},
                                   {-3, "2 done run"},
                                   {NAN, "11 done run"},
                                   {INFINITY, "11 done run"},
                                   {-INFINITY, "11 done run"}}) {
    // One journal serves all cases, so its count and events start afresh for each.
    journal_->frame = 0;
    journal_->events.clear();
    manager_->runAnimationsForSequenceNamedTweenDuration("run", tween);
    EXPECT_EQ(text(node->getPosition()), text(0, 0)) << tween << ": the first keyframe is set at once";
    // Twelve steps cover the full second of keyframes even where the completion came early.
    steps(12);
    EXPECT_EQ(journal_->events, std::vector<std::string>{completion}) << tween;
    EXPECT_EQ(text(node->getPosition()), text(100, 0)) << tween << ": the keyframes still run their whole course";
  }
}

TEST_F(Timeline, OneKeyframeSetsTheValueAndInstantEasingHoldsTheEnd) {
  Writer writer;
  writer.sequence(1.0f, "pose", 0, -1);
  Node node("CCSprite", {{kCCBPropTypeDegrees, "rotation", f(0)}, {kCCBPropTypeByte, "opacity", byte(255)}});
  // A lone keyframe has nothing to move toward, so opacity is applied at the start despite its
  // time of 0.5 s. For rotation, the easing of 0 on the first keyframe rules the stretch up to the
  // second, whose own easing is 1.
  node.animations = {{0,
                      {{"opacity", kCCBPropTypeByte, {at(0.5f, byte(100))}},
                       {"rotation", kCCBPropTypeDegrees, {at(0, f(0), 0), at(1, f(90))}}}}};
  CCNode* sprite = play(writer, node);
  ASSERT_NE(sprite, nullptr);
  manager_->runAnimationsForSequenceNamed("pose");
  EXPECT_EQ(sprite->getOpacity(), 100) << "set at once";
  EXPECT_FLOAT_EQ(sprite->getRotation(), 0);
  // One step starts the clock and the next already lands on 90, at 0.1 s, although the second
  // keyframe is at 1 s.
  steps(2);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 90) << "easing 0 jumps to the end of the step";
  steps(5);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 90);
  EXPECT_EQ(sprite->numberOfRunningActions(), 1u) << "only the rotation runs";
  CapturedStdout log;
  manager_->runAnimationsForSequenceNamed("absent");
  EXPECT_EQ(sprite->numberOfRunningActions(), 1u) << "a missing name changes nothing";
}

// From 350 to 10 the rotation travels -340 degrees, not the short +20. The first frame starts the
// clock, the second is halfway at 350 - 170 = 180, and the third arrives at 10.
TEST_F(Timeline, RotateToTurnsByTheUnwrappedDifference) {
  CCNode* node = CCNode::create();
  node->onEnter();
  node->setRotation(350);
  node->runAction(CCBRotateTo::create(1, 10));
  frames(1, 0.5f);
  frames(1, 0.5f);
  EXPECT_FLOAT_EQ(node->getRotation(), 180) << "350 - 340 / 2";
  frames(1, 0.5f);
  EXPECT_FLOAT_EQ(node->getRotation(), 10);
  node->onExit();
}

// A rotation run on two nodes turns the second. Once the second is cleaned
// up, the first node's record turns it on to the rotation's end and lets the
// rotation go; the first node keeps its own angle.
TEST_F(Timeline, RotationsRunOnTwoNodesTurnTheSecondToTheEndWhenItIsCleanedUp) {
  for (CCActionInterval* rotate : {static_cast<CCActionInterval*>(CCBRotateTo::create(1, 10)),
                                   static_cast<CCActionInterval*>(CCBRotateXTo::create(1, 10)),
                                   static_cast<CCActionInterval*>(CCBRotateYTo::create(1, 10))}) {
    CCNode* a = CCNode::create();
    CCNode* b = CCNode::create();
    a->onEnter();
    b->onEnter();
    a->runAction(rotate);
    b->runAction(rotate);
    frames(1, 0.5f);
    b->cleanup();
    frames(2, 0.5f);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(a->getRotationX(), 0);
    EXPECT_FLOAT_EQ(a->getRotationY(), 0);
    // The X and Y rotations each turn one axis and leave the other at 0, so the larger value is
    // the angle reached for all three kinds.
    const float turned = b->getRotationX() > b->getRotationY() ? b->getRotationX() : b->getRotationY();
    EXPECT_FLOAT_EQ(turned, 10);
    a->onExit();
    b->onExit();
  }
}

TEST_F(Timeline, ASelfChainedSequenceRepeatsAndNotesEachCompletion) {
  Writer writer;
  // The chained id equals the sequence's own id, which makes it start over on completion.
  writer.sequence(0.5f, "loop", 0, 0);
  Node mover("CCNode");
  mover.animations = {{0, {{"position", kCCBPropTypePosition, {at(0, pair(0, 0)), at(0.5f, pair(50, 0))}}}}};
  mover.properties = {{kCCBPropTypePosition, "position", position(0, 0, 0)}};
  CCNode* node = play(writer, mover);
  ASSERT_NE(node, nullptr);
  manager_->runAnimationsForSequenceIdTweenDuration(0, 0);
  // A round takes one step to start its clock and five of 0.1 s, so completions fall on 6, 12 and
  // 18. Step 19 is the first of the fourth round, with the node back at the start.
  steps(19);
  EXPECT_EQ(journal_->events, (std::vector<std::string>{"6 done loop", "12 done loop", "18 done loop"}));
  EXPECT_EQ(manager_->getLastCompletedSequenceName(), "loop");
  EXPECT_STREQ(manager_->getRunningSequenceName(), "loop");
  EXPECT_LT(node->getPositionX(), 20) << "each repetition starts again from the first keyframe";
}

TEST_F(Timeline, KeyframeValuesOfTheWrongKindAreSkippedWithALogLine) {
  Writer writer;
  writer.sequence(1.0f, "odd", 0, -1);
  Node node("CCSprite", {{kCCBPropTypePosition, "position", position(1, 2, 0)}});
  // A "rotation" carrying pairs, a "position" carrying one float, an unknown name.
  node.animations = {{0,
                      {{"rotation", kCCBPropTypePosition, {at(0, pair(1, 2)), at(1, pair(3, 4))}},
                       {"position", kCCBPropTypeDegrees, {at(0, f(5)), at(1, f(6))}},
                       {"wobble", kCCBPropTypeDegrees, {at(0, f(5)), at(1, f(6))}}}}};
  CCNode* sprite = play(writer, node);
  ASSERT_NE(sprite, nullptr);
  CapturedStdout log;
  manager_->runAnimationsForSequenceNamed("odd");
  steps(12);
  // This local hides the helper function of the same name, hence the qualified calls further down.
  const std::string text = log.text();
  EXPECT_NE(text.find("the value of 'rotation' is not of the kind it needs"), std::string::npos) << text;
  EXPECT_NE(text.find("the value of 'position' is not of the kind it needs"), std::string::npos) << text;
  EXPECT_NE(text.find("unsupported property name is wobble"), std::string::npos) << text;
  EXPECT_NE(text.find("CCBReader: Failed to create animation for property: wobble"), std::string::npos) << text;
  EXPECT_FLOAT_EQ(sprite->getRotation(), 0);
  EXPECT_EQ(cocos2d::testing::text(sprite->getPosition()), cocos2d::testing::text(1, 2));
}

// A delegate that holds the manager it listens to, as a game's scene object may.
class HoldingDelegate : public CCObject, public CCBAnimationManagerDelegate {
 public:
  // Takes a reference that the destructor gives back. With the manager holding its delegate in
  // turn, the two keep each other alive.
  explicit HoldingDelegate(CCBAnimationManager* manager) : manager_(manager) { manager_->retain(); }
  ~HoldingDelegate() override { manager_->release(); }
  void animationSequenceCompleted(const char*) override {}

 private:
  CCBAnimationManager* manager_;
};

TEST_F(Timeline, ADelegateThatHeldTheManagerLastMayBeReplaced) {
  for (bool withNew : {false, true}) {
    auto* manager = new CCBAnimationManager();
    auto* holder = new HoldingDelegate(manager);
    manager->setDelegate(holder);
    // From here the manager alone holds the delegate, and after the next line the delegate alone
    // holds the manager.
    holder->release();
    manager->release();
    ASSERT_EQ(manager->retainCount(), 1u) << "held by its delegate alone";
    auto* next = new Journal();
    // Letting the old delegate go destroys it, and its destructor drops the last reference to the
    // manager, which thus dies during its own call. The manager pointer must not be used after
    // this line.
    manager->setDelegate(withNew ? next : nullptr);
    // Both rounds expect 1: in one the manager took a reference to the new delegate and gave it
    // back on dying, in the other the journal was never handed over.
    EXPECT_EQ(next->retainCount(), 1u) << "the manager went, letting its new delegate go";
    next->release();
  }
}

// Sound keyframes, mixed through a loopback device.
class SoundKeyframe : public CocosDenshion::testing::LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // Autoreleased readers and nodes land in this pool, which TearDown pops.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    actions_ = new CCActionManager();
    previous_ = CCDirector::sharedDirector()->getActionManager();
    // Keeps the old manager alive while the director uses another, until TearDown puts it back.
    CC_SAFE_RETAIN(previous_);
    // The test steps this manager by hand, so scenes loaded from here on advance only with its
    // update calls.
    CCDirector::sharedDirector()->setActionManager(actions_);
  }
  void TearDown() override {
    // The order matters: actions stop first, then the pool lets the nodes go while actions_ is
    // still the director's manager, and actions_ is released only once the director has the
    // previous one back.
    actions_->removeAllActions();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCDirector::sharedDirector()->setActionManager(previous_);
    CC_SAFE_RELEASE(previous_);
    actions_->release();
    CocosDenshion::SimpleAudioEngine::end();
    LoopbackTest::TearDown();
  }
  CCActionManager* actions_ = nullptr;
  CCActionManager* previous_ = nullptr;
};

TEST_F(SoundKeyframe, PlaysOnceWithoutLooping) {
  // 0.1 s, found through the search paths: scene files name no absolute files.
  tone("beep.wav");
  // The file utilities are shared between tests, so the search paths are saved here and restored
  // at the end.
  const std::vector<std::string> searchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
  CCFileUtils::sharedFileUtils()->addSearchPath(scratch_.path("").c_str());
  CocosDenshion::SimpleAudioEngine::sharedEngine()->setEffectsVolume(1);  // brings the audio stack up
  Writer writer;
  writer.sequence(1.0f, "noisy", 0, -1, {}, {{0.2f, "beep.wav"}});
  // Makes the sequence start on its own, with no call to an animation manager.
  writer.autoPlaySequenceId = 0;
  cocos2d::testing::ScratchFolder folder;
  const std::string file = folder.write("noisy.ccbi", writer.file(Node("CCNode")));
  auto* reader = new CCBReader(CCNodeLoaderLibrary::sharedLibrary());
  reader->autorelease();
  CCNode* root = reader->load(file.c_str());
  ASSERT_NE(root, nullptr);
  root->onEnter();
  // Renders one refresh of audio after each update of 1/60 s, so scene and sound advance together,
  // and answers the loudest level met.
  auto stepAndListen = [&](int count) {
    float peak = 0;
    for (int i = 0; i < count; ++i) {
      actions_->update(1.0f / 60);
      peak = std::max(peak, render(CocosDenshion::testing::kFramesPerRefresh).both());
    }
    return peak;
  };
  // Of ten updates the first only starts the clock, so 9/60 = 0.15 s have passed, short of the
  // keyframe.
  EXPECT_LT(stepAndListen(10), kSilence) << "quiet before its time";
  // Six more updates reach 15/60 = 0.25 s, past the keyframe at 0.2 s.
  EXPECT_GT(stepAndListen(6), 0.1f) << "plays at 0.2 s";
  // Lets the 0.1 s tone, about six refreshes, run out unchecked before listening for a repeat.
  stepAndListen(12);
  EXPECT_LT(stepAndListen(30), kSilence) << "no loop";
  root->onExit();
  CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths);
}

}  // namespace
}  // namespace cocos2d::testing
