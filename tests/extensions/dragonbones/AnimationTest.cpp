/*
 * Plays small DragonBones clips and checks fades, layers, loops, frame events, easing and bone
 * poses. Most tests share a fixture that parses one XML skeleton, has a factory build an armature
 * from it and borrows that armature's animation and root bone. A test starts a clip with
 * gotoAndPlay, moves time by hand with advanceTime, then reads the animation state, the bone's
 * tween and global transforms, or the events a listener recorded. The frame event test writes its
 * own XML for several frame layouts, and the skew tests assemble a clip from data objects without
 * XML.
 */
#include <cmath>

#include "DragonBonesTestSupport.h"
#include "support/CapturedStdout.h"

namespace dragonBones::testing {
namespace {

// One bone "root" with a slot; clips whose root timeline holds x constant.
const char* const kSkeleton = R"(<dragonBones name="hero" version="2.3" frameRate="30">
<armature name="body">
  <bone name="root"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>
  <skin name=""><slot name="root" parent="root" z="0"><display name="img" type="image"/></slot></skin>
  <animation name="ten" fadeInTime="-1" duration="30" scale="1" loop="0">
    <timeline name="root" scale="1" offset="0">
      <frame duration="15"><transform x="10" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="15"><transform x="10" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="twenty" fadeInTime="0" duration="30" scale="1" loop="0">
    <timeline name="root" scale="1" offset="0">
      <frame duration="15"><transform x="20" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="15"><transform x="20" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="thrice" fadeInTime="0" duration="30" scale="1" loop="3">
    <frame duration="10" event="hit"/><frame duration="20"/>
    <timeline name="root" scale="1" offset="0">
      <frame duration="15" event="step"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="15"><transform x="30" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="single" fadeInTime="0" duration="1" scale="1" loop="0">
    <timeline name="root" scale="1" offset="0">
      <frame duration="1"><transform x="5" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="drift" fadeInTime="0" duration="30" scale="1" loop="0">
    <timeline name="root" scale="-2.5" offset="-3.75">
      <frame duration="-10"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="40"><transform x="30" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="selfish" fadeInTime="0" duration="30" scale="1" loop="0">
    <frame duration="30" action="selfish"/>
    <timeline name="root" scale="1" offset="0"><frame duration="15"/><frame duration="15"/></timeline>
  </animation>
  <animation name="marks" fadeInTime="0" duration="30" scale="1" loop="0" tweenEasing="0">
    <timeline name="root" scale="1" offset="0">
      <frame duration="10" event="e0" sound="s0" tweenEasing="1"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="10" event="e1"><transform x="10" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      <frame duration="10" event="e2" displayIndex="-1"><transform x="20" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
    </timeline>
  </animation>
  <animation name="endless" fadeInTime="0" duration="30" scale="1" loop="70000">
    <timeline name="root" scale="1" offset="0">
      <frame duration="15"/><frame duration="15"/>
    </timeline>
  </animation>
</armature>
</dragonBones>)";

// Gives each test its own factory and armature, so a clip, layer or listener set on them in one
// test cannot reach the next.
class AnimationTest : public ::testing::Test {
 protected:
  // The order matters: the factory needs the skeleton named "hero" before it can build "body" from
  // it, and the null check must come before the armature is asked for its animation and bone.
  void SetUp() override {
    // release() gives up ownership of the parsed skeleton, which leaves the factory with the raw
    // pointer.
    factory.addSkeletonData(parseSkeleton(kSkeleton).release());
    armature.reset(factory.buildArmature("body", "", "hero"));
    ASSERT_NE(armature, nullptr);
    animation = armature->getAnimation();
    root = armature->getBone("root");
  }

  // Steps the armature until the given seconds have passed. The 1e-6 slack keeps a rounding error
  // in the sum from adding a step: run(0.5, 0.05) makes ten. The last step is not shortened, so
  // run(3.0, 0.07) makes 43 steps and passes 3.01 s.
  void run(float seconds, float step = 1.0f / 30.0f) {
    for (float t = 0; t < seconds - 1e-6f; t += step) armature->advanceTime(step);
  }

