/*
 * Runs the game player on a 32 by 32 headless surface and checks how music and effects follow the
 * application's moves between foreground and background. The events arrive by three routes: calls
 * on the delegate, lines of an input script, and calls on the controller. Audio is judged in two
 * ways, by what SimpleAudioEngine reports and by the level runFrames returns for the sound
 * rendered meanwhile. The engine, file utilities and settings are shared by the whole process, so
 * the fixture resets them between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/platform/AudioSession.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "app/ios/AppController.h"
#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d::testing {
namespace {

using CocosDenshion::SimpleAudioEngine;
using CocosDenshion::testing::LoopbackTest;

class AudioLifecycleTest : public LoopbackTest {
 protected:
  // Runs before the fixture's members are destroyed, so the files under root still exist while the
  // engine shuts down. Resetting the shared objects keeps one test's resource paths and settings
  // out of the next; the base teardown comes last.
  void TearDown() override {
    SimpleAudioEngine::end();
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
    LoopbackTest::TearDown();
  }

  // Returns a fresh copy, so a test can add to it before building its player, as the input script
  // test does.
  PlayerOptions headless() {
    PlayerOptions options;
    options.resourceRoot = root.path();
    options.backend = "headless";
    options.width = 32;
    options.height = 32;
    options.scale = 1;
    return options;
  }

  // A looping stereo tone as the background music.
  void playMusic(SimpleAudioEngine* audio) {
    // The tone is kRate frames at kRate, one second long, and loops so that it cannot run out and
    // pass for a pause. The temporary that owns the path lives until the call returns.
    audio->playBackgroundMusic(
        tone("music.wav", CocosDenshion::testing::Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                       CocosDenshion::testing::kRate, CocosDenshion::testing::kRate})
            .c_str(),
        true);
  }

  ResourceRoot root;
};

TEST_F(AudioLifecycleTest, BackgroundPausesMusicAndEffectsAndForegroundResumesThem) {
  // Declared before the player so that it outlives it: locals are destroyed in reverse order.
  RecordingDelegate application;
  Player player(headless());
  ASSERT_TRUE(player.start());
  SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
  playMusic(audio);
  unsigned int effect = audio->playEffect(
      tone("effect.wav", CocosDenshion::testing::Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                                      CocosDenshion::testing::kRate, CocosDenshion::testing::kRate})
          .c_str(),
      true);
  ASSERT_LT(effect, CocosDenshion::CD_NOT_PLAYED);
  EXPECT_GT(runFrames(3), 0.1f);

  application.applicationDidEnterBackground();
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_LT(runFrames(3), kSilence);

  application.applicationWillEnterForeground();
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(3), 0.1f);
  // With the music stopped, only the looping effect can still be heard, so the next level proves
  // that it resumed too.
  audio->stopBackgroundMusic();
  EXPECT_GT(runFrames(3), 0.1f) << "the effect came back as well";
}

TEST_F(AudioLifecycleTest, InputScriptLifecycleLinesReachTheControllerAndPauseTheMusic) {
  RecordingDelegate application;
  PlayerOptions options = headless();
  options.inputScript = root.writeFile("away.txt",
                                       "3 lifecycle resign\n3 lifecycle background\n"
                                       "9 lifecycle foreground\n9 lifecycle active\n");
  Player player(options);
  ASSERT_TRUE(player.start());
  SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
  playMusic(audio);
  EXPECT_GT(runFrames(3), 0.1f);
  // The fourth frame carries out the script lines marked 3, which the first three frames had not
  // reached.
  runFrames(1);
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  EXPECT_TRUE(CCDirector::sharedDirector()->isPaused());
  // Lets one more block of sound go by before silence is measured. The next four frames make eight
  // in total, still short of the lines marked 9; two more make ten, and the music is back.
  render(CocosDenshion::testing::kFramesPerRefresh);
  EXPECT_LT(runFrames(4), kSilence);
  runFrames(2);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_FALSE(CCDirector::sharedDirector()->isPaused());
  EXPECT_GT(runFrames(3), 0.1f);
  player.shutdown();
}

TEST_F(AudioLifecycleTest, ScriptsPlayMusicAndEffectsByResourceNameAndStopThem) {
  namespace audio = CocosDenshion::testing;
  std::filesystem::create_directories(root.path() + "/sounds");
  ASSERT_TRUE(audio::writeTone(root.path() + "/sounds/music.ogg",
                               audio::Tone{2, SF_FORMAT_OGG | SF_FORMAT_VORBIS, audio::kRate, audio::kRate}));
  ASSERT_TRUE(audio::writeTone(root.path() + "/sounds/hit.wav",
                               audio::Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 22050}));
  ASSERT_TRUE(audio::writeTone(root.path() + "/sounds/coin.flac",
                               audio::Tone{2, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, audio::kRate, audio::kRate}));
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local audio = SimpleAudioEngine:sharedEngine()
    audio:playBackgroundMusic("sounds/music.ogg", true)
    hit = audio:playEffect("sounds/hit.wav", true)
    coin = audio:playEffect("sounds/coin.flac")
    local ticks = 0
    CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
      ticks = ticks + 1
      if ticks == 10 then
        audio:stopAllEffects()
        audio:stopBackgroundMusic()
      end
    end, 0, false)
    CCDirector:sharedDirector():runWithScene(CCScene:create())
  )"}}));
  RecordingDelegate application;
  Player player(headless());
  ASSERT_TRUE(player.start());
  EXPECT_GT(runFrames(5), 0.1f);
  EXPECT_TRUE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
  // Fifteen frames have now run, past the tenth tick where the script stops everything. The coin
  // lasts one second, 60 frames, so the silence below also shows that an unlooped effect was cut
  // off early.
  runFrames(10);
  EXPECT_FALSE(SimpleAudioEngine::sharedEngine()->isBackgroundMusicPlaying());
  render(audio::kFramesPerRefresh);  // OpenAL ramps a stop over the next block
  EXPECT_LT(runFrames(5), kSilence);
}

TEST_F(AudioLifecycleTest, ForegroundActivatesTheSessionAnInterruptionLeftInactive) {
  RecordingDelegate application;
  Player player(headless());
  ASSERT_TRUE(player.start());
  SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
  playMusic(audio);
  CocosDenshion::AudioSession& session = CocosDenshion::AudioSession::sharedInstance();
  session.beginInterruption();
  // Set before the interruption ends, so that the activation it attempts is refused as well. The
  // count of 1000 is meant to outlast the retries made during the 480 frames below.
  session.failActivations(1000);
  session.endInterruption();
  runFrames(60 * 8);  // every retry of the interruption's end is refused
  ASSERT_FALSE(session.isActive());
  // Activations may succeed again, but no frame runs before the controller calls, so the session
  // can only become active through them.
  session.failActivations(0);

  AppController* controller = player.controller();
  controller->willResignActive();
  controller->didEnterBackground();
  controller->willEnterForeground();
  controller->didBecomeActive();
  EXPECT_TRUE(session.isActive());
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(3), 0.1f);
  player.shutdown();
}

TEST_F(AudioLifecycleTest, ForegroundWithoutBackgroundAndDestructionWithoutAudioAreHarmless) {
  int created = 0;
  // The observer captures a local by reference and is registered under this, so it has to be
  // removed before the test returns.
  CocosDenshion::DefaultNotificationCenter::defaultCenter().addObserver(
      this, CocosDenshion::kCDN_AudioManagerInitialised, [&created] { ++created; });
  {
    RecordingDelegate application;
    application.applicationWillEnterForeground();
    EXPECT_EQ(created, 1) << "resuming makes the audio stack";
    // The engine is ended while the delegate still exists. The delegate is destroyed at the
    // closing brace, and a count of 2 afterwards would mean its destruction had built the audio
    // stack anew.
    SimpleAudioEngine::end();
  }
  EXPECT_EQ(created, 1) << "ending an unused facade opens no audio stack";
  EXPECT_EQ(CocosDenshion::CDAudioManager::existingManager(), nullptr);
  CocosDenshion::DefaultNotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace cocos2d::testing
