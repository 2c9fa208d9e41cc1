/*
 * Arithmetic for points, sizes and rectangles, plus the parsers that read them from brace text.
 * Rectangle tests and merging go through the min and max getters, which take the size as it
 * stands, so a negative width puts the max edge left of the min edge. Angles depend on
 * ccpNormalize from the point extension, whose own angle, rotation and fuzzy-compare functions
 * forward back to CCPoint. The parsers share splitBracePair and answer the zero value for text it
 * refuses.
 */
#include "cocos2dx/base/CCGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cocos2dx/base/CCPointExtension.h"

namespace cocos2d {

CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}

CCPoint& CCPoint::operator=(const CCSize& size) {
  setPoint(size.width, size.height);
  return *this;
}

void CCPoint::setPoint(float newX, float newY) {
  x = newX;
  y = newY;
}

// The tolerance is absolute, about 1.2e-7. Between floats of magnitude 1 and above the spacing is
// at least that large, so there the test amounts to exact equality.
bool CCPoint::equals(const CCPoint& target) const {
  return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON;
}

// Both bounds are inclusive: a variance of 0 asks for exact equality, and a negative one matches
// nothing.
bool CCPoint::fuzzyEquals(const CCPoint& target, float variance) const {
  return x - variance <= target.x && target.x <= x + variance && y - variance <= target.y && target.y <= y + variance;
}

float CCPoint::getAngle(const CCPoint& other) const {
  CCPoint a = ccpNormalize(*this);
  CCPoint b = ccpNormalize(other);
  // The cross product gives the sine and the dot product the cosine. From (1, 0) to (0, 1) they
  // are 1 and 0, giving +π/2; swapping the vectors gives -π/2.
  float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
  return angle;
}

CCPoint CCPoint::rotateByAngle(const CCPoint& pivot, float angle) const {
  // The offset from the pivot is rotated, then the pivot is added back: (2, 1) about (1, 1) by π/2
  // has offset (1, 0), which turns to (0, 1) and lands at about (1, 2).
  float dx = x - pivot.x;
  float dy = y - pivot.y;
  float cosine = std::cos(angle);
  float sine = std::sin(angle);
  return CCPoint(pivot.x + dx * cosine - dy * sine, pivot.y + dy * cosine + dx * sine);
}

CCSize::CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

CCSize& CCSize::operator=(const CCPoint& point) {
  setSize(point.x, point.y);
  return *this;
}

void CCSize::setSize(float newWidth, float newHeight) {
  width = newWidth;
  height = newHeight;
}

bool CCSize::equals(const CCSize& target) const {
  return std::fabs(width - target.width) < FLT_EPSILON && std::fabs(height - target.height) < FLT_EPSILON;
}

void CCRect::setRect(float x, float y, float width, float height) {
  origin.setPoint(x, y);
  size.setSize(width, height);
}

bool CCRect::equals(const CCRect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }

bool CCRect::containsPoint(const CCPoint& point) const {
  return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect& rect) const {
  // Two rectangles are apart when one ends before the other begins on either axis. The strict
  // comparison makes 0..10 and 10..20 meet.
  return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
           rect.getMaxY() < getMinY());
}

void CCRect::merge(const CCRect& rect) {
  // All four edges are read before setRect, which overwrites the origin and size they come from.
  // Spans 0..10 and 5..20 become left 0 and width 20. An empty rectangle still counts by its
  // origin, so merging CCRectZero pulls in the point (0, 0).
  float left = std::min(getMinX(), rect.getMinX());
  float bottom = std::min(getMinY(), rect.getMinY());
  float right = std::max(getMaxX(), rect.getMaxX());
  float top = std::max(getMaxY(), rect.getMaxY());
  setRect(left, bottom, right - left, top - bottom);
}

namespace {

// One "{a,b}" pair: the text between the first "{" and the first "}" must be
// non-empty, brace-free and split at its commas into exactly two non-empty
// pieces. Text before the "{" and after the "}" is ignored.
bool splitBracePair(const std::string& text, float* first, float* second) {
  std::string::size_type left = text.find('{');
  std::string::size_type right = text.find('}');
  if (left == std::string::npos || right == std::string::npos || right < left) return false;
  std::string inner = text.substr(left + 1, right - left - 1);
  // The text stops at the first "}", so a brace found here is a nested "{", as in "{{1,2}".
  if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;

  std::string::size_type comma = inner.find(',');
  if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
  std::string a = inner.substr(0, comma);
  std::string b = inner.substr(comma + 1);
  // Only emptiness is refused: atof reads a piece without a number as 0, so "{a,5}" gives 0 and 5.
  if (a.empty() || b.empty()) return false;
  *first = static_cast<float>(std::atof(a.c_str()));
  *second = static_cast<float>(std::atof(b.c_str()));
  return true;
}

}  // namespace

CCPoint CCPointFromString(const char* text) {
  float x = 0, y = 0;
  if (text == nullptr || !splitBracePair(text, &x, &y)) return CCPointZero;
  return CCPoint(x, y);
}

CCSize CCSizeFromString(const char* text) {
  float width = 0, height = 0;
  if (text == nullptr || !splitBracePair(text, &width, &height)) return CCSizeZero;
  return CCSize(width, height);
}

CCRect CCRectFromString(const char* text) {
  if (text == nullptr) return CCRectZero;
  std::string content(text);

  std::string::size_type left = content.find('{');
  std::string::size_type right = content.find('}');
  // Moves on to the third "}", the outer one in "{{1,2},{3,4}}"; with fewer than three the search
  // ends at npos and the result is the zero rectangle.
  for (int i = 1; i < 3 && right != std::string::npos; ++i) right = content.find('}', right + 1);
  if (left == std::string::npos || right == std::string::npos || right < left) return CCRectZero;
  content = content.substr(left + 1, right - left - 1);

  std::string::size_type pointEnd = content.find('}');
  if (pointEnd == std::string::npos) return CCRectZero;
  // The content is now "{1,2},{3,4}". Searching from the first "}" skips the comma inside the
  // point and finds the one between the pairs.
  std::string::size_type comma = content.find(',', pointEnd);
  if (comma == std::string::npos) return CCRectZero;

  float x = 0, y = 0, width = 0, height = 0;
  if (!splitBracePair(content.substr(0, comma), &x, &y)) return CCRectZero;
  if (!splitBracePair(content.substr(comma + 1), &width, &height)) return CCRectZero;
  return CCRect(x, y, width, height);
}

}  // namespace cocos2d