  // Declared before the armature because members are destroyed in reverse order: the armature goes
  // first, while the factory that built it still exists.
  TestFactory factory;
  std::unique_ptr<Armature> armature;
  // Borrowed from the armature, as is root; neither may be deleted here or used after the armature
  // is reset.
  Animation* animation = nullptr;
  Bone* root = nullptr;
};

// A fade time of -1 in the call defers to the clip. The clip "ten" has -1 as well, so 0.3 s is
// used and 0.15 s gives half the weight. The clip "twenty" has 0, which is a valid time and stays
// 0. An unknown clip name returns null.
TEST_F(AnimationTest, NegativeFadeInTimesFallBackToThreeTenths) {
  AnimationState* state = animation->gotoAndPlay("ten", -1);
  ASSERT_NE(state, nullptr);
  EXPECT_FLOAT_EQ(state->getFadeInTime(), 0.3f);
  armature->advanceTime(0.15f);
  EXPECT_NEAR(state->getFadeWeight(), 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(animation->gotoAndPlay("twenty", -1)->getFadeInTime(), 0.0f);
  EXPECT_EQ(animation->gotoAndPlay("nothing"), nullptr);
}

// The third argument is the time one pass should take. The clip lasts 30 frames at 30 per second,
// so stretching 1 s to 2 s gives a scale of 0.5, and the fade of 0.4 s is stored in scaled time as
// 0.4 * 0.5 = 0.2.
TEST_F(AnimationTest, ADurationSetsTheTimeScale) {
  AnimationState* state = animation->gotoAndPlay("ten", 0.4f, 2.0f);
  EXPECT_FLOAT_EQ(state->getTimeScale(), 0.5f);
  // The fade still lasts 0.4 s of passed time.
  EXPECT_FLOAT_EQ(state->getFadeInTime(), 0.2f);
  // 0.2 s of passed time is 0.1 s of scaled time, half of the stored 0.2.
  armature->advanceTime(0.2f);
  EXPECT_NEAR(state->getFadeWeight(), 0.5f, 1e-5);
}

// A clip of one frame has nothing to play through, so its time is at the total from the start and
// the time scale stays 1. The loop count shrinks to 1 or -1: 0 and 4 both become 1, while -2 keeps
// its sign and becomes -1.
TEST_F(AnimationTest, AOneFrameClipStartsAtItsEnd) {
  struct Case {
    float loop;
    int expectedLoop;
  };
  for (auto [loop, expected] : {Case{0, 1}, Case{4, 1}, Case{-2, -1}}) {
    AnimationState* state = animation->gotoAndPlay("single", 0, -1, loop);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->getCurrentTime(), state->getTotalTime()) << loop;
    EXPECT_FLOAT_EQ(state->getTimeScale(), 1.0f);
    EXPECT_EQ(state->getLoop(), expected) << loop;
  }
}

// The loop count of 3 comes from the clip's own data. The first two passes end with LOOP_COMPLETE
// and the third with COMPLETE instead.
TEST_F(AnimationTest, LoopThreeCompletesTwoLoopsThenTheClipWithEachEventOnce) {
  EventLog log;
  log.listen(armature.get(), allAnimationEvents());
  animation->gotoAndPlay("thrice", 0);
  // Three passes of 1 s end at 3 s; the extra second would expose events sent again after
  // completion.
  run(4.0f, 0.05f);
  EXPECT_EQ(log.count(AnimationEvent::START), 1);
  EXPECT_EQ(log.count(AnimationEvent::LOOP_COMPLETE), 2);
  EXPECT_EQ(log.count(AnimationEvent::COMPLETE), 1);
  EXPECT_EQ(log.count(AnimationEvent::FADE_IN), 1);
  EXPECT_EQ(log.count(AnimationEvent::FADE_IN_COMPLETE), 1);
  const auto lastLoop = std::find(log.types.begin(), log.types.end(), AnimationEvent::LOOP_COMPLETE);
  const auto complete = std::find(log.types.begin(), log.types.end(), AnimationEvent::COMPLETE);
  EXPECT_LT(lastLoop, complete);
  // One clip frame event and one bone frame event per pass.
  EXPECT_EQ(log.count(FrameEvent::ANIMATION_FRAME_EVENT), 3);
  EXPECT_EQ(log.count(FrameEvent::BONE_FRAME_EVENT), 3);
  EXPECT_TRUE(animation->getIsComplete());
  EXPECT_FALSE(animation->getIsPlaying());
}

// A loop count of 0 repeats without end. After 10 s of a 1 s clip the bound is 9, not 10, because
// a hundred float steps of 0.1 may add up to slightly less than the tenth end.
TEST_F(AnimationTest, WithoutListenersNoEventsAreMadeAndLoopZeroNeverCompletes) {
  AnimationState* state = animation->gotoAndPlay("ten", 0, -1, 0);
  run(10.0f, 0.1f);
  EXPECT_FALSE(state->getIsComplete());
  EXPECT_GE(state->getLoopCount(), 9);
}

// The top layer is still fading in, so its weight of 0.6 leaves 0.4 for the layer below. NAN fills
// the loop argument so that the layer after it can be given.
TEST_F(AnimationTest, HigherLayersTakeTheirWeightFirst) {
  animation->gotoAndPlay("ten", 0, -1, NAN, 0);
  armature->advanceTime(0.0f);
  AnimationState* top = animation->gotoAndPlay("twenty", 1.0f, -1, NAN, 1);
  ASSERT_EQ(animation->getLayerCount(), 2u);
  armature->advanceTime(0.6f);
  EXPECT_NEAR(top->getFadeWeight(), 0.6f, 1e-5);
  // 0.6 of 20 from layer 1, the remaining 0.4 of 10 from layer 0.
  EXPECT_NEAR(root->tween.x, 0.6f * 20.0f + 0.4f * 10.0f, 1e-4);
  // The bone rests at x = 0 and has no offset, so the blended 12 + 4 = 16 arrives unchanged in the
  // global transform.
  EXPECT_NEAR(root->global.x, 16.0f, 1e-4);
}

// A layer number past the end is cut down to the next free one: asking for 5 gives layer 0 first,
// then layer 1. A lookup in layer 9 searches the last layer, so it finds "twenty" there but not
// "ten", which sits in layer 0.
TEST_F(AnimationTest, LayersAreAddedOneAtATimeAndLookedUpFromTheLast) {
  animation->gotoAndPlay("ten", 0, -1, NAN, 5);
  EXPECT_EQ(animation->getLayerCount(), 1u);
  EXPECT_EQ(animation->getLastAnimationState()->getLayer(), 0u);
  animation->gotoAndPlay("twenty", 0, -1, NAN, 5);
  EXPECT_EQ(animation->getLastAnimationState()->getLayer(), 1u);
  EXPECT_EQ(animation->getState("twenty", 9), animation->getLastAnimationState());
  EXPECT_EQ(animation->getState("ten", 9), nullptr);
}

// Starting a clip in an occupied layer does not drop the old state at once: it fades out beside
// the new one. The 0.5 s run outlasts the 0.2 s fade, after which the layer holds one state and x
// is 20 with no share of the old 10.
TEST_F(AnimationTest, SameLayerFadesTheOldStateOutUntilItIsRemoved) {
  EventLog log;
  log.listen(armature.get(), allAnimationEvents());
  animation->gotoAndPlay("ten", 0);
  armature->advanceTime(0.1f);
  animation->gotoAndPlay("twenty", 0.2f);
  run(0.5f, 0.05f);
  EXPECT_EQ(log.count(AnimationEvent::FADE_OUT), 1);
  EXPECT_EQ(log.count(AnimationEvent::FADE_OUT_COMPLETE), 1);
  ASSERT_EQ(animation->getLayerCount(), 1u);
  EXPECT_EQ(animation->getLayer(0).size(), 1u);
  EXPECT_NEAR(root->global.x, 20.0f, 1e-4);
}

// NaN needs its own handling because it compares false with every number, so a test for negative
// values would let it through. It becomes 1 as a time scale and 0 as a current time.
TEST_F(AnimationTest, TimeScalesClampNegativeToZero) {
  animation->setTimeScale(-2.0f);
  EXPECT_EQ(animation->getTimeScale(), 0.0f);
  AnimationState* state = animation->gotoAndPlay("ten");
  state->setTimeScale(-1.0f);
  EXPECT_EQ(state->getTimeScale(), 0.0f);
  state->setTimeScale(NAN);
  EXPECT_EQ(state->getTimeScale(), 1.0f);
  state->setCurrentTime(NAN);
  EXPECT_EQ(state->getCurrentTime(), 0.0f);
}

// The two event names share one value, so a listener for either hears both.
TEST_F(AnimationTest, ListenersOfFadeInHearMovementChanges) {
  int heard = 0;
  armature->addListener(
      AnimationEvent::FADE_IN,
      [&](Event* event) {
        EXPECT_EQ(static_cast<AnimationEvent*>(event)->getMovementID(), "ten");
        ++heard;
      },
      "k");
  EXPECT_EQ(AnimationEvent::MOVEMENT_CHANGE, AnimationEvent::FADE_IN);
  animation->gotoAndPlay("ten");
  armature->advanceTime(0.01f);
  // The count also proves that the check inside the callback ran; a callback that is not called
  // would otherwise pass unnoticed.
  EXPECT_EQ(heard, 1);
}

// The clip "drift" has a negative scale, offset and frame duration; playing it for three passes
// just has to return. The loop count of 70000 is chosen because its square, 4.9 billion, does not
// fit in 32 bits.
TEST_F(AnimationTest, BadOffsetsScalesAndHugeLoopsEndCleanly) {
  animation->gotoAndPlay("drift", 0);
  run(3.0f, 0.07f);
  AnimationState* state = animation->gotoAndPlay("endless", 0);
  EXPECT_EQ(state->getLoop(), 70000);
  // Jumps straight past the square of the loop count in one tick.
  armature->advanceTime(1e9f);
  // 1e30 passes of 1 s are beyond the range of a 64-bit integer too, so the pass count cannot
  // simply be converted from the float.
  armature->advanceTime(1e30f);
  EXPECT_TRUE(state->getIsComplete());
}

// The clip's frame has an action that plays the same clip, so starting it asks for it again. The
// output must be captured before gotoAndPlay, and the 1.5 s run goes beyond the clip's 1 s end, so
// that the frame comes round again.
TEST_F(AnimationTest, AClipWhoseFirstFrameStartsItselfDoesNotRecurseForever) {
  CapturedStdout output;
  ASSERT_NE(animation->gotoAndPlay("selfish", 0), nullptr);
  run(1.5f, 0.1f);
  EXPECT_NE(output.text().find("form a loop"), std::string::npos);
  EXPECT_EQ(animation->getLastAnimationName(), "selfish");
}

TEST_F(AnimationTest, SkippedFramesAreReportedBeforeTheLandingFrame) {
  EventLog log;
  log.listen(armature.get(), {FrameEvent::BONE_FRAME_EVENT});
  animation->gotoAndPlay("marks", 0);
  armature->advanceTime(0.01f);
  armature->advanceTime(0.75f);
  EXPECT_EQ(log.labels, (std::vector<std::string>{"e0", "e1", "e2"}));
}

// Each frame's event, a clip frame's and a bone frame's, is heard once each
// time the playhead passes it, in the order of the frames, whatever the steps:
// also a frame as long as the clip, where a new pass starts in the frame the
// last one ended in, and a step longer than a pass, which lands there too.
TEST(AnimationEvents, EachFrameIsHeardOncePerPass) {
  struct Layout {
    std::vector<std::pair<int, bool>> frames;  // duration in frames, whether it has an event
  };
  // The durations in each layout add up to 40, the clip's length, so a frame of duration 0 at the
  // end sits at position 40 exactly. Keep that sum when adding a layout, since the expected events
  // are worked out from it.
  const std::vector<Layout> layouts = {
      {{{20, false}, {19, true}, {1, false}}},          {{{20, false}, {20, false}, {0, true}}},
      {{{20, true}, {19, true}, {1, true}, {0, true}}}, {{{40, true}, {0, false}}},
      {{{20, false}, {19, true}, {1, true}}},
  };
  struct Steps {
    float frames;  // frames of the clip per step
    int count;
  };
  // Each run ends 216 frames after the first update, after one step of one
  // frame: within the sixth pass, and no step ends two passes.
  const std::vector<Steps> runs = {{1, 215}, {5, 43}, {2.5f, 86}, {21.5f, 10}, {43, 5}};
  for (const Layout& layout : layouts) {
    std::string clipFrames;
    std::string boneFrames;
    std::vector<int> events;  // the frames with an event, by position
    int position = 0;
    for (auto [duration, hasEvent] : layout.frames) {
      // An event is labelled with the frame's start position, so the third layout sends "0", "20",
      // "39" and "40" and the heard labels can be compared with positions directly.
      const std::string event = hasEvent ? " event=\"" + std::to_string(position) + "\"" : "";
      clipFrames += "<frame duration=\"" + std::to_string(duration) + "\"" + event + "/>";
      boneFrames += "<frame duration=\"" + std::to_string(duration) + "\"" + event + "><transform x=\"" +
                    std::to_string(position) +
                    "\" y=\"0\" skX=\"0\" skY=\"0\" scX=\"1\" "
                    "scY=\"1\"/></frame>";
      if (hasEvent) events.push_back(position);
      position += duration;
    }
    const std::string xml = R"(<dragonBones name="hero" version="2.3" frameRate="30"><armature name="body">
      <bone name="root"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>
      <skin name=""><slot name="root" parent="root" z="0"><display name="img" type="image"/></slot></skin>
      <animation name="clip" fadeInTime="0" duration="40" scale="1" loop="0">)" +
                            clipFrames + R"(<timeline name="root" scale="1" offset="0">)" + boneFrames +
                            "</timeline></animation></armature></dragonBones>";
    for (bool loop : {true, false}) {
      // A frame at 20 is reached as the playhead passes 20; one at 40, where
      // the clip ends, as a pass ends (the last one too).
      std::vector<std::string> expected;
      for (int pass = 0; pass < (loop ? 6 : 1); ++pass) {
        for (int frame : events) {
          // For frame 20 the fifth pass gives 180, which is passed, and the sixth gives 220, which
          // is not, so it is heard five times when looping. Frame 40 is also heard five times, the
          // last at 200, and frame 0 six times, as the sixth pass begins at 200.
          const bool passed = frame == 0   ? 40 * pass <= 216
                              : frame < 40 ? 40 * pass + frame < 216
                                           : 40 * (pass + 1) <= 216;
          if (passed) expected.push_back(std::to_string(frame));
        }
      }
      for (const Steps& run : runs) {
        // Each run starts from a new factory and armature, so no playhead or listener carries over
        // between step sizes.
        TestFactory factory;
        factory.addSkeletonData(parseSkeleton(xml).release());
        std::unique_ptr<Armature> armature(factory.buildArmature("body", "", "hero"));
        ASSERT_NE(armature, nullptr);
        std::vector<std::string> clipHeard;
        std::vector<std::string> boneHeard;
        armature->addListener(
            FrameEvent::ANIMATION_FRAME_EVENT,
            [&](Event* event) { clipHeard.push_back(static_cast<FrameEvent*>(event)->frameLabel); }, "test");
        armature->addListener(
            FrameEvent::BONE_FRAME_EVENT,
            [&](Event* event) { boneHeard.push_back(static_cast<FrameEvent*>(event)->frameLabel); }, "test");
        armature->getAnimation()->gotoAndPlay("clip", 0, -1, loop ? 0 : 1);
        // An update of no length lets a frame at position 0 be heard before the playhead moves.
        armature->advanceTime(0);
        // Each pair in runs multiplies to 215 frames, such as 21.5 * 10, and the single frame
        // after the loop makes 216.
        for (int i = 0; i < run.count; ++i) armature->advanceTime(run.frames / 30);
        armature->advanceTime(1.0f / 30);
        EXPECT_EQ(clipHeard, expected) << clipFrames << (loop ? " looping" : " once") << ", steps of " << run.frames;
        EXPECT_EQ(boneHeard, expected) << boneFrames << (loop ? " looping" : " once") << ", steps of " << run.frames;
      }
    }
  }
}

