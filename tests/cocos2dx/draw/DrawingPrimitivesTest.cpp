/*
 * Calls the immediate drawing functions and checks the pixels they leave and the draw calls they
 * make. The fixture's drawNow clears the view, runs a lambda and returns how far the global draw
 * counter moved, so 0 means that the input was refused before it reached GL. The current colour is
 * shared state that outlasts a call; the fixture's TearDown sets it back to white and frees the
 * primitives' program, so one test's settings do not reach the next.
 */
#include <gtest/gtest.h>

#include "DrawFixture.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/render/CCGLProgram.h"

namespace cocos2d::testing {
namespace {

using Primitives = DrawTest;

TEST_F(Primitives, CircleOutlineClosesAndReachesTheCentreOnlyWhenAsked) {
  // Four segments: a diamond through (26.5, 16.5), (16.5, 26.5), (6.5, 16.5), (16.5, 6.5).
  for (bool toCentre : {false, true}) {
    // Coordinates ending in .5 run the lines through pixel centres. The first edge has its middle
    // at (21.5, 21.5) and the closing edge at (21.5, 11.5), while the line to the centre passes
    // (21.5, 16.5).
    EXPECT_EQ(drawNow([&] { ccDrawCircle(CCPoint(16.5f, 16.5f), 10, 0, 4, toCentre); }), 1u);
    EXPECT_TRUE(lit(21, 21)) << "first edge";
    EXPECT_TRUE(lit(21, 11)) << "closing edge";
    EXPECT_EQ(lit(21, 16), toCentre) << "line to the centre";
    EXPECT_TRUE(regionIs(21, 21, 1, 1, kWhite)) << "the current colour starts white";
  }
}

TEST_F(Primitives, FilledEllipseFollowsItsScales) {
  ccDrawColor4F(1, 0, 0, 1);
  // Scales 2 and 1 turn radius 6 into half axes of 12 and 6, so the ellipse spans x from 4 to 28
  // and y from 10 to 22.
  drawNow([] { ccDrawCircle(CCPoint(16, 16), 6, 0, 32, false, true, 2, 1); });
  EXPECT_TRUE(regionIs(16, 16, 1, 1, kRed));
  EXPECT_TRUE(regionIs(26, 16, 1, 1, kRed)) << "twice as wide";
  EXPECT_TRUE(regionIs(16, 24, 1, 1, kClear)) << "as high as the radius";
}

TEST_F(Primitives, OpenPolygonDoesNotReturnToItsFirstPoint) {
  const CCPoint triangle[3] = {CCPoint(4.5f, 4.5f), CCPoint(24.5f, 4.5f), CCPoint(24.5f, 24.5f)};
  for (bool closed : {false, true}) {
    // The bottom edge passes (14.5, 4.5) in both rounds; (14.5, 14.5) lies on the diagonal that
    // only the closed polygon draws.
    drawNow([&] { ccDrawPoly(triangle, 3, closed); });
    EXPECT_TRUE(lit(14, 4));
    EXPECT_EQ(lit(14, 14), closed) << "the diagonal back to the first point";
  }
}

TEST_F(Primitives, SolidShapesUseTheirOwnColourAndRectDrawsFourLines) {
  ccDrawColor4F(0, 1, 0, 1);
  EXPECT_EQ(drawNow([] { ccDrawSolidRect(CCPoint(4, 4), CCPoint(12, 12), ccc4f(0, 0, 1, 1)); }), 1u);
  EXPECT_TRUE(regionIs(4, 4, 8, 8, kBlue));
  EXPECT_TRUE(regionIs(13, 13, 2, 2, kClear));

  // No colour is set again here: the green outline shows that the solid rectangle's blue did not
  // replace the current colour.
  EXPECT_EQ(drawNow([] { ccDrawRect(CCPoint(4.5f, 4.5f), CCPoint(20.5f, 20.5f)); }), 4u);
  EXPECT_TRUE(regionIs(12, 4, 1, 1, kGreen));
  EXPECT_TRUE(regionIs(20, 12, 1, 1, kGreen));
  EXPECT_TRUE(regionIs(12, 12, 1, 1, kClear));
}

TEST_F(Primitives, PointDrawsOnePixelOfTheCurrentColour) {
  ccDrawColor4F(1, 1, 0, 1);
  drawNow([] { ccDrawPoint(CCPoint(7.5f, 9.5f)); });
  EXPECT_TRUE(regionIs(7, 9, 1, 1, kYellow));
  EXPECT_TRUE(regionIs(8, 9, 1, 1, kClear));
}

TEST_F(Primitives, EmptyOrBadInputDrawsNothing) {
  // Covers null points, a count of 0, and circles with no segments or one more than the maximum.
  EXPECT_EQ(drawNow([] {
              ccDrawPoly(nullptr, 3, true);
              ccDrawSolidPoly(nullptr, 3, ccc4f(1, 1, 1, 1));
              const CCPoint one(1, 1);
              ccDrawPoly(&one, 0, false);
              ccDrawCircle(CCPoint(8, 8), 4, 0, 0, false);
              ccDrawCircle(CCPoint(8, 8), 4, 0, kCCDrawMaxCircleSegments + 1, false);
            }),
            0u);
}

TEST_F(Primitives, SharedPurgeReleasesTheProgram) {
  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
  ASSERT_NE(program, nullptr);
  // This reference keeps the program alive through the purge, so that its count can still be read
  // afterwards.
  program->retain();
  const unsigned int held = program->retainCount();
  ccDrawPoint(CCPoint(1, 1));
  // The primitives take their own reference on first use, which works here because the fixture
  // freed theirs after the previous test.
  EXPECT_EQ(program->retainCount(), held + 1);
  // The director's purge runs every shared purge: the cache's and the primitives'.
  ccRunSharedPurges();
  // Only the test's reference is left, so both the cache and the primitives have let go.
  EXPECT_EQ(program->retainCount(), 1u);
  program->release();

  // The next primitive fetches the new cache's program.
  drawNow([] { ccDrawPoint(CCPoint(3.5f, 3.5f)); });
  EXPECT_TRUE(regionIs(3, 3, 1, 1, kWhite));
}

}  // namespace
}  // namespace cocos2d::testing
