#include <gtest/gtest.h>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d::testing {
namespace {

using CocosDenshion::SimpleAudioEngine;
using CocosDenshion::testing::LoopbackTest;

class AudioLifecycleTest : public LoopbackTest {
 protected:
  void TearDown() override {
    SimpleAudioEngine::end();
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
    LoopbackTest::TearDown();
  }

  PlayerOptions headless() {
    PlayerOptions options;
    options.resourceRoot = root.path();
    options.backend = "headless";
    options.width = 32;
    options.height = 32;
    options.scale = 1;
    return options;
  }

  ResourceRoot root;
};

TEST_F(AudioLifecycleTest, BackgroundPausesMusicAndEffectsAndForegroundResumesThem) {
  RecordingDelegate application;
  Player player(headless());
  ASSERT_TRUE(player.start());
  SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
  audio->playBackgroundMusic(
      tone("music.wav", CocosDenshion::testing::Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, CocosDenshion::testing::kRate,
                                                     CocosDenshion::testing::kRate})
          .c_str(),
      true);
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
  audio->stopBackgroundMusic();
  EXPECT_GT(runFrames(3), 0.1f) << "the effect came back as well";
}

TEST_F(AudioLifecycleTest, ForegroundWithoutBackgroundAndDestructionWithoutAudioAreHarmless) {
  int created = 0;
  CocosDenshion::DefaultNotificationCenter::defaultCenter().addObserver(
      this, CocosDenshion::kCDN_AudioManagerInitialised, [&created] { ++created; });
  {
    RecordingDelegate application;
    application.applicationWillEnterForeground();
    EXPECT_EQ(created, 1) << "resuming makes the audio stack";
    SimpleAudioEngine::end();
  }
  EXPECT_EQ(created, 1) << "ending an unused facade opens no audio stack";
  EXPECT_EQ(CocosDenshion::CDAudioManager::existingManager(), nullptr);
  CocosDenshion::DefaultNotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace
}  // namespace cocos2d::testing
