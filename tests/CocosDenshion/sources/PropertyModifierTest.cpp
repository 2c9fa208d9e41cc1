/*
 * Drives the property modifiers by hand, without a timer: each call to modify passes a position
 * from 0 to 1, and the test reads the property back from the target. The interpolator's curves are
 * checked alone first, then the modifiers that apply them to sources, the engine and a long audio
 * channel. The fixture supplies an engine with one sound of 1 s loaded as number 0.
 */
#include "CocosDenshion/sources/CDPropertyModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/manager/CDLongAudioSource.h"
#include "CocosDenshion/sources/CDSoundSource.h"

namespace CocosDenshion::testing {
namespace {

TEST(FloatInterpolator, CurvesFromStartToEnd) {
  struct Case {
    int type;
    float start, end, t, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Linear: 2 + (4 - 2) * 0.25 = 2.5. Smooth at 0.25 fits t * t * (3 - 2t) = 0.0625 * 2.5 =
  // 0.15625. Exponential at 0.5 gives 2^-5 = 0.03125 when falling and 0.001 less when rising.
  // Positions past the end, and NaN, give the end value, while an unknown type gives 0 whatever
  // the range.
  for (auto [type, start, end, t, expected] : {
           Case{kCDInterpolationExponential, 0, 1, 0.0f, 0.0f},
           Case{kCDInterpolationExponential, 0, 1, 0.5f, 0.03025f},
           Case{kCDInterpolationExponential, 1, 0, 0.5f, 0.03125f},
           Case{kCDInterpolationExponential, 1, 0, 0.0f, 1.0f},
           Case{kCDInterpolationLinear, 2, 4, 0.25f, 2.5f},
           Case{kCDInterpolationSmooth, 0, 1, 0.5f, 0.5f},
           Case{kCDInterpolationSmooth, 0, 1, 0.25f, 0.15625f},
           Case{kCDInterpolationLinear, 2, 4, 1.0f, 4.0f},
           Case{kCDInterpolationSmooth, 2, 4, 7.0f, 4.0f},
           Case{kCDInterpolationExponential, 0, 1, nan, 1.0f},
           Case{7, 2, 4, 0.5f, 0.0f},
       }) {
    CDFloatInterpolator curve(type, start, end);
    EXPECT_NEAR(curve.interpolate(t), expected, 1e-6f) << "type " << type << " " << start << "->" << end << " at " << t;
  }
}

class ModifierTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    engine_ = std::make_shared<CDSoundEngine>();
    ASSERT_TRUE(engine_->loadBuffer(0, tone("long.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate})));
  }
  void TearDown() override {
    // The engine is released before the base class cleans up the device under it.
    engine_.reset();
    LoopbackTest::TearDown();
  }
  std::shared_ptr<CDSoundEngine> engine_;
};

TEST_F(ModifierTest, SourceFaderToZeroWithStopLeavesTheSourceStoppedAtGainZero) {
  std::shared_ptr<CDSoundSource> source = engine_->soundSourceForSound(0, 0);
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->play());
  CDSoundSourceFader fader(source, kCDInterpolationLinear, 1.0f, 0.0f);
  // The stop waits for the end of the curve: at 0.5 the source is still playing at half gain.
  fader.setStopTargetWhenComplete(true);
  fader.modify(0.5f);
  EXPECT_FLOAT_EQ(source->gain(), 0.5f);
  EXPECT_TRUE(source->isPlaying());
  fader.modify(1.0f);
  EXPECT_FALSE(source->isPlaying());
  // Stopping must not put the old gain back, so the source is silent if it is played again without
  // a new gain.
  EXPECT_EQ(source->gain(), 0.0f);
}

TEST_F(ModifierTest, PannerAndPitchBenderMoveTheirProperties) {
  std::shared_ptr<CDSoundSource> source = engine_->soundSourceForSound(0, 0);
  CDSoundSourcePanner panner(source, kCDInterpolationLinear, -1.0f, 1.0f);
  // A quarter of the way from -1 to 1 is -1 + 2 * 0.25 = -0.5.
  panner.modify(0.25f);
  EXPECT_FLOAT_EQ(source->pan(), -0.5f);
  CDSoundSourcePitchBender bender(source, kCDInterpolationLinear, 1.0f, 2.0f);
  // A position of 2 is beyond the end, so the pitch stays at the end value and does not run on to
  // 3.
  bender.modify(2.0f);
  EXPECT_FLOAT_EQ(source->pitch(), 2.0f);
  EXPECT_TRUE(source->stop()) << "no stop without stopTargetWhenComplete, so the source is still fine";
}

TEST_F(ModifierTest, EngineFaderMovesTheMasterGainAndKeepsTheEngineAlive) {
  auto fader = std::make_unique<CDSoundEngineFader>(engine_, kCDInterpolationLinear, 0.0f, 0.8f);
  std::weak_ptr<CDSoundEngine> weak = engine_;
  // The fader now holds the last strong reference, so the weak pointer shows exactly how long it
  // keeps the engine.
  engine_.reset();
  ASSERT_FALSE(weak.expired()) << "the modifier holds its target";
  fader->modify(0.5f);
  EXPECT_FLOAT_EQ(weak.lock()->masterGain(), 0.4f);
  fader.reset();
  EXPECT_TRUE(weak.expired());
}

// For a long audio channel, completion means a pause and not a stop. The volume at 0.75 is 1 -
// 0.75 = 0.25.
TEST_F(ModifierTest, LongAudioFaderSetsTheChannelVolumeAndPausesAtTheEnd) {
  auto channel = std::make_shared<CDLongAudioSource>();
  channel->load(tone("music.wav", Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate}));
  channel->play();
  CDLongAudioSourceFader fader(channel, kCDInterpolationLinear, 1.0f, 0.0f);
  fader.setStopTargetWhenComplete(true);
  fader.modify(0.75f);
  EXPECT_FLOAT_EQ(channel->volume(), 0.25f);
  fader.modify(1.0f);
  EXPECT_EQ(channel->volume(), 0.0f);
  EXPECT_TRUE(channel->paused());
}

TEST_F(ModifierTest, ValuesChangeTheCurve) {
  auto source = engine_->soundSourceForSound(0, 0);
  CDSoundSourceFader fader(source, kCDInterpolationLinear, 0.0f, 1.0f);
  // Changing one end takes effect on the next modify: half of 0.3 is 0.15.
  fader.setEndValue(0.3f);
  EXPECT_FLOAT_EQ(fader.endValue(), 0.3f);
  fader.modify(0.5f);
  EXPECT_FLOAT_EQ(source->gain(), 0.15f);
  fader.setStartValue(0.1f);
  // Switching the type keeps the values set before it, so position 0 gives the new start value of
  // 0.1.
  fader.setInterpolationType(kCDInterpolationExponential);
  EXPECT_EQ(fader.interpolationType(), kCDInterpolationExponential);
  fader.modify(0.0f);
  EXPECT_FLOAT_EQ(source->gain(), 0.1f);
  EXPECT_FALSE(fader.stopTargetWhenComplete());
}

}  // namespace
}  // namespace CocosDenshion::testing
