/*
 * Drives the whole audio stack through SimpleAudioEngine, the facade that takes C strings, and now
 * and then looks behind it at the platform engine, the manager and OpenAL. The stack is shared by
 * the process and comes into being on first use, so each test here has to finish with
 * SimpleAudioEngine::end() to give the next one a fresh start. Several tests delete a sound file
 * on purpose: whether the next play still works shows if the sound came from memory or from disk.
 * Log output is captured to count the lines said about missing and unusable files.
 */
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "cocos2dx/script/ccMistakes.h"

#include <AL/al.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDBufferManager.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/facade/SimpleAudioEngineIOS.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/sources/CDSoundSource.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "support/CapturedStdout.h"
#include "support/FifoWatchdog.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace CocosDenshion::testing {
namespace {

class SimpleAudioEngineTest : public LoopbackTest {
 protected:
  void TearDown() override {
    // Ends the stack while the base class's device settings still hold; otherwise loaded effects,
    // volumes and the record of files already reported would leak into the next test.
    SimpleAudioEngine::end();
    LoopbackTest::TearDown();
  }

  static bool playing(unsigned int id) {
    ALint state = 0;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // Asks for the shared engine at each use instead of keeping a pointer, because some tests call
  // end() halfway and go on with a new stack.
  SimpleAudioEngine* audio() { return SimpleAudioEngine::sharedEngine(); }
  // One second long, so it is still sounding when a test checks its state.
  std::string effect(const std::string& name = "effect.wav") {
    return tone(name, Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate});
  }
};

// NaN compares false with everything, so a plain clamp could let it through; here it has to come
// out as 1, the full volume, while minus infinity becomes 0 like any other negative.
TEST_F(SimpleAudioEngineTest, VolumesAreClampedToZeroToOne) {
  struct Case {
    float given;
    float stored;
  };
  for (auto [given, stored] : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f},
                               Case{0.3f, 0.3f}, Case{-std::numeric_limits<float>::infinity(), 0.0f}}) {
    audio()->setBackgroundMusicVolume(given);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), stored) << given;
    audio()->setEffectsVolume(given);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), stored) << given;
  }
}

// The hexadecimal value is CD_NOT_PLAYED, 267312043 in decimal, written out because scripts see
// the number and not the name. The failed first try must not be cached against the path.
TEST_F(SimpleAudioEngineTest, MissingEffectIsNotPlayedAndTriedAgainNextTime) {
  std::string path = scratch_.path("late.wav");
  EXPECT_EQ(audio()->playEffect(path.c_str()), 0xFEEDBABu);
  writeTone(path, Tone{});
  unsigned int id = audio()->playEffect(path.c_str());
  EXPECT_NE(id, CD_NOT_PLAYED);
  EXPECT_TRUE(playing(id));
}

// Effects and music alike: a sound that is not there is said once per file,
// with where its name was looked for, and so is each line the decoders say of
// it, until the audio stack ends; a file that is there, found or not, says
// nothing of it.
TEST_F(SimpleAudioEngineTest, AMissingSoundIsSaidOncePerFileWithWhereItsNameWasLookedFor) {
  cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
  // The file utilities are shared by the process, so the search paths are saved here and put back
  // at the end of the test.
  std::vector<std::string> saved = files->getSearchPaths();
  cocos2d::testing::ScratchFolder sounds;
  files->addSearchPath(sounds.path("").c_str());
  const std::string missing = "audio: no sound file \"sounds/none.wav\" (looked for in ";
  auto playAll = [this] {
    // Three rounds of three calls name none.wav, which makes nine misses for a single expected
    // line.
    for (int round = 0; round < 3; ++round) {
      audio()->preloadEffect("sounds/none.wav");
      audio()->playEffect("sounds/none.wav");
      audio()->playBackgroundMusic("sounds/none.wav");
      // The music player opens a file again only after another.
      audio()->playBackgroundMusic("sounds/other.wav");
    }
  };
  CapturedStdout log;
  playAll();
  const std::string text = log.text();
  EXPECT_EQ(cocos2d::testing::occurrences(text, missing), 1) << text;
  EXPECT_NE(text.find("\"" + sounds.path("") + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("and the current folder \""), std::string::npos) << text;
  std::istringstream lines(text);
  int decoderLines = 0;
  // Picks out lines where the quoted name is followed by a colon. The expected line has a
  // bracketed text after the name instead, so it is not counted here.
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"sounds/none.wav\": ") == std::string::npos) continue;
    ++decoderLines;
    EXPECT_EQ(cocos2d::testing::occurrences(text, line + "\n"), 1) << text;
  }
  EXPECT_EQ(decoderLines, 0) << "one line per cause: the readers do not call a missing file corrupt\n" << text;

  // Ending the stack also forgets which files were reported, so the same calls must produce the
  // line once more.
  SimpleAudioEngine::end();
  CapturedStdout again;
  playAll();
  EXPECT_EQ(cocos2d::testing::occurrences(again.text(), missing), 1) << "said again once the audio stack ended";

  // Neither a file that exists nor an unload of one that was not loaded may add a line.
  CapturedStdout quiet;
  audio()->playEffect(effect().c_str());
  audio()->unloadEffect("sounds/none.wav");
  EXPECT_EQ(quiet.text().find("no sound file"), std::string::npos);
  files->setSearchPaths(saved);
}