// 1/6 s is 5 frames, half of the first frame's 10, so linear easing gives x = 5; the frame's own
// easing of 1 would give about 7.07. A further 1/3 s reaches frame 15, where a tween from 10 to 20
// would give 15 but the pose stays at 10.
TEST_F(AnimationTest, AClipEasingOverridesFrameEasingsAndHiddenFramesDoNotTween) {
  animation->gotoAndPlay("marks", 0);
  armature->advanceTime(1.0f / 6.0f);
  // Halfway through the first pair: the clip's 0 (linear) wins over the frame's 1.
  EXPECT_NEAR(root->tween.x, 5.0f, 1e-3);
  armature->advanceTime(1.0f / 3.0f);
  // Halfway through the second pair, whose next frame has display index -1: no tween.
  EXPECT_NEAR(root->tween.x, 10.0f, 1e-3);
}

// The sound of the frame at 0 is heard during gotoAndPlay itself, with no advanceTime call.
TEST_F(AnimationTest, SoundEventsReachTheHubAtOnce) {
  std::vector<std::string> sounds;
  SoundEventHub::getInstance()->addListener(
      SoundEvent::SOUND, [&](Event* event) { sounds.push_back(static_cast<SoundEvent*>(event)->sound); }, "t");
  animation->gotoAndPlay("marks", 0);
  EXPECT_EQ(sounds, (std::vector<std::string>{"s0"}));
  // The hub is shared and outlives the test, while the listener refers to a local vector; left in
  // place, it would write to a destroyed object at the next sound.
  SoundEventHub::getInstance()->removeListeners(SoundEvent::SOUND);
}

