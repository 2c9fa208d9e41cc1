/*
 * Draws circle, rectangle, point and polygon nodes through the shared drawing fixture and checks
 * the pixels they leave. centred() gives each shape a 33 × 33 content size, so its own coordinates
 * are offset by 16.5 on the target. The tests then set colour, width, fill or scale, draw, and
 * compare single pixels or the number that draw() returns.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/shapes/CCShapeNode.h"

namespace cocos2d::testing {
namespace {

using Shapes = DrawTest;

// The shape's centre is the middle of its content size: 16.5 puts the
// geometry on pixel centres.
template <typename Shape>
Shape* centred(Shape* shape) {
  shape->setContentSize(CCSize(33, 33));
  return shape;
}

TEST_F(Shapes, NewCircleIsAnOpaqueBlackOutlineOf33Points) {
  CCCircleShape* circle = centred(CCCircleShape::create(10));
  EXPECT_EQ(circle->getSegments(), 32u);
  EXPECT_FALSE(circle->isFill());
  EXPECT_EQ(draw(circle), 1u);
  const Pixel black = {0, 0, 0, 255};
  EXPECT_TRUE(regionIs(26, 16, 1, 1, black)) << "the outline passes (26.5, 16.5)";
  EXPECT_TRUE(regionIs(16, 16, 1, 1, kClear)) << "not filled";
}

TEST_F(Shapes, ScaleXStretchesTheCircleButNotTheNode) {
  CCCircleShape* circle = centred(CCCircleShape::create(6, true));
  circle->setLineColor(ccc4f(1, 0, 0, 1));
  circle->setScaleX(2);
  EXPECT_FLOAT_EQ(circle->getScaleX(), 2);
  // The shape keeps this scale to itself; the node's own getters still report 1.
  EXPECT_FLOAT_EQ(circle->CCNode::getScaleX(), 1);
  EXPECT_FLOAT_EQ(circle->getScale(), 1);
  draw(circle);
  // With radius 6 the circle spans 10.5 to 22.5 vertically and, doubled, 4.5 to 28.5 horizontally,
  // so x = 26.5 is inside and y = 24.5 is outside.
  EXPECT_TRUE(regionIs(26, 16, 1, 1, kRed)) << "twice as wide";
  EXPECT_TRUE(regionIs(16, 24, 1, 1, kClear)) << "as high as its radius";
}

TEST_F(Shapes, DrawingRestoresLineWidthAndPrimitivesColour) {
  CCRectShape* rect = centred(CCRectShape::create(CCSize(10, 10)));
  rect->setLineColor(ccc4f(0, 0, 1, 1));
  rect->setLineWidth(3);
  EXPECT_EQ(draw(rect), 4u) << "an outline is four lines";
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_FLOAT_EQ(width, 1.0f);
  // The left edge lies at 16.5 - 5 = 11.5, the centre of pixel 11.
  EXPECT_TRUE(regionIs(11, 16, 1, 1, kBlue));
  EXPECT_TRUE(regionIs(16, 16, 1, 1, kClear));

  drawNow([] { ccDrawPoint(CCPoint(2.5f, 2.5f)); });
  EXPECT_TRUE(regionIs(2, 2, 1, 1, kWhite)) << "the primitives draw white again";
}

TEST_F(Shapes, FilledRectAndPointUseTheLineColour) {
  CCRectShape* rect = centred(CCRectShape::create(CCSize(10, 6)));
  rect->setFill(true);
  rect->setLineColor(ccc4f(0, 1, 0, 1));
  EXPECT_EQ(draw(rect), 1u);
  // The rectangle covers x 11.5 to 21.5 and y 13.5 to 19.5; the region keeps clear of its edges.
  EXPECT_TRUE(regionIs(12, 14, 9, 4, kGreen));
  EXPECT_TRUE(regionIs(16, 20, 1, 1, kClear));
  EXPECT_FLOAT_EQ(rect->getContentSize().width, 33) << "the size is not the content size";

  CCPointShape* point = centred(CCPointShape::create());
  point->setLineColor(ccc4f(1, 1, 0, 1));
  draw(point);
  EXPECT_TRUE(regionIs(16, 16, 1, 1, kYellow));
}

TEST_F(Shapes, PolygonsFilledOpenClosedAndEmpty) {
  CCPointArray* points = CCPointArray::create(3);
  points->add(CCPoint(-12, -12));
  points->add(CCPoint(8, -12));
  points->add(CCPoint(8, 8));
  CCPolygonShape* polygon = centred(CCPolygonShape::create(points));
  EXPECT_EQ(polygon->getNumberOfPoints(), 3u);
  polygon->setLineColor(ccc4f(1, 0, 0, 1));

  draw(polygon);
  // The corners land on (4.5, 4.5), (24.5, 4.5) and (24.5, 24.5); pixel (14, 14) is on the
  // diagonal that only closing draws.
  EXPECT_TRUE(lit(14, 4));
  EXPECT_FALSE(lit(14, 14)) << "open";
  polygon->setClose(true);
  draw(polygon);
  EXPECT_TRUE(regionIs(14, 14, 1, 1, kRed)) << "closed";

  polygon->setClose(false);
  polygon->setFill(true);
  draw(polygon);
  EXPECT_TRUE(regionIs(20, 10, 1, 1, kRed)) << "filled whatever the close flag";

  EXPECT_EQ(draw(centred(CCPolygonShape::create(CCPointArray::create(0)))), 0u);
  EXPECT_EQ(draw(centred(CCPolygonShape::create(nullptr))), 0u);
}

}  // namespace
}  // namespace cocos2d::testing
