// A button made by a game's main script, tapped by the player's input script.

#include <gtest/gtest.h>

#include <string>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d::testing {
namespace {

// Packs a game of one script into a zip, runs it in a headless 64 by 64 player and checks that a
// scripted tap reaches the button's Lua handler. The handler writes to the global seen, which is
// read back once the frames have run. Host settings are shared, so they are cleared before and
// after.
TEST(ButtonThroughThePlayer, TapRunsTheHandlerWithAnEmptyNameAndTheButton) {
  RunLoop::main().reset();
  HostSettings::shared().clear();
  ResourceRoot root;
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local scene = CCScene:create()
    button = CCControlButton:create("OK", "Arial", 24)
    button:setPosition(32, 32)
    scene:addChild(button)
    seen = ""
    button:addHandleOfControlEvent(function(name, sender)
      seen = seen .. "[" .. name .. "] " .. tolua.type(sender) .. " " .. tostring(sender == button) .. ";"
    end, CCControlEventTouchUpInside)
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  const std::string taps = root.writeFile("taps.txt", "5 began 0 32 32\n8 ended 0 32 32\n");

  RecordingDelegate application;
  PlayerOptions options;
  options.resourceRoot = root.path();
  options.backend = "headless";
  options.width = 64;
  options.height = 64;
  options.scale = 1;
  options.inputScript = taps;
  Player player(options);
  ASSERT_TRUE(player.start());
  // The last entry of the input script is at 8, so twelve frames play the whole tap.
  player.runFrames(12);
  // Each call appends one record ending in a semicolon, so a second call would show.
  EXPECT_EQ(luaValue("seen"), "[] CCControlButton true;");
  EXPECT_EQ(luaValue("button:isPushed()"), "false");
  CCFileUtils::purgeFileUtils();
  HostSettings::shared().clear();
}

}  // namespace
}  // namespace cocos2d::testing