// The clip's time stands still during the 0.5 s fade and counts from 0 once the weight is 1. That
// is why the last step of 0.25 s reads 0.25 and not 0.75.
TEST_F(AnimationTest, AHeldFadeInShowsTheFirstPoseThenStartsOver) {
  AnimationState* state = animation->gotoAndPlay("thrice", 0.5f);
  armature->advanceTime(0.25f);
  // Held at frame 0 while fading in.
  EXPECT_NEAR(root->tween.x, 0.0f, 1e-4);
  EXPECT_NEAR(state->getFadeWeight(), 0.5f, 1e-5);
  armature->advanceTime(0.25f);
  EXPECT_FLOAT_EQ(state->getFadeWeight(), 1.0f);
  // The playhead restarted from the beginning when the fade completed.
  EXPECT_NEAR(state->getCurrentTime(), 0.0f, 1e-5);
  armature->advanceTime(0.25f);
  EXPECT_NEAR(state->getCurrentTime(), 0.25f, 1e-5);
}

// Adding a name the clip has no timeline for throws and leaves nothing behind. An added bone reads
// 2 here, and a name that is absent or has been removed reads -1.
TEST_F(AnimationTest, MixingTransformsNeedATimelineOfTheClip) {
  AnimationState* state = animation->gotoAndPlay("ten", 0);
  EXPECT_EQ(thrownText([&] { state->addMixingTransform("tail"); }), "argument error");
  state->addMixingTransform("root");
  EXPECT_EQ(state->getMixingTransform("root"), 2);
  EXPECT_EQ(state->getMixingTransform("tail"), -1);
  state->removeMixingTransform("root");
  EXPECT_EQ(state->getMixingTransform("root"), -1);
}

