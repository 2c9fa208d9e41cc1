/*
 * Turns dots, segments and polygons into triangles in a CPU-side array and keeps them there, so a
 * shape added once shows on later frames too. Each shape method reserves room with ensureCapacity,
 * writes its vertices behind m_uBufferCount, then raises the count and marks the array dirty. The
 * next render uploads a dirty array to the GL buffer and draws the first m_uBufferCount vertices.
 * init has to run before any of this, as it allocates the array and creates the GL objects.
 */
#include "cocos2dx/draw/CCDrawNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLExtensions.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr GLsizei kStride = sizeof(ccV2F_C4B_T2F);

// The largest polygon whose vertex count 3 × (3c − 2) fits the counters.
constexpr unsigned int kMaxPolygonPoints = std::numeric_limits<unsigned int>::max() / 16;

ccV2F_C4B_T2F vertexAt(const CCPoint& p, const ccColor4B& color, const CCPoint& texture) {
  return ccV2F_C4B_T2F{vertex2(p.x, p.y), color, tex2(texture.x, texture.y)};
}

// While a buffer is bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as
// a byte offset into that buffer.
const void* offsetOf(size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

}  // namespace

CCDrawNode::CCDrawNode() { m_sBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }

CCDrawNode::~CCDrawNode() {
  std::free(m_pBuffer);
  m_pBuffer = nullptr;
  if (m_uVbo != 0) glDeleteBuffers(1, &m_uVbo);
  m_uVbo = 0;
  if (m_uVao != 0) {
    // Unbinding goes through the cache so that its record does not keep the name of a deleted
    // vertex array, which GL may hand out again.
    ccGLCacheBindVAO(0);
    ccGLDeleteVertexArraysOES(1, &m_uVao);
    m_uVao = 0;
  }
}

CCDrawNode* CCDrawNode::create() {
  CCDrawNode* node = new CCDrawNode();
  if (node->init()) {
    node->autorelease();
    return node;
  }
  delete node;
  return nullptr;
}

// Needs m_uVbo bound to GL_ARRAY_BUFFER, since GL ties each attribute to the buffer bound at the
// time of the call. With a vertex array object one call from init is enough; without one, render
// repeats it for each draw.
void CCDrawNode::pointAttributes() {
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                        offsetOf(offsetof(ccV2F_C4B_T2F, vertices)));
  // GL_TRUE normalises the bytes: a channel of 255 reaches the program as 1.0.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                        offsetOf(offsetof(ccV2F_C4B_T2F, colors)));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                        offsetOf(offsetof(ccV2F_C4B_T2F, texCoords)));
}

bool CCDrawNode::init() {
  if (!CCNode::init()) return false;
  // GL_ONE takes the source colour as it is, so this default suits colours already multiplied by
  // their alpha.
  m_sBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTextureColor));
  // Must come before glBufferData below, which reads m_uBufferCapacity vertices from the array.
  // Growing from 0 gives exactly kInitialCapacity.
  if (!ensureCapacity(kInitialCapacity)) return false;

  if (ccGLSupportsVertexArrayObjects()) ccGLGenVertexArraysOES(1, &m_uVao);
  if (m_uVao != 0) ccGLCacheBindVAO(m_uVao);
  glGenBuffers(1, &m_uVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity), m_pBuffer,
               GL_STREAM_DRAW);
  if (m_uVao != 0) {
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    pointAttributes();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (m_uVao != 0) ccGLCacheBindVAO(0);
  m_bDirty = true;
  return true;
}

// Only the capacity and the array change here; the caller raises m_uBufferCount once its vertices
// are written. Growing may move the array, so write pointers must be taken after this call. With
// 510 of 512 vertices used, a dot's 6 do not fit the 2 left, and the capacity becomes 512 +
// max(512, 6) = 1024.
bool CCDrawNode::ensureCapacity(unsigned int count) {
  // The subtraction cannot wrap, because the count stays at or below the capacity.
  if (count <= m_uBufferCapacity - m_uBufferCount) return true;
  const unsigned long long wanted =
      static_cast<unsigned long long>(m_uBufferCapacity) + std::max(m_uBufferCapacity, count);
  if (wanted > std::numeric_limits<unsigned int>::max() / sizeof(ccV2F_C4B_T2F)) {
    ccSayOnceOf(this, "%u more vertices do not fit", count);
    return false;
  }
  // The result goes into a separate pointer because a failed realloc leaves the old block
  // allocated; assigning it straight to m_pBuffer would lose that block and its shapes.
  void* grown = std::realloc(m_pBuffer, static_cast<size_t>(wanted) * sizeof(ccV2F_C4B_T2F));
  if (grown == nullptr) {
    CCLog("CCDrawNode: no memory for %llu vertices", wanted);
    return false;
  }
  m_pBuffer = static_cast<ccV2F_C4B_T2F*>(grown);
  m_uBufferCapacity = static_cast<unsigned int>(wanted);
  return true;
}

