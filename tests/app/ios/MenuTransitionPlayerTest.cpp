// Through the player: a title of every menu item kind with a frame animation,
// tapped by an input script, then the scene replaced through every transition
// class in turn.

#include <gtest/gtest.h>

#include <set>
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

// The transitions, in the order the script runs them; each one's incoming
// scene starts the next once it has entered.
const char* const kMain = R"(
local director = CCDirector:sharedDirector()

classes = {
  'CCTransitionRotoZoom', 'CCTransitionJumpZoom', 'CCTransitionMoveInL', 'CCTransitionMoveInR',
  'CCTransitionMoveInT', 'CCTransitionMoveInB', 'CCTransitionSlideInL', 'CCTransitionSlideInR',
  'CCTransitionSlideInB', 'CCTransitionSlideInT', 'CCTransitionShrinkGrow', 'CCTransitionFlipX',
  'CCTransitionFlipY', 'CCTransitionFlipAngular', 'CCTransitionZoomFlipX', 'CCTransitionZoomFlipY',
  'CCTransitionZoomFlipAngular', 'CCTransitionFade', 'CCTransitionCrossFade', 'CCTransitionTurnOffTiles',
  'CCTransitionSplitCols', 'CCTransitionSplitRows', 'CCTransitionFadeTR', 'CCTransitionFadeBL',
  'CCTransitionFadeUp', 'CCTransitionFadeDown', 'CCTransitionPageTurn', 'CCTransitionProgressRadialCCW',
  'CCTransitionProgressRadialCW', 'CCTransitionProgressHorizontal', 'CCTransitionProgressVertical',
  'CCTransitionProgressInOut', 'CCTransitionProgressOutIn',
}
finished = {}

local function transitionTo(name, scene)
  if name == 'CCTransitionPageTurn' then return CCTransitionPageTurn:create(0.1, scene, false) end
  if name == 'CCTransitionFade' then return CCTransitionFade:create(0.1, scene, ccc3(255, 255, 255)) end
  if name == 'CCTransitionFlipY' then return CCTransitionFlipY:create(0.1, scene, kCCTransitionOrientationDownOver) end
  return _G[name]:create(0.1, scene)
end

-- The transition tells its incoming scene that it has entered while it still
-- runs itself: the director shows the scene a frame or two later.
local function whenShown(scene, fn)
  local function check()
    if director:getRunningScene() == scene then fn() else scene:runAction(CCCallFunc:create(check)) end
  end
  scene:runAction(CCCallFunc:create(check))
end

function runTransition(index)
  local scene = CCScene:create()
  scene:addChild(CCLayerColor:create(ccc4(0, index * 7, 255, 255)))
  scene:addNodeEventListener(NODE_EVENT, function(event)
    if event.name ~= 'enterTransitionFinish' then return end
    whenShown(scene, function()
      finished[#finished + 1] = classes[index]
      if index < #classes then runTransition(index + 1) end
    end)
  end)
  lastScene = scene
  director:replaceScene(transitionTo(classes[index], scene))
end

-- The title: every kind of menu item, placed by hand on a menu at the origin.
local title = CCScene:create()
local menu = CCMenu:create()
menu:setPosition(0, 0)
title:addChild(menu)
local function place(item, x, y) item:setPosition(x, y) menu:addChild(item) return item end

imageItem = place(CCMenuItemImage:create('res/red.png', 'res/blue.png'), 20, 100)
toggle = place(CCMenuItemToggle:create(CCMenuItemFont:create('On')), 60, 100)
toggle:addSubItem(CCMenuItemFont:create('Off'))
play = place(CCMenuItemFont:create('Play'), 110, 100)
labelItem = place(CCMenuItemLabel:create(CCLabelTTF:create('Help', 'DejaVu Sans', 10)), 20, 70)
atlasItem = place(CCMenuItemAtlasFont:create('42', 'res/digits.png', 6, 8, 48), 60, 70)
spriteItem = place(CCMenuItemSprite:create(CCSprite:create('res/blue.png'), CCSprite:create('res/red.png')), 110, 70)
plainItem = place(CCMenuItem:create(), 140, 70)
plainItem:setContentSize(10, 10)
play:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function() runTransition(1) end)

