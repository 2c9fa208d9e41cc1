/*
 * Checks how CDSoundEngine hands out its OpenAL sources and controls what they play. A play takes
 * a sound id and a source group, picks the next usable source of that group and returns the
 * source's id or one of two result codes. The tests then ask OpenAL for the state of that source,
 * or render a stretch of sound and measure its peaks. The last test does without the fixture,
 * because it needs an engine that found no device.
 */
#include "CocosDenshion/engine/CDSoundEngine.h"

#include <gtest/gtest.h>

#include <set>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "CocosDenshion/sources/CDSoundSource.h"

namespace CocosDenshion::testing {
namespace {

class SoundEngineTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    engine_ = std::make_shared<CDSoundEngine>();
    ASSERT_TRUE(engine_->functioning());
    // One second: every effect is still playing while a test looks at it.
    ASSERT_TRUE(engine_->loadBuffer(0, tone("long.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate})));
  }
  void TearDown() override {
    // The engine goes first because its sources and buffers depend on the device that the base
    // class closes.
    engine_.reset();
    LoopbackTest::TearDown();
  }

  // Asks OpenAL itself rather than the engine, so a wrong belief inside the engine cannot hide a
  // failure.
  bool playing(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  std::shared_ptr<CDSoundEngine> engine_;
};

TEST_F(SoundEngineTest, LoopbackEngineHasThirtyTwoSourcesInOneGroupAndReadsGainsBack) {
  EXPECT_EQ(engine_->sourceTotal(), CD_SOURCE_LIMIT);
  EXPECT_EQ(engine_->sourceGroupTotal(), 1);
  EXPECT_TRUE(engine_->getGainWorks());
  EXPECT_EQ(engine_->bufferTotal(), CD_BUFFERS_START);
  EXPECT_EQ(CDSoundEngine::mixerSampleRate(), 44100.0f);
  EXPECT_NE(engine_->openALContext(), nullptr);
}

// Sources are taken in turn, so with all 32 busy the next play cuts the one started longest ago:
// play 33 gets ids[0] and play 34 gets ids[1].
TEST_F(SoundEngineTest, ThirtyThirdEffectStopsTheFirstAndReusesItsSource) {
  std::vector<unsigned int> ids;
  for (int i = 0; i < 32; ++i) ids.push_back(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
  EXPECT_EQ(std::set<unsigned int>(ids.begin(), ids.end()).size(), 32u);
  for (unsigned int id : ids) ASSERT_TRUE(playing(id)) << id;
  // Moves the first source off its start, otherwise the offset of 0 checked below would not prove
  // a restart.
  render(kFramesPerRefresh);
  ALint offsetBefore = 0;
  alGetSourcei(ids[0], AL_SAMPLE_OFFSET, &offsetBefore);
  ASSERT_GT(offsetBefore, 0);

  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), ids[0]);
  ALint offsetAfter = -1;
  alGetSourcei(ids[0], AL_SAMPLE_OFFSET, &offsetAfter);
  EXPECT_EQ(offsetAfter, 0) << "the source starts the new effect from its beginning";
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), ids[1]);
}

// In such a group a busy source is not taken over; the play is refused instead. Once ids[5] is
// stopped it is the one free source, so the next play must find it wherever the rotation stands.
TEST_F(SoundEngineTest, NonInterruptibleGroupWithAllSourcesBusyCutsNothing) {
  engine_->setSourceGroupNonInterruptible(0, true);
  std::vector<unsigned int> ids;
  for (int i = 0; i < 32; ++i) ids.push_back(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NO_FREE_SOURCE);
  EXPECT_EQ(CD_NO_FREE_SOURCE, 267313068u);
  for (unsigned int id : ids) EXPECT_TRUE(playing(id)) << id;

  engine_->stopSound(ids[5]);
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), ids[5]);
}