void CCDrawNode::render() {
  if (m_bDirty) {
    glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    // Uploads the full capacity, not just the used part, so the GL buffer also takes on the new
    // size after the array has grown.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV2F_C4B_T2F) * m_uBufferCapacity), m_pBuffer,
                 GL_STREAM_DRAW);
    m_bDirty = false;
  }
  if (m_uVao != 0) {
    ccGLCacheBindVAO(m_uVao);
  } else {
    ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    pointAttributes();
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_uBufferCount));
  // Code that passes plain memory to glVertexAttribPointer, as CCDrawingPrimitives does, needs no
  // array buffer bound; otherwise its address would be read as an offset.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  CC_INCREMENT_GL_DRAWS(1);
}

void CCDrawNode::draw() {
  CCGLProgram* program = getShaderProgram();
  if (program == nullptr || m_uVbo == 0) return;
  program->use();
  program->setBuiltinUniforms();
  ccGLCacheBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  render();
}

// Two triangles form a square of side 2r whose texture coordinates run from -1 to 1. The corners
// lie at distance √2 from (0, 0) and are cut away, which leaves a disc of radius r.
void CCDrawNode::drawDot(const CCPoint& p, float r, const ccColor4F& color) {
  if (!ensureCapacity(6)) return;
  const ccColor4B c = ccc4BFromccc4F(color);
  ccV2F_C4B_T2F* out = m_pBuffer + m_uBufferCount;
  out[0] = vertexAt(CCPoint(p.x - r, p.y - r), c, CCPoint(-1, -1));
  out[1] = vertexAt(CCPoint(p.x - r, p.y + r), c, CCPoint(-1, 1));
  out[2] = vertexAt(CCPoint(p.x + r, p.y + r), c, CCPoint(1, 1));
  out[3] = vertexAt(CCPoint(p.x - r, p.y - r), c, CCPoint(-1, -1));
  out[4] = vertexAt(CCPoint(p.x + r, p.y + r), c, CCPoint(1, 1));
  out[5] = vertexAt(CCPoint(p.x + r, p.y - r), c, CCPoint(1, -1));
  m_uBufferCount += 6;
  m_bDirty = true;
}

// Builds three quads: a cap past b, the body, and a cap past a. n is the unit normal and t points
// from b towards a. For a = (0, 0), b = (10, 0) and radius 2, n is (0, 1) and t is (-1, 0), so the
// cap at b ends at c0 = (12, -2) and c1 = (12, 2), and the cap at a at c6 = (-2, -2) and c7 = (-2,
// 2).
void CCDrawNode::drawSegment(const CCPoint& a, const CCPoint& b, float radius, const ccColor4F& color) {
  if (!ensureCapacity(18)) return;
  const ccColor4B c = ccc4BFromccc4F(color);
  const CCPoint n = ccpNormalize(ccpPerp(ccpSub(b, a)));
  const CCPoint t = ccpPerp(n);
  const CCPoint N = ccpMult(n, radius);
  const CCPoint T = ccpMult(t, radius);
  const CCPoint c0 = b - (N + T), c1 = b + (N - T), c2 = b - N, c3 = b + N;
  const CCPoint c4 = a - N, c5 = a + N, c6 = a - (N - T), c7 = a + (N + T);
  const CCPoint minusN = ccpNeg(n);

  // The body's texture coordinates go from -n to n across the width, reaching distance 1 at the
  // long edges. The outer cap corners get length √2, which rounds the ends.
  const ccV2F_C4B_T2F triangles[18] = {
      vertexAt(c0, c, ccpNeg(n + t)),
      vertexAt(c1, c, n - t),
      vertexAt(c2, c, minusN),  // cap at b
      vertexAt(c3, c, n),
      vertexAt(c1, c, n - t),
      vertexAt(c2, c, minusN),  //
      vertexAt(c3, c, n),
      vertexAt(c4, c, minusN),
      vertexAt(c2, c, minusN),  // body
      vertexAt(c3, c, n),
      vertexAt(c4, c, minusN),
      vertexAt(c5, c, n),  //
      vertexAt(c6, c, t - n),
      vertexAt(c4, c, minusN),
      vertexAt(c5, c, n),  //
      vertexAt(c6, c, t - n),
      vertexAt(c7, c, n + t),
      vertexAt(c5, c, n),  // cap at a
  };
  std::copy(std::begin(triangles), std::end(triangles), m_pBuffer + m_uBufferCount);
  m_uBufferCount += 18;
  m_bDirty = true;
}