-- Four frames of one strip image, cached by name and played for ever.
local texture = CCTextureCache:sharedTextureCache():addImage('res/strip.png')
stripFrames = CCArray:create()
for i = 0, 3 do stripFrames:addObject(CCSpriteFrame:createWithTexture(texture, CCRect(i * 8, 0, 8, 8))) end
stripFrames:retain()
CCAnimationCache:sharedAnimationCache():addAnimation(CCAnimation:createWithSpriteFrames(stripFrames, 0.05), 'strip')
animated = CCSprite:createWithSpriteFrame(stripFrames:objectAtIndex(0))
animated:setPosition(80, 30)
title:addChild(animated)
animated:runAction(CCRepeatForever:create(CCAnimate:create(CCAnimationCache:sharedAnimationCache():animationByName('strip'))))

function shownFrame()
  for i = 0, 3 do
    if animated:isFrameDisplayed(stripFrames:objectAtIndex(i)) then return i end
  end
  return -1
end

director:runWithScene(title)
)";

// Solid images of the given size and colour in root/res.
bool writeImage(const ResourceRoot& root, const std::string& name, int width, int height,
                const std::vector<unsigned char>& (*colourOf)(int x)) {
  // Four bytes per pixel, appended row by row. The colour depends on x alone, so every row is the
  // same; a 32 by 8 image fills 1024 bytes.
  std::vector<unsigned char> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::vector<unsigned char>& colour = colourOf(x);
      rgba.insert(rgba.end(), colour.begin(), colour.end());
    }
  // The image is reference counted and starts with one reference. The && skips the save when the
  // pixels are refused, and the release below runs whichever step failed, so no path leaks it.
  auto* image = new CCImage();
  const bool ok = image->initWithRawData(rgba.data(), int(rgba.size()), width, height, 8, true) &&
                  image->saveToFile((root.path() + "/res/" + name).c_str(), false);
  image->release();
  return ok;
}

// The painters hand back a reference to a function-local static, so it stays valid after the call.
// This one ignores the column, which it takes only to fit the colourOf parameter of writeImage.
const std::vector<unsigned char>& red(int) {
  static const std::vector<unsigned char> colour{255, 0, 0, 255};
  return colour;
}
const std::vector<unsigned char>& blue(int) {
  static const std::vector<unsigned char> colour{0, 0, 255, 255};
  return colour;
}
const std::vector<unsigned char>& white(int) {
  static const std::vector<unsigned char> colour{255, 255, 255, 255};
  return colour;
}
// Four 8-pixel cells of different greens.
const std::vector<unsigned char>& cells(int x) {
  static const std::vector<unsigned char> colours[4] = {
      {0, 60, 0, 255}, {0, 120, 0, 255}, {0, 180, 0, 255}, {0, 240, 0, 255}};
  // Integer division turns a column into its cell: x = 17 gives 2, the third green. The remainder
  // keeps the index inside the table for an image wider than 32 pixels.
  return colours[(x / 8) % 4];
}

// The files live in a member of the fixture, so they outlast the player, which is a local of the
// test body.
class MenuTransitionPlayer : public PlayerGameTest {
 protected:
  ResourceRoot root;
};

