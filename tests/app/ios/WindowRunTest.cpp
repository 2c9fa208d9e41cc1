#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// What ./run does on a machine with a display: the player, in a window of the
// window back end, on the packed demo; its screenshot must show a frame.
TEST(WindowRun, PlayerDrawsThePackedDemoInAWindow) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  const char* demo = std::getenv("VARNOWE_DEMO_ROOT");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";

  ScratchFolder folder;
  std::string shot = folder.path("window.png");
  std::string command = std::string("'") + player + "' --window --root '" + demo +
                        "' --size 160x240 --scale 1 --frames 30 --screenshot '" + shot + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  CCImage* image = new CCImage();
  ASSERT_TRUE(image->initWithImageFile(shot.c_str()));
  EXPECT_EQ(image->getWidth(), 160);
  EXPECT_EQ(image->getHeight(), 240);
  // The demo's sky, stars and ball: a drawn frame has more than one colour.
  std::set<unsigned> colours;
  const unsigned char* data = image->getData();
  const int stride = 4;  // decoded images are RGBA
  for (int i = 0; i < image->getWidth() * image->getHeight(); ++i)
    colours.insert(unsigned(data[i * stride]) << 16 | unsigned(data[i * stride + 1]) << 8 | data[i * stride + 2]);
  EXPECT_GT(colours.size(), 2u);
  image->release();
}

// Only a headless run stops at a failed main: a window plays every frame
// asked for, and its run does not fail.
TEST(WindowRun, AWindowRunsEveryFrameAfterAFailedMain) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  ASSERT_NE(player, nullptr);
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ScratchFolder folder;
  folder.write("main.lua", bytesOf("error('main gave up')\n"));
  const std::string shot = folder.path("shot.png");
  const std::string output = folder.path("output.txt");
  const std::string command = std::string("'") + player + "' --window --root '" + folder.path("") +
                              "' --size 48x32 --scale 1 --frames 5 --screenshot '" + shot + "' >'" + output + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = readText(output);
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("main gave up"), std::string::npos) << log;
  EXPECT_NE(log.find("varnowe: 5 frames; screenshot saved to " + shot), std::string::npos) << log;
}

// The player's screenshot of a still scene: a blue ground, red clipped by a
// stencil to the left 16 pixels and a magenta corner at the top left.
std::string stillSceneScreenshot(ScratchFolder& folder, const std::string& backend) {
  namespace fs = std::filesystem;
  const char* player = std::getenv("VARNOWE_PLAYER");
  const char* pack = std::getenv("VARNOWE_PACK_SCRIPTS");
  if (player == nullptr || pack == nullptr) {
    ADD_FAILURE() << "VARNOWE_PLAYER and VARNOWE_PACK_SCRIPTS must be set";
    return "";
  }
  fs::create_directories(folder.path("game"));
  fs::create_directories(folder.path("framework"));
  fs::create_directories(folder.path("root/res"));
  std::ofstream(folder.path("game/main.lua")) << R"(
    local scene = CCScene:create()
    scene:addChild(CCLayerColor:create(ccc4(0, 0, 255, 255)))
    local clip = CCClippingNode:create(CCLayerColor:create(ccc4(255, 255, 255, 255), 16, 32))
    clip:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255)))
    scene:addChild(clip)
    local corner = CCLayerColor:create(ccc4(255, 0, 255, 255), 4, 4)
    corner:setPosition(0, 28)
    scene:addChild(corner)
    CCDirector:sharedDirector():runWithScene(scene)
  )";
  std::ofstream(folder.path("framework/empty.lua")) << "return {}\n";
  for (const char* archive : {"game", "framework"}) {
    const std::string zip = std::string(archive) == "game" ? "game.zip" : "framework_precompiled.zip";
    const std::string command = std::string("'") + pack + "' '" + folder.path(archive) + "' '" +
                                folder.path("root/res/" + zip) + "' >/dev/null";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << command;
      return "";
    }
  }
  const std::string shot = folder.path(backend + ".png");
  const std::string command = std::string("'") + player + "' --" + backend + " --root '" + folder.path("root") +
                              "' --size 48x32 --scale 1 --frames 3 --screenshot '" + shot + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << command;
    return "";
  }
  return shot;
}

// The window's frame is drawn straight into the window's own framebuffer,
// which keeps nothing once the frame is shown: the screenshot is read first.
TEST(WindowRun, ScreenshotOfAWindowIsTheFrameHeadlessDraws) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  ScratchFolder folder;
  const std::string window = stillSceneScreenshot(folder, "window");
  const std::string headless = stillSceneScreenshot(folder, "headless");
  ASSERT_FALSE(window.empty());
  ASSERT_FALSE(headless.empty());
  CCImage* shown = new CCImage();
  CCImage* drawn = new CCImage();
  ASSERT_TRUE(shown->initWithImageFile(window.c_str()));
  ASSERT_TRUE(drawn->initWithImageFile(headless.c_str()));
  ASSERT_EQ(shown->getWidth(), 48);
  ASSERT_EQ(shown->getHeight(), 32);
  ASSERT_EQ(drawn->getWidth(), 48);
  ASSERT_EQ(drawn->getHeight(), 32);
  // Image rows run top-down.
  auto colour = [](CCImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (size_t(y) * 48 + size_t(x)) * 4;
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
  };
  EXPECT_EQ(colour(shown, 2, 29), 0xFF0000FFu);
  EXPECT_EQ(colour(shown, 30, 20), 0x0000FFFFu);
  EXPECT_EQ(colour(shown, 1, 1), 0xFF00FFFFu);
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) differing += colour(shown, x, y) != colour(drawn, x, y);
  EXPECT_EQ(differing, 0);
  shown->release();
  drawn->release();
}

}  // namespace
}  // namespace cocos2d::testing
