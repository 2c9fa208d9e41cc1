/*
 * Plays short movements, written as JSON text, on an armature with the single bone "body" and
 * checks the timing, the events and the pose that come out. A test decodes its text, creates the
 * armature with a recorder as the target of both event callbacks, starts a movement and advances
 * it by whole frames or by an uneven delta. The recorder's lists and the bone's world x are then
 * compared with numbers worked out by hand. The recorder belongs to the fixture, so a test that
 * wants to count afresh has to clear it first.
 */
#include "RuntimeFixture.h"
#include "extensions/armature/animation/CCTween.h"

namespace cocostudio::testing {
namespace {

// Copies the callback arguments into plain values. Names and ids become std::string, so they can
// be compared after the callback's char pointers are gone.
class Recorder : public cocos2d::CCObject {
 public:
  struct Frame {
    std::string name;
    int origin;
    int current;
  };
  void onMovement(CCArmature*, MovementEventType type, const char* id) { movements.push_back({type, id}); }
  void onFrame(CCBone*, const char* name, int origin, int current) { frames.push_back({name, origin, current}); }

  std::vector<std::pair<int, std::string>> movements;
  std::vector<Frame> frames;
};

class Animation : public RuntimeTest {
 protected:
  // "hero" with one bone "body" (bind pose at the origin) and the movements given.
  CCArmature* make(const std::vector<std::string>& movements, const std::string& version = "1.0") {
    decodeJson(armatureJson("hero", version, {boneJson("body")}, movements));
    CCArmature* armature = CCArmature::create("hero");
    // A fatal ASSERT needs a function that returns void, so a failure is only recorded here. The
    // check below keeps a null armature from being dereferenced, and the caller then receives the
    // null.
    EXPECT_NE(armature, nullptr);
    if (armature != nullptr) {
      armature->getAnimation()->setMovementEventCallFunc(&recorder_, movementEvent_selector(Recorder::onMovement));
      armature->getAnimation()->setFrameEventCallFunc(&recorder_, frameEvent_selector(Recorder::onFrame));
    }
    return armature;
  }

  static float x(CCArmature* armature) { return armature->getBone("body")->getWorldInfo()->x; }

