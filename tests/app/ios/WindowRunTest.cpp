#include <gtest/gtest.h>

#include <cstdlib>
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

}  // namespace
}  // namespace cocos2d::testing
