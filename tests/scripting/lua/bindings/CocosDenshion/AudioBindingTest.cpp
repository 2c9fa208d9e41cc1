/*
 * Drives the SimpleAudioEngine class that Lua scripts see by running short chunks, then checks
 * each outcome from the script side, from the C++ engine or from OpenAL's own source state. Before
 * each test the fixture selects a loopback device, writes a tone file and stores the engine and
 * the tone's path in the Lua globals audio and effect. The sound ids scripts receive are OpenAL
 * source names, which lets the tests query a source directly. Music is a matter of time: it moves
 * on as the test renders from the device and turns the run loop.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using CocosDenshion::OpenALDevice;
using CocosDenshion::SimpleAudioEngine;
namespace audio = CocosDenshion::testing;

class AudioBindingTest : public BindingTest {
 protected:
  // The device kind is set before the script's sharedEngine call, and the chunk runs last because
  // it needs both the Lua state and the file. A failed write returns from here early, leaving the
  // globals unset.
  void SetUp() override {
    OpenALDevice::setKind(OpenALDevice::Kind::Loopback);
    RunLoop::main().reset();
    BindingTest::SetUp();
    effect = scratch.path("effect.wav");
    // The last value is the length in frames, so a full kRate gives one second of sound, long
    // enough for the effects to be still playing when a test checks them.
    ASSERT_TRUE(audio::writeTone(effect, audio::Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio::kRate, audio::kRate}));
    // The path goes into a single-quoted Lua string unescaped, so it must contain no quote or
    // backslash.
    run("audio = SimpleAudioEngine:sharedEngine() effect = '" + effect + "'");
  }
  // The base class is torn down while the audio stack is still up; the device kind is cleared only
  // after the stack has ended.
  void TearDown() override {
    BindingTest::TearDown();
    SimpleAudioEngine::end();
    OpenALDevice::clearKind();
    RunLoop::main().reset();
  }

  static bool looping(double id) {
    // An invalid source name makes alGetSourcei leave the value untouched, so this start value
    // makes it read as not looping.
    ALint value = AL_FALSE;
    alGetSourcei(static_cast<ALuint>(id), AL_LOOPING, &value);
    return value == AL_TRUE;
  }
  static bool playing(double id) {
    ALint state = 0;
    alGetSourcei(static_cast<ALuint>(id), AL_SOURCE_STATE, &state);
    // Paused and stopped sources both answer false here.
    return state == AL_PLAYING;
  }

  ScratchFolder scratch;
  std::string effect;
};

TEST_F(AudioBindingTest, SharedEngineIsOnePlainUserdataThatCollectingNeverDestroys) {
  EXPECT_EQ(eval("rawequal(audio, SimpleAudioEngine:sharedEngine())"), "true");
  EXPECT_EQ(eval("tolua.type(audio)"), "SimpleAudioEngine");
  EXPECT_EQ(eval("SimpleAudioEngine.new"), "nil");
  EXPECT_EQ(eval("SimpleAudioEngine.delete"), "nil");
  SimpleAudioEngine* before = SimpleAudioEngine::sharedEngine();
  // The first cycle runs finalisers and the second frees what they released, so a collector that
  // destroyed the engine would have acted by now.
  run("audio = nil collectgarbage('collect') collectgarbage('collect')");
  EXPECT_EQ(SimpleAudioEngine::sharedEngine(), before);
  run("SimpleAudioEngine:sharedEngine():setEffectsVolume(0.5)");
  EXPECT_FLOAT_EQ(before->getEffectsVolume(), 0.5f);
}

// Readers and components end the audio stack (SceneReader:purge, CCComAudio's
// end) while scripts still hold the engine: it keeps working and builds the
// stack again.
TEST_F(AudioBindingTest, TheEngineAScriptHoldsOutlivesTheEndOfTheAudioStack) {
  // The userdata in audio was fetched in SetUp, so the calls below go through a handle older than
  // this end.
  SimpleAudioEngine::end();
  run("audio:setEffectsVolume(0.25) audio:resumeAllEffects()");
  EXPECT_EQ(eval("rawequal(audio, SimpleAudioEngine:sharedEngine())"), "true");
  EXPECT_FLOAT_EQ(SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 0.25f);
}

TEST_F(AudioBindingTest, LoopDefaultsToFalseAlsoForNil) {
  double plain = number("audio:playEffect(effect)");
  double withNil = number("audio:playEffect(effect, nil)");
  double looped = number("audio:playEffect(effect, true)");
  // Stops the test before an id that stands for no sound reaches looping().
  for (double id : {plain, withNil, looped}) ASSERT_LT(id, CocosDenshion::CD_NOT_PLAYED);
  EXPECT_FALSE(looping(plain));
  EXPECT_FALSE(looping(withNil));
  EXPECT_TRUE(looping(looped));

  std::string music = scratch.path("music.wav");
  audio::writeTone(music, audio::Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio::kRate, audio::kRate / 10});
  run("audio:playBackgroundMusic('" + music + "', nil)");
  EXPECT_EQ(eval("audio:isBackgroundMusicPlaying()"), "true");
  std::vector<float> mixed(2 * audio::kFramesPerRefresh);
  // The twelve refreshes must cover more than 0.1 s of sound: music played once has then run out,
  // while looped music would still be playing.
  for (int frame = 0; frame < 12; ++frame) {
    OpenALDevice::current()->render(mixed.data(), audio::kFramesPerRefresh);
    RunLoop::main().refresh();
  }
  EXPECT_EQ(eval("audio:isBackgroundMusicPlaying()"), "false") << "0.1 s of music, played once";
}

TEST_F(AudioBindingTest, StopBackgroundMusicWithOrWithoutTheFlagStopsAlike) {
  std::string music = scratch.path("music.wav");
  audio::writeTone(music, audio::Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, audio::kRate, audio::kRate});
  for (const char* stop :
       {"audio:stopBackgroundMusic()", "audio:stopBackgroundMusic(true)", "audio:stopBackgroundMusic(false)"}) {
    // Looping rules out the music ending by itself, so only the stop call can silence it.
    run("audio:playBackgroundMusic('" + music + "', true)");
    EXPECT_EQ(eval("audio:isBackgroundMusicPlaying()"), "true") << stop;
    run(stop);
    EXPECT_EQ(eval("audio:isBackgroundMusicPlaying()"), "false") << stop;
    // This stays true after a stop, so it does not tell whether music is playing.
    EXPECT_EQ(eval("audio:willPlayBackgroundMusic()"), "true");
  }
}

TEST_F(AudioBindingTest, EffectIdsAreTruncatedToUnsignedIntegers) {
  run("a = audio:playEffect(effect) b = audio:playEffect(effect) c = audio:playEffect(effect)");
  double b = number("b");
  // The next check needs b + 1 to be a live sound: with b = 2, 2.9 must stop 2, while rounding
  // would stop 3.
  ASSERT_EQ(number("c"), b + 1) << "OpenAL Soft names sources in order";
  run("audio:stopEffect(b + 0.9)");
  EXPECT_FALSE(playing(b));
  EXPECT_TRUE(playing(b + 1));
  EXPECT_TRUE(playing(number("a")));
  run("audio:pauseEffect(c) audio:pauseEffect(-3) audio:resumeEffect(-1)");
  EXPECT_FALSE(playing(number("c")));
  run("audio:resumeEffect(c)");
  EXPECT_TRUE(playing(number("c")));
  run("audio:pauseAllEffects()");
  EXPECT_FALSE(playing(number("a")));
  run("audio:resumeAllEffects()");
  EXPECT_TRUE(playing(number("a")));
  run("audio:stopAllEffects()");
  EXPECT_FALSE(playing(number("a")));
}

TEST_F(AudioBindingTest, VolumesTravelAsFloats) {
  run("audio:setEffectsVolume(0.3) audio:setBackgroundMusicVolume(2)");
  EXPECT_FLOAT_EQ(SimpleAudioEngine::sharedEngine()->getEffectsVolume(), 0.3f);
  // Lua numbers are doubles, so 0.3 comes back as the nearest float widened, and comparing it with
  // 0.3 would fail.
  EXPECT_EQ(eval("audio:getEffectsVolume() == 0.30000001192092896"), "true");
  // The 2 set above is clamped to 1.
  EXPECT_EQ(number("audio:getBackgroundMusicVolume()"), 1.0);
}

TEST_F(AudioBindingTest, PreloadAndUnloadByPathAndNumbersAsPaths) {
  run("audio:preloadEffect(effect) audio:unloadEffect(effect) audio:preloadBackgroundMusic(effect)");
  std::string numbered = scratch.path("7");
  audio::writeTone(numbered, audio::Tone{});
  // A number is taken as its text; the file "7" sits in the scratch folder.
  run("lfs_dir = '" + scratch.path("") + "'");
  // Lua's concatenation already turns 7 into text here; the call below hands the binding the
  // number itself.
  EXPECT_LT(number("audio:playEffect(lfs_dir .. 7)"), CocosDenshion::CD_NOT_PLAYED);
  EXPECT_EQ(number("audio:playEffect(7)"), CocosDenshion::CD_NOT_PLAYED) << "no file \"7\" in the working folder";
}

// nil or "" for an effect's file plays and loads nothing, answers what a sound
// not played answers (never a sound's id), and each is said once per
// function, as the reference says.
TEST_F(AudioBindingTest, NoEffectFileGivenIsSaidOncePerFunction) {
  CapturedStdout log;
  EXPECT_EQ(number("audio:playEffect(nil)"), CocosDenshion::CD_NOT_PLAYED);
  EXPECT_EQ(number("audio:playEffect(nil, true)"), CocosDenshion::CD_NOT_PLAYED);
  EXPECT_EQ(number("audio:playEffect('')"), CocosDenshion::CD_NOT_PLAYED);
  run("audio:preloadEffect('') audio:preloadEffect(nil) audio:playEffect(effect)");
  // Six calls leave four lines, in order of first use: the second nil to playEffect is silent, and
  // so is the valid file.
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(log.text())),
            "SimpleAudioEngine:playEffect was given nil for its filePath; it answers 0xFEEDBAB\n"
            "SimpleAudioEngine:playEffect was given \"\" for its filePath; it answers 0xFEEDBAB\n"
            "SimpleAudioEngine:preloadEffect was given \"\" for its filePath; it does nothing\n"
            "SimpleAudioEngine:preloadEffect was given nil for its filePath; it does nothing\n");
  // The reference's wording is tested too, so it must change together with the behaviour.
  const std::string row =
      referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "SimpleAudioEngine", "playEffect");
  EXPECT_NE(row.find("nil or `\"\"` for `filePath` answers 0xFEEDBAB, said once in the log"), std::string::npos) << row;
}

TEST_F(AudioBindingTest, WrongArgumentsAndSelvesRaiseTheFixedErrors) {
  struct Case {
    const char* code;
    std::string message;
  };
  // Positions count self as 1, so a script's first argument is number 2. Called with a dot, the 5
  // lands in self's place.
  for (const auto& [code, message] : {
           Case{"audio:playEffect(true)", positioned(argumentError("playEffect", 2, "boolean", "string"))},
           Case{"audio:playEffect(effect, 1)", positioned(argumentError("playEffect", 3, "number", "boolean"))},
           Case{"audio:stopEffect('x')", positioned(argumentError("stopEffect", 2, "string", "number"))},
           Case{"audio:setEffectsVolume()", positioned(argumentError("setEffectsVolume", 2, "[no object]", "number"))},
           Case{"SimpleAudioEngine.stopAllEffects(5)",
                positioned(argumentError("stopAllEffects", 1, "number", "SimpleAudioEngine"))},
           Case{"audio:stopBackgroundMusic(true, 1)",
                positioned(argumentError("stopBackgroundMusic", 3, "number", "[no object]"))},
       }) {
    EXPECT_EQ(errorOf(code), message) << code;
  }
  // tolua marks its argument errors internally with "#f", which must not reach the script.
  EXPECT_EQ(errorOf("audio:playEffect(true)").find("#f"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