// After stop() the bone keeps its last pose, so the new offset of 100 goes unseen until
// invalidUpdate() asks for an update. One advanceTime uses up that request: the offset set back to
// 0 afterwards leaves x at 110.
TEST_F(AnimationTest, AStoppedArmatureUpdatesBonesOnlyAfterInvalidUpdate) {
  animation->gotoAndPlay("ten", 0);
  armature->advanceTime(0.1f);
  animation->stop();
  root->offset.x = 100.0f;
  armature->advanceTime(0.1f);
  EXPECT_NEAR(root->global.x, 10.0f, 1e-4);
  armature->invalidUpdate();
  armature->advanceTime(0.1f);
  EXPECT_NEAR(root->global.x, 110.0f, 1e-4);
  root->offset.x = 0.0f;
  armature->advanceTime(0.1f);
  EXPECT_NEAR(root->global.x, 110.0f, 1e-4);
}

// At t = 0.5, easing 1 gives sin(pi/4), running ahead of linear, and -1 gives 1 - cos(pi/4),
// lagging behind it. Easing 2 is level with linear at the middle, and the ends stay at 0 and 1.
TEST(TimelineEasing, EaseValues) {
  struct Case {
    float t;
    float easing;
    float expected;
  };
  for (auto [t, easing, expected] :
       {Case{0.5f, 1.0f, 0.7071068f}, Case{0.5f, -1.0f, 0.29289323f}, Case{0.5f, 2.0f, 0.5f}, Case{0.25f, 0.0f, 0.25f},
        Case{0.0f, 2.0f, 0.0f}, Case{1.0f, -1.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(TimelineState::easeValue(t, easing), expected) << t << " " << easing;
  }
}

// A clip built in code: one bone, two frames with the given skews, linear tweening.
struct SkewClip {
  SkeletonData skeleton;
  TestFactory factory;
  std::unique_ptr<Armature> armature;

  // Builds from the inside out, handing each object by raw pointer to the one that contains it and
  // finally to the factory, so nothing is deleted here. The armature may come back null, which the
  // caller has to check.
  SkewClip(float first, float second) {
    auto* armatureData = new ArmatureData();
    armatureData->name = "a";
    auto* boneData = new BoneData();
    boneData->name = "b";
    armatureData->addBoneData(boneData);
    auto* clip = new AnimationData();
    clip->name = "spin";
    clip->frameRate = 30;
    clip->duration = 1.0f;
    clip->scale = 1.0f;
    auto* timeline = new TransformTimeline();
    timeline->duration = 1.0f;
    timeline->restTransform.scaleX = timeline->restTransform.scaleY = 0.0f;
    for (int i = 0; i < 2; ++i) {
      auto* frame = new TransformFrame();
      // The frames start at 0 and 0.5 s and last 0.5 s each, filling the 1 s timeline without a
      // gap. They must be added in time order.
      frame->position = 0.5f * i;
      frame->duration = 0.5f;
      frame->transform = DBTransform();
      frame->transform.scaleX = frame->transform.scaleY = 0.0f;
      // The skew is the one value of the transform that differs between the two frames, so a
      // change in pose comes from it alone.
      frame->transform.skewX = i == 0 ? first : second;
      timeline->frameList.push_back(frame);
    }
    clip->addTimeline(timeline, "b");
    armatureData->addAnimationData(clip);
    auto* data = new SkeletonData();
    data->name = "s";
    data->addArmatureData(armatureData);
    factory.addSkeletonData(data);
    armature.reset(factory.buildArmature("a", "", "s"));
  }
};

TEST(TimelineEasing, WrappingTakesTheShortestTurnAcrossPi) {
  SkewClip rig(-3.0f, 3.0f);
  ASSERT_NE(rig.armature, nullptr);
  rig.armature->getAnimation()->gotoAndPlay("spin", 0);
  // 0.75 s is halfway through the second frame, which tweens on towards the first frame of the
  // next pass: from 3.0 to -3.0. The plain difference of -6 would pass through 0; adding a full
  // turn makes it about 0.283, and the result is close to pi.
  rig.armature->advanceTime(0.75f);
  Bone* bone = rig.armature->getBone("b");
  // From 3.0 halfway to -3.0 through +pi: 3.0 + 0.5 * 0.28318548.
  EXPECT_NEAR(bone->tween.skewX, 3.0f + 0.5f * 0.28318548f, 1e-5);
}

// Drives the timeline directly with progress in passes, without the armature. 2.25 drops its two
// whole passes to 0.25, halfway through the first frame, where the skew from 0 to 1 is 0.5.
TEST(TimelineEasing, ProgressPastOneSamplesTheSameTimeAsItsFraction) {
  SkewClip rig(0.0f, 1.0f);
  AnimationState* state = rig.armature->getAnimation()->gotoAndPlay("spin", 0);
  TimelineState* timeline = state->getTimelineState("b");
  ASSERT_NE(timeline, nullptr);
  timeline->update(0.25f);
  const float first = timeline->transform.skewX;
  timeline->update(2.25f);
  EXPECT_FLOAT_EQ(timeline->transform.skewX, first);
  EXPECT_NEAR(first, 0.5f, 1e-5);
}

}  // namespace
}  // namespace dragonBones::testing
