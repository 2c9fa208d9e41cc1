// A slider and a stepper made by a game's main script, worked by the player's
// input script: the Lua handlers see every value in order.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d::testing {
namespace {

std::string fixtureFolder() {
  const char* fixtures = std::getenv("VARNOWE_CONTROL_FIXTURES");
  return std::string(fixtures != nullptr ? fixtures : ".") + "/fixtures/";
}

// The packed game headless on a 256-point square screen, playing input.
PlayerOptions headless(const ResourceRoot& root, const std::string& input) {
  PlayerOptions options;
  options.resourceRoot = root.path();
  options.backend = "headless";
  options.width = 256;
  options.height = 256;
  options.scale = 1;
  options.inputScript = input;
  return options;
}

TEST(ValueControlsThroughThePlayer, DraggedSliderAndHeldStepperReportEachValue) {
  RunLoop::main().reset();
  HostSettings::shared().clear();
  const std::string folder = fixtureFolder();
  ResourceRoot root;
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "local folder = '" + folder + "'\n" + R"(
    local scene = CCScene:create()
    seen = ""
    slider = CCControlSlider:create(folder .. "track.png", folder .. "progress.png", folder .. "thumb.png")
    slider:setMaximumValue(200)
    slider:setPosition(28, 185)
    slider:addHandleOfControlEvent(function(name, sender)
      seen = seen .. "s" .. sender:getValue() .. " "
    end, CCControlEventValueChanged)
    scene:addChild(slider)
    stepper = CCControlStepper:create(CCSprite:create(folder .. "stepper.png"),
                                      CCSprite:create(folder .. "stepper.png"))
    stepper:setPosition(100, 60)
    stepper:addHandleOfControlEvent(function(name, sender)
      seen = seen .. "t" .. sender:getValue() .. " "
    end, CCControlEventValueChanged)
    scene:addChild(stepper)
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  // View rows run from the top of the 256-point screen: the slider's middle
  // is at row 56, the stepper's plus half at row 176.
  const std::string input = root.writeFile("input.txt",
                                           "5 began 0 78 56\n"
                                           "6 moved 0 128 56\n"
                                           "7 moved 0 178 56\n"
                                           "8 ended 0 178 56\n"
                                           "20 began 0 170 176\n"
                                           "80 ended 0 170 176\n");
  RecordingDelegate application;
  Player player(headless(root, input));
  ASSERT_TRUE(player.start());
  player.runFrames(90);
  EXPECT_EQ(luaValue("seen"), "s50 s100 s150 s150 t1 t2 t3 ");
  EXPECT_EQ(luaValue("stepper:getValue()"), "3");
  CCFileUtils::purgeFileUtils();
  HostSettings::shared().clear();
}

// The system cancels two touches on a switch: a tap, which toggles it off,
// then a drag right of its middle, which settles it on.
TEST(ValueControlsThroughThePlayer, ACancelledTouchOnASwitchActsAsAnEndedOne) {
  RunLoop::main().reset();
  HostSettings::shared().clear();
  const std::string folder = fixtureFolder();
  ResourceRoot root;
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "local folder = '" + folder + "'\n" + R"(
    local scene = CCScene:create()
    seen = ""
    local function image(name) return CCSprite:create(folder .. name) end
    switch = CCControlSwitch:create(image("switch-mask.png"), image("switch-on.png"), image("switch-off.png"),
                                    image("switch-thumb.png"))
    switch:setPosition(128, 128)
    switch:addHandleOfControlEvent(function()
      seen = seen .. tostring(switch:isOn()) .. " "
    end, CCControlEventValueChanged)
    scene:addChild(switch)
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  // The 80-point switch spans x 88 to 168, its middle at 128.
  const std::string input = root.writeFile("input.txt",
                                           "5 began 0 110 128\n"
                                           "6 cancelled 0 110 128\n"
                                           "30 began 0 110 128\n"
                                           "31 moved 0 150 128\n"
                                           "32 cancelled 0 150 128\n");
  RecordingDelegate application;
  Player player(headless(root, input));
  ASSERT_TRUE(player.start());
  player.runFrames(60);
  EXPECT_EQ(luaValue("seen"), "false true ");
  EXPECT_EQ(luaValue("switch:isOn()"), "true");
  CCFileUtils::purgeFileUtils();
  HostSettings::shared().clear();
}

}  // namespace
}  // namespace cocos2d::testing