void CCDrawNode::drawPolygon(const CCPoint* points, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                             const ccColor4F& borderColor) {
  if (points == nullptr || count < 2 || count > kMaxPolygonPoints) {
    ccSayOnceOf(this, "drawPolygon: %u points refused (2 to %u)", points == nullptr ? 0u : count, kMaxPolygonPoints);
    return;
  }
  std::vector<CCPoint> offsets(count), normals(count);
  for (unsigned int i = 0; i < count; ++i) {
    const CCPoint v0 = points[(i + count - 1) % count];
    const CCPoint v1 = points[i];
    const CCPoint v2 = points[(i + 1) % count];
    // e1 and e2 are the unit normals to the left of the edges before and after this point; they
    // face outwards when the points run clockwise with y up.
    const CCPoint e1 = ccpNormalize(ccpPerp(ccpSub(v1, v0)));
    const CCPoint e2 = ccpNormalize(ccpPerp(ccpSub(v2, v1)));
    // The corner vector has a projection of 1 on both normals, so moving a corner by w times it
    // shifts both edges by w. At a right angle with normals (-1, 0) and (0, 1) the dot product is
    // 0 and the vector is (-1, 1).
    offsets[i] = ccpMult(ccpAdd(e1, e2), 1.0f / (ccpDot(e1, e2) + 1.0f));
    normals[i] = e2;
  }

  const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
  // Without a border the fill is drawn in by half a unit, where the soft edge strip starts. With
  // one it reaches the true edge, and the border is drawn over it.
  const float inset = outline ? 0.0f : 0.5f;
  // The fill takes count - 2 triangles and the edges two each, 3 × count - 2 together: a quad has
  // 2 + 8 = 10 triangles, or 30 vertices. The two loops below must write exactly this many.
  const unsigned int vertexCount = 3 * (3 * count - 2);
  if (!ensureCapacity(vertexCount)) return;

  const ccColor4B fill = ccc4BFromccc4F(fillColor);
  const ccColor4B border = ccc4BFromccc4F(borderColor);
  const CCPoint zero(0, 0);
  ccV2F_C4B_T2F* out = m_pBuffer + m_uBufferCount;

  // A fan around points[0], which matches the outline for convex polygons; a concave one can be
  // filled beyond its edges.
  for (unsigned int i = 1; i + 1 < count; ++i) {
    *out++ = vertexAt(points[0] - offsets[0] * inset, fill, zero);
    *out++ = vertexAt(points[i] - offsets[i] * inset, fill, zero);
    *out++ = vertexAt(points[i + 1] - offsets[i + 1] * inset, fill, zero);
  }

  // The width counts on each side of the edge, so a borderWidth of 3 gives a band 6 wide.
  const float halfWidth = outline ? borderWidth : 0.5f;
  const ccColor4B edgeColor = outline ? border : fill;
  for (unsigned int i = 0; i < count; ++i) {
    const unsigned int j = (i + 1) % count;
    const CCPoint m = normals[i];
    const CCPoint inner0 = points[i] - offsets[i] * halfWidth;
    const CCPoint inner1 = points[j] - offsets[j] * halfWidth;
    const CCPoint outer0 = points[i] + offsets[i] * halfWidth;
    const CCPoint outer1 = points[j] + offsets[j] * halfWidth;
    // A border runs from -m to m and is soft on both rims. A borderless edge runs from zero,
    // matching the fill, to m, and is soft on the outside alone.
    const CCPoint innerTexture = outline ? ccpNeg(m) : zero;
    const CCPoint outerTexture = m;
    *out++ = vertexAt(inner0, edgeColor, innerTexture);
    *out++ = vertexAt(inner1, edgeColor, innerTexture);
    *out++ = vertexAt(outer1, edgeColor, outerTexture);
    *out++ = vertexAt(inner0, edgeColor, innerTexture);
    *out++ = vertexAt(outer0, edgeColor, outerTexture);
    *out++ = vertexAt(outer1, edgeColor, outerTexture);
  }

  m_uBufferCount += vertexCount;
  m_bDirty = true;
}

void CCDrawNode::clear() {
  m_uBufferCount = 0;
  m_bDirty = true;
}

}  // namespace cocos2d