// A source claimed by a CDSoundSource is left out of the rotation. The 31 others are gone through
// more than three times in 100 plays (3 * 31 = 93), so a missing check would show.
TEST_F(SoundEngineTest, SourceHeldBySoundSourceIsSkippedUntilReleased) {
  std::shared_ptr<CDSoundSource> held = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(held);
  ALuint heldId = held->sourceId();
  for (int i = 0; i < 100; ++i) ASSERT_NE(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), heldId) << i;

  // Dropping the last reference gives the source back; one full turn of 32 plays is enough to
  // reach it from any position.
  held.reset();
  bool reused = false;
  for (int i = 0; i < 32 && !reused; ++i) reused = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false) == heldId;
  EXPECT_TRUE(reused);
}

// Groups take consecutive sources: sizes 2 and 30 give group 0 the indexes 0 and 1, and group 1
// starts at index 2. The third play in group 0 therefore wraps to its own first source.
TEST_F(SoundEngineTest, GroupsRotateWithinTheirOwnSources) {
  engine_->defineSourceGroups(std::vector<int>{2, 30});
  ASSERT_EQ(engine_->sourceGroupTotal(), 2);
  unsigned int a = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  unsigned int b = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  EXPECT_EQ(a, engine_->sourceIdForIndex(0));
  EXPECT_EQ(b, engine_->sourceIdForIndex(1));
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), a);
  EXPECT_EQ(engine_->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), engine_->sourceIdForIndex(2));
  // A group number out of range answers as if the group had no source to give, not with
  // CD_NOT_PLAYED.
  EXPECT_EQ(engine_->playSound(0, 2, 1.0f, 0.0f, 1.0f, false), CD_NO_FREE_SOURCE);
  EXPECT_EQ(engine_->playSound(0, -1, 1.0f, 0.0f, 1.0f, false), CD_NO_FREE_SOURCE);
}

