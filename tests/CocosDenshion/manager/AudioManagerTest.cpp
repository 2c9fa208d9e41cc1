/*
 * Checks CDAudioManager, which joins background music, a second long-sound channel, the effects
 * engine and the audio session. The tests cause outside events through AudioSession and
 * DefaultNotificationCenter, such as interruptions, other audio or the application going to the
 * background, and then look at the music, the session category and the current OpenAL context.
 * Time passes by running frames of the main loop, at 60 to the second, so timers and the end of a
 * sound arrive at known frames and no test sleeps. The manager is a singleton that reads its
 * configured mode when it is created, which makes the order of configure, creation and end matter.
 */
#include "CocosDenshion/manager/CDAudioManager.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"

namespace CocosDenshion::testing {
namespace {

class AudioManagerTest : public LoopbackTest {
 protected:
  void TearDown() override {
    // The manager has to end before configure is called, because a configured mode is ignored
    // while a manager exists. This puts the default mode back for the next test.
    CDAudioManager::end();
    CDAudioManager::configure(kCDAudioModeEffectsPlusMusicIfNoOtherAudio);
    LoopbackTest::TearDown();
  }

  // One second of music.
  std::string music(const std::string& name = "music.wav") {
    return tone(name, Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate});
  }
};

// Other audio changes the outcome for just one mode here:
// kCDAudioModeEffectsPlusMusicIfNoOtherAudio goes from solo ambient with music to ambient without.
// The unknown mode 99 ends up like effects only.
TEST_F(AudioManagerTest, ModesChooseCategoryAndWhetherMusicPlays) {
  struct Case {
    int mode;
    bool otherAudio;
    const char* category;
    bool willPlay;
  };
  CDAudioManager* manager = CDAudioManager::sharedManager();
  for (auto [mode, otherAudio, category, willPlay] : {
           Case{kCDAudioModeEffectsOnly, false, AVAudioSessionCategoryAmbient, false},
           Case{kCDAudioModeEffectsPlusMusic, true, AVAudioSessionCategorySoloAmbient, true},
           Case{kCDAudioModeEffectsPlusMusicIfNoOtherAudio, false, AVAudioSessionCategorySoloAmbient, true},
           Case{kCDAudioModeEffectsPlusMusicIfNoOtherAudio, true, AVAudioSessionCategoryAmbient, false},
           Case{kCDAudioModeMediaPlayback, true, AVAudioSessionCategoryPlayback, true},
           Case{kCDAudioModePlayAndRecord, false, AVAudioSessionCategoryPlayAndRecord, true},
           Case{99, true, AVAudioSessionCategoryAmbient, false},
       }) {
    // Set before setMode, which reads the flag when it chooses the category.
    AudioSession::sharedInstance().setOtherAudioPlaying(otherAudio);
    manager->setMode(mode);
    EXPECT_EQ(manager->audioSessionCategory(), category) << mode;
    EXPECT_EQ(AudioSession::sharedInstance().category(), category) << mode;
    EXPECT_EQ(manager->willPlayBackgroundMusic(), willPlay) << mode;
  }
}

// The file is loaded, with state 1 and a player present, although it may not sound. Being loaded
// and being allowed to play are separate things in the manager.
TEST_F(AudioManagerTest, OtherAudioAtCreationLoadsTheMusicButKeepsItSilent) {
  AudioSession::sharedInstance().setOtherAudioPlaying(true);
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerInitialised);
  manager->playBackgroundMusic(music(), true);
  EXPECT_EQ(manager->backgroundMusic()->state(), 1);
  EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
  EXPECT_FALSE(manager->willPlayBackgroundMusic());
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  EXPECT_LT(runFrames(10), kSilence);
}

TEST_F(AudioManagerTest, ReplayingTheLoadedFileRestartsItWithoutOpeningItAgain) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  std::string path = music();
  manager->playBackgroundMusic(path, false);
  AudioPlayer* player = manager->backgroundMusic()->audioSourcePlayer();
  EXPECT_GT(runFrames(20), 0.1f);
  // Twenty frames at 60 per second are about 0.33 s, so the position is well past the 0.01 s
  // allowed after the restart.
  EXPECT_GT(player->currentTime(), 0.3);
  // With the file gone, the second play can work only if the open player is used again; the
  // unchanged pointer below confirms it.
  std::filesystem::remove(path);

  manager->playBackgroundMusic(path, false);
  EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player);
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_LT(player->currentTime(), 0.01);
  EXPECT_GT(runFrames(5), 0.1f);
}

// A stop ends the right to resume, so the resume after it must do nothing. A pause keeps the
// position and the same call starts the music again.
TEST_F(AudioManagerTest, ResumeFollowsOnlyAPause) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(music(), true);
  runFrames(3);
  manager->stopBackgroundMusic();
  manager->resumeBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  EXPECT_LT(runFrames(3), kSilence);

  manager->playBackgroundMusic(music("other.wav"), true);
  runFrames(3);
  manager->pauseBackgroundMusic();
  EXPECT_LT(runFrames(3), kSilence);
  manager->resumeBackgroundMusic();
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(3), 0.1f);
}

