/*
 * Plays generated WAV tones through AudioPlayer and checks what is heard, what time the player
 * reports and when its delegate learns of the end. Time moves by refreshes of 1/60 s that each
 * test runs itself, so 15 of them stand for 0.25 s of music. The fixture keeps an engine alive for
 * the length of a test, and the engine in turn holds the loopback device. The last test leaves the
 * engine out, to check the player's timing when no device is open.
 */
#include "CocosDenshion/platform/AudioPlayer.h"

#include <gtest/gtest.h>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDSoundEngine.h"

namespace CocosDenshion::testing {
namespace {

// Ignores which player reports, so one counter can watch several players in turn and its total
// covers them all.
class FinishCounter : public AudioPlayerDelegate {
 public:
  void audioPlayerDidFinishPlaying(AudioPlayer*, bool successfully) override {
    ++finished;
    lastSuccess = successfully;
  }
  int finished = 0;
  bool lastSuccess = false;
};

class MusicPlayerTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    engine_ = std::make_shared<CDSoundEngine>();
    ASSERT_TRUE(engine_->functioning());
  }
  void TearDown() override {
    // The engine goes first, so that it no longer holds its device when the base class cleans up.
    engine_.reset();
    LoopbackTest::TearDown();
  }
  std::shared_ptr<CDSoundEngine> engine_;
};

TEST_F(MusicPlayerTest, StreamsTheWholeFileAndReportsTheEndFromTheMainLoop) {
  // 0.5 s: several queue refills.
  auto player = AudioPlayer::createWithContentsOfFile(
      tone("music.wav", Tone{2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate / 2}));
  ASSERT_TRUE(player);
  FinishCounter counter;
  player->setDelegate(&counter);
  EXPECT_DOUBLE_EQ(player->duration(), 0.5);
  ASSERT_TRUE(player->play());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_GT(runFrames(15), 0.1f);
  EXPECT_NEAR(player->currentTime(), 0.25, 0.02);
  EXPECT_EQ(counter.finished, 0);
  EXPECT_GT(runFrames(14), 0.1f) << "the stream carries on past the first queue";
  runFrames(3);
  EXPECT_EQ(counter.finished, 1);
  EXPECT_TRUE(counter.lastSuccess);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
  EXPECT_LT(runFrames(2), kSilence);
}

// A loop count of -1 repeats without end, while 1 means one repeat, so two runs in all. Sixty
// refreshes cover ten runs of the 0.1 s file.
TEST_F(MusicPlayerTest, LoopsForEverOrTheGivenNumberOfTimes) {
  std::string path = tone("loop.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate / 10});
  auto forever = AudioPlayer::createWithContentsOfFile(path);
  FinishCounter counter;
  forever->setDelegate(&counter);
  forever->setNumberOfLoops(-1);
  forever->play();
  EXPECT_GT(runFrames(60), 0.1f);
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.1f);
  EXPECT_TRUE(forever->isPlaying());
  forever->stop();
  // Stopping by hand reports no finish, so the counter is still 0 for the second player to use.
  EXPECT_EQ(counter.finished, 0);

  auto twice = AudioPlayer::createWithContentsOfFile(path);
  twice->setDelegate(&counter);
  twice->setNumberOfLoops(1);
  twice->play();
  runFrames(10);
  EXPECT_TRUE(twice->isPlaying()) << "0.17 s into two runs of 0.1 s";
  // Sixteen refreshes make 0.267 s, beyond the 0.2 s that two runs take.
  runFrames(6);
  EXPECT_EQ(counter.finished, 1);
}

