#include <gtest/gtest.h>

#include <string>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "FirstGameTestSupport.h"
#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/input/CCKeypadDelegate.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d::testing {
namespace {

using CocosDenshion::SimpleAudioEngine;

// The packed game in this process, its sound mixed through a loopback device.
class FirstGameInput : public CocosDenshion::testing::LoopbackTest {
 protected:
  void TearDown() override {
    SimpleAudioEngine::end();
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
    LoopbackTest::TearDown();
  }

  // The default screen (320 x 568 points at 2 pixels a point), playing the
  // input script given.
  PlayerOptions withInput(const std::string& script) {
    PlayerOptions options;
    options.resourceRoot = packedRoot();
    options.backend = "headless";
    options.inputScript = scratch.write("input.txt", bytesOf(script));
    return options;
  }

  Bytes screenshot(Player& player, const std::string& name) {
    const std::string path = scratch.path(name);
    EXPECT_TRUE(player.saveScreenshot(path));
    return readBytes(path);
  }

  ScratchFolder scratch;
};

// A tap plays the blip; "Sound: on" in the menu turns it off, and the next tap
// is silent.
TEST_F(FirstGameInput, ATapPlaysTheBlipUntilTheMenuTurnsTheSoundOff) {
  RecordingDelegate application;
  Player player(
      withInput("5 began 1 320 900\n7 ended 1 320 900\n"
                "30 began 1 220 260\n32 ended 1 220 260\n"
                "50 began 1 320 900\n52 ended 1 320 900\n"));
  ASSERT_TRUE(player.start());
  EXPECT_LT(runFrames(5), kSilence) << "nothing before the tap";
  EXPECT_GT(runFrames(20), 0.05f) << "the blip of the tap";
  EXPECT_LT(runFrames(25), kSilence) << "the blip is over; the menu's tap makes no sound";
  EXPECT_LT(runFrames(20), kSilence) << "the tap after the sound was turned off";
  player.shutdown();
}

// The player has no keys: the keypad messages come through the director's
// dispatcher, as a test sends them. Menu pauses the game and goes on again;
// back ends it.
TEST_F(FirstGameInput, TheMenuKeyPausesTheGameAndTheBackKeyEndsIt) {
  RecordingDelegate application;
  Player player(withInput(""));
  ASSERT_TRUE(player.start());
  ASSERT_EQ(player.runFrames(10), 10u);
  CCKeypadDispatcher* keys = CCDirector::sharedDirector()->getKeypadDispatcher();

  keys->dispatchKeypadMSG(kTypeMenuClicked);
  EXPECT_TRUE(CCDirector::sharedDirector()->isPaused());
  player.runFrames(1);
  const Bytes paused = screenshot(player, "paused.png");
  player.runFrames(10);
  EXPECT_EQ(screenshot(player, "still-paused.png"), paused) << "the rocket stands still";

  keys->dispatchKeypadMSG(kTypeMenuClicked);
  EXPECT_FALSE(CCDirector::sharedDirector()->isPaused());
  player.runFrames(10);
  EXPECT_NE(screenshot(player, "going-on.png"), paused) << "the rocket flies on";

  keys->dispatchKeypadMSG(kTypeBackClicked);
  EXPECT_LT(player.runFrames(10), 10u) << "the game ended";
  player.shutdown();
}

}  // namespace
}  // namespace cocos2d::testing