TEST_F(AudioManagerTest, MutingSilencesBothChannelsAndTheEngineAndUnmutingRestoresThem) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(music(), true);
  manager->backgroundMusic()->setVolume(0.5f);
  auto engine = manager->soundEngine();
  engine->setMasterGain(0.8f);
  ASSERT_TRUE(engine->loadBuffer(0, music("effect.wav")));
  engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
  EXPECT_GT(runFrames(2), 0.1f);

  manager->setMute(true);
  EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.0f);
  render(kFramesPerRefresh);  // OpenAL ramps gain changes over the next block
  EXPECT_LT(runFrames(3), kSilence);
  manager->playBackgroundMusic(music("third.wav"), true);
  EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << "a muted manager starts no music";

  manager->setMute(false);
  EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->volume(), 0.5f);
  EXPECT_FLOAT_EQ(engine->masterGain(), 0.8f);
  EXPECT_GT(runFrames(2), 0.1f);
}

TEST_F(AudioManagerTest, SecondChannelPlaysBesideTheMusicAndMutesWithIt) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(music(), true);
  // Channel 1 is created by this load. Channel 2 was not asked for, so looking it up below gives
  // null and creates nothing.
  const auto& second = manager->audioSourceLoad(music("voice.wav"), 1);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->backgroundMusic());
  EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
  // A loop count of -1 repeats without end, so the voice cannot run out during the checks.
  second->setNumberOfLoops(-1);
  second->play();
  // Stops the music channel alone; whatever is still heard must come from the voice.
  manager->stopBackgroundMusic();
  EXPECT_GT(runFrames(2), 0.1f) << "the second channel alone";
  manager->setMute(true);
  EXPECT_TRUE(second->mute());
  EXPECT_EQ(second->audioSourcePlayer()->volume(), 0.0f);
  manager->setMute(false);
  EXPECT_EQ(second->audioSourcePlayer()->volume(), 1.0f);
  // Disabling the manager stops the channel and makes it refuse play() until it is enabled again;
  // enabling does not restart it, so play() is called once more.
  manager->setEnabled(false);
  EXPECT_FALSE(second->isPlaying());
  EXPECT_FALSE(second->play()) << "a disabled channel refuses";
  manager->setEnabled(true);
  EXPECT_TRUE(second->play());
}

// An empty route name stands for no output at all, which the manager reports in the same way as a
// muted device.
TEST_F(AudioManagerTest, DeviceCountsAsMutedWithoutARoute) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_FALSE(manager->isDeviceMuted());
  AudioSession::sharedInstance().setAudioRoute("");
  EXPECT_TRUE(manager->isDeviceMuted());
}

// A second beginning while already interrupted must not deactivate again, and an end with no
// beginning must not try to activate. One end is enough to close the two beginnings.
TEST_F(AudioManagerTest, TwoBeginningsDeactivateOnceAndAnEndWithoutBeginningDoesNothing) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  AudioSession& session = AudioSession::sharedInstance();
  session.endInterruption();
  EXPECT_EQ(session.activationAttempts(), 0);

  session.beginInterruption();
  session.beginInterruption();
  EXPECT_EQ(session.deactivations(), 1);
  // No OpenAL context is current during an interruption, so effects cannot play until it ends.
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  session.endInterruption();
  EXPECT_EQ(session.activationAttempts(), 1);
  EXPECT_TRUE(manager->audioSessionActive());
  EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
}

// With three refusals the fourth attempt is the one that succeeds: the first comes at once from
// endInterruption, the others from a timer on the main loop.
TEST_F(AudioManagerTest, RefusedActivationIsRetriedHalfASecondApartWithoutBlocking) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  AudioSession& session = AudioSession::sharedInstance();
  session.beginInterruption();
  session.failActivations(3);
  session.endInterruption();
  EXPECT_EQ(session.activationAttempts(), 1);
  EXPECT_EQ(alcGetCurrentContext(), nullptr);

  // Thirty frames are exactly 0.5 s and the timer has not fired yet; frame 31 brings attempt 2,
  // and the next 60 frames bring attempts 3 and 4.
  cocos2d::RunLoop::main().runFrames(30);
  EXPECT_EQ(session.activationAttempts(), 1) << "nothing before 0.5 s";
  cocos2d::RunLoop::main().runFrames(1);
  EXPECT_EQ(session.activationAttempts(), 2);
  cocos2d::RunLoop::main().runFrames(60);
  EXPECT_EQ(session.activationAttempts(), 4);
  EXPECT_TRUE(manager->audioSessionActive());
  EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
  // Two more seconds show that the retries stop once an activation has worked.
  cocos2d::RunLoop::main().runFrames(120);
  EXPECT_EQ(session.activationAttempts(), 4);
}

