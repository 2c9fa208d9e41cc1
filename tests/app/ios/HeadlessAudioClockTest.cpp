// A headless run keeps one clock: music and effects play and end on the run's
// frames, the same in every run, with the null device a headless game uses.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "CocosDenshion/platform/OpenALDevice.h"
#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"

namespace cocos2d::testing {
namespace {

namespace audio = CocosDenshion::testing;

class HeadlessAudioClockTest : public PlayerGameTest {
 protected:
  void SetUp() override {
    PlayerGameTest::SetUp();
    CocosDenshion::OpenALDevice::clearKind();
    HostSettings::shared().set("audio.device", "null");
  }
  void TearDown() override {
    CocosDenshion::SimpleAudioEngine::end();
    PlayerGameTest::TearDown();
  }

  // A square wave of the length and rate given in the resource root.
  void writeTone(const std::string& name, double seconds, int rate) {
    std::filesystem::create_directories(root.path());
    ASSERT_TRUE(audio::writeTone(root.path() + "/" + name,
                                 audio::Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, int(seconds * rate)}));
  }

  ResourceRoot root;
};

// The music starts in main, before the first frame: a track of n seconds has
// ended at the frame whose getTotalFrames() is 60 n, and plays at the one
// before, however long the frames take on the wall clock; a looped one plays
// on, however short.
TEST_F(HeadlessAudioClockTest, MusicEndsOnTheFrameItsLengthNamesInEveryRun) {
  struct Case {
    const char* file;
    double seconds;
    int rate;
    bool loop;
    const char* ended;  // the frames drawn when the first update found it stopped
    const char* device;
  };
  // Whether system finds a sound card or none, the music keeps the run's clock.
  for (const Case& c :
       {Case{"one.wav", 1, 44100, false, "60", "null"}, Case{"half.wav", 0.5, 22050, false, "30", "null"},
        Case{"beat.wav", 0.25, 48000, true, "playing", "null"}, Case{"one.wav", 1, 44100, false, "60", "system"}}) {
    for (int run = 0; run < 2; ++run) {
      RunLoop::main().reset();
      HostSettings::shared().set("audio.device", c.device);
      writeTone(c.file, c.seconds, c.rate);
      ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
local audio = SimpleAudioEngine:sharedEngine()
local director = CCDirector:sharedDirector()
audio:playBackgroundMusic(")" + std::string(c.file) + "\", " +
                                                          (c.loop ? "true" : "false") + R"()
ended = "playing"
local first = director:getTotalFrames()
director:getScheduler():scheduleScriptFunc(function()
  if ended == "playing" and not audio:isBackgroundMusicPlaying() then ended = director:getTotalFrames() - first end
end, 0, false)
director:runWithScene(CCScene:create())
)"}}));
      RecordingDelegate application;
      Player player(headlessOptions(root, 32, 32));
      ASSERT_TRUE(player.start());
      player.runFrames(90);
      EXPECT_EQ(luaValue("ended"), c.ended) << c.file << " on " << c.device << ", run " << run;
      player.shutdown();
    }
  }
}

// An effect of 0.5 s played in main is still on its source after 30 frames
// and done as the 31st begins, when the run's clock reads 0.5 s.
TEST_F(HeadlessAudioClockTest, AnEffectEndsWhenTheRunsClockHasPlayedIt) {
  writeTone("hit.wav", 0.5, 44100);
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
effect = SimpleAudioEngine:sharedEngine():playEffect("hit.wav")
CCDirector:sharedDirector():runWithScene(CCScene:create())
)"}}));
  RecordingDelegate application;
  Player player(headlessOptions(root, 32, 32));
  ASSERT_TRUE(player.start());
  const ALuint effect = ALuint(std::strtoul(luaValue("effect").c_str(), nullptr, 10));
  const auto state = [effect] {
    ALint value = 0;
    alGetSourcei(effect, AL_SOURCE_STATE, &value);
    return value;
  };
  ASSERT_EQ(state(), AL_PLAYING);
  player.runFrames(30);
  EXPECT_EQ(state(), AL_PLAYING) << "after 30 frames";
  player.runFrames(1);
  EXPECT_EQ(state(), AL_STOPPED) << "as the 31st begins";
  player.shutdown();
}

}  // namespace
}  // namespace cocos2d::testing