// One run of the player carries the whole test: the title's types and pixels first, then the
// animation and the toggle while the script's first tap plays, then the transitions that the
// second tap starts. Each stage relies on the number of frames run before it, so adding frames
// early can move a tap into the wrong stage.
TEST_F(MenuTransitionPlayer, TappedMenuPlaysOnAndEveryTransitionEndsOnItsScene) {
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", kMain}}));
  ASSERT_TRUE(writeImage(root, "red.png", 16, 16, red));
  ASSERT_TRUE(writeImage(root, "blue.png", 16, 16, blue));
  // The atlas item reads cells 6 wide and 8 high, starting at character code 48, which is '0'.
  // Sixty pixels therefore hold the ten digits, and '42' takes the cells at x = 24 and x = 12.
  ASSERT_TRUE(writeImage(root, "digits.png", 60, 8, white));
  // 32 by 8 matches the four 8 by 8 rectangles the script cuts from the strip.
  ASSERT_TRUE(writeImage(root, "strip.png", 32, 8, cells));

  // The script places nodes with y upwards from the bottom of a view 120 high, while taps count
  // from the top. The toggle at (60, 100) is thus tapped at (60, 20), and "Play" at (110, 100) at
  // (110, 20).
  PlayerOptions options = headlessOptions(root, 160, 120);
  // Taps in drawable pixels from the top left: the toggle, then "Play".
  options.inputScript = root.writeFile("taps.txt",
                                       "5 began 1 60 20\n6 ended 1 60 20\n"
                                       "30 began 1 110 20\n31 ended 1 110 20\n");
  // Declared before the player, so it is destroyed after it.
  RecordingDelegate application;
  Player player(options);
  ASSERT_TRUE(player.start());
  ASSERT_FALSE(player.mainFailed());

  // Enough to draw the title, and still ahead of the first tap at 5, so the items are seen
  // untouched.
  player.runFrames(2);
  // The seven type names are joined into one string without separators, in the order the script
  // made the items. An item that came back as its base class would change the string.
  EXPECT_EQ(luaValue("tolua.type(imageItem) .. tolua.type(toggle) .. tolua.type(play) .. tolua.type(labelItem) .. "
                     "tolua.type(atlasItem) .. tolua.type(spriteItem) .. tolua.type(plainItem)"),
            "CCMenuItemImageCCMenuItemToggleCCMenuItemFontCCMenuItemLabelCCMenuItemAtlasFontCCMenuItemSprite"
            "CCMenuItem");
  const std::string shot = root.file("title.png");
  ASSERT_TRUE(player.saveScreenshot(shot));
  auto* frame = new CCImage();
  ASSERT_TRUE(frame->initWithImageFile(shot.c_str()));
  // Row 20, column 20 of an image 160 wide with four bytes per pixel, which is byte 12880. The
  // item is 16 pixels square and centred there, so the sample lies well inside it.
  const unsigned char* imageItemPixel = frame->getData() + (size_t(20) * 160 + 20) * 4;
  // Bounds, not exact values, are enough to tell the normal red image from the selected blue one,
  // whose red would be 0 and blue 255.
  EXPECT_GT(imageItemPixel[0], 200) << "the red image item at (20, 20) from the top left";
  EXPECT_LT(imageItemPixel[2], 60);
  frame->release();

  // The animation shows every frame of the strip, three refreshes each.
  std::set<std::string> shown;
  // Four strip frames of three refreshes take 12 frames, so 14 cover a full cycle from whatever
  // point the animation has reached.
  for (int i = 0; i < 14; ++i) {
    player.runFrames(1);
    shown.insert(luaValue("shownFrame()"));
  }
  // The sets must be equal, so the -1 that shownFrame gives when no strip frame is displayed fails
  // the test too.
  EXPECT_EQ(shown, (std::set<std::string>{"0", "1", "2", "3"}));
  // Sixteen frames have run: the tap at 5 and 6 has switched the toggle once, from 'On' at index 0
  // to 'Off' at index 1, and the tap on "Play" at 30 is still to come.
  EXPECT_EQ(luaValue("toggle:getSelectedIndex() .. toggle:selectedItem():getLabel():getString()"), "1Off");

  // "Play" starts the chain; it ends on the last transition's scene.
  for (int i = 0; i < 1200 && luaValue("#finished") != luaValue("#classes"); ++i) player.runFrames(1);
  // The loop above stops early once the counts agree. Its limit of 1200 frames leaves about 36 for
  // each of the 33 transitions, and a chain that stalls ends here as a mismatch instead of
  // hanging. Comparing the joined names checks the order as well as the number.
  EXPECT_EQ(luaValue("table.concat(finished, ',')"), luaValue("table.concat(classes, ',')"));
  player.runFrames(2);
  EXPECT_EQ(luaValue("CCDirector:sharedDirector():getRunningScene() == lastScene"), "true");
  // Pairs with the retain in the script. It has to run while the player and its Lua state still
  // exist, and after the last call to shownFrame, which reads the array.
  luaValue("stripFrames:release()");
}

}  // namespace
}  // namespace cocos2d::testing
