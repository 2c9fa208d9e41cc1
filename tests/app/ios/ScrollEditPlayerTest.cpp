// A scroll view and an edit box made by a game's main script, flung and typed
// into by the player's input script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d::testing {
namespace {

// In a 64 × 96 window: the content is 192 high, a blue band over its lowest
// 32 points and red above; the view (the window's upper 64) starts on the top
// of the content; the box sits below the view.
const char* const kMain = R"(
  local scene = CCScene:create()
  view = CCScrollView:create(CCSize(64, 64))
  view:setPosition(0, 32)
  view:setDirection(kCCScrollViewDirectionVertical)
  local content = CCLayerColor:create(ccc4(255, 0, 0, 255), 64, 192)
  content:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255), 64, 32))
  view:setContainer(content)
  view:setContentSize(CCSize(64, 192))
  view:setContentOffset(view:minContainerOffset())
  scene:addChild(view)
  box = CCEditBox:create(CCSize(60, 20), nil)
  box:setPosition(32, 12)
  heard = ""
  box:registerScriptEditBoxHandler(function(name, sender)
    heard = heard .. name .. (sender == box and ";" or "?;")
  end)
  scene:addChild(box)
  CCDirector:sharedDirector():runWithScene(scene)
)";

// The box is tapped and typed into; then a finger drags the content up by
// 32 points in three moves of 16 (the first only passes the threshold) and
// lets go.
const char* const kInput =
    "2 began 0 32 84\n"
    "3 ended 0 32 84\n"
    "5 text ab\n"
    "6 return\n"
    "10 began 0 32 60\n"
    "11 moved 0 32 44\n"
    "12 moved 0 32 28\n"
    "13 moved 0 32 12\n"
    "14 ended 0 32 12\n";

TEST(ScrollAndEditThroughThePlayer, InputFlingsTheViewAndTypesIntoTheBox) {
  RunLoop::main().reset();
  HostSettings::shared().clear();
  ResourceRoot root;
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", kMain}}));
  RecordingDelegate application;
  PlayerOptions options;
  options.resourceRoot = root.path();
  options.backend = "headless";
  options.width = 64;
  options.height = 96;
  options.scale = 1;
  options.inputScript = root.writeFile("input.txt", kInput);
  Player player(options);
  ASSERT_TRUE(player.start());
  player.runFrames(14);
  EXPECT_EQ(luaValue("view:getContentOffset().y"), "-96") << "the drag alone";
  EXPECT_EQ(luaValue("heard"), "began;changed;return;ended;");
  EXPECT_EQ(luaValue("box:getText()"), "ab");
  player.runFrames(2);
  EXPECT_GT(std::stod(luaValue("view:getContentOffset().y")), -96) << "the release flings on";
  player.runFrames(90);
  EXPECT_EQ(luaValue("view:getContentOffset().y"), "0") << "past the edge, then back to it";

  const std::string shot = root.file("frame.png");
  ASSERT_TRUE(player.saveScreenshot(shot));
  CCImage* frame = new CCImage();
  ASSERT_TRUE(frame->initWithImageFile(shot.c_str()));
  // Image rows run top-down: GL (x, y) is image row 95 - y.
  auto pixelAt = [&](int x, int y) {
    const unsigned char* p = frame->getData() + (size_t(95 - y) * 64 + size_t(x)) * 4;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixelAt(32, 40), (std::vector<int>{0, 0, 255})) << "the bottom band shows";
  EXPECT_EQ(pixelAt(32, 70), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixelAt(5, 28), (std::vector<int>{0, 0, 0})) << "the content is clipped to the view";
  frame->release();
  CCFileUtils::purgeFileUtils();
  HostSettings::shared().clear();
}

}  // namespace
}  // namespace cocos2d::testing