// The flag silences: true stops the group and refuses plays in it, false
// lets it play again; the other group is untouched.
TEST_F(SoundEngineTest, EnabledFlagSilencesTheGroupAndClearingItLetsItPlay) {
  engine_->defineSourceGroups(std::vector<int>{16, 16});
  EXPECT_FALSE(engine_->sourceGroupEnabled(0)) << "a new group is not silenced";
  unsigned int inFirst = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  unsigned int inSecond = engine_->playSound(0, 1, 1.0f, 0.0f, 1.0f, false);
  engine_->setSourceGroupEnabled(0, true);
  EXPECT_TRUE(engine_->sourceGroupEnabled(0));
  EXPECT_FALSE(engine_->sourceGroupEnabled(1));
  EXPECT_FALSE(playing(inFirst));
  EXPECT_TRUE(playing(inSecond));
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  EXPECT_NE(engine_->playSound(0, 1, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  engine_->setSourceGroupEnabled(0, false);
  EXPECT_FALSE(engine_->sourceGroupEnabled(0));
  unsigned int again = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  EXPECT_NE(again, CD_NOT_PLAYED);
  EXPECT_TRUE(playing(again));
  engine_->setSourceGroupEnabled(0, false);
  EXPECT_TRUE(playing(again)) << "clearing the flag stops nothing";
}

// Bad sound ids and a disabled engine give CD_NOT_PLAYED, a different code from the one for lack
// of a source, so a caller can tell the two apart.
TEST_F(SoundEngineTest, RefusalsAnswerNotPlayed) {
  EXPECT_EQ(CD_NOT_PLAYED, 267312043u);
  EXPECT_EQ(engine_->playSound(1, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED) << "empty record";
  EXPECT_EQ(engine_->playSound(-1, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  EXPECT_EQ(engine_->playSound(100000, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);

  unsigned int id = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
  // Disabling both stops what is playing and refuses new plays; enabling again brings back the
  // second but does not restart the effect.
  engine_->setEnabled(false);
  EXPECT_FALSE(playing(id));
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  engine_->setEnabled(true);
  EXPECT_NE(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
}

// While muted, masterGain() keeps answering the wanted gain and just the OpenAL listener is at 0.
// A gain of 0.25 set in that state must be stored, not applied, until the mute ends.
TEST_F(SoundEngineTest, GainSetWhileMutedIsTheOneAppliedOnUnmute) {
  engine_->setMasterGain(0.6f);
  engine_->setMute(true);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.6f);
  ALfloat listener = -1;
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_EQ(listener, 0.0f);
  engine_->setMute(false);
  EXPECT_FLOAT_EQ(engine_->masterGain(), 0.6f) << "muting and unmuting changes nothing";

  engine_->setMute(true);
  engine_->setMasterGain(0.25f);
  engine_->setMute(false);
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_FLOAT_EQ(listener, 0.25f);
}

TEST_F(SoundEngineTest, PlayedEffectIsHeardUntilStoppedAndPanMovesIt) {
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  // The fourth argument is the pan and the last one the loop flag.
  unsigned int id = engine_->playSound(0, 0, 1.0f, -1.0f, 1.0f, false);
  Peaks left = render(kFramesPerRefresh);
  EXPECT_GT(left.left, 0.05f);
  EXPECT_GT(left.left, 2 * left.right) << "pan -1 sits on the left";

  engine_->pauseSound(id);
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  engine_->resumeSound(id);
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.05f);
  engine_->stopAllSounds();
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  // A stopped source is not resumed: only paused ones are.
  engine_->resumeSound(id);
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
}

// Rendering 1200 frames goes 200 past the 1000 of the tone, so it has ended. The looping play is
// rendered for 5000 frames, five times its length, and must still run.
TEST_F(SoundEngineTest, EffectEndsByItselfAfterItsLength) {
  ASSERT_TRUE(engine_->loadBuffer(1, tone("short.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1000})));
  unsigned int id = engine_->playSound(1, 0, 1.0f, 0.0f, 1.0f, false);
  EXPECT_TRUE(playing(id));
  render(1200);
  EXPECT_FALSE(playing(id));
  unsigned int looping = engine_->playSound(1, 0, 1.0f, 0.0f, 1.0f, true);
  render(5000);
  EXPECT_TRUE(playing(looping));
}

// Without a current context the play fails and posts one notification, which gives a listener the
// chance to restore the context.
TEST_F(SoundEngineTest, PlayWithoutCurrentContextPostsBadContext) {
  int posted = 0;
  DefaultNotificationCenter::defaultCenter().addObserver(this, kCDN_BadAlContext, [&posted] { ++posted; });
  alcMakeContextCurrent(nullptr);
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NO_FREE_SOURCE);
  EXPECT_EQ(posted, 1);
  DefaultNotificationCenter::defaultCenter().removeObserver(this);
  // OpenAL calls act on the current context, so it has to be back before TearDown releases the
  // engine's objects.
  alcMakeContextCurrent(engine_->openALContext());
}

TEST(SoundEngineWithoutDevice, SystemDeviceMissingLeavesTheEngineNotFunctioning) {
  // The device kind is read while the engine is built, so it is set just before and cleared right
  // after; that way the skip below leaves nothing changed for later tests.
  OpenALDevice::setKind(OpenALDevice::Kind::System);
  auto engine = std::make_shared<CDSoundEngine>();
  OpenALDevice::clearKind();
  if (engine->functioning()) GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(engine->sourceTotal(), 0);
  // Two bytes are one complete 16-bit mono sample, so the data is well formed and the refusal
  // comes from the missing device.
  EXPECT_FALSE(engine->loadBufferFromData(0, "\0\0", CD_FORMAT_MONO16, 2, kRate));
  EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
  EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
  // None of these has a source to act on; they must return quietly, even for an id that was not
  // given out.
  engine->stopAllSounds();
  engine->pauseSound(5);
  engine->resumeSound(5);
  engine->setMasterGain(0.4f);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f) << "the effects volume is kept without a device";
  engine->setMute(true);
  engine->setMute(false);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
}

}  // namespace
}  // namespace CocosDenshion::testing