// One direct attempt and ten retries make 11. The retries need about 5 s, so 8 s of frames would
// also show a twelfth. The context comes back even though the session stays inactive, so effects
// are not lost for good.
TEST_F(AudioManagerTest, ActivationGivesUpAfterTenRetriesAndStillRestoresTheContext) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  AudioSession& session = AudioSession::sharedInstance();
  session.beginInterruption();
  session.failActivations(1000);
  session.endInterruption();
  cocos2d::RunLoop::main().runFrames(60 * 8);
  EXPECT_EQ(session.activationAttempts(), 11);
  EXPECT_FALSE(manager->audioSessionActive());
  EXPECT_EQ(alcGetCurrentContext(), manager->soundEngine()->openALContext());
}

// The music is resumed by the manager itself; the caller does nothing between the beginning and
// the end.
TEST_F(AudioManagerTest, InterruptionPausesTheMusicAndItsEndPlaysItAgain) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(music(), true);
  EXPECT_GT(runFrames(2), 0.1f);
  AudioSession::sharedInstance().beginInterruption();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  EXPECT_LT(runFrames(2), kSilence);
  AudioSession::sharedInstance().endInterruption();
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(2), 0.1f);
}

// The manager is told of an interruption whose end does not arrive, which leaves no current
// context. The first play fails but makes the manager restore the context, so that one effect is
// lost and the next play works.
TEST_F(AudioManagerTest, LostContextWhileInterruptedIsRepairedByTheFirstFailingPlay) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  auto engine = manager->soundEngine();
  ASSERT_TRUE(engine->loadBuffer(0, music("effect.wav")));
  manager->audioSessionInterrupted();
  EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NO_FREE_SOURCE);
  EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
  // Both result codes are CD_NOT_PLAYED or larger, so a smaller value is a real source id.
  EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
}

TEST_F(AudioManagerTest, FinishedMusicCallsTheCompletionListenerOnTheMainLoop) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  int finished = 0;
  manager->setBackgroundMusicCompletionListener([&finished] { ++finished; });
  // A tenth of a second is 6 frames: after 5 the listener has not been called, and by frame 9 it
  // has been called once.
  manager->playBackgroundMusic(tone("short.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate / 10}), false);
  runFrames(5);
  EXPECT_EQ(finished, 0);
  runFrames(4);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// State 1 does not promise a player: here it is 1 while the player is null. The controls have to
// cope with that, and a later play with a readable file must work on the same channel.
TEST_F(AudioManagerTest, UnreadableMusicLeavesAChannelThatDoesNothing) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  manager->playBackgroundMusic(scratch_.path("absent.mp3"), true);
  EXPECT_EQ(manager->backgroundMusic()->state(), 1);
  EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
  manager->pauseBackgroundMusic();
  manager->resumeBackgroundMusic();
  manager->rewindBackgroundMusic();
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  manager->playBackgroundMusic(music(), true);
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Creation reads the configured mode and posts one notification. A later configure changes
// nothing, and asking for the manager again posts nothing.
TEST_F(AudioManagerTest, ConfigureCountsOnlyBeforeTheManagerExists) {
  CDAudioManager::configure(kCDAudioModeEffectsOnly);
  int posted = 0;
  // The observer has to be in place before sharedManager() is called, since the notification is
  // posted during creation.
  DefaultNotificationCenter::defaultCenter().addObserver(this, kCDN_AudioManagerInitialised, [&posted] { ++posted; });
  CDAudioManager* manager = CDAudioManager::sharedManager();
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(manager->mode(), kCDAudioModeEffectsOnly);
  CDAudioManager::configure(kCDAudioModeMediaPlayback);
  EXPECT_EQ(CDAudioManager::sharedManager()->mode(), kCDAudioModeEffectsOnly);
  EXPECT_EQ(posted, 1);
  DefaultNotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AudioManagerTest, PauseAndResumeBehaviourFollowsTheApplication) {
  CDAudioManager* manager = CDAudioManager::sharedManager();
  // With true the manager acts on the application's notifications by itself; the test posts them
  // by name in place of a real application.
  manager->setResignBehavior(kCDResignPauseAndResume, true);
  manager->playBackgroundMusic(music(), true);
  runFrames(2);
  DefaultNotificationCenter& center = DefaultNotificationCenter::defaultCenter();
  center.postNotification("UIApplicationWillResignActiveNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  // The session gives up its solo category while the application is inactive and takes it back
  // below when it is active again.
  EXPECT_EQ(AudioSession::sharedInstance().category(), AVAudioSessionCategoryAmbient);
  EXPECT_LT(runFrames(2), kSilence);
  center.postNotification("UIApplicationDidBecomeActiveNotification");
  EXPECT_TRUE(manager->isBackgroundMusicPlaying());
  EXPECT_EQ(AudioSession::sharedInstance().category(), AVAudioSessionCategorySoloAmbient);

  // With kCDResignStop the music stays off after the application returns, unlike the pause above,
  // so it has to be started anew before the termination check.
  manager->setResignBehavior(kCDResignStop, false);
  center.postNotification("UIApplicationWillResignActiveNotification");
  center.postNotification("UIApplicationDidBecomeActiveNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
  manager->playBackgroundMusic(music(), true);
  // Termination must stop the music too, whichever resign behaviour is set.
  center.postNotification("UIApplicationWillTerminateNotification");
  EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace CocosDenshion::testing
