/*
 * Draws part of a sprite, as a pie slice or a bar, in proportion to a percentage. A changed
 * percentage leads through updateProgress to the radial or the bar builder, which works in a unit
 * square, (0, 0) at the bottom-left and (1, 1) at the top-right, and writeVertex maps its points
 * onto the sprite's quad. The records live in one heap array that draw hands to OpenGL, while
 * colour, texture and blending come from the sprite. A new type, direction or sprite drops the
 * array, and draw does nothing until updateProgress has built it again.
 */
#include "cocos2dx/progress/CCProgressTimer.h"

#include <cfloat>
#include <cstddef>
#include <cstdlib>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

namespace {

constexpr float kTwoPi = 6.2831855f;
// The four corners, two bits each: clockwise from the top-right, or read
// backwards counter-clockwise from the top-left.
constexpr unsigned kCornerBits = 0x4B;
constexpr int kCornerCount = 4;

}  // namespace

CCProgressTimer::~CCProgressTimer() { freeVertexData(); }

CCProgressTimer* CCProgressTimer::create(CCSprite* sprite) {
  auto* timer = new CCProgressTimer();
  if (!timer->initWithSprite(sprite)) {
    delete timer;
    return nullptr;
  }
  timer->autorelease();
  return timer;
}

bool CCProgressTimer::initWithSprite(CCSprite* sprite) {
  if (sprite == nullptr) {
    ccSayOnceHere("CCProgressTimer: the sprite is null");
    return false;
  }
  setPercentage(0.0f);
  // Dropped here as well as in setSprite, which returns early when the timer is initialised again
  // with the sprite it already holds.
  freeVertexData();
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_eType = kCCProgressTimerTypeRadial;
  m_bReverseDirection = false;
  setMidpoint(CCPoint(0.5f, 0.5f));
  setBarChangeRate(CCPoint(1.0f, 1.0f));
  setSprite(sprite);
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

void CCProgressTimer::setPercentage(float percentage) {
  if (m_fPercentage == percentage) return;
  // The stored value stays within 0 to 100, so the builders get an alpha from 0 to 1; an argument
  // of 150 is kept as 100.
  m_fPercentage = percentage < 0.0f ? 0.0f : (percentage > 100.0f ? 100.0f : percentage);
  updateProgress();
}

void CCProgressTimer::setSprite(CCSprite* sprite) {
  if (sprite == m_pSprite) return;
  if (sprite == nullptr) {
    ccSayOnceOf(this, "setSprite: the sprite is null; the timer keeps its sprite");
    return;
  }
  if (!m_pSprite.hold(sprite)) return;
  setContentSize(m_pSprite->getContentSize());
  // The records hold positions and texture coordinates computed from the previous sprite's quad.
  freeVertexData();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
  if (type == m_eType) return;
  // The record count cannot tell the types apart: a radial fan with one corner has 4 records, and
  // so has a bar. Without this, updateRadial could keep bar records as its fixed vertices.
  freeVertexData();
  m_eType = type;
}

void CCProgressTimer::setReverseProgress(bool reverse) {
  if (reverse == m_bReverseDirection) return;
  m_bReverseDirection = reverse;
  // A radial fan can have the same count in both directions but passes other corners, so
  // updateRadial would keep the old ones.
  freeVertexData();
}

void CCProgressTimer::setMidpoint(const CCPoint& midpoint) {
  // Clamped to the unit square, so the ray in updateRadial never starts outside the sprite.
  m_tMidpoint = ccpClamp(midpoint, CCPointZero, CCPoint(1.0f, 1.0f));
}

void CCProgressTimer::setColor(const ccColor3B& color) {
  // The sprite takes the colour first, because updateColor copies it back out of the sprite's
  // quad.
  if (m_pSprite != nullptr) m_pSprite->setColor(color);
  updateColor();
}

const ccColor3B& CCProgressTimer::getColor() const {
  return m_pSprite != nullptr ? m_pSprite->getColor() : CCNode::getColor();
}

void CCProgressTimer::setOpacity(GLubyte opacity) {
  if (m_pSprite != nullptr) m_pSprite->setOpacity(opacity);
  updateColor();
}

GLubyte CCProgressTimer::getOpacity() const {
  return m_pSprite != nullptr ? m_pSprite->getOpacity() : CCNode::getOpacity();
}

// Pointer and count are reset together, and free accepts null, so repeated calls do nothing more.
// A null pointer is what the builders and draw take as having no records.
void CCProgressTimer::freeVertexData() {
  std::free(m_pVertexData);
  m_pVertexData = nullptr;
  m_nVertexDataCount = 0;
}

// Overwrites the pointer without freeing it, so the caller must have dropped the old records
// first. On failure the count is 0 and the pointer null, which makes draw skip the timer.
bool CCProgressTimer::allocateVertexData(int count) {
  m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::calloc(size_t(count), sizeof(ccV2F_C4B_T2F)));
  if (m_pVertexData == nullptr) {
    CCLog("CCProgressTimer: no memory for %d vertices", count);
    m_nVertexDataCount = 0;
    return false;
  }
  m_nVertexDataCount = count;
  return true;
}

