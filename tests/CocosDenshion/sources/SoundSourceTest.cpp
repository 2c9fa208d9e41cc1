/*
 * Follows sound sources handed out by an engine: their starting values, muting, disabling,
 * changing sound, and what is left of them once the engine has gone. Some checks ask OpenAL for
 * the source's real gain, because the wrapper reports the requested one even while muted. The last
 * part puts sources in an interrupt group, beside a recording target that counts the calls
 * reaching it.
 */
#include "CocosDenshion/sources/CDSoundSource.h"

#include <gtest/gtest.h>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/sources/CDAudioInterruptTargetGroup.h"

namespace CocosDenshion::testing {
namespace {

class SoundSourceTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    engine_ = std::make_shared<CDSoundEngine>();
    ASSERT_TRUE(engine_->loadBuffer(0, tone("long.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate})));
    // 11025 frames at 22050 Hz last 0.5 s. Format, channels and length all differ from sound 0, so
    // a mix-up of the two would show.
    ASSERT_TRUE(engine_->loadBuffer(1, tone("stereo.wav", Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 11025})));
  }
  void TearDown() override {
    engine_.reset();
    LoopbackTest::TearDown();
  }
  std::shared_ptr<CDSoundEngine> engine_;
};

TEST_F(SoundSourceTest, StartsWithNeutralPropertiesAndPlaysItsSound) {
  auto source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->soundId(), 0);
  EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(source->pan(), 0.0f);
  EXPECT_FLOAT_EQ(source->gain(), 1.0f);
  EXPECT_FALSE(source->looping());
  EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->play());
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.1f);

  // The source is playing at this point. OpenAL does not allow another buffer on a playing source,
  // hence the stop before attaching.
  source->setSoundId(1);
  EXPECT_EQ(source->soundId(), 1);
  EXPECT_FALSE(source->isPlaying()) << "attaching stops it first";
  EXPECT_FLOAT_EQ(source->durationInSeconds(), 0.5f);
  // Nothing was loaded as number 9. An existing source keeps its sound, and a request for a new
  // one returns null.
  source->setSoundId(9);
  EXPECT_EQ(source->soundId(), 1) << "an empty record is not attached";
  EXPECT_EQ(engine_->soundSourceForSound(9, 0), nullptr);
}

TEST_F(SoundSourceTest, MutedSourceKeepsGainChangesAndAppliesTheLastOnUnmute) {
  auto source = engine_->soundSourceForSound(0, 0);
  source->setGain(0.8f);
  source->setMute(true);
  EXPECT_FLOAT_EQ(source->gain(), 0.8f);
  // A gain is never negative in OpenAL, so -1 would reveal a query that failed to write its
  // answer.
  ALfloat actual = -1;
  alGetSourcef(source->sourceId(), AL_GAIN, &actual);
  EXPECT_EQ(actual, 0.0f);
  source->setGain(0.3f);
  source->setGain(0.4f);
  alGetSourcef(source->sourceId(), AL_GAIN, &actual);
  EXPECT_EQ(actual, 0.0f);
  // Unmuting must apply 0.4, the last value set while muted, and neither 0.3 nor the 0.8 from
  // before the mute.
  source->setMute(false);
  alGetSourcef(source->sourceId(), AL_GAIN, &actual);
  EXPECT_FLOAT_EQ(actual, 0.4f);
}

TEST_F(SoundSourceTest, DisabledSourceStopsAndRefusesToPlay) {
  auto source = engine_->soundSourceForSound(0, 0);
  source->play();
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  // Refusal shows as a false result and is not an OpenAL error.
  EXPECT_FALSE(source->play());
  source->setEnabled(true);
  EXPECT_TRUE(source->play());
  EXPECT_TRUE(source->pause());
  EXPECT_TRUE(source->rewind());
  EXPECT_EQ(source->lastError(), AL_NO_ERROR);
}

// A source does not keep its engine alive, unlike a modifier. Afterwards playing fails, the
// setters do nothing harmful and the duration is -1.
TEST_F(SoundSourceTest, OutlivingItsEngineIsHarmless) {
  auto source = engine_->soundSourceForSound(0, 0);
  engine_.reset();
  EXPECT_FALSE(source->play());
  EXPECT_FALSE(source->isPlaying());
  source->setGain(0.5f);
  source->setSoundId(0);
  EXPECT_EQ(source->durationInSeconds(), -1.0f);
}

// Counts what reaches it from a group.
class RecordingTarget : public CDAudioInterruptProtocol {
 public:
  bool mute() const override { return mute_; }
  // Counts even a call that changes nothing, which is how the group test can spot needless
  // repeats.
  void setMute(bool mute) override {
    mute_ = mute;
    ++muteCalls;
  }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override {
    enabled_ = enabled;
    ++enableCalls;
  }
  int muteCalls = 0;
  int enableCalls = 0;

 private:
  bool mute_ = false;
  bool enabled_ = true;
};

TEST_F(SoundSourceTest, GroupMutesItsMembersAndNewcomersAtOnce) {
  CDAudioInterruptTargetGroup group;
  auto first = engine_->soundSourceForSound(0, 0);
  auto second = engine_->soundSourceForSound(0, 0);
  first->play();
  second->play();
  group.addAudioInterruptTarget(first);
  group.addAudioInterruptTarget(second);
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.1f);
  group.setMute(true);
  EXPECT_TRUE(first->mute());
  EXPECT_TRUE(second->mute());
  render(kFramesPerRefresh);  // OpenAL ramps gain changes over the next block
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);

  auto third = std::make_shared<RecordingTarget>();
  // The group is already muted, so joining it must mute the newcomer without another call to
  // setMute on the group.
  group.addAudioInterruptTarget(third);
  EXPECT_TRUE(third->mute());
  // Joining may have called the setter already, so the count is compared with its value here and
  // not with 0.
  int calls = third->muteCalls;
  group.setMute(true);
  EXPECT_EQ(third->muteCalls, calls) << "muting again does nothing";
  group.setEnabled(false);
  EXPECT_FALSE(third->enabled());
  // Disabling reaches the real sources as well and stops them, whereas muting left them running in
  // silence.
  EXPECT_FALSE(first->isPlaying());

  group.removeAudioInterruptTarget(third.get());
  // The first source is still a member and is unmuted. The removed one keeps the mute it had when
  // it left.
  group.setMute(false);
  EXPECT_TRUE(third->mute()) << "a removed member hears nothing more";
  EXPECT_FALSE(first->mute());
}

}  // namespace
}  // namespace CocosDenshion::testing
