/*
 * Renders grid effects into a 32 by 32 view and compares the pixels with PNG pictures on disk.
 * Each effect is built, moved to its chosen time and drawn in two rounds from the same random
 * seed, and the rounds must agree exactly. The first round's pixels are then compared with the
 * stored picture within a tolerance or, in update mode, saved in its place.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/effects/CCActionPageTurn3D.h"
#include "cocos2dx/effects/CCActionTiledGrid.h"
#include "cocos2dx/platform/CCImage.h"
#include "tests/cocos2dx/effects/EffectTestSupport.h"

namespace cocos2d::testing {
namespace {

using EffectPictures = EffectTest;

std::string fixture(const std::string& name) {
  // Without the variable, the fixtures folder is looked up under the working directory.
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

// The view's pixels with the first row at the top, as images keep them.
std::vector<std::uint8_t> topRowFirst(const std::vector<std::uint8_t>& bottomUp, int width, int height) {
  std::vector<std::uint8_t> rows(bottomUp.size());
  const size_t rowBytes = size_t(width) * 4;
  // Row 0 of the result is the last row of the input: at 32 by 32 a row takes 128 bytes, so the
  // first copy starts at byte 31 * 128 = 3968.
  for (int row = 0; row < height; ++row)
    std::copy_n(&bottomUp[size_t(height - 1 - row) * rowBytes], rowBytes, &rows[size_t(row) * rowBytes]);
  return rows;
}

// One effect and the moment at which it is pictured. The name serves both as the file name and in
// failure messages. The action comes from a function because each round needs a new one, made
// after the seed is set.
struct Golden {
  std::string name;
  std::function<CCActionInterval*()> make;
  float time;
};

// Seeded effects draw the same pixels on every run, and match the small
// golden pictures kept beside the test (set VARNOWE_UPDATE_GOLDENS=1 to write
// them again after a deliberate change).
TEST_F(EffectPictures, SeededEffectsMatchTheirGoldenPictures) {
  const std::vector<Golden> goldens = {
      {"waves3d", [] { return CCWaves::create(1, CCSize(8, 8), 1, 3, true, true); }, 0.3f},
      {"twirl", [] { return CCTwirl::create(1, CCSize(8, 8), CCPoint(16, 16), 1, 2); }, 0.2f},
      {"shaky3d", [] { return CCShaky3D::create(1, CCSize(4, 4), 3, false); }, 0.5f},
      {"turnofftiles", [] { return CCTurnOffTiles::create(1, CCSize(8, 8), 4); }, 0.5f},
      {"shuffletiles", [] { return CCShuffleTiles::create(1, CCSize(4, 4), 9); }, 1.0f},
      {"fadeouttr", [] { return CCFadeOutTRTiles::create(1, CCSize(8, 8)); }, 0.5f},
      {"splitcols", [] { return CCSplitCols::create(1, 4); }, 0.25f},
      {"pageturn", [] { return CCPageTurn3D::create(1, CCSize(8, 8)); }, 0.9f},
  };
  const bool update = std::getenv("VARNOWE_UPDATE_GOLDENS") != nullptr;
  for (const Golden& golden : goldens) {
    std::vector<std::uint8_t> first;
    for (int round = 0; round < 2; ++round) {
      // Removes the grid of the round before, so each effect starts from the undeformed node.
      node_->setGrid(nullptr);
      // Must come before make and the start, so that random numbers drawn in either repeat in the
      // second round.
      std::srand(1234);
      run(golden.make(), golden.time);
      draw(node_);
      const std::vector<std::uint8_t> pixels = topRowFirst(screen(), 32, 32);
      if (round == 0) {
        first = pixels;
        continue;
      }
      EXPECT_EQ(differences(first, pixels, 0), 0) << golden.name << ": the same pixels on every run";
    }
    const std::string path = fixture(golden.name + ".png");
    CCImage picture;
    // The picture is wrapped in every run, though only an update saves it. The data is 32 * 32 * 4
    // = 4096 bytes at 8 bits a channel.
    ASSERT_TRUE(picture.initWithRawData(first.data(), int(first.size()), 32, 32, 8));
    if (update) {
      ASSERT_TRUE(picture.saveToFile(path.c_str(), false)) << path;
      // Skips the comparison, as the file now holds these very pixels.
      continue;
    }
    CCImage expected;
    ASSERT_TRUE(expected.initWithImageFileThreadSafe(path.c_str())) << path;
    ASSERT_EQ(expected.getWidth(), 32);
    const std::vector<std::uint8_t> want(expected.getData(), expected.getData() + expected.getDataLen());
    // A few edge pixels may round differently between drivers.
    EXPECT_LE(differences(want, first, 8), 24) << golden.name;
  }
}

}  // namespace
}  // namespace cocos2d::testing
