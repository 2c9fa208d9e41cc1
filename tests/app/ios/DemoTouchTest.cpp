#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

struct Colour {
  int r, g, b;
};

// The packed demo, run headless by the player with a tap script (the demo's
// own unless given), and its screenshot after the given number of frames; null
// when any step fails.
CCImage* demoScreenshotAfter(int frames, ScratchFolder& folder, const char* input = std::getenv("VARNOWE_DEMO_INPUT")) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  const char* demo = std::getenv("VARNOWE_DEMO_ROOT");
  if (player == nullptr || demo == nullptr || input == nullptr) {
    ADD_FAILURE() << "VARNOWE_PLAYER, VARNOWE_DEMO_ROOT and VARNOWE_DEMO_INPUT must be set";
    return nullptr;
  }
  const std::string shot = folder.path("frame" + std::to_string(frames) + ".png");
  const std::string command = std::string("'") + player + "' --headless --root '" + demo + "' --input '" + input +
                              "' --frames " + std::to_string(frames) + " --screenshot '" + shot + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << command;
    return nullptr;
  }
  auto* image = new CCImage();
  if (!image->initWithImageFile(shot.c_str())) {
    ADD_FAILURE() << "no screenshot at " << shot;
    image->release();
    return nullptr;
  }
  return image;
}

// x, y in drawable pixels from the top left, as the tap script gives them.
Colour colourAt(CCImage* image, int x, int y) {
  const unsigned char* pixel = image->getData() + (y * image->getWidth() + x) * 4;
  return {pixel[0], pixel[1], pixel[2]};
}

void expectNear(Colour actual, Colour expected, const char* what) {
  constexpr int kTolerance = 3;
  EXPECT_NEAR(actual.r, expected.r, kTolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, kTolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, kTolerance) << what;
}

// samples/demo/input.txt holds a finger down at (160, 900) from frame 30 to 45
// on the default 640x1136 drawable: the sky takes its touch tint while the finger
// is down, and the ship flies from the bottom centre to the tapped spot.
TEST(DemoTouch, ATapTintsTheSkyAndSendsTheShipThere) {
  const Colour sky{20, 24, 60}, tinted{60, 30, 90};
  ScratchFolder folder;

  CCImage* touching = demoScreenshotAfter(40, folder);
  ASSERT_NE(touching, nullptr);
  ASSERT_EQ(touching->getWidth(), 640);
  expectNear(colourAt(touching, 10, 10), tinted, "the sky while the finger is down");
  touching->release();

  CCImage* after = demoScreenshotAfter(120, folder);
  ASSERT_NE(after, nullptr);
  expectNear(colourAt(after, 10, 10), sky, "the sky once the finger is up");
  expectNear(colourAt(after, 320, 905), sky, "the ship's starting place, left");
  const Colour ship = colourAt(after, 160, 915);
  EXPECT_GT(ship.r, 150) << "the ship's red body at the tapped spot";
  EXPECT_LT(ship.g, 120);
  after->release();
}

// Star-coloured pixels (yellow, not the blue ball or the red ship) where the
// middle star bobs: x 290-350, y 220-350 from the top.
int middleStarPixels(CCImage* image) {
  int count = 0;
  for (int y = 220; y < 350; ++y)
    for (int x = 290; x < 350; ++x) {
      const Colour c = colourAt(image, x, y);
      if (c.r > 150 && c.g > 120 && c.b < 100) ++count;
    }
  return count;
}

// The title menu at the top: "Stars: on" at (380, 90) hides the stars, then
// "Restart" at (250, 90) fades through black to a fresh title with its stars.
TEST(DemoTouch, TheTitleMenuHidesTheStarsAndRestartsThroughAFade) {
  const Colour sky{20, 24, 60};
  ScratchFolder folder;
  const std::string taps = folder.write("menu.txt", bytesOf("20 began 1 380 90\n22 ended 1 380 90\n"
                                                            "50 began 1 250 90\n52 ended 1 250 90\n"));

  CCImage* hidden = demoScreenshotAfter(40, folder, taps.c_str());
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(middleStarPixels(hidden), 0) << "the toggle hid the stars";
  expectNear(colourAt(hidden, 10, 10), sky, "the sky, untouched by the menu's taps");
  hidden->release();

  CCImage* fading = demoScreenshotAfter(70, folder, taps.c_str());
  ASSERT_NE(fading, nullptr);
  const Colour dark = colourAt(fading, 10, 10);
  EXPECT_LT(dark.b, sky.b / 2) << "half way through the fade the sky is nearly black";
  fading->release();

  CCImage* fresh = demoScreenshotAfter(130, folder, taps.c_str());
  ASSERT_NE(fresh, nullptr);
  EXPECT_GT(middleStarPixels(fresh), 100) << "the fresh title shows its stars";
  expectNear(colourAt(fresh, 10, 10), sky, "the fresh title's sky");
  fresh->release();
}

// The README shows the demo's last frame of ./run; the picture is redrawn with
// the target demo_screenshot whenever the demo changes how it looks.
TEST(DemoScreenshot, TheReadmePictureIsWhatTheDemoDrawsNow) {
  const char* committed = std::getenv("VARNOWE_README_SCREENSHOT");
  ASSERT_NE(committed, nullptr);
  ScratchFolder folder;
  CCImage* now = demoScreenshotAfter(180, folder);
  ASSERT_NE(now, nullptr);
  auto* shown = new CCImage();
  ASSERT_TRUE(shown->initWithImageFile(committed)) << committed;
  const std::string redraw = " is stale: redraw it with `cmake --build <build> --target demo_screenshot`";
  ASSERT_EQ(shown->getWidth(), now->getWidth()) << committed << redraw;
  ASSERT_EQ(shown->getHeight(), now->getHeight()) << committed << redraw;
  int differing = 0;
  for (int y = 0; y < now->getHeight(); ++y)
    for (int x = 0; x < now->getWidth(); ++x) {
      const Colour a = colourAt(now, x, y), b = colourAt(shown, x, y);
      if (std::abs(a.r - b.r) > 16 || std::abs(a.g - b.g) > 16 || std::abs(a.b - b.b) > 16) ++differing;
    }
  // Text edges may round apart between library versions; a changed scene moves far more.
  EXPECT_LT(differing, now->getWidth() * now->getHeight() / 200) << committed << redraw;
  shown->release();
  now->release();
}

}  // namespace
}  // namespace cocos2d::testing
