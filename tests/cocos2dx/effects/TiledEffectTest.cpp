/*
 * Runs the tile grid actions at chosen times and compares the tiles they leave with the grid's
 * original tiles. A test starts an action with run, which takes the time to show, may move it on
 * with update, and then reads the quads through tiledGrid. A later run puts a new grid in place,
 * so tiles needed afterwards are copied first. Tiles are stored column by column: on a grid with
 * four rows, tile (x, y) is at x * 4 + y. Where an action draws random numbers, the tests control
 * the std::rand sequence so that the results can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cocos2dx/effects/CCActionTiledGrid.h"
#include "tests/cocos2dx/effects/EffectTestSupport.h"

namespace cocos2d::testing {
namespace {

using TiledEffects = EffectTest;

int tilesOff(CCTiledGrid3D* grid) {
  return int(std::count_if(grid->getVertices().begin(), grid->getVertices().end(), isOff));
}

TEST_F(TiledEffects, TurnOffTilesTurnsOffItsShareInTheSameOrderEveryRun) {
  CCTurnOffTiles* action = CCTurnOffTiles::create(1, CCSize(18, 12));
  run(action, 0);
  EXPECT_EQ(tilesOff(tiledGrid()), 0);
  // The grid has 18 * 12 = 216 tiles, so half the time turns off 108 and a quarter turns off 54.
  action->update(0.5f);
  EXPECT_EQ(tilesOff(tiledGrid()), 108);
  action->update(1);
  EXPECT_EQ(tilesOff(tiledGrid()), 216);
  action->update(0.25f);
  EXPECT_EQ(tilesOff(tiledGrid()), 54) << "tiles come back when time goes back";
  // Times a script can pass to update directly.
  for (auto [time, off] : {std::pair{-1.0f, 0}, {NAN, 0}, {1e30f, 216}, {-INFINITY, 0}}) {
    // Negative times and NaN leave all tiles on, and a huge time turns off all 216 but no more.
    action->update(time);
    EXPECT_EQ(tilesOff(tiledGrid()), off) << time;
  }
  CCTurnOffTiles::create(1, CCSize(NAN, -1))->update(0.5f);  // never started: no grid, nothing to turn

  const std::vector<unsigned int> order = action->getTilesOrder();
  std::vector<unsigned int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // Once sorted, entry k must equal k, which rules out a missing, repeated or out-of-range tile.
  for (unsigned int k = 0; k < sorted.size(); ++k) ASSERT_EQ(sorted[k], k) << "a permutation";
  // This moves the generator on, so the equal order below cannot come from an untouched sequence.
  std::rand();
  CCTurnOffTiles* again = CCTurnOffTiles::create(1, CCSize(18, 12));
  run(again, 0);
  EXPECT_EQ(again->getTilesOrder(), order) << "seed 0 reseeds the generator";

  std::srand(11);
  CCTurnOffTiles* unseeded = CCTurnOffTiles::create(1, CCSize(18, 12), static_cast<unsigned int>(-1));
  run(unseeded, 0);
  // The same std::srand value before both runs makes them start at the same point of the sequence,
  // so equal orders show that seed -1 did not reseed.
  std::srand(11);
  CCTurnOffTiles* repeat = CCTurnOffTiles::create(1, CCSize(18, 12), static_cast<unsigned int>(-1));
  run(repeat, 0);
  EXPECT_EQ(unseeded->getTilesOrder(), repeat->getTilesOrder()) << "seed -1 continues the generator";
  EXPECT_NE(unseeded->getTilesOrder(), order);
}

TEST_F(TiledEffects, FadeOutsSweepFromTheirCorner) {
  CCFadeOutTRTiles* tr = CCFadeOutTRTiles::create(1, CCSize(4, 4));
  run(tr, 0);
  EXPECT_EQ(tilesOff(tiledGrid()), 0) << "everything shows at t = 0";
  tr->update(0.01f);
  EXPECT_TRUE(isOff(tiledGrid()->getVertices()[0])) << "(0, 0) goes as soon as time runs";
  // Index 15 is tile (3, 3), the corner opposite (0, 0), which the sweep has not reached at this
  // time.
  EXPECT_TRUE(sameTile(tiledGrid()->getVertices()[15], tiledGrid()->getOriginalVertices()[15]));
  tr->update(0.5f);
  // Tile (1, 2): ((1 + 2) / 4)^6 = 0.178: shrunk toward its centre.
  const ccQuad3 shrunk = tiledGrid()->getVertices()[1 * 4 + 2];
  // A tile is 8 units wide, so its centre is 4 units from each edge. Here dx = 4 * (1 - 0.178) =
  // 3.288, which moves the left edge from 8 to 11.288 and the top edge from 24 to 20.712.
  const float dx = 4 * (1 - std::pow(0.75f, 6.0f));
  EXPECT_NEAR(shrunk.bl.x, 8 + dx, 1e-4);
  EXPECT_NEAR(shrunk.tr.y, 24 - dx, 1e-4);

  for (float time : {0.0f, 0.3f, 0.99f}) {
    run(CCFadeOutBLTiles::create(1, CCSize(4, 4)), time);
    EXPECT_FALSE(isOff(tiledGrid()->getVertices()[0])) << "BL never turns (0, 0) off";
  }
  run(CCFadeOutBLTiles::create(1, CCSize(4, 4)), 0.9f);
  // The last tile starts at x = 24, so a larger left edge means that it is already shrinking.
  EXPECT_TRUE(isOff(tiledGrid()->getVertices()[15]) || tiledGrid()->getVertices()[15].bl.x > 24)
      << "the far corner goes first";

  run(CCFadeOutUpTiles::create(1, CCSize(4, 4)), 0.5f);
  const ccQuad3 up = tiledGrid()->getVertices()[0 * 4 + 1];  // row 1: (1 / 2)^6
  // Row 1 gives dy = 4 * (1 - 1/64) = 3.9375, so the lower edge moves from 8 to 11.9375.
  const float dy = 4 * (1 - std::pow(0.5f, 6.0f));
  EXPECT_NEAR(up.bl.y, 8 + dy, 1e-4);
  EXPECT_EQ(up.bl.x, 0) << "Up shrinks toward the middle line only";
  EXPECT_TRUE(isOff(tiledGrid()->getVertices()[0])) << "row 0 goes first";

  run(CCFadeOutDownTiles::create(1, CCSize(4, 4)), 0.5f);
  EXPECT_FALSE(isOff(tiledGrid()->getVertices()[0])) << "Down keeps row 0 longest";
}

TEST_F(TiledEffects, ShuffleEndsWithEveryTileOnItsDestination) {
  CCShuffleTiles* shuffle = CCShuffleTiles::create(1, CCSize(4, 4), 25);
  run(shuffle, 1);
  CCTiledGrid3D* grid = tiledGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(shuffle->getTiles().size(), 16u);
  std::vector<int> destinations;
  for (const Tile& tile : shuffle->getTiles()) {
    const int i = int(tile.startPosition.x), j = int(tile.startPosition.y);
    const ccQuad3 now = grid->getVertices()[size_t(i * 4 + j)];
    // A tile keeps its index in the grid and only its corners move, so the destination is its
    // start plus its delta, in tiles of 8 units.
    const float destX = float(i) + tile.delta.width, destY = float(j) + tile.delta.height;
    EXPECT_EQ(now.bl.x, destX * 8) << i << "," << j;
    EXPECT_EQ(now.bl.y, destY * 8) << i << "," << j;
    // The destination is flattened to the same column-first index. Sixteen distinct values from 0
    // to 15 prove that no two tiles end in one place.
    destinations.push_back(int(destX) * 4 + int(destY));
  }
  std::sort(destinations.begin(), destinations.end());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(destinations[size_t(k)], k) << "every place taken once";

  shuffle->update(0.5f);
  for (const Tile& tile : shuffle->getTiles()) {
    const int i = int(tile.startPosition.x), j = int(tile.startPosition.y);
    const float moved = grid->getVertices()[size_t(i * 4 + j)].bl.x - float(i) * 8;
    // A delta of -3 columns gives -3 * 0.5 * 8 = -12 units at half time.
    EXPECT_EQ(moved, std::trunc(tile.delta.width * 0.5f * 8)) << "whole units, truncated";
  }
}

TEST_F(TiledEffects, SplitRowsAndColsSlideOutByAWindow) {
  // The slide distance comes from the window size, so it is fixed at 32 for the shifts expected
  // below.
  director_.winSize = CCSize(32, 32);
  run(CCSplitRows::create(1, 3), 1);
  CCTiledGrid3D* grid = tiledGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->getGridSize().width, 1);
  for (int j = 0; j < 3; ++j) {
    const float shift = grid->getVertices()[size_t(j)].bl.x - grid->getOriginalVertices()[size_t(j)].bl.x;
    // At the end even rows have moved a full window width to the left and odd rows to the right.
    EXPECT_EQ(shift, j % 2 == 0 ? -32 : 32) << "row " << j;
  }
  run(CCSplitCols::create(1, 2), 0.5f);
  grid = tiledGrid();
  // At half time the columns have moved half the window height, 16 units, with even columns going
  // down and odd ones up.
  EXPECT_EQ(grid->getVertices()[0].tr.y - grid->getOriginalVertices()[0].tr.y, -16);
  EXPECT_EQ(grid->getVertices()[1].tr.y - grid->getOriginalVertices()[1].tr.y, 16);
}

TEST_F(TiledEffects, ShatteredScattersOnceInItsLife) {
  std::srand(3);
  CCShatteredTiles3D* shatter = CCShatteredTiles3D::create(1, CCSize(3, 3), 5, false);
  run(shatter, 0.1f);
  // This is a copy, because the update and the second run below change what tiledGrid returns.
  const std::vector<ccQuad3> scattered = tiledGrid()->getVertices();
  EXPECT_FALSE(sameTile(scattered[4], tiledGrid()->getOriginalVertices()[4]));
  shatter->update(0.8f);
  EXPECT_TRUE(sameTile(tiledGrid()->getVertices()[4], scattered[4])) << "no new offsets";
  // The same action object is started again and gets a fresh grid, whose tiles must keep their
  // original corners.
  run(shatter, 0.5f);
  EXPECT_TRUE(sameTile(tiledGrid()->getVertices()[4], tiledGrid()->getOriginalVertices()[4]))
      << "a second start does not scatter the new grid";

  run(CCShakyTiles3D::create(1, CCSize(3, 3), 0, true), 0.5f);
  for (size_t k = 0; k < 9; ++k)
    EXPECT_TRUE(sameTile(tiledGrid()->getVertices()[k], tiledGrid()->getOriginalVertices()[k])) << "range 0";
  run(CCShatteredTiles3D::create(1, CCSize(3, 3), 0, true), 0.5f);
  EXPECT_TRUE(sameTile(tiledGrid()->getVertices()[0], tiledGrid()->getOriginalVertices()[0]));
}

TEST_F(TiledEffects, WavesAndJumpsLiftWholeTiles) {
  run(CCWavesTiles3D::create(1, CCSize(4, 4), 1, 6), 0.1f);
  for (const ccQuad3& q : tiledGrid()->getVertices()) {
    EXPECT_EQ(q.bl.z, q.tr.z) << "a tile rises flat";
    // With one wave, time 0.1 gives a phase of 0.2 pi, plus 0.01 for each unit of the corner's x +
    // y. Tile (0, 0) rises to sin(0.628) * 6, about 3.53.
    EXPECT_NEAR(q.bl.z, std::sin(3.1415927f * 0.2f + (q.bl.x + q.bl.y) * 0.01f) * 6, 1e-4);
  }
  // A quarter of a single jump is the peak of the sine, so tiles stand at the full amplitude, up
  // where x + y is even and down where it is odd.
  run(CCJumpTiles3D::create(1, CCSize(4, 4), 1, 6), 0.25f);
  const std::vector<ccQuad3>& tiles = tiledGrid()->getVertices();
  EXPECT_NEAR(tiles[0].bl.z, 6, 1e-4) << "(0, 0) is even";
  EXPECT_NEAR(tiles[1].bl.z, -6, 1e-4) << "(0, 1) jumps the other way";
  EXPECT_NEAR(tiles[5].tr.z, 6, 1e-4) << "(1, 1) is even";
}

}  // namespace
}  // namespace cocos2d::testing
