#pragma once

#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCPointArray;

// A node that draws one outlined or filled shape with the drawing primitives,
// centred on the middle of its content size, in its own line colour and GL
// line width. After drawing, the line width is 1 and the primitives' colour
// white again.
class CCShapeNode : public CCNode {
 public:
  void draw() override;

  const ccColor4F& getLineColor() const { return m_lineColor; }
  void setLineColor(const ccColor4F& color) { m_lineColor = color; }
  float getLineWidth() const { return m_lineWidth; }
  void setLineWidth(float width) { m_lineWidth = width; }
  // Stored only: GL ES draws no stippled lines.
  unsigned short getLineStipple() const { return m_lineStipple; }
  void setLineStipple(unsigned short pattern) { m_lineStipple = pattern; }
  bool isLineStippleEnabled() const { return m_lineStippleEnabled; }
  void setLineStippleEnabled(bool enabled) { m_lineStippleEnabled = enabled; }

 protected:
  virtual void beforeDraw();
  virtual void drawShape() = 0;
  virtual void afterDraw();
  CCPoint center() const;

  ccColor4F m_lineColor = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_lineWidth = 1.0f;
  unsigned short m_lineStipple = 0xFFFF;
  bool m_lineStippleEnabled = false;
};

// A circle, or an ellipse: scale x and y stretch the radius per axis without
// scaling the node, so lines keep their width.
class CCCircleShape : public CCShapeNode {
 public:
  static CCCircleShape* create(float radius);
  static CCCircleShape* create(float radius, bool fill);

  float getRadius() const { return m_radius; }
  void setRadius(float radius) { m_radius = radius; }
  // Radians.
  float getAngle() const { return m_angle; }
  void setAngle(float angle) { m_angle = angle; }
  unsigned int getSegments() const { return m_segments; }
  void setSegments(unsigned int segments) { m_segments = segments; }
  bool isDrawLineToCenter() const { return m_drawLineToCenter; }
  void setDrawLineToCenter(bool drawLineToCenter) { m_drawLineToCenter = drawLineToCenter; }
  bool isFill() const { return m_fill; }
  void setFill(bool fill) { m_fill = fill; }

  void setScaleX(float scaleX) override { m_scaleX = scaleX; }
  float getScaleX() const override { return m_scaleX; }
  void setScaleY(float scaleY) override { m_scaleY = scaleY; }
  float getScaleY() const override { return m_scaleY; }
  using CCShapeNode::setScale;

 protected:
  void drawShape() override;

  float m_radius = 0.0f;
  float m_angle = 0.0f;
  unsigned int m_segments = 32;
  bool m_drawLineToCenter = false;
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  bool m_fill = false;
};

// An axis-aligned rectangle of its own size (the content size is left alone).
class CCRectShape : public CCShapeNode {
 public:
  static CCRectShape* create(const CCSize& size);

  const CCSize& getSize() const { return m_size; }
  void setSize(const CCSize& size) { m_size = size; }
  bool isFill() const { return m_fill; }
  void setFill(bool fill) { m_fill = fill; }

 protected:
  void drawShape() override;

  CCSize m_size;
  bool m_fill = false;
};

class CCPointShape : public CCShapeNode {
 public:
  static CCPointShape* create();

 protected:
  void drawShape() override;
};

// A polygon through its points, outlined (open or closed) or filled.
class CCPolygonShape : public CCShapeNode {
 public:
  // A null array counts as empty.
  static CCPolygonShape* create(CCPointArray* points);
  bool initWithPoints(const CCPoint* points, unsigned int count);

  unsigned int getNumberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }
  bool isFill() const { return m_fill; }
  void setFill(bool fill) { m_fill = fill; }
  bool isClose() const { return m_close; }
  void setClose(bool close) { m_close = close; }

 protected:
  void drawShape() override;

  std::vector<CCPoint> m_points;
  std::vector<CCPoint> m_transformedPoints;
  bool m_fill = false;
  bool m_close = false;
};

}  // namespace cocos2d