// The background music is loaded (its queue filled) before its loops are
// set: a file short enough to be queued whole loops all the same.
TEST_F(MusicPlayerTest, LoopsSetAfterAShortFileIsQueuedWholeStillLoop) {
  auto player = AudioPlayer::createWithContentsOfFile(
      tone("short.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate / 10}));
  FinishCounter counter;
  player->setDelegate(&counter);
  player->prepareToPlay();
  player->setNumberOfLoops(-1);
  player->play();
  EXPECT_GT(runFrames(30), 0.1f);
  EXPECT_GT(render(kFramesPerRefresh).both(), 0.1f) << "0.5 s into a loop of 0.1 s";
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(counter.finished, 0);
}

TEST_F(MusicPlayerTest, EffectsVolumeDoesNotTouchTheMusic) {
  auto player =
      AudioPlayer::createWithContentsOfFile(tone("m.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate}));
  // The master gain scales the engine's effects; the music answers to the player's own volume
  // alone.
  engine_->setMasterGain(0.0f);
  player->play();
  EXPECT_GT(runFrames(3), 0.1f);
  player->setVolume(0.0f);
  // This block is thrown away because the gain change is still ramping down in it.
  render(kFramesPerRefresh);
  EXPECT_LT(runFrames(2), kSilence);
}

TEST_F(MusicPlayerTest, PauseHoldsThePlaceAndSeekingMovesIt) {
  auto player =
      AudioPlayer::createWithContentsOfFile(tone("m.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate}));
  player->play();
  runFrames(12);
  player->pause();
  double at = player->currentTime();
  // The tolerance of 0.02 s is a little more than one refresh (0.0167 s), as the position may lag
  // by about that much.
  EXPECT_NEAR(at, 0.2, 0.02);
  EXPECT_LT(runFrames(3), kSilence);
  EXPECT_DOUBLE_EQ(player->currentTime(), at);
  player->play();
  runFrames(6);
  EXPECT_NEAR(player->currentTime(), at + 0.1, 0.02);
  // Both seeks are read back without running a refresh, so the new position must show at once.
  player->setCurrentTime(0.9);
  EXPECT_NEAR(player->currentTime(), 0.9, 0.001);
  player->setCurrentTime(0);
  EXPECT_NEAR(player->currentTime(), 0.0, 0.001);
}

// A file of no samples has nothing to repeat, so a loop count of -1 must not keep the player
// going.
TEST_F(MusicPlayerTest, EmptyFileFinishesAtTheNextFrameEvenWhenLooping) {
  auto player =
      AudioPlayer::createWithContentsOfFile(tone("empty.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 0}));
  ASSERT_TRUE(player);
  FinishCounter counter;
  player->setDelegate(&counter);
  player->setNumberOfLoops(-1);
  player->play();
  runFrames(1);
  EXPECT_EQ(counter.finished, 1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(MusicPlayerTest, UnreadableFilesMakeNoPlayer) {
  EXPECT_EQ(AudioPlayer::createWithContentsOfFile(scratch_.path("absent.mp3")), nullptr);
  scratch_.write("junk.ogg", cocos2d::testing::bytesOf("not a sound file at all"));
  EXPECT_EQ(AudioPlayer::createWithContentsOfFile(scratch_.path("junk.ogg")), nullptr);
}

TEST(MusicPlayerWithoutDevice, KeepsTimeOnTheRunLoopClock) {
  OpenALDevice::setKind(OpenALDevice::Kind::Loopback);
  cocos2d::RunLoop::main().reset();
  cocos2d::testing::ScratchFolder scratch;
  std::string path = scratch.path("m.wav");
  ASSERT_TRUE(writeTone(path, Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate / 2}));
  // With a device open, the player would take its time from the device and this test would prove
  // nothing about the clock.
  ASSERT_EQ(OpenALDevice::current(), nullptr) << "no engine holds a device";
  auto player = AudioPlayer::createWithContentsOfFile(path);
  FinishCounter counter;
  player->setDelegate(&counter);
  player->play();
  cocos2d::RunLoop::main().runFrames(15);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_NEAR(player->currentTime(), 0.25, 0.02);
  // 31 refreshes in all make 0.517 s, just past the 0.5 s file.
  cocos2d::RunLoop::main().runFrames(16);
  EXPECT_EQ(counter.finished, 1);
  EXPECT_FALSE(player->isPlaying());
  OpenALDevice::clearKind();
  cocos2d::RunLoop::main().reset();
}

}  // namespace
}  // namespace CocosDenshion::testing
