// A scroll view and an edit box made by a game's main script, flung and typed
// into by the player's input script.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// A box of 120 x 40 in the middle of a 160 x 64 window, its text green and
// its placeholder red, on the black window.
const char* const kBoxMain = R"(
  local scene = CCScene:create()
  box = CCEditBox:create(CCSize(120, 40), nil)
  box:setPosition(80, 32)
  box:setFontColor(ccc3(0, 255, 0))
  box:setPlaceholderFontColor(ccc3(255, 0, 0))
  box:setPlaceHolder("name")
  scene:addChild(box)
  CCDirector:sharedDirector():runWithScene(scene)
)";

// The frame the player draws after the frames given, read back.
struct Shot {
  std::vector<unsigned char> rgb;
  int width = 0;
  int height = 0;
  // Pixels within 40 of the colour in every channel, in GL rows y0 to y1 and columns x0 to x1.
  int count(int r, int g, int b, int x0 = 0, int y0 = 0, int x1 = 1 << 20, int y1 = 1 << 20) const {
    int found = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const unsigned char* p = &rgb[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3];
        if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40) ++found;
      }
    return found;
  }
};

Shot shoot(Player& player, const ResourceRoot& root, const std::string& name) {
  Shot shot;
  const std::string path = root.file(name);
  EXPECT_TRUE(player.saveScreenshot(path));
  CCImage* image = new CCImage();
  if (image->initWithImageFile(path.c_str())) {
    shot.width = image->getWidth();
    shot.height = image->getHeight();
    const int channels = image->hasAlpha() ? 4 : 3;
    for (int i = 0; i < shot.width * shot.height; ++i)
      for (int c = 0; c < 3; ++c) shot.rgb.push_back(image->getData()[i * channels + c]);
  } else {
    ADD_FAILURE() << "cannot read " << path;
  }
  image->release();
  return shot;
}

// From the tap until return the box shows what is typed, in its font colour
// inside its bounds, as it shows it once idle; before the first key, the
// placeholder.
using EditedBoxThroughThePlayer = PlayerGameTest;

TEST_F(EditedBoxThroughThePlayer, ShowsWhatIsTyped) {
  ResourceRoot root;
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", kBoxMain}}));
  RecordingDelegate application;
  PlayerOptions options = headlessOptions(root, 160, 64);
  options.inputScript =
      root.writeFile("input.txt", "2 began 0 80 32\n3 ended 0 80 32\n6 text Wd\n8 text xy\n12 return\n");
  Player player(options);
  ASSERT_TRUE(player.start());
  // The box spans x 20 to 140 and y 12 to 52; its text starts 5 points in.
  const int inside[] = {20, 12, 140, 52};
  auto red = [&](const Shot& shot) { return shot.count(255, 0, 0, inside[0], inside[1], inside[2], inside[3]); };
  auto green = [&](const Shot& shot) { return shot.count(0, 255, 0, inside[0], inside[1], inside[2], inside[3]); };

  player.runFrames(5);
  ASSERT_EQ(luaValue("box:getText()"), "");
  const Shot tapped = shoot(player, root, "tapped.png");
  EXPECT_GT(red(tapped), 20) << "the placeholder shows while nothing is typed";
  EXPECT_EQ(green(tapped), 0);

  player.runFrames(2);
  const Shot typing = shoot(player, root, "typing.png");
  EXPECT_GT(green(typing), 20) << "what is typed shows";
  EXPECT_EQ(red(typing), 0) << "the placeholder goes";

  player.runFrames(3);
  ASSERT_EQ(luaValue("box:getText()"), "Wdxy");
  const Shot edited = shoot(player, root, "edited.png");
  EXPECT_GT(green(edited), green(typing)) << "each key adds to it";
  EXPECT_EQ(edited.count(0, 255, 0), green(edited)) << "nothing of it outside the box";

  player.runFrames(4);
  const Shot idle = shoot(player, root, "idle.png");
  ASSERT_EQ(idle.rgb.size(), edited.rgb.size());
  int differ = 0;
  for (size_t i = 0; i < idle.rgb.size(); ++i) differ += std::abs(idle.rgb[i] - edited.rgb[i]) > 2;
  EXPECT_EQ(differ, 0) << "edited, the box shows its text as it does once idle";
  player.shutdown();
}

}  // namespace
}  // namespace cocos2d::testing
