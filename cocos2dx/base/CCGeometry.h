#pragma once

namespace cocos2d {

class CCSize;

// A position or a vector in points.
class CCPoint {
 public:
  float x;
  float y;

  constexpr CCPoint() : x(0), y(0) {}
  constexpr CCPoint(float x, float y) : x(x), y(y) {}
  constexpr CCPoint(const CCPoint& other) = default;
  explicit CCPoint(const CCSize& size);
  CCPoint& operator=(const CCPoint& other) = default;
  CCPoint& operator=(const CCSize& size);

  void setPoint(float x, float y);

  CCPoint operator+(const CCPoint& right) const { return CCPoint(x + right.x, y + right.y); }
  CCPoint operator-(const CCPoint& right) const { return CCPoint(x - right.x, y - right.y); }
  // Flips the sign of each coordinate, so a zero coordinate becomes -0.
  CCPoint operator-() const { return CCPoint(-x, -y); }
  CCPoint operator*(float a) const { return CCPoint(x * a, y * a); }
  CCPoint operator/(float a) const { return CCPoint(x / a, y / a); }

  // True when both coordinates differ by less than the float epsilon.
  bool equals(const CCPoint& target) const;
  // True when target lies in the closed square of half-side variance around this point.
  bool fuzzyEquals(const CCPoint& target, float variance) const;
  // Signed angle in radians from this vector to other; a zero vector counts as (1, 0).
  float getAngle(const CCPoint& other) const;
  // This point rotated counter-clockwise about pivot by angle radians.
  CCPoint rotateByAngle(const CCPoint& pivot, float angle) const;
};

// A width and a height in points; negative values are kept as they are.
class CCSize {
 public:
  float width;
  float height;

  constexpr CCSize() : width(0), height(0) {}
  constexpr CCSize(float width, float height) : width(width), height(height) {}
  constexpr CCSize(const CCSize& other) = default;
  explicit CCSize(const CCPoint& point);
  CCSize& operator=(const CCSize& other) = default;
  CCSize& operator=(const CCPoint& point);

  void setSize(float width, float height);
  bool equals(const CCSize& target) const;
};

// An origin and a size. Nothing normalises a negative size: getMinX is always
// origin.x and getMaxX always origin.x + width.
class CCRect {
 public:
  CCPoint origin;
  CCSize size;

  constexpr CCRect() = default;
  constexpr CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
  constexpr CCRect(const CCRect& other) = default;
  CCRect& operator=(const CCRect& other) = default;

  void setRect(float x, float y, float width, float height);

  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width / 2.0f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height / 2.0f; }
  float getMaxY() const { return origin.y + size.height; }

  bool equals(const CCRect& rect) const;
  // Edges count as inside.
  bool containsPoint(const CCPoint& point) const;
  // Rectangles that only touch along an edge or a corner intersect.
  bool intersectsRect(const CCRect& rect) const;
  // Grows this rectangle to the smallest one holding both.
  void merge(const CCRect& rect);
};

// Zero values serve as defaults and failure results. Being constexpr, every
// source file has its own copy, so they are usable during static initialisation.
constexpr CCPoint CCPointZero;
constexpr CCSize CCSizeZero;
constexpr CCRect CCRectZero;

inline CCPoint CCPointMake(float x, float y) { return CCPoint(x, y); }
inline CCSize CCSizeMake(float width, float height) { return CCSize(width, height); }
inline CCRect CCRectMake(float x, float y, float width, float height) { return CCRect(x, y, width, height); }

// Brace texts of property lists: "{x,y}", "{w,h}" and "{{x,y},{w,h}}". Text that
// does not have that form, and null, give the zero value.
CCPoint CCPointFromString(const char* text);
CCSize CCSizeFromString(const char* text);
CCRect CCRectFromString(const char* text);

}  // namespace cocos2d
