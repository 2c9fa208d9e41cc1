#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A ball that a tilt speeds up: each sample adds twice its x to the points
// the ball moves a frame, so a sample heard a frame early or late moves it
// elsewhere. The menu key tells where the ball is; the back key ends the game.
const char* const kTiltedGame = R"(
local director = CCDirector:sharedDirector()
local scene = CCScene:create()
local layer = CCLayer:create()
local ball = CCLayerColor:create(ccc4(255, 200, 0, 255), 20, 20)
ball:setPosition(150, 274)
layer:addChild(ball)
scene:addChild(layer)
local speed = 0
layer:setAccelerometerEnabled(true)
layer:addNodeEventListener(ACCELERATE_EVENT, function(event)
  print(string.format("tilt %.2f %.2f %.2f at frame %d, %.4f s", event.x, event.y, event.z,
                      director:getTotalFrames(), event.timestamp))
  speed = speed + event.x * 2
end)
layer:setKeypadEnabled(true)
layer:addNodeEventListener(KEYPAD_EVENT, function(event)
  print(string.format("%s at frame %d: the ball at x %.2f", event.key, director:getTotalFrames(), ball:getPositionX()))
  if event.key == "back" then director:endToLua() end
end)
layer:scheduleUpdate()
layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function()
  ball:setPositionX(ball:getPositionX() + speed)
end)
director:runWithScene(scene)
)";

const char* const kTilts =
    "10 accelerometer 0.5 0 -1\n"
    "20 accelerometer -0.25 0.1 -0.9\n"
    "21 accelerometer 1 0 0   # the next frame\n"
    "30 keypad menu\n"
    "40 keypad back\n";

// What the game prints, without the log's prefixes.
std::vector<std::string> printed(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream text(log);
  for (std::string line; std::getline(text, line);) {
    const size_t at = line.find("] ");
    if (line.rfind("Cocos2d: [", 0) == 0 && at != std::string::npos) lines.push_back(line.substr(at + 2));
  }
  return lines;
}

struct PlayerRun {
  int status = -1;
  std::string log;
  CCImage* shot = nullptr;
};

// Ten runs of the player, two at a time, each in a folder of its own.
TEST(InputScriptRuns, ATiltedGameHearsEachSampleOnItsFrameAndEndsTheSameWayInEveryRun) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  ASSERT_NE(player, nullptr) << "VARNOWE_PLAYER is not set";
  ScratchFolder folder;
  folder.write("main.lua", bytesOf(kTiltedGame));
  const std::string input = folder.write("input.txt", bytesOf(kTilts));

  std::vector<PlayerRun> runs(10);
  for (size_t pair = 0; pair < runs.size(); pair += 2) {
    std::string command;
    for (size_t i = pair; i < pair + 2; ++i) {
      const std::string name = "run" + std::to_string(i);
      // The port is any free one: no datagram from elsewhere can reach the game.
      const std::string settings = folder.write(
          name + ".conf",
          bytesOf("audio.device = null\naccelerometer.port = 0\npath.writable = " + folder.path(name) + "\n"));
      command += "('" + std::string(player) + "' --headless --frames 100 --root '" + folder.path("") +
                 "' --settings '" + settings + "' --input '" + input + "' --screenshot '" + folder.path(name + ".png") +
                 "' >'" + folder.path(name + ".log") + "' 2>&1; echo $? >'" + folder.path(name + ".status") + "') & ";
    }
    ASSERT_EQ(std::system((command + "wait").c_str()), 0) << command;
  }

  const std::vector<std::string> heard = {
      "tilt 0.50 0.00 -1.00 at frame 10, 0.1667 s", "tilt -0.25 0.10 -0.90 at frame 20, 0.3333 s",
      "tilt 1.00 0.00 0.00 at frame 21, 0.3500 s",  "menu at frame 30: the ball at x 183.00",
      "back at frame 40: the ball at x 208.00",
  };
  for (size_t i = 0; i < runs.size(); ++i) {
    PlayerRun& run = runs[i];
    const std::string name = "run" + std::to_string(i);
    run.status = std::atoi(readText(folder.path(name + ".status")).c_str());
    run.log = readText(folder.path(name + ".log"));
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(printed(run.log), heard) << name << ":\n" << run.log;
    // The game ended itself on the frame after its back key, long before its 100 frames.
    EXPECT_NE(run.log.find("varnowe: 41 frames; screenshot saved to"), std::string::npos) << run.log;
    run.shot = new CCImage();
    ASSERT_TRUE(run.shot->initWithImageFile(folder.path(name + ".png").c_str())) << run.log;
  }

  // The ball, 20 points square, at x 208 and y 274 to 294 points from the
  // bottom of a screen of 640 x 1136 points (the game sets no design size).
  CCImage* first = runs[0].shot;
  ASSERT_EQ(first->getWidth(), 640);
  ASSERT_EQ(first->getHeight(), 1136);
  const auto pixel = [](CCImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (size_t(y) * size_t(image->getWidth()) + size_t(x)) * 4;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(first, 218, 1136 - 284), (std::vector<int>{255, 200, 0})) << "the ball";
  EXPECT_EQ(pixel(first, 204, 1136 - 284), (std::vector<int>{0, 0, 0})) << "left of the ball";
  const size_t bytes = size_t(first->getWidth()) * size_t(first->getHeight()) * 4;
  for (size_t i = 1; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].shot->getWidth(), first->getWidth());
    ASSERT_EQ(runs[i].shot->getHeight(), first->getHeight());
    EXPECT_EQ(std::memcmp(runs[i].shot->getData(), first->getData(), bytes), 0) << "run " << i << "'s last picture";
  }
  for (PlayerRun& run : runs)
    if (run.shot != nullptr) run.shot->release();
}

}  // namespace
}  // namespace cocos2d::testing