// Effects, preloads and music alike refuse a path that is not a regular file
// before libsndfile opens it, with the line every reader says: a FIFO with no
// writer would keep the open waiting for good.
TEST_F(SimpleAudioEngineTest, ASoundThatIsNotARegularFileIsRefusedBeforeItIsOpened) {
  // One way of handing a path to the engine. The name goes into the failure messages and also
  // names the FIFO.
  struct Call {
    const char* name;
    std::function<void(const char*)> make;
  };
  const Call calls[] = {
      {"playEffect", [this](const char* path) { EXPECT_EQ(audio()->playEffect(path), CD_NOT_PLAYED); }},
      {"preloadEffect", [this](const char* path) { audio()->preloadEffect(path); }},
      {"playBackgroundMusic",
       [this](const char* path) {
         audio()->playBackgroundMusic(path, true);
         // Music has no result code, so the refusal is seen by nothing playing.
         EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
       }},
  };
  std::filesystem::create_directory(scratch_.path("folder.wav"));
  for (const Call& call : calls) {
    // A FIFO for each call, since mkfifo fails if the name is already there.
    const std::string fifo = scratch_.path(std::string(call.name) + ".wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << fifo;
    // Three things that are not regular files: a pipe that blocks on open, a folder, and a device
    // that could be read without end.
    for (const std::string& path : {fifo, scratch_.path("folder.wav"), std::string("/dev/zero")}) {
      CapturedStdout log;
      // Keeps a wrongly blocking open from hanging the whole run; finish() answers true if the
      // call had to be freed by it.
      FifoWatchdog watchdog(fifo, std::chrono::seconds(60));
      call.make(path.c_str());
      EXPECT_FALSE(watchdog.finish()) << call.name << " waited for a writer of " << path;
      EXPECT_EQ(
          cocos2d::testing::occurrences(log.text(), "audio: " + cocos2d::ccQuoted(path) + " is not a regular file\n"),
          1)
          << call.name << "\n"
          << log.text();
      SimpleAudioEngine::end();  // each call says its line anew
    }
  }
}

// The file is removed after the first play, so the second can succeed only from the record already
// in memory. Lookup then gives id 0, the first id, which shows that both plays share one buffer.
TEST_F(SimpleAudioEngineTest, SameFileTwicePlaysUnderTwoIdsAndLoadsOnce) {
  std::string path = effect();
  unsigned int first = audio()->playEffect(path.c_str());
  std::filesystem::remove(path);
  unsigned int second = audio()->playEffect(path.c_str(), true);
  EXPECT_NE(first, CD_NOT_PLAYED);
  EXPECT_NE(second, CD_NOT_PLAYED);
  EXPECT_NE(first, second);
  EXPECT_TRUE(playing(first));
  EXPECT_TRUE(playing(second));
  EXPECT_EQ(ios::SimpleAudioEngine::sharedEngine()->bufferManager()->bufferForFile(path, false), 0);
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.1f);
}

// The reverse of the test before: after the unload the record is gone, so with the file deleted
// the next play has to fail. The effect loops, so its silence comes from the unload and not from
// its end.
TEST_F(SimpleAudioEngineTest, UnloadingAPlayingEffectStopsItAndTheNextPlayLoadsAgain) {
  std::string path = effect();
  unsigned int id = audio()->playEffect(path.c_str(), true);
  audio()->unloadEffect(path.c_str());
  EXPECT_FALSE(playing(id));
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  std::filesystem::remove(path);
  EXPECT_EQ(audio()->playEffect(path.c_str()), CD_NOT_PLAYED) << "the file is read again";
}

TEST_F(SimpleAudioEngineTest, PauseResumeAndStopReachTheEffect) {
  audio()->preloadEffect(effect().c_str());
  unsigned int id = audio()->playEffect(scratch_.path("effect.wav").c_str());
  audio()->pauseEffect(id);
  EXPECT_FALSE(playing(id));
  audio()->resumeEffect(id);
  EXPECT_TRUE(playing(id));
  audio()->pauseAllEffects();
  // Measured as sound and not by the state of one source, because the call is meant to reach all
  // effects.
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  audio()->resumeAllEffects();
  EXPECT_TRUE(playing(id));
  audio()->stopEffect(id);
  EXPECT_FALSE(playing(id));
  // Ids that play nothing, and the result codes, are harmless.
  for (unsigned int stale : {id, CD_NOT_PLAYED, CD_NO_FREE_SOURCE, 0u}) {
    audio()->stopEffect(stale);
    audio()->pauseEffect(stale);
    audio()->resumeEffect(stale);
  }
  // A fresh play, since the effect stopped above cannot be resumed.
  unsigned int again = audio()->playEffect(scratch_.path("effect.wav").c_str());
  audio()->stopAllEffects();
  EXPECT_FALSE(playing(again));
}