// Blends between the quad's bottom-left and top-right texture coordinates. For a rotated frame the
// point (0.25, 1) becomes (1, 0.25), so the horizontal fraction moves v instead of u; alpha is
// taken by value for this exchange.
ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha) const {
  if (m_pSprite == nullptr) return tex2(0.0f, 0.0f);
  const ccV3F_C4B_T2F_Quad& quad = m_pSprite->getQuad();
  const CCPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
  const CCPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
  // A frame rotated in its texture runs its axes the other way round there.
  if (m_pSprite->isTextureRectRotated()) alpha = CCPoint(alpha.y, alpha.x);
  return tex2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(const CCPoint& alpha) const {
  if (m_pSprite == nullptr) return vertex2(0.0f, 0.0f);
  const ccV3F_C4B_T2F_Quad& quad = m_pSprite->getQuad();
  const CCPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
  const CCPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
  return vertex2(min.x * (1.0f - alpha.x) + max.x * alpha.x, min.y * (1.0f - alpha.y) + max.y * alpha.y);
}

// The index is not checked, so the array must already hold that record. Colours are left
// untouched; updateColor fills them.
void CCProgressTimer::writeVertex(int index, const CCPoint& alpha) {
  m_pVertexData[index].texCoords = textureCoordFromAlphaPoint(alpha);
  m_pVertexData[index].vertices = vertexFromAlphaPoint(alpha);
}

// Each corner is a bit pair, x in the higher bit and y in the lower. Forward, index 0 reads bits 1
// and 0 of 0x4B (01001011), giving (1, 1), and index 1 reads bits 3 and 2, giving (1, 0). In
// reverse, index 0 reads bits 7 and 6, giving (0, 1).
CCPoint CCProgressTimer::boundaryTexCoord(int index) const {
  if (index < 0 || index >= kCornerCount) return CCPointZero;
  if (m_bReverseDirection)
    return CCPoint(float((kCornerBits >> (7 - 2 * index)) & 1), float((kCornerBits >> (6 - 2 * index)) & 1));
  return CCPoint(float((kCornerBits >> (2 * index + 1)) & 1), float((kCornerBits >> (2 * index)) & 1));
}

void CCProgressTimer::updateProgress() {
  switch (m_eType) {
    case kCCProgressTimerTypeRadial:
      updateRadial();
      break;
    case kCCProgressTimerTypeBar:
      updateBar();
      break;
  }
}

// Builds a triangle fan: the midpoint, top-mid, the corners already passed, then the point where a
// ray at the current angle meets the border. At 25 percent, forward, with the midpoint at (0.5,
// 0.5), the ray points right and hits edge 1 at (1, 0.5). The index is then 1 and the 4 records
// are the midpoint, (0.5, 1), the corner (1, 1) and the hit.
void CCProgressTimer::updateRadial() {
  if (m_pSprite == nullptr) return;
  const float alpha = m_fPercentage / 100.0f;
  // Positive angles turn counter-clockwise, so the forward direction uses the remainder: 25
  // percent clockwise is 270 degrees the other way.
  const float angle = kTwoPi * (m_bReverseDirection ? alpha : 1.0f - alpha);
  const CCPoint topMid(m_tMidpoint.x, 1.0f);
  const CCPoint percentagePoint = ccpRotateByAngle(topMid, m_tMidpoint, angle);

  int index = 0;
  CCPoint hit = topMid;
  // At both ends the ray points at top-mid, so an intersection could not tell empty from full.
  // Index 4 gives a fan through all four corners (7 records), index 0 one without area (3
  // records).
  if (alpha == 1.0f) {
    index = kCornerCount;
  } else if (alpha != 0.0f) {
    float minT = FLT_MAX;
    // The top edge is split at top-mid: edge 0 ends there and edge 4 starts there.
    for (int i = 0; i <= kCornerCount; ++i) {
      CCPoint edgeA = boundaryTexCoord(i % kCornerCount);
      CCPoint edgeB = boundaryTexCoord((i + kCornerCount - 1) % kCornerCount);
      if (i == 0) edgeB = ccpLerp(edgeA, edgeB, 1.0f - m_tMidpoint.x);
      if (i == kCornerCount) edgeA = ccpLerp(edgeA, edgeB, 1.0f - m_tMidpoint.x);
      float s = 0.0f, t = 0.0f;
      if (!ccpLineIntersect(edgeA, edgeB, m_tMidpoint, percentagePoint, &s, &t)) continue;
      // Both parts of the top edge lie on one line, so only s tells which was hit. Whole edges go
      // without this test: from inside the square the ray meets their extensions no sooner than
      // the real border, and the smallest t wins.
      if ((i == 0 || i == kCornerCount) && !(s >= 0.0f && s <= 1.0f)) continue;
      // A negative t lies behind the midpoint, on the side the ray points away from.
      if (t >= 0.0f && t < minT) {
        minT = t;
        index = i;
      }
    }
    hit = ccpAdd(m_tMidpoint, ccpMult(ccpSub(percentagePoint, m_tMidpoint), minT));
  }

  const int count = index + 3;
  if (count != m_nVertexDataCount || m_pVertexData == nullptr) {
    const bool sameShape = count == m_nVertexDataCount;
    if (!sameShape) freeVertexData();
    if (m_pVertexData == nullptr && !allocateVertexData(count)) return;
    // The fixed vertices survive while the count stays; freshly made data of
    // the same count gets them too, so nothing is drawn from zeroed records.
    writeVertex(0, m_tMidpoint);
    writeVertex(1, topMid);
    for (int i = 0; i < index; ++i) writeVertex(i + 2, boundaryTexCoord(i));
  }
  updateColor();
  writeVertex(m_nVertexDataCount - 1, hit);
}

void CCProgressTimer::updateBar() {
  if (m_pSprite == nullptr) return;
  const float alpha = m_fPercentage / 100.0f;
  // Half the bar's size on each axis. A change rate of 1 scales the axis with the percentage, and
  // 0 keeps it full: at 30 percent with rate (1, 0) this is (0.15, 0.5).
  const CCPoint offset = ccpMult(CCPoint((1.0f - m_tBarChangeRate.x) + alpha * m_tBarChangeRate.x,
                                         (1.0f - m_tBarChangeRate.y) + alpha * m_tBarChangeRate.y),
                                 0.5f);
  CCPoint min = ccpSub(m_tMidpoint, offset);
  CCPoint max = ccpAdd(m_tMidpoint, offset);
  // A bar that sticks out is shifted back, not cut, so it keeps its size. In the same example with
  // the midpoint at (0, 0.5), x runs from -0.15 to 0.15 and becomes 0 to 0.3, so the bar grows
  // from the left edge.
  if (min.x < 0.0f) {
    max.x += -min.x;
    min.x = 0.0f;
  }
  if (max.x > 1.0f) {
    min.x -= max.x - 1.0f;
    max.x = 1.0f;
  }
  if (min.y < 0.0f) {
    max.y += -min.y;
    min.y = 0.0f;
  }
  if (max.y > 1.0f) {
    min.y -= max.y - 1.0f;
    max.y = 1.0f;
  }

  // setReverseDirection changes the shape without dropping the records, so
  // records of the other shape are dropped here: the bar is 4 records, its
  // outside 8.
  const int count = m_bReverseDirection ? 8 : 4;
  if (m_nVertexDataCount != count) freeVertexData();
  int first = 0;
  if (!m_bReverseDirection) {
    if (m_pVertexData == nullptr && !allocateVertexData(count)) return;
  } else {
    if (m_pVertexData == nullptr) {
      if (!allocateVertexData(count)) return;
      writeVertex(0, CCPoint(0.0f, 1.0f));
      writeVertex(1, CCPoint(0.0f, 0.0f));
      writeVertex(6, CCPoint(1.0f, 1.0f));
      writeVertex(7, CCPoint(1.0f, 0.0f));
    }
    // Records 2 to 5 are the bar's own corners; with the fixed records 0, 1, 6 and 7 they make one
    // strip to its left and one to its right.
    first = 2;
  }
  writeVertex(first + 0, CCPoint(min.x, max.y));
  writeVertex(first + 1, CCPoint(min.x, min.y));
  writeVertex(first + 2, CCPoint(max.x, max.y));
  writeVertex(first + 3, CCPoint(max.x, min.y));
  updateColor();
}

void CCProgressTimer::updateColor() {
  if (m_pSprite == nullptr || m_pVertexData == nullptr) return;
  // The quad's top-left colour serves for every record, so the shape has one flat colour.
  const ccColor4B color = m_pSprite->getQuad().tl.colors;
  for (int i = 0; i < m_nVertexDataCount; ++i) m_pVertexData[i].colors = color;
}

void CCProgressTimer::draw() {
  if (m_pVertexData == nullptr || m_pSprite == nullptr || m_pShaderProgram == nullptr) return;
  // Any other type is only stored: it has no shape.
  if (m_eType != kCCProgressTimerTypeRadial && m_eType != kCCProgressTimerTypeBar) return;
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();

  const ccBlendFunc blend = m_pSprite->getBlendFunc();
  ccGLCacheBlendFunc(blend.src, blend.dst);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
  CCTexture2D* texture = m_pSprite->getTexture();
  ccGLCacheBindTexture2D(texture != nullptr ? texture->getName() : 0);

  const GLsizei stride = sizeof(ccV2F_C4B_T2F);
  // The attribute pointers are addresses in this array, which OpenGL reads during glDrawArrays
  // when no array buffer is bound, so the records must outlive the draw calls.
  const char* base = reinterpret_cast<const char*>(m_pVertexData);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV2F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV2F_C4B_T2F, texCoords));
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV2F_C4B_T2F, colors));

  if (m_eType == kCCProgressTimerTypeRadial) {
    glDrawArrays(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);
    CC_INCREMENT_GL_DRAWS(1);
  } else if (m_nVertexDataCount < 8) {
    // The records decide, not the flag: setReverseDirection alone changes no
    // records, and the shape built last stays until the percentage changes.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount);
    CC_INCREMENT_GL_DRAWS(1);
  } else {
    // Two calls of 4 records each, because a single strip of 8 would also cover the bar between
    // them.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount / 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 4, m_nVertexDataCount / 2);
    CC_INCREMENT_GL_DRAWS(2);
  }
}

}  // namespace cocos2d
