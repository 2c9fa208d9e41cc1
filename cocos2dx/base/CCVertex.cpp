/*
 * Widens a polyline into a triangle strip in two passes. The first offsets each point by half the
 * stroke to both sides, in a direction chosen by the corner's angle, without keeping the sides
 * consistent from point to point. The second walks the strip in order and uses the line
 * intersection to swap pairs that landed on the wrong sides.
 */
#include "cocos2dx/base/CCVertex.h"

#include <cmath>
#include <utility>

#include "cocos2dx/base/CCPointExtension.h"

namespace cocos2d {

namespace {

constexpr float kSharpCornerAngle = 1.2217305f;    // 70°
constexpr float kShallowCornerAngle = 2.9670596f;  // 170°

}  // namespace

void ccLineToPolygonVertices(const CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                             unsigned int count) {
  const unsigned int end = offset + count;
  if (end <= 1) return;
  const float halfWidth = stroke * 0.5f;
  const unsigned int last = end - 1;

  // Neighbours are read from the whole polyline, so with a nonzero offset points[offset - 1] must
  // be valid. The last point of the range is treated as the end of the line.
  for (unsigned int i = offset; i < end; ++i) {
    const CCPoint& p = points[i];
    CCPoint side;
    if (i == 0) {
      side = ccpPerp(ccpNormalize(p - points[1]));
    } else if (i == last) {
      side = ccpPerp(ccpNormalize(points[i - 1] - p));
    } else {
      const CCPoint toNext = ccpNormalize(points[i + 1] - p);
      const CCPoint toPrevious = ccpNormalize(points[i - 1] - p);
      // Rounding can put the dot product of unit vectors just past ±1.
      const float angle = std::acos(clampf(ccpDot(toNext, toPrevious), -1.0f, 1.0f));
      // The angle lies between the directions to both neighbours: 180° is straight on, 0° a full
      // reversal. In a sharp turn the bisector runs nearly along the segments, so its
      // perpendicular spans the stroke; in a medium one the bisector itself does. Near 180° the
      // two directions almost cancel, so the chord between the neighbours is used instead.
      if (angle < kSharpCornerAngle) {
        side = ccpPerp(ccpNormalize(ccpMidpoint(toNext, toPrevious)));
      } else if (angle < kShallowCornerAngle) {
        side = ccpNormalize(ccpMidpoint(toNext, toPrevious));
      } else {
        side = ccpPerp(ccpNormalize(points[i + 1] - points[i - 1]));
      }
    }
    side = side * halfWidth;
    vertices[2 * i] = vertex2(p.x + side.x, p.y + side.y);
    vertices[2 * i + 1] = vertex2(p.x - side.x, p.y - side.y);
  }

  // Where the diagonals of a strip segment do not cross inside it, its far
  // pair is on the wrong sides: swapping them unties the bow.
  for (unsigned int i = offset == 0 ? 0 : offset - 1; i < last; ++i) {
    const ccVertex2F& p1 = vertices[2 * i];
    const ccVertex2F& p2 = vertices[2 * i + 1];
    const ccVertex2F& p3 = vertices[2 * i + 2];
    const ccVertex2F& p4 = vertices[2 * i + 3];
    float t = 0;
    bool crossed = ccLineIntersectParameter(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
    // Ascending order matters, as a swapped far pair is the next segment's near pair. For (0,0),
    // (10,0), (20,0) and stroke 2, the first pair is (0,-1), (0,1) and the second (10,1), (10,-1).
    // Their diagonals are parallel, so the second pair is swapped, and the next segment then
    // crosses at t = 0.5.
    if (!crossed || t < 0.0f || t > 1.0f) std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
  }
}

bool ccLineIntersectParameter(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                              float* t) {
  if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4)) return false;

  x2 -= x1;
  y2 -= y1;
  x3 -= x1;
  y3 -= y1;
  x4 -= x1;
  y4 -= y1;

  const float length = std::sqrt(x2 * x2 + y2 * y2);
  const float cosine = x2 / length;
  const float sine = y2 / length;

  // Rotate so that the first line runs along the positive x axis.
  float rotated = x3 * cosine + y3 * sine;
  y3 = y3 * cosine - x3 * sine;
  x3 = rotated;
  rotated = x4 * cosine + y4 * sine;
  y4 = y4 * cosine - x4 * sine;
  x4 = rotated;

  // With the first line on the x axis, the crossing is where the second line reaches y = 0; equal
  // heights mean parallel lines. For a first line of length 4 and a second through (0,-1) and
  // (2,1), the crossing is at x = 1 and t = 0.25.
  if (y3 == y4) return false;
  *t = (x4 + (x3 - x4) * y4 / (y4 - y3)) / length;
  return true;
}

}  // namespace cocos2d