TEST_F(SimpleAudioEngineTest, BackgroundMusicThroughTheFacade) {
  std::string path = tone("music.wav", Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate});
  EXPECT_TRUE(audio()->willPlayBackgroundMusic());
  // Preloading opens the music but must not start it.
  audio()->preloadBackgroundMusic(path.c_str());
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->playBackgroundMusic(path.c_str(), true);
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(3), 0.1f);
  audio()->pauseBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  audio()->resumeBackgroundMusic();
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  audio()->rewindBackgroundMusic();
  audio()->stopBackgroundMusic();
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  EXPECT_LT(runFrames(2), kSilence);
}

// After end() neither a manager nor a device may be left; the next call through the facade builds
// both again, for music and effects alike.
TEST_F(SimpleAudioEngineTest, EndThenPlayRecreatesTheWholeStack) {
  std::string path = tone("music.wav", Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate});
  audio()->playBackgroundMusic(path.c_str(), true);
  SimpleAudioEngine::end();
  EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
  EXPECT_EQ(OpenALDevice::current(), nullptr) << "every OpenAL object went with the stack";

  audio()->playBackgroundMusic(path.c_str(), true);
  ASSERT_NE(CDAudioManager::existingManager(), nullptr);
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
  EXPECT_GT(runFrames(3), 0.1f);
  EXPECT_NE(audio()->playEffect(effect().c_str()), CD_NOT_PLAYED);
}

// Callers may keep the number and compare it later, so it must be the same at each call and not 0.
TEST_F(SimpleAudioEngineTest, TypeInfoIsStable) {
  std::uint32_t first = audio()->getClassTypeInfo();
  EXPECT_EQ(audio()->getClassTypeInfo(), first);
  EXPECT_NE(first, 0u);
}

// One call on the platform side has to reach both the manager, which owns the music, and the
// effects engine. The effect loops, so when it is found stopped after setEnabled(false), the
// switch has stopped it.
TEST_F(SimpleAudioEngineTest, PlatformSideMutesAndSwitchesTheWholeStackOnce) {
  std::string path = effect();
  ios::SimpleAudioEngine* platform = ios::SimpleAudioEngine::sharedEngine();
  unsigned int id = platform->playEffect(path, true, 1.0f, 0.0f, 1.0f);
  platform->setMute(true);
  EXPECT_TRUE(platform->audioManager()->mute());
  EXPECT_TRUE(platform->soundEngine()->mute());
  platform->setEnabled(false);
  EXPECT_FALSE(playing(id));
  EXPECT_EQ(platform->playEffect(path, false), CD_NOT_PLAYED);
  platform->setEnabled(true);
  platform->setMute(false);
  EXPECT_NE(platform->playEffect(path, false), CD_NOT_PLAYED);

  std::shared_ptr<CDSoundSource> source = platform->soundSourceForFile(path);
  ASSERT_TRUE(source);
  // The tone has kRate frames at kRate frames per second, which makes exactly one second.
  EXPECT_FLOAT_EQ(source->durationInSeconds(), 1.0f);
  // A file that cannot be loaded gives a null source, so callers must check before use.
  EXPECT_EQ(platform->soundSourceForFile(scratch_.path("absent.wav")), nullptr);
}

// Runs without the fixture, which would supply a working device, and so has to undo its own
// changes to shared state on both ways out.
TEST(SimpleAudioEngineWithoutSound, EveryCallWorksWhenNoDeviceOpens) {
  OpenALDevice::setKind(OpenALDevice::Kind::System);
  SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
  if (ios::SimpleAudioEngine::sharedEngine()->soundEngine()->functioning()) {
    // GTEST_SKIP returns from the test at once, so the cleanup has to come before it.
    SimpleAudioEngine::end();
    OpenALDevice::clearKind();
    GTEST_SKIP() << "this machine has a sound device";
  }
  cocos2d::testing::ScratchFolder scratch;
  std::string path = scratch.path("e.wav");
  writeTone(path, Tone{});
  EXPECT_EQ(audio->playEffect(path.c_str()), CD_NOT_PLAYED);
  audio->playBackgroundMusic(path.c_str(), false);
  EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "music keeps time without a device";
  audio->setEffectsVolume(0.5f);
  audio->getEffectsVolume();
  audio->pauseAllEffects();
  audio->resumeAllEffects();
  audio->stopAllEffects();
  // The stack goes first, then the device kind and the main loop are reset, as both are shared
  // with the tests that follow.
  SimpleAudioEngine::end();
  OpenALDevice::clearKind();
  cocos2d::RunLoop::main().reset();
}

}  // namespace
}  // namespace CocosDenshion::testing
