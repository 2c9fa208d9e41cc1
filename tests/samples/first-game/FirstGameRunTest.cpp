#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FirstGameTestSupport.h"

namespace cocos2d::testing {
namespace {

// The frame after the given number of frames of a headless run with the
// sample's settings and touch script, from the folder given; null when the
// run or its screenshot fails.
CCImage* screenshotAfter(int frames, const std::string& folder, const std::string& root, ScratchFolder& scratch,
                         PlayerRun* run) {
  const std::string source = sampleSource();
  const std::string shot = scratch.path("frame" + std::to_string(frames) + ".png");
  *run = runPlayer(folder,
                   "--headless --root '" + root + "' --settings '" + source + "/settings.conf' --input '" + source +
                       "/input.txt' --frames " + std::to_string(frames) + " --screenshot '" + shot + "'",
                   scratch);
  EXPECT_EQ(run->status, 0) << run->log;
  auto* image = new CCImage();
  if (!image->initWithImageFile(shot.c_str())) {
    ADD_FAILURE() << "no screenshot at " << shot << "\n" << run->log;
    image->release();
    return nullptr;
  }
  return image;
}

CCImage* packedScreenshotAfter(int frames, ScratchFolder& scratch, PlayerRun* run) {
  return screenshotAfter(frames, scratch.path(""), packedRoot(), scratch, run);
}

void expectACleanLog(const std::string& log) {
  for (const char* trouble : {"LUA ERROR", "cannot read", "no sound file", "is not installed", "is missing"})
    EXPECT_EQ(log.find(trouble), std::string::npos) << trouble << " in:\n" << log;
}

// Pixels of a colour in a band of rows, and their mean column.
struct Band {
  int count = 0;
  double meanX = 0;
};

template <typename Match>
Band bandOf(CCImage* image, int top, int bottom, int left, int right, Match match) {
  Band band;
  double sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (match(colourAt(image, x, y))) {
        ++band.count;
        sum += x;
      }
  if (band.count > 0) band.meanX = sum / band.count;
  return band;
}

bool isWhite(Colour c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool isRocketBody(Colour c) { return c.r > 220 && c.g > 120 && c.g < 160 && c.b < 70; }
bool isRocketFin(Colour c) { return c.r > 180 && c.r < 220 && c.g < 80 && c.b < 70; }

// The rocket flies along the middle of the 640 x 1136 pixel view, 120 to 520.
Band rocketBody(CCImage* image) { return bandOf(image, 540, 600, 0, 640, isRocketBody); }
Band rocketFins(CCImage* image) { return bandOf(image, 540, 600, 0, 640, isRocketFin); }

// input.txt holds a finger down from frame 20 to 40, at (300, 800) from frame
// 30. At frame 35 the sky has its touch colour, the spark is under the finger
// and the rocket is on its way right; at frame 130 the finger is up and the
// rocket, turned round at the right end, is on its way back.
TEST(FirstGame, PackedRunShowsItsTitleMenuRocketAndTouch) {
  ScratchFolder scratch;
  PlayerRun run;
  CCImage* touching = packedScreenshotAfter(35, scratch, &run);
  ASSERT_NE(touching, nullptr);
  expectACleanLog(run.log);
  ASSERT_EQ(touching->getWidth(), 640);
  ASSERT_EQ(touching->getHeight(), 1136);
  expectNear(colourAt(touching, 10, 10), kFlash, "the sky while the finger is down");
  const Colour spark = colourAt(touching, 300, 800);
  EXPECT_GT(spark.r, 240) << "the spark under the finger";
  EXPECT_GT(spark.g, 200);
  EXPECT_GT(bandOf(touching, 90, 150, 100, 540, isWhite).count, 2000) << "the title";
  EXPECT_GT(bandOf(touching, 235, 290, 90, 550, isWhite).count, 1000) << "the menu";
  const Band body = rocketBody(touching), fins = rocketFins(touching);
  EXPECT_GT(body.count, 1000);
  EXPECT_GT(body.meanX, 160) << "the rocket left its start";
  EXPECT_LT(body.meanX, 320) << "and eases in: it is not half way yet";
  EXPECT_LT(fins.meanX, body.meanX) << "its nose points right";
  touching->release();

  CCImage* later = packedScreenshotAfter(130, scratch, &run);
  ASSERT_NE(later, nullptr);
  expectNear(colourAt(later, 10, 10), kSky, "the sky once the finger is up");
  expectNear(colourAt(later, 300, 800), kSky, "no spark once the finger is up");
  const Band back = rocketBody(later), backFins = rocketFins(later);
  EXPECT_GT(back.meanX, 280);
  EXPECT_LT(back.meanX, 480);
  EXPECT_GT(backFins.meanX, back.meanX) << "turned round: its nose points left";
  later->release();
}

// No archive: the player finds main.lua in the current folder and the images
// under --root, and draws what the packed game draws.
TEST(FirstGame, PlainScriptsRunFromTheirFolderDrawTheSameFrame) {
  ScratchFolder scratch;
  PlayerRun packedRun, plainRun;
  CCImage* packed = packedScreenshotAfter(35, scratch, &packedRun);
  ASSERT_NE(packed, nullptr);
  CCImage* plain = screenshotAfter(35, sampleSource() + "/scripts", "..", scratch, &plainRun);
  ASSERT_NE(plain, nullptr);
  expectACleanLog(plainRun.log);
  EXPECT_NE(plainRun.log.find("launch: no script archive \"res/game.zip\""), std::string::npos) << plainRun.log;
  ASSERT_EQ(plain->getDataLen(), packed->getDataLen());
  int differing = 0;
  for (int i = 0; i < plain->getDataLen(); ++i)
    if (std::abs(int(plain->getData()[i]) - int(packed->getData()[i])) > 1) ++differing;
  EXPECT_EQ(differing, 0);
  plain->release();
  packed->release();
}

}  // namespace
}  // namespace cocos2d::testing