  Recorder recorder_;
};

// The inside of an array, without its brackets: x goes from 0 at key frame 0 to 10 at key frame
// 10, so with a linear tween x equals the played key frame time.
const std::string kSlide = R"({"fi":0},{"fi":10,"x":10})";

TEST_F(Animation, AStalledFrameMovesNothing) {
  CCArmature* armature = make({movementJson("m", R"("dr":11)", {{"body", kSlide}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  animation->play("m", 0);
  step(armature, 3);
  const float frame = animation->getCurrentFrame();
  const float before = x(armature);
  // 1.5 seconds would be 90 frames at 60 per second. A delta this long is expected to be dropped
  // whole, so both the frame counter and the pose stay where three normal steps left them.
  armature->update(1.5f);
  EXPECT_FLOAT_EQ(animation->getCurrentFrame(), frame);
  EXPECT_FLOAT_EQ(x(armature), before);
}

TEST_F(Animation, LoopingWithoutBlendStartsAtTheFirstUpdateAndCompletesEachPass) {
  CCArmature* armature = make({movementJson("m", R"("dr":11)", {{"body", kSlide}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  animation->play("m", 0, -1, 1);
  step(armature);
  ASSERT_EQ(recorder_.movements.size(), 1u);
  EXPECT_EQ(recorder_.movements[0].first, START);
  EXPECT_EQ(animation->getLoopType(), 0);
  // The length of a pass is the movement's "dr" of 11, not the last key frame's index of 10.
  EXPECT_EQ(animation->getNextFrameIndex(), 11);

  step(armature, 11);
  ASSERT_EQ(recorder_.movements.size(), 2u);
  EXPECT_EQ(recorder_.movements[1].first, LOOP_COMPLETE);
  // Two more passes of 11 frames add two completions: one start and three completions make 4
  // events.
  step(armature, 22);
  EXPECT_EQ(recorder_.movements.size(), 4u);
  EXPECT_TRUE(animation->isPlaying());
  EXPECT_EQ(animation->getCurrentMovementID(), "m");
}

TEST_F(Animation, NonLoopingStartsAfterTheBlendAndCompletesOnePassLater) {
  CCArmature* armature = make({movementJson("m", R"("dr":10,"lp":false)", {{"body", R"({"fi":0},{"fi":9,"x":9})"}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  // Five frames of blend, then a pass of ten, with looping off. The start is due on step 5 and the
  // completion on step 15, and the test stops one step short of each to show that neither comes
  // early.
  animation->play("m", 5, 10, 0);
  step(armature, 4);
  EXPECT_TRUE(recorder_.movements.empty());
  step(armature);
  ASSERT_EQ(recorder_.movements.size(), 1u);
  EXPECT_EQ(recorder_.movements[0].first, START);
  step(armature, 9);
  EXPECT_EQ(recorder_.movements.size(), 1u);
  step(armature);
  ASSERT_EQ(recorder_.movements.size(), 2u);
  // The event still carries the id "m", although the animation's own current id is empty once the
  // movement has completed.
  EXPECT_EQ(recorder_.movements[1], (std::pair<int, std::string>{COMPLETE, "m"}));
  EXPECT_EQ(animation->getCurrentMovementID(), "");
  EXPECT_FALSE(animation->isPlaying());
  // The bone keeps the pose of the last key frame after the end.
  EXPECT_FLOAT_EQ(x(armature), 9);
}

TEST_F(Animation, MovementListsPlayEachEntryOnce) {
  // Both movements ask to loop, yet the list is played with false as its last argument. So each
  // entry must end with COMPLETE, and LOOP_COMPLETE must not appear.
  const std::string keys = R"("dr":3,"lp":true)";
  CCArmature* armature = make({movementJson("a", keys, {{"body", R"({"fi":0},{"fi":2,"x":2})"}}),
                               movementJson("b", keys, {{"body", R"({"fi":0},{"fi":2,"x":-2})"}})});
  armature->getAnimation()->playMovementNames({"a", "b"}, 0, false);
  step(armature, 20);
  std::vector<std::pair<int, std::string>> expected = {{START, "a"}, {COMPLETE, "a"}, {START, "b"}, {COMPLETE, "b"}};
  EXPECT_EQ(recorder_.movements, expected);
  EXPECT_FALSE(armature->getAnimation()->isPlaying());

  recorder_.movements.clear();
  // An empty list has no entry to start, even with true as the last argument, so no event may
  // follow.
  armature->getAnimation()->playMovementNames({}, 0, true);
  step(armature, 5);
  EXPECT_TRUE(recorder_.movements.empty());
}

TEST_F(Animation, SeekingSetsThePercentWithoutFrameEvents) {
  CCArmature* armature =
      make({movementJson("m", R"("dr":11)", {{"body", R"({"fi":0},{"fi":5,"x":5,"evt":"hit"},{"fi":10,"x":10})"}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  animation->play("m", 0);
  step(armature);
  // Drops whatever the first step reported, so that the check below sees only what the seek itself
  // would send.
  recorder_.frames.clear();

  animation->gotoAndPlay(5);
  // The percent is the frame over the duration less one: 5 / (11 - 1) = 0.5. Key frame 5 carries
  // the event "hit", which a seek that lands on it must not report.
  EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f);
  EXPECT_FLOAT_EQ(x(armature), 5);
  EXPECT_TRUE(recorder_.frames.empty());

  // Valid frames run from 0 to 10. The values just outside, -1 and 11, leave the earlier percent
  // of 0.5 untouched.
  for (int frame : {-1, 11}) {
    animation->gotoAndPlay(frame);
    EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f) << frame;
  }
  animation->gotoAndPause(2);
  EXPECT_FALSE(animation->isPlaying());
}

TEST_F(Animation, SeekingAOneFrameMovementStaysFinite) {
  // With a duration of 1, dividing by the duration less one would be 0 / 0. The percent has to
  // come out as 0 and the pose as that of the only key frame.
  CCArmature* armature = make({movementJson("m", R"("dr":1)", {{"body", R"({"fi":0,"x":3})"}})});
  armature->getAnimation()->play("m", 0);
  armature->getAnimation()->gotoAndPlay(0);
  EXPECT_FLOAT_EQ(armature->getAnimation()->getCurrentPercent(), 0);
  EXPECT_FLOAT_EQ(x(armature), 3);
}

TEST_F(Animation, EventsCrossedInOneStepQueueInOrder) {
  CCArmature* armature = make(
      {movementJson("m", R"("dr":11)", {{"body", R"({"fi":0},{"fi":2,"evt":"a"},{"fi":3,"evt":"b"},{"fi":10})"}})});
  armature->getAnimation()->play("m", 0);
  step(armature);
  // One update of four frames passes key frames 2 and 3 together. Both events must come, in key
  // frame order, and both report the same current frame because they belong to the same update.
  armature->update(4.0f / 60);
  ASSERT_EQ(recorder_.frames.size(), 2u);
  EXPECT_EQ(recorder_.frames[0].name, "a");
  EXPECT_EQ(recorder_.frames[0].origin, 2);
  EXPECT_EQ(recorder_.frames[1].name, "b");
  EXPECT_EQ(recorder_.frames[1].origin, 3);
  EXPECT_EQ(recorder_.frames[0].current, recorder_.frames[1].current);
}

// Each key frame's event is heard once each time the played time passes it,
// in the order of the key frames, whatever the steps: a looping pass runs
// round to frame 0 without visiting the pass's key frames again, and a key
// frame at the movement's end, which the played time (0 to 39 here) never
// quite reaches, is heard once as each pass ends. A loop whose track is
// delayed starts part-way, with the events before that point.
TEST_F(Animation, KeyFrameEventsAreHeardOncePerPass) {
  struct Track {
    const char* version;
    const char* frames;
    std::vector<int> events;  // the key frames with an event, in list order
    // Kept as text because it is pasted into the JSON as well as parsed to a number for the
    // expected list.
    const char* delay = "0";
  };
  const std::vector<Track> tracks = {
      {"1.0", R"({"fi":0},{"fi":20,"evt":"e"},{"fi":40})", {20}},
      {"1.0", R"({"fi":0},{"fi":20},{"fi":40,"evt":"e"})", {40}},
      {"1.0", R"({"fi":0,"evt":"e"},{"fi":20,"evt":"e"},{"fi":39,"evt":"e"},{"fi":40,"evt":"e"})", {0, 20, 39, 40}},
      {"1.0", R"({"fi":0,"evt":"e"},{"fi":40})", {0}},
      {"1.0", R"({"fi":0},{"fi":20,"evt":"e"},{"fi":39,"evt":"e"})", {20, 39}},
      {"1.0", R"({"fi":0,"evt":"e"},{"fi":5,"evt":"e"},{"fi":20,"evt":"e"},{"fi":40})", {0, 5, 20}, "0.75"},
      // Durations: the reader closes the track with a key frame at 40.
      {"0.2", R"({"dr":20,"evt":"e"},{"dr":19,"evt":"e"},{"dr":1,"evt":"e"})", {0, 20, 39}},
  };
  struct Steps {
    float frames;  // frames of the movement per step
    int count;
  };
  // Each run ends 216 frames after the first update, after one step of one
  // frame: within the sixth pass, and no step ends two passes.
  const std::vector<Steps> runs = {{1, 215}, {5, 43}, {2.5f, 86}, {21.5f, 10}, {43, 5}};
  for (const Track& track : tracks) {
    for (bool loop : {true, false}) {
      // Played time 39 × frame / 40 reaches key frame f of pass n at frame
      // 40n + 40f/39; one at 40 is heard as its pass ends.
      const double delay = std::stod(track.delay);
      // With a delay of 0.75 a loop starts at 40 x (1 - 0.75) = 10 and ends at 226 instead of 216.
      // A movement played once starts at 0 whatever its delay.
      const double start = loop && delay != 0 ? 40 * (1 - delay) : 0;
      std::vector<int> expected;
      // Seven passes are enough as a bound: the seventh would begin at 240, beyond the furthest
      // end of 226.
      for (int pass = 0; pass < (loop ? 7 : 1); ++pass) {
        for (int frame : track.events) {
          // Key frame 20 is reached at 40n + 20.5. Up to 216 that gives five hearings, as the
          // sixth would be at 220.5; with the delayed start, which ends at 226, it gives six.
          const bool passed =
              frame < 40 ? 40 * pass + 40.0 * frame / 39 <= start + 216 : 40 * (pass + 1) <= start + 216;
          // A key frame at 40 is expected only in loops; a movement played once does not report
          // it.
          if (passed && (loop || frame < 40)) expected.push_back(frame);
        }
      }
      // Written out by hand because the track needs its own "dl" value.
      const std::string movement = std::string(R"({"name":"m","dr":40,"mov_bone_data":[{"name":"body","dl":)") +
                                   track.delay + R"(,"frame_data":[)" + track.frames + "]}]}";
      for (const Steps& run : runs) {
        recorder_.frames.clear();
        CCArmature* armature = make({movement}, track.version);
        armature->getAnimation()->play("m", 0, -1, loop ? 1 : 0);
        step(armature);
        for (int i = 0; i < run.count; ++i) armature->update(run.frames / 60);
        step(armature);
        std::vector<int> heard;
        for (const Recorder::Frame& frame : recorder_.frames) heard.push_back(frame.origin);
        EXPECT_EQ(heard, expected) << track.frames << " delayed " << track.delay << (loop ? ", looping" : ", once")
                                   << ", steps of " << run.frames;
      }
    }
  }
}

TEST_F(Animation, EasingAndTweenFlagsShapeThePose) {
  struct Case {
    const char* firstFrame;
    float xAtFrame5;
  };
  // Half way, a linear tween gives 5, and the easing 4 gives 10 x 0.5 x 0.5 = 2.5. In the last two
  // cases the bone is still at the first key frame's x of 0.
  const Case cases[] = {
      {R"({"fi":0})", 5},
      {R"({"fi":0,"twE":4})", 2.5f},
      {R"({"fi":0,"twE":10000})", 0},
      {R"({"fi":0,"tweenFrame":false})", 0},
  };
  for (const Case& c : cases) {
    CCArmature* armature =
        make({movementJson("m", R"("dr":11)", {{"body", std::string(c.firstFrame) + R"(,{"fi":10,"x":10})"}})});
    // Passes of ten frames: frame 5 is half way. Without a blend the first
    // pose is set by play itself.
    armature->getAnimation()->play("m", 0, 10);
    step(armature, 5);
    EXPECT_NEAR(x(armature), c.xAtFrame5, 1e-4) << c.firstFrame;
  }
}

TEST_F(Animation, UnknownMovementsAreIgnored) {
  CCArmature* armature = make({movementJson("m", R"("dr":11)", {{"body", kSlide}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  animation->play("nothing");
  animation->playWithIndex(3);
  // The armature has one movement, so 0 is the only valid index, and 3 and -1 miss it on either
  // side. A miss must also leave later calls working, as the next play shows.
  animation->playWithIndex(-1);
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_EQ(animation->getCurrentMovementID(), "");
  animation->playWithIndex(0);
  EXPECT_EQ(animation->getCurrentMovementID(), "m");
}

TEST_F(Animation, SpeedScaleReachesTheTweens) {
  CCArmature* armature = make({movementJson("m", R"("dr":11)", {{"body", kSlide}})});
  CCArmatureAnimation* animation = armature->getAnimation();
  animation->play("m", 0);
  // Set after play, so the new scale has to reach a tween that is already running.
  animation->setSpeedScale(2);
  step(armature, 3);
  EXPECT_FLOAT_EQ(armature->getBone("body")->getTween()->getProcessScale(), 2);
  // Three steps at double speed count as 6 of the movement's 11 frames, and the key frames span x
  // 0 to 10: 10 x 6 / 11 is about 5.45.
  EXPECT_NEAR(x(armature), 10 * 6.0f / 11, 1e-4);
}

}  // namespace
}  // namespace cocostudio::testing
