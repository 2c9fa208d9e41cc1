// A screen built by a script: a relative layout with two blocks and a list of
// buttons, under a touch group in a 64 x 64 view. The positions the script
// reads and the pixels drawn agree.

#include <string>

#include "support/HeadlessLuaScene.h"
#include "support/ScratchFolder.h"
#include "tests/extensions/studio/WidgetImages.h"

namespace cocos2d::testing {
namespace {

using LayoutScript = HeadlessLuaScene;

// A Lua script builds the scene and starts it, frames are run, and then two separate views of the
// result are compared: the world positions Lua reads and the pixels read back from the headless
// GL. The widgets asked about later are globals of the script, since its locals are gone once the
// chunk ends. Coordinates start at the bottom left, with y going up.
TEST_F(LayoutScript, PositionsReadFromLuaMatchThePixelsDrawn) {
  ScratchFolder folder;
  run("blue = '" + writeSolidImage(folder, "blue.png", 16, 8, 0, 0, 255) + "'");
  run(R"(
    local function block(name, colour, align, relativeTo)
      local b = Layout:create()
      b:setSize(CCSize(16, 16))
      b:setBackGroundColorType(LAYOUT_COLOR_SOLID)
      b:setBackGroundColor(colour)
      local p = UIRelativeLayoutParameter:create()
      p:setAlign(align)
      p:setRelativeName(name)
      if relativeTo then p:setRelativeToWidgetName(relativeTo) end
      b:setLayoutParameter(p)
      return b
    end
    root = Layout:create()
    root:setSize(CCSize(64, 64))
    root:setLayoutType(LAYOUT_RELATIVE)
    red = block('red', ccc3(255, 0, 0), RELATIVE_ALIGN_PARENT_TOP_LEFT)
    green = block('green', ccc3(0, 255, 0), RELATIVE_LOCATION_BELOW_LEFTALIGN, 'red')
    root:addChild(red)
    root:addChild(green)

    list = ListView:create()
    list:setSize(CCSize(24, 40))
    list:setGravity(LISTVIEW_GRAVITY_CENTER_HORIZONTAL)
    list:setItemsMargin(4)
    local p = UIRelativeLayoutParameter:create()
    p:setAlign(RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM)
    list:setLayoutParameter(p)
    buttons = {}
    for i = 1, 3 do
      local b = Button:create()
      b:loadTextureNormal(blue)
      b:setTitleText('')
      list:pushBackCustomItem(b)
      buttons[i] = b
    end
    root:addChild(list)

    local scene = CCScene:create()
    group = TouchGroup:create()
    group:addWidget(root)
    scene:addChild(group)
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  // The script only builds the tree and hands over the scene; positions and pixels are read after
  // frames have run.
  RunLoop::main().runFrames(3);

  auto world = [&](const std::string& widget) {
    return eval("(function(p) return p.x .. ',' .. p.y end)(" + widget + ":getWorldPosition())");
  };
  // Red is 16 high at the top of a 64 high root, so its lower edge is 64 - 16 = 48, and green
  // right below it starts at 32. The list is 24 wide at the right edge: 64 - 24 = 40.
  EXPECT_EQ(world("red"), "0,48");
  EXPECT_EQ(world("green"), "0,32");
  EXPECT_EQ(world("list"), "40,0");
  // Buttons report their centres. The list spans x 40 to 64, centre 52, and its top is at 40, so
  // the first 8 high button is centred at 36. Each next one is 8 + 4 lower.
  EXPECT_EQ(world("buttons[1]"), "52,36");
  EXPECT_EQ(world("buttons[2]"), "52,24");
  EXPECT_EQ(world("buttons[3]"), "52,12");
  EXPECT_EQ(eval("list:getIndex(buttons[3]) .. ',' .. tolua.type(list:getItem(0))"), "2,Button");

  const HeadlessGL::Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  // This point lies between the blocks, which end at x 16, and the list, which begins at 40.
  const HeadlessGL::Pixel background = gl_->pixel(30, 30);
  struct Case {
    int x, y;
    HeadlessGL::Pixel expected;
  };
  // The first button covers x 44 to 60 and y 32 to 40, so 45,33 is just inside its corner and
  // 41,36 is in the list but beside it. 52,30 falls in the margin of 4 between the first two
  // buttons.
  for (const auto& [x, y, expected] : {Case{8, 56, red},
                                       {2, 50, red},
                                       {8, 40, green},
                                       {14, 34, green},
                                       {52, 36, blue},
                                       {45, 33, blue},
                                       {52, 24, blue},
                                       {52, 12, blue},
                                       {52, 30, background},
                                       {41, 36, background},
                                       {8, 20, background}}) {
    const HeadlessGL::Pixel actual = gl_->pixel(x, y);
    EXPECT_TRUE(HeadlessGL::near(actual, expected, 2))
        << x << "," << y << ": " << int(actual[0]) << " " << int(actual[1]) << " " << int(actual[2]);
  }
  // If the background were itself blue, the blue rows would pass with no button drawn.
  EXPECT_FALSE(HeadlessGL::near(background, blue, 2));
}

}  // namespace
}  // namespace cocos2d::testing
