/*
 * Draws circles, rectangles, points and polygons as scene nodes through the drawing primitives.
 * One draw runs three steps in order: set the line width and colour, let the subclass draw its
 * shape, then reset both. The static create functions return autoreleased shapes, so a caller that
 * keeps one outside the scene must retain it.
 */
#include "cocos2dx/shapes/CCShapeNode.h"

#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

namespace {

template <typename Shape>
Shape* autoreleased(Shape* shape) {
  shape->init();
  shape->autorelease();
  return shape;
}

}  // namespace

void CCShapeNode::draw() {
  beforeDraw();
  drawShape();
  afterDraw();
}

void CCShapeNode::beforeDraw() {
  glLineWidth(m_lineWidth);
  ccDrawColor4F(m_lineColor.r, m_lineColor.g, m_lineColor.b, m_lineColor.a);
}

// The GL line width and the primitives' colour outlive this draw, so without this step later
// drawing would inherit them. It sets fixed values, not the ones found before the draw.
void CCShapeNode::afterDraw() {
  glLineWidth(1.0f);
  ccDrawColor4F(1.0f, 1.0f, 1.0f, 1.0f);
}

CCPoint CCShapeNode::center() const { return CCPoint(m_obContentSize.width * 0.5f, m_obContentSize.height * 0.5f); }

CCCircleShape* CCCircleShape::create(float radius) { return create(radius, false); }

CCCircleShape* CCCircleShape::create(float radius, bool fill) {
  CCCircleShape* shape = autoreleased(new CCCircleShape());
  shape->m_radius = radius;
  shape->m_fill = fill;
  return shape;
}

void CCCircleShape::drawShape() {
  ccDrawCircle(center(), m_radius, m_angle, m_segments, m_drawLineToCenter, m_fill, m_scaleX, m_scaleY);
}

CCRectShape* CCRectShape::create(const CCSize& size) {
  CCRectShape* shape = autoreleased(new CCRectShape());
  shape->m_size = size;
  return shape;
}

void CCRectShape::drawShape() {
  // With a content size of 100 x 100 and a size of 40 x 20, the centre is (50, 50) and the corners
  // are (30, 60) and (70, 40); y grows upwards.
  const CCPoint c = center();
  const CCPoint topLeft(c.x - m_size.width / 2, c.y + m_size.height / 2);
  const CCPoint bottomRight(c.x + m_size.width / 2, c.y - m_size.height / 2);
  if (m_fill) {
    ccDrawSolidRect(topLeft, bottomRight, m_lineColor);
  } else {
    ccDrawColor4F(m_lineColor.r, m_lineColor.g, m_lineColor.b, m_lineColor.a);
    ccDrawRect(topLeft, bottomRight);
  }
}

CCPointShape* CCPointShape::create() { return autoreleased(new CCPointShape()); }

void CCPointShape::drawShape() { ccDrawPoint(center()); }

CCPolygonShape* CCPolygonShape::create(CCPointArray* points) {
  CCPolygonShape* shape = autoreleased(new CCPolygonShape());
  // The fetched array belongs to this function, which deletes it once initWithPoints has copied
  // the points.
  CCPoint* buffer = points != nullptr ? points->fetchPoints() : nullptr;
  shape->initWithPoints(buffer, buffer != nullptr ? points->count() : 0);
  delete[] buffer;
  return shape;
}

bool CCPolygonShape::initWithPoints(const CCPoint* points, unsigned int count) {
  if (points == nullptr) count = 0;
  m_points.assign(points, points + count);
  // drawShape writes into this buffer by index without resizing it, so it must stay as long as
  // m_points.
  m_transformedPoints = m_points;
  return true;
}

void CCPolygonShape::drawShape() {
  if (m_points.empty()) return;
  const CCPoint c = center();
  for (size_t i = 0; i < m_points.size(); ++i) m_transformedPoints[i] = m_points[i] + c;
  const unsigned int count = static_cast<unsigned int>(m_points.size());
  if (m_fill) {
    ccDrawSolidPoly(m_transformedPoints.data(), count, m_lineColor);
  } else {
    ccDrawColor4F(m_lineColor.r, m_lineColor.g, m_lineColor.b, m_lineColor.a);
    ccDrawPoly(m_transformedPoints.data(), count, m_close);
  }
}

}  // namespace cocos2d
