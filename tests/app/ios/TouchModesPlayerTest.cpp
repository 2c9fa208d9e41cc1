// The reference's touch modes as the player plays them: which fingers a node
// of each mode hears, and the touch box of a layer.

#include <gtest/gtest.h>

#include <string>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

class TouchModesPlayerTest : public PlayerGameTest {
 protected:
  // The Lua global `heard` after a run of the nodes given and the input.
  std::string heard(const std::string& nodes, const std::string& input) {
    EXPECT_TRUE(root.pack("game.zip", {{"main.lua", std::string(kLayers) + nodes +
                                                        "\nCCDirector:sharedDirector():runWithScene(scene)\n"}}));
    RecordingDelegate application;
    PlayerOptions options = headlessOptions(root, 320, 480);
    options.inputScript = root.writeFile("input.txt", input);
    Player player(options);
    EXPECT_TRUE(player.start());
    player.runFrames(12);
    const std::string value = luaValue("heard");
    player.shutdown();
    return value;
  }

  // layer(name, x, y, mode, box): a touch-enabled colour layer of 100 x 100
  // points at x, y whose listener notes "<name> <event> <fingers>" and takes
  // the touch unless declines[name] is set; box false keeps the whole window
  // as its touch box.
  static constexpr char kLayers[] = R"(
heard = ""
declines = {}
local scene = CCScene:create()
function layer(name, x, y, mode, box)
  local node = CCLayerColor:create(ccc4(200, 0, 0, 255), 100, 100)
  node:setPosition(x, y)
  if box ~= false then node:resetCascadeBoundingBox() end
  node:setTouchMode(mode)
  node:setTouchEnabled(true)
  node:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
    local fingers = {}
    if event.points then
      for id in pairs(event.points) do fingers[#fingers + 1] = id end
      table.sort(fingers)
    else
      fingers[1] = string.format("%d,%d", event.x, event.y)
    end
    heard = heard .. name .. " " .. event.name .. " " .. table.concat(fingers, "+") .. "; "
    return not declines[name]
  end)
  scene:addChild(node)
  return node
end
)";

  ResourceRoot root;
};

// Input pixels are points here, from the top left: the layer at (0, 0) holds
// the pixels x 0 to 100, y 380 to 480 (pixel y 470 is point y 10). The view
// numbers fingers by its touch slots, from 0.
TEST_F(TouchModesPlayerTest, AOneByOneNodeFollowsOneFingerAndAllAtOnceHearsThemAll) {
  struct Case {
    const char* what;
    const char* nodes;
    const char* input;
    const char* heard;
  };
  const Case cases[] = {
      {"a chord of two fingers on one frame is one touch", "layer('a', 0, 0, kCCTouchesOneByOne)",
       "1 began 1 10 470\n1 began 2 10 470\n3 ended 1 10 470\n3 ended 2 10 470\n", "a began 10,10; a ended 10,10; "},
      {"while a finger a node took is down, a new one chooses no node",
       "layer('a', 0, 0, kCCTouchesOneByOne) layer('b', 200, 0, kCCTouchesOneByOne)",
       "1 began 1 10 470\n2 began 2 210 470\n3 moved 1 20 470\n3 moved 2 220 470\n4 ended 2 220 470\n"
       "5 ended 1 20 470\n6 began 3 210 470\n7 ended 3 210 470\n",
       "a began 10,10; a moved 20,10; a ended 20,10; b began 210,10; b ended 210,10; "},
      {"a finger no node took leaves the next one free to choose", "layer('a', 0, 0, kCCTouchesOneByOne)",
       "1 began 1 150 240\n2 began 2 10 470\n3 ended 2 10 470\n4 ended 1 150 240\n", "a began 10,10; a ended 10,10; "},
      {"all at once hears every finger from the first on it to the last",
       "layer('c', 0, 0, kCCTouchesAllAtOnce) layer('b', 200, 0, kCCTouchesOneByOne)",
       "1 began 1 10 470\n2 began 2 210 470\n3 moved 2 220 470\n4 ended 2 220 470\n5 ended 1 10 470\n",
       "c began 0; c added 1; c moved 1; c removed 1; c ended 0; "},
      {"all at once, began holds every finger of its frame, inside the node or not",
       "layer('c', 0, 0, kCCTouchesAllAtOnce)",
       "1 began 1 10 470\n1 began 2 300 10\n2 ended 1 10 470\n2 ended 2 300 10\n", "c began 0+1; c ended 0+1; "},
      {"a swallowing node a finger chooses ends the search for the frame's other fingers",
       "layer('a', 0, 0, kCCTouchesOneByOne) layer('b', 200, 0, kCCTouchesOneByOne)",
       "1 began 1 10 470\n1 began 2 210 470\n3 ended 1 10 470\n3 ended 2 210 470\n",
       "b began 210,10; b ended 210,10; "},
      {"whether its listener took the touch or not",
       "layer('a', 0, 0, kCCTouchesOneByOne) layer('b', 200, 0, kCCTouchesOneByOne) declines.b = true",
       "1 began 1 10 470\n1 began 2 210 470\n3 ended 1 10 470\n3 ended 2 210 470\n", "b began 210,10; "},
      {"a node that does not swallow lets the search go on to the other finger",
       "layer('a', 0, 0, kCCTouchesOneByOne) layer('b', 200, 0, kCCTouchesOneByOne):setTouchSwallowEnabled(false)",
       "1 began 1 10 470\n1 began 2 210 470\n3 ended 1 10 470\n3 ended 2 210 470\n",
       "b began 210,10; a began 10,10; b ended 210,10; a ended 10,10; "},
      {"a layer's touch box is the window", "layer('w', 100, 200, kCCTouchesOneByOne, false)",
       "1 began 1 300 10\n2 ended 1 300 10\n", "w began 300,470; w ended 300,470; "},
      {"until resetCascadeBoundingBox", "layer('w', 100, 200, kCCTouchesOneByOne)",
       "1 began 1 300 10\n2 ended 1 300 10\n3 began 2 110 270\n4 ended 2 110 270\n",
       "w began 110,210; w ended 110,210; "},
  };
  for (const Case& c : cases) EXPECT_EQ(heard(c.nodes, c.input), c.heard) << c.what;
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  EXPECT_NE(reference.find("A swallowing node that a finger of a frame chooses ends the search for all that frame's "
                           "fingers, whether its listener took the touch or not: two fingers put down on the same "
                           "frame on two swallowing nodes side by side reach the one drawn on top only, and the other "
                           "finger no node."),
            std::string::npos)
      << "the reference's touches, one by one, no longer say what the cases above show";
}

}  // namespace
}  // namespace cocos2d::testing
