/*
 * Checks the vertex arithmetic of the 3D grid effects without drawing anything. The fixture's run
 * starts an action, which puts a new grid on the node, and applies one update at a chosen time;
 * the tests then compare current vertices with their rest positions or with a formula worked out
 * by hand. Vertices are stored column by column, so point (i, j) is at i * (rows + 1) + j. As each
 * start replaces the grid, a grid pointer must be fetched again after another run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "cocos2dx/effects/CCActionGrid3D.h"
#include "cocos2dx/effects/CCActionPageTurn3D.h"
#include "tests/cocos2dx/effects/EffectTestSupport.h"

namespace cocos2d::testing {
namespace {

using Grid3DEffects = EffectTest;

// Vertices whose current value differs from the rest value.
int movedVertices(CCGrid3D* grid) {
  int moved = 0;
  for (size_t k = 0; k < grid->getVertices().size(); ++k) {
    const ccVertex3F& a = grid->getVertices()[k];
    const ccVertex3F& b = grid->getOriginalVertices()[k];
    // The comparison is exact, so even a tiny shift counts; a vertex that moves on several axes
    // still counts once.
    if (a.x != b.x || a.y != b.y || a.z != b.z) ++moved;
  }
  return moved;
}

TEST_F(Grid3DEffects, WavesAtTimeZeroRaiseEveryPointByItsPhase) {
  run(CCWaves3D::create(1, CCSize(10, 10), 2, 6), 0);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->getVertices().size(), 121u);
  // A 10 by 10 grid has 11 * 11 = 121 points. At time 0 the time term is gone, which leaves the
  // phase, (x + y) * 0.01, times the amplitude of 6.
  for (size_t k = 0; k < 121; ++k) {
    const ccVertex3F rest = grid->getOriginalVertices()[k];
    EXPECT_NEAR(grid->getVertices()[k].z, std::sin((rest.x + rest.y) * 0.01) * 6, 1e-5) << k;
  }
  // A quarter of one wave later the phase has moved by pi / 2.
  run(CCWaves3D::create(1, CCSize(10, 10), 1, 6), 0.25f);
  const ccVertex3F rest = grid3D()->originalVertex(CCPoint(3, 4));
  const ccVertex3F now = grid3D()->getVertices()[3 * 11 + 4];
  // Adding pi / 2 to the phase turns the sine into a cosine. Index 3 * 11 + 4 is the point (3, 4)
  // read above.
  EXPECT_NEAR(now.z, std::cos((rest.x + rest.y) * 0.01) * 6, 1e-4);
}

TEST_F(Grid3DEffects, LiquidKeepsTheBorderStill) {
  run(CCLiquid::create(1, CCSize(10, 10), 1, 4), 0.1f);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  // 40 of the 121 points lie on the border, so all 9 * 9 inner points must have moved.
  EXPECT_EQ(movedVertices(grid), 81);
  for (int i = 0; i <= 10; ++i) {
    for (const CCPoint& border :
         {CCPoint(float(i), 0), CCPoint(float(i), 10), CCPoint(0, float(i)), CCPoint(10, float(i))}) {
      const size_t k = size_t(border.x * 11 + border.y);
      EXPECT_EQ(grid->getVertices()[k].x, grid->getOriginalVertices()[k].x);
    }
  }
}

TEST_F(Grid3DEffects, WavesMoveTheAxesAsAsked) {
  struct Case {
    bool horizontal, vertical;
    bool xMoves, yMoves;
  };
  // The flags work crosswise: horizontal waves shift y, and vertical waves shift x.
  for (const Case& c : {Case{true, false, false, true}, Case{false, true, true, false}, Case{true, true, true, true}}) {
    run(CCWaves::create(1, CCSize(4, 4), 1, 3, c.horizontal, c.vertical), 0.3f);
    const ccVertex3F rest = grid3D()->originalVertex(CCPoint(2, 1));
    const ccVertex3F now = grid3D()->getVertices()[2 * 5 + 1];
    EXPECT_EQ(now.x != rest.x, c.xMoves) << c.horizontal << c.vertical;
    EXPECT_EQ(now.y != rest.y, c.yMoves) << c.horizontal << c.vertical;
    EXPECT_EQ(now.z, rest.z);
  }
}

TEST_F(Grid3DEffects, LensRaisesOnlyInsideItsRadiusAndOnlyAfterAMove) {
  CCLens3D* lens = CCLens3D::create(1, CCSize(8, 8), CCPoint(16, 16), 10);
  EXPECT_FLOAT_EQ(lens->getLensEffect(), 0.7f);
  EXPECT_FALSE(lens->isConcave());
  run(lens, 0.5f);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  // Points are 4 apart: (4, 4) is the centre, (4, 6) is 8 away, (0, 0) outside.
  EXPECT_EQ(grid->getVertices()[4 * 9 + 4].z, 0) << "the centre";
  EXPECT_EQ(grid->getVertices()[0].z, 0) << "outside the radius";
  const float inside = grid->getVertices()[4 * 9 + 6].z;
  const float p = (10.0f - 8.0f) / 10.0f;
  // Here p is 0.2, and 0.2 to the power 0.7 is about 0.324, so the point rises by about 2.27.
  EXPECT_NEAR(inside, std::exp(std::log(p) * 0.7f) * 10 * 0.7f, 1e-4);

  // 99 is a marker that the lens would not produce: if the next update computed anything, it would
  // be overwritten.
  grid->setVertex(CCPoint(4, 6), vertex3(16, 24, 99));
  lens->setPosition(CCPoint(16, 16));
  lens->update(0.9f);
  EXPECT_EQ(grid->getVertices()[4 * 9 + 6].z, 99) << "the same position computes nothing";
  lens->setConcave(true);
  // The changed position makes the next update compute again, and (16, 24) is now 7 from the
  // centre, still within the radius.
  lens->setPosition(CCPoint(16, 17));
  lens->update(0.9f);
  EXPECT_LT(grid->getVertices()[4 * 9 + 6].z, 0) << "a concave lens after a move";
}

TEST_F(Grid3DEffects, RippleRingsAroundItsCentre) {
  run(CCRipple3D::create(1, CCSize(8, 8), CCPoint(0, 0), 20, 1, 5), 0.125f);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  // (2, 0) is 8 from the centre: r' = 12.
  const float inside = 12, rate = (12.0f / 20) * (12.0f / 20);
  EXPECT_NEAR(grid->getVertices()[2 * 9].z, rate * std::sin(3.1415927f * 0.125f * 2 + inside * 0.1f) * 5, 1e-4);
  // This corner rests at (32, 32), about 45 from the ripple's centre.
  EXPECT_EQ(grid->getVertices()[8 * 9 + 8].z, 0) << "outside the radius";
}

TEST_F(Grid3DEffects, TwirlTurnsPointsAboutItsCentre) {
  run(CCTwirl::create(1, CCSize(4, 4), CCPoint(16, 16), 1, 2), 0.25f);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  // At a quarter the cosine term is -1: a = -|(i - 2, j - 2)| * 0.2.
  const float a = -std::sqrt(8.0f) * 0.2f;
  const ccVertex3F corner = grid->getVertices()[0];  // rest (0, 0), 16 left and below the centre
  EXPECT_NEAR(corner.x, 16 + std::sin(a) * -16 + std::cos(a) * -16, 1e-3);
  EXPECT_NEAR(corner.y, 16 + std::cos(a) * -16 - std::sin(a) * -16, 1e-3);
  const ccVertex3F middle = grid->getVertices()[2 * 5 + 2];
  EXPECT_NEAR(middle.x, 16, 1e-4) << "the grid's middle does not turn";
}

TEST_F(Grid3DEffects, FlipsMirrorThePictureAtTheEnd) {
  run(CCFlipX3D::create(1), 1);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->getVertices().size(), 4u);
  // The single cell stores its corners as (0, 0), (0, 1), (1, 0), (1, 1), so 0 and 1 form the left
  // side.
  EXPECT_NEAR(grid->getVertices()[0].x, 32, 1e-3) << "near corners move to the far side";
  EXPECT_NEAR(grid->getVertices()[1].x, 32, 1e-3);
  EXPECT_NEAR(grid->getVertices()[2].x, 0, 1e-3) << "far corners to about 0";
  EXPECT_NEAR(grid->getVertices()[3].x, 0, 1e-3);

  run(CCFlipY3D::create(1), 1);
  grid = grid3D();
  // For the vertical flip the pairs change: 0 and 2 are the bottom corners, 1 and 3 the top ones.
  EXPECT_NEAR(grid->getVertices()[0].y, 32, 1e-3);
  EXPECT_NEAR(grid->getVertices()[2].y, 32, 1e-3);
  EXPECT_NEAR(grid->getVertices()[1].y, 0, 1e-3);
  EXPECT_NEAR(grid->getVertices()[3].y, 0, 1e-3);

  run(CCFlipX3D::create(1), 0.5f);
  EXPECT_GT(grid3D()->getVertices()[0].z, 0) << "half-way the near side comes forward";

  CCFlipX3D* flip = new CCFlipX3D();
  // The flips address exactly four vertices, so a size other than 1 by 1 is refused. The same
  // object can still be initialised properly afterwards.
  EXPECT_FALSE(flip->initWithSize(CCSize(2, 1), 1));
  EXPECT_TRUE(flip->initWithSize(CCSize(1, 1), 1));
  flip->release();
}

TEST_F(Grid3DEffects, ShakyIsSeededAndARangeOfZeroMovesNothing) {
  std::vector<ccVertex3F> first;
  for (int round = 0; round < 2; ++round) {
    // Seeding before the run makes both rounds draw the same random offsets.
    std::srand(7);
    run(CCShaky3D::create(1, CCSize(3, 3), 4, true), 0.5f);
    CCGrid3D* grid = grid3D();
    if (round == 0) {
      // Keeps a copy, since the second round replaces the grid these vertices belong to.
      first = grid->getVertices();
      EXPECT_GT(movedVertices(grid), 0);
      for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_LE(std::fabs(first[k].x - grid->getOriginalVertices()[k].x), 4);
        EXPECT_LE(std::fabs(first[k].z), 4);
      }
    } else {
      for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(grid->getVertices()[k].x, first[k].x) << k;
    }
  }
  run(CCShaky3D::create(1, CCSize(3, 3), 0, true), 0.5f);
  EXPECT_EQ(movedVertices(grid3D()), 0);
}

TEST_F(Grid3DEffects, PageTurnStartsFlatAndStaysFinite) {
  run(CCPageTurn3D::create(1, CCSize(8, 8)), 0);
  CCGrid3D* grid = grid3D();
  ASSERT_NE(grid, nullptr);
  for (size_t k = 0; k < grid->getVertices().size(); ++k) {
    const ccVertex3F& now = grid->getVertices()[k];
    const ccVertex3F& rest = grid->getOriginalVertices()[k];
    EXPECT_NEAR(now.x, rest.x, 1e-3) << k;
    EXPECT_NEAR(now.y, rest.y, 1e-3) << k;
    // Even the flat page lies at a height of at least 0.5, and the later times keep the same lower
    // limit.
    EXPECT_GE(now.z, 0.5f) << k;
  }
  for (float time : {0.3f, 0.7f, 1.0f}) {
    run(CCPageTurn3D::create(1, CCSize(8, 8)), time);
    for (const ccVertex3F& v : grid3D()->getVertices()) {
      // Finiteness comes first and stops the test, as one NaN would make the comparison below fail
      // with less to go on.
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << time;
      EXPECT_GE(v.z, 0.5f);
    }
  }
  // The corner at the far right curls away first.
  run(CCPageTurn3D::create(1, CCSize(8, 8)), 0.5f);
  // Index 72 is the point (8, 0), which rests at (32, 0).
  const ccVertex3F corner = grid3D()->getVertices()[8 * 9];
  EXPECT_LT(corner.x, 32);
  EXPECT_GT(corner.z, 0.5f);
}

}  // namespace
}  // namespace cocos2d::testing
