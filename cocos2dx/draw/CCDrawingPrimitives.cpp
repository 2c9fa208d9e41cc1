/*
 * Draws points, lines, polygons and circles at once from vertices in plain memory, keeping nothing
 * of a shape between calls. The functions convert their points to ccVertex2F and pass through
 * prepare, which fetches the shared program if needed, sets the colour and points GL at the
 * vertices. The program, its uniform locations and the current colour sit in one static state
 * shared by all callers, so a colour set by one stays for the next.
 */
#include "cocos2dx/draw/CCDrawingPrimitives.h"

#include <cmath>
#include <new>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

struct PrimitivesState {
  bool initialised = false;
  CCGLProgram* program = nullptr;
  GLint colorLocation = -1;
  GLint pointSizeLocation = -1;
  ccColor4F color = {1.0f, 1.0f, 1.0f, 1.0f};
  GLfloat pointSize = 1.0f;
};

// Built on the first call, so it does not depend on the order in which static objects of different
// files are initialised.
PrimitivesState& state() {
  static PrimitivesState primitives;
  return primitives;
}

// The common steps of every primitive; false when there is no program to draw with.
bool prepare(const ccColor4F& color, const ccVertex2F* vertices) {
  ccDrawInit();
  PrimitivesState& s = state();
  if (s.program == nullptr) return false;
  s.program->use();
  s.program->setBuiltinUniforms();
  // Passes the colour as four floats starting at r, which relies on r, g, b and a lying next to
  // each other in ccColor4F.
  s.program->setUniformVec4Array(s.colorLocation, &color.r, 1);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  return true;
}

void drawVertices(GLenum mode, const ccVertex2F* vertices, GLsizei count, const ccColor4F& color) {
  if (count <= 0 || !prepare(color, vertices)) return;
  glDrawArrays(mode, 0, count);
  CC_INCREMENT_GL_DRAWS(1);
}

std::vector<ccVertex2F> toVertices(const CCPoint* points, unsigned int count) {
  std::vector<ccVertex2F> vertices(count);
  for (unsigned int i = 0; i < count; ++i) vertices[i] = vertex2(points[i].x, points[i].y);
  return vertices;
}

}  // namespace

// initialised is set only once the program is there, so a failed fetch is tried again at the next
// primitive.
void ccDrawInit() {
  PrimitivesState& s = state();
  if (s.initialised) return;
  s.program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
  if (s.program == nullptr) return;
  // This reference is the one ccDrawFree gives back.
  s.program->retain();
  s.colorLocation = s.program->getUniformLocation("u_color");
  s.pointSizeLocation = s.program->getUniformLocation("u_pointSize");
  s.initialised = true;
  ccRegisterSharedPurge(ccDrawFree);
}

// Clearing initialised lets a later primitive fetch the program again. The current colour and
// point size survive, and a second call releases nothing, as program is null by then.
void ccDrawFree() {
  PrimitivesState& s = state();
  if (s.program != nullptr) s.program->release();
  s.program = nullptr;
  s.colorLocation = s.pointSizeLocation = -1;
  s.initialised = false;
}

void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { state().color = ccColor4F{r, g, b, a}; }

void ccDrawPoint(const CCPoint& point) {
  const ccVertex2F vertex = vertex2(point.x, point.y);
  PrimitivesState& s = state();
  // Must come before the point size is set: it fills in pointSizeLocation on first use and makes
  // the program current, which setting a uniform needs.
  if (!prepare(s.color, &vertex)) return;
  s.program->setUniformFloat(s.pointSizeLocation, s.pointSize);
  glDrawArrays(GL_POINTS, 0, 1);
  CC_INCREMENT_GL_DRAWS(1);
}

void ccDrawLine(const CCPoint& origin, const CCPoint& destination) {
  const ccVertex2F vertices[2] = {vertex2(origin.x, origin.y), vertex2(destination.x, destination.y)};
  drawVertices(GL_LINES, vertices, 2, state().color);
}

void ccDrawRect(CCPoint origin, CCPoint destination) {
  ccDrawLine(CCPoint(origin.x, origin.y), CCPoint(destination.x, origin.y));
  ccDrawLine(CCPoint(destination.x, origin.y), CCPoint(destination.x, destination.y));
  ccDrawLine(CCPoint(destination.x, destination.y), CCPoint(origin.x, destination.y));
  ccDrawLine(CCPoint(origin.x, destination.y), CCPoint(origin.x, origin.y));
}

void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color) {
  // The corners go round the rectangle, as the fan needs: (0, 0) and (4, 3) give (0, 0), (4, 0),
  // (4, 3), (0, 3), split along the diagonal from the first corner.
  const CCPoint corners[4] = {origin, CCPoint(destination.x, origin.y), destination, CCPoint(origin.x, destination.y)};
  ccDrawSolidPoly(corners, 4, color);
}

void ccDrawPoly(const CCPoint* vertices, unsigned int count, bool closePolygon) {
  if (vertices == nullptr || count == 0) return;
  std::vector<ccVertex2F> points = toVertices(vertices, count);
  // GL_LINE_LOOP adds the edge from the last point back to the first, so the caller need not
  // repeat it.
  drawVertices(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, points.data(), static_cast<GLsizei>(count), state().color);
}

void ccDrawSolidPoly(const CCPoint* vertices, unsigned int count, ccColor4F color) {
  if (vertices == nullptr || count == 0) return;
  std::vector<ccVertex2F> points = toVertices(vertices, count);
  // The fan starts at the first vertex, so the points should outline a convex shape in order.
  drawVertices(GL_TRIANGLE_FAN, points.data(), static_cast<GLsizei>(count), color);
}

// The scales apply along x and y after the angle, so an ellipse keeps its axes upright and angle
// just moves the starting point. With radius 10, 4 segments and angle 0 around (0, 0), the points
// are (10, 0), (0, 10), (-10, 0), (0, -10) and (10, 0) again; 5 are drawn, or 6 with the centre.
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool lineToCenter,
                  bool filled, float scaleX, float scaleY) {
  // The upper limit also keeps segments + 2 from wrapping round to a tiny array.
  if (segments == 0 || segments > kCCDrawMaxCircleSegments) {
    ccSayOnceHere("ccDrawCircle: %u segments refused (1 to %u)", segments, kCCDrawMaxCircleSegments);
    return;
  }
  std::vector<ccVertex2F> points;
  try {
    points.resize(segments + 2);
  } catch (const std::bad_alloc&) {
    return;
  }
  const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
  for (unsigned int i = 0; i <= segments; ++i) {
    const float a = step * static_cast<float>(i) + angle;
    points[i] = vertex2(center.x + std::cos(a) * radius * scaleX, center.y + std::sin(a) * radius * scaleY);
  }
  // The centre is stored in any case; count decides whether it is drawn.
  points[segments + 1] = vertex2(center.x, center.y);
  const GLsizei count = static_cast<GLsizei>(lineToCenter ? segments + 2 : segments + 1);
  drawVertices(filled ? GL_TRIANGLE_FAN : GL_LINE_STRIP, points.data(), count, state().color);
}

void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool lineToCenter) {
  ccDrawCircle(center, radius, angle, segments, lineToCenter, false, 1.0f, 1.0f);
}

}  // namespace cocos2d
