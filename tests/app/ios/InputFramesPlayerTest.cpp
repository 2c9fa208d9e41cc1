// The input script's frames against the game's: lines heard on the refresh
// they name, by a director running or paused from before its first scene,
// and what a paused director keeps doing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"

namespace cocos2d::testing {
namespace {

class InputFramesPlayerTest : public PlayerGameTest {
 protected:
  // Runs the player one refresh at a time and answers, for each refresh that
  // added to the Lua global `heard`, "<refresh>: <what it added>".
  std::vector<std::string> heardByRefresh(const std::string& main, const std::string& input, int refreshes) {
    EXPECT_TRUE(root.pack("game.zip", {{"main.lua", main}}));
    RecordingDelegate application;
    PlayerOptions options = headlessOptions(root, 320, 480);
    options.inputScript = root.writeFile("input.txt", input);
    Player player(options);
    EXPECT_TRUE(player.start());
    std::vector<std::string> heard;
    std::string before = luaValue("heard");
    for (int refresh = 0; refresh < refreshes; ++refresh) {
      player.runFrames(1);
      const std::string now = luaValue("heard");
      if (now != before) heard.push_back(std::to_string(refresh) + ": " + now.substr(before.size()));
      before = now;
    }
    player.shutdown();
    return heard;
  }

  ResourceRoot root;
};

// A layer that notes each touch and key it hears with getTotalFrames().
const char kListeningLayer[] = R"(
local director = CCDirector:sharedDirector()
heard = ""
local function note(what) heard = heard .. what .. "@" .. director:getTotalFrames() .. " " end
local scene = CCScene:create()
local layer = CCLayer:create()
scene:addChild(layer)
layer:setTouchEnabled(true)
layer:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
  note(event.name)
  return true
end)
layer:setKeypadEnabled(true)
layer:addNodeEventListener(KEYPAD_EVENT, function(event) note(event.key) end)
)";

// Every line reaches the scene on its frame, paused or not; frame 0's lines
// wait until the first scene has entered and come right after its first
// frame. A line of frame n meets getTotalFrames() == n while the director
// runs; paused, it draws once in 15 refreshes, and the count lags.
TEST_F(InputFramesPlayerTest, EveryLineReachesTheFirstSceneOnItsFramePausedOrNot) {
  const std::string input =
      "0 keypad back\n0 began 1 100 100\n2 ended 1 100 100\n"
      "16 began 2 50 50\n17 ended 2 50 50\n30 keypad menu\n";
  struct Case {
    const char* beforeTheScene;
    std::vector<std::string> heard;
  };
  for (const Case& c :
       {Case{"", {"0: back@1 began@1 ", "2: ended@2 ", "16: began@16 ", "17: ended@17 ", "30: menu@30 "}},
        Case{"director:pause()",
             {"0: back@1 began@1 ", "2: ended@1 ", "16: began@2 ", "17: ended@2 ", "30: menu@2 "}}}) {
    const std::string main = std::string(kListeningLayer) + c.beforeTheScene + "\ndirector:runWithScene(scene)\n";
    EXPECT_EQ(heardByRefresh(main, input, 35), c.heard) << c.beforeTheScene;
  }
}

// A game whose first scene comes late (run from a scheduled function, it
// enters at frame 20) hears the lines due before that right after the
// scene's first frame, in order.
TEST_F(InputFramesPlayerTest, LinesDueBeforeALateFirstSceneWaitForItInOrder) {
  const std::string main = std::string(kListeningLayer) + R"(
scene:retain()
local frames = 0
local entry
entry = director:getScheduler():scheduleScriptFunc(function()
  frames = frames + 1
  if frames == 20 then
    director:getScheduler():unscheduleScriptEntry(entry)
    director:runWithScene(scene)
    scene:release()
  end
end, 0, false)
)";
  EXPECT_EQ(heardByRefresh(main, "3 keypad menu\n5 began 1 10 10\n8 ended 1 10 10\n25 keypad back\n", 30),
            (std::vector<std::string>{"20: menu@21 began@21 ended@21 ", "25: back@25 "}));
}

// What pause() stops: scheduled updates and functions, and actions. What goes
// on: touches, keys and menus. The first update after resume() is given 0 s.
TEST_F(InputFramesPlayerTest, APausedDirectorStopsUpdatesAndActionsButHearsTouchesKeysAndMenus) {
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
local director = CCDirector:sharedDirector()
heard = ""
updates, ticks, dts = 0, 0, ""
local scene = CCScene:create()
local layer = CCLayer:create()
scene:addChild(layer)
layer:scheduleUpdate()
layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function(dt)
  updates = updates + 1
  if director:isPaused() == false and resumed and #dts < 40 then dts = dts .. string.format("%.4f ", dt) end
end)
director:getScheduler():scheduleScriptFunc(function() ticks = ticks + 1 end, 0, false)
mover = CCNode:create()
layer:addChild(mover)
mover:runAction(CCMoveBy:create(10, ccp(600, 0)))
local item = CCMenuItemFont:create("Go")
item:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function() heard = heard .. "menu " end)
local menu = CCMenu:createWithItem(item)
menu:setPosition(160, 240)
layer:addChild(menu)
layer:setKeypadEnabled(true)
layer:addNodeEventListener(KEYPAD_EVENT, function(event)
  heard = heard .. event.key .. " "
  if event.key == "back" then director:pause() else resumed = true director:resume() end
end)
director:runWithScene(scene)
)"}}));
  RecordingDelegate application;
  PlayerOptions options = headlessOptions(root, 320, 480);
  options.inputScript =
      root.writeFile("input.txt", "10 keypad back\n20 began 1 160 240\n22 ended 1 160 240\n40 keypad menu\n");
  Player player(options);
  ASSERT_TRUE(player.start());
  player.runFrames(11);
  const std::string paused = luaValue("updates .. ' ' .. ticks .. ' ' .. mover:getPositionX()");
  player.runFrames(29);
  EXPECT_EQ(luaValue("updates .. ' ' .. ticks .. ' ' .. mover:getPositionX()"), paused) << "paused from frame 10";
  EXPECT_EQ(luaValue("heard"), "back menu ") << "the tap on the menu item and the key while paused";
  player.runFrames(3);
  EXPECT_EQ(luaValue("dts"), "0.0000 0.0167 0.0167 ") << "the first update after resume() is given 0 s";
  EXPECT_NE(luaValue("mover:getPositionX()"), paused.substr(paused.rfind(' ') + 1)) << "actions go on";
  player.shutdown();
}

}  // namespace
}  // namespace cocos2d::testing
