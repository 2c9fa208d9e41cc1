/*
 * Holds the ribbon in parallel arrays indexed by point, oldest first, with two strip vertices a
 * point. setPosition only records the head; update then fades and compacts the points, may append
 * the head and refreshes the texture coordinates, and draw sends the arrays to GL as one triangle
 * strip. These steps share m_uNuPoints, the count in use, so the arrays must be changed together.
 */
#include "cocos2dx/streak/CCMotionStreak.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/CCVertex.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Passing the texture on as its own type lets overload resolution pick the path or the CCTexture2D
// initWithFade.
template <typename Texture>
CCMotionStreak* createStreak(float fade, float minSeg, float stroke, const ccColor3B& color, Texture texture) {
  CCMotionStreak* streak = new CCMotionStreak();
  if (!streak->initWithFade(fade, minSeg, stroke, color, texture)) {
    streak->release();
    return nullptr;
  }
  streak->autorelease();
  return streak;
}

}  // namespace

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       const char* path) {
  return createStreak(fade, minSeg, stroke, color, path);
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       CCTexture2D* texture) {
  return createStreak(fade, minSeg, stroke, color, texture);
}

CCMotionStreak::~CCMotionStreak() {
  CC_SAFE_RELEASE(m_pTexture);
  freeArrays();
}

// Nulling the pointers lets this run again, from a second initWithFade or the destructor, since
// delete[] of null does nothing.
void CCMotionStreak::freeArrays() {
  delete[] m_pPointState;
  delete[] m_pPointVertexes;
  delete[] m_pVertices;
  delete[] m_pColorPointer;
  delete[] m_pTexCoords;
  m_pPointState = nullptr;
  m_pPointVertexes = nullptr;
  m_pVertices = nullptr;
  m_pColorPointer = nullptr;
  m_pTexCoords = nullptr;
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path) {
  if (path == nullptr) {
    ccSayOnceHere("CCMotionStreak: no texture file is named; no streak is made");
    return false;
  }
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(path);
  return initWithFade(fade, minSeg, stroke, color, texture);
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture) {
  // The slot count comes from the fade: a negative, huge or NaN fade would ask
  // for a wrapped or unbounded allocation.
  if (!(fade > 0.0f && fade <= kMaxFadeSeconds)) {
    ccSayOnceHere("CCMotionStreak: fade %g s is outside (0, %g]; no streak is made", static_cast<double>(fade),
                  static_cast<double>(kMaxFadeSeconds));
    return false;
  }

  // The base version is called by name because the override would move the head and mark the
  // starting position as given.
  CCNode::setPosition(CCPointZero);
  setAnchorPoint(CCPointZero);
  ignoreAnchorPointForPosition(true);
  m_bStartingPositionInitialized = false;
  m_tPositionR = CCPointZero;
  m_bFastMode = true;

  if (minSeg == -1.0f) minSeg = stroke / 5.0f;
  // Kept squared to compare with squared distances: stroke 10 and minSeg -1 give a segment of 2
  // and a stored 4.
  m_fMinSeg = minSeg * minSeg;
  m_fStroke = stroke;
  m_fFadeDelta = 1.0f / fade;

  freeArrays();
  // One slot for each update at 60 a second during a point's life, plus two: a fade of 0.5 s gives
  // 32 slots.
  m_uMaxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.0f) + 2);
  m_uNuPoints = 0;
  m_uPreviousNuPoints = 0;
  m_pPointState = new float[m_uMaxPoints]();
  m_pPointVertexes = new CCPoint[m_uMaxPoints];
  m_pVertices = new ccVertex2F[m_uMaxPoints * 2]();
  m_pTexCoords = new ccTex2F[m_uMaxPoints * 2]();
  m_pColorPointer = new GLubyte[m_uMaxPoints * 8]();

  m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  setTexture(texture);
  setColor(color);
  scheduleUpdate();
  return true;
}

void CCMotionStreak::setPosition(const CCPoint& position) {
  m_bStartingPositionInitialized = true;
  m_tPositionR = position;
}

void CCMotionStreak::tintWithColor(const ccColor3B& color) {
  setColor(color);
  // Counts vertices, two a point and four bytes each: three points run i from 0 to 5, and the
  // fourth byte, the alpha, is skipped.
  for (unsigned int i = 0; i < m_uNuPoints * 2; ++i) {
    m_pColorPointer[i * 4] = color.r;
    m_pColorPointer[i * 4 + 1] = color.g;
    m_pColorPointer[i * 4 + 2] = color.b;
  }
}

// The storage and the head position stay, so the next update can start again with a point at the
// head.
void CCMotionStreak::reset() { m_uNuPoints = 0; }

void CCMotionStreak::setTexture(CCTexture2D* texture) {
  if (texture == m_pTexture) return;
  CC_SAFE_RETAIN(texture);
  CC_SAFE_RELEASE(m_pTexture);
  m_pTexture = texture;
}

void CCMotionStreak::setOpacity(GLubyte opacity) { (void)opacity; }

void CCMotionStreak::setOpacityModifyRGB(bool value) { (void)value; }

void CCMotionStreak::update(float delta) {
  if (!m_bStartingPositionInitialized) return;
  // Fading goes first: it frees slots for this update's append, and a new point keeps its full
  // state until the next update.
  fadePoints(delta);

  bool append = false;
  // Keeps the index appendHead writes to inside the arrays; when they are full, the head waits
  // until a point dies.
  if (m_uNuPoints < m_uMaxPoints) {
    if (m_uNuPoints == 0) {
      append = true;
    } else {
      const float toLast = ccpDistanceSQ(m_pPointVertexes[m_uNuPoints - 1], m_tPositionR);
      append = !(toLast < m_fMinSeg);
      // The head must also be clear of the point before last, so that turning back does not pile
      // up points. With a stored 4, the squared distances must reach 4 to the last point and 8 to
      // the one before.
      if (append && m_uNuPoints > 1) {
        const float toBeforeLast = ccpDistanceSQ(m_pPointVertexes[m_uNuPoints - 2], m_tPositionR);
        append = !(toBeforeLast < m_fMinSeg * 2.0f);
      }
    }
  }
  if (append) appendHead();

  if (!m_bFastMode) ccLineToPolygonVertices(m_pPointVertexes, m_fStroke, m_pVertices, 0, m_uNuPoints);

  // The coordinates depend on the count alone, so an unchanged count needs no rewrite even when
  // points have shifted. Four points get 0, 0.25, 0.5 and 0.75, oldest to newest.
  if (m_uNuPoints != 0 && m_uPreviousNuPoints != m_uNuPoints) {
    const float step = 1.0f / static_cast<float>(m_uNuPoints);
    for (unsigned int i = 0; i < m_uNuPoints; ++i) {
      m_pTexCoords[i * 2] = tex2(0, step * static_cast<float>(i));
      m_pTexCoords[i * 2 + 1] = tex2(1, step * static_cast<float>(i));
    }
    m_uPreviousNuPoints = m_uNuPoints;
  }
}

void CCMotionStreak::fadePoints(float delta) {
  const float fade = delta * m_fFadeDelta;
  unsigned int removed = 0;
  for (unsigned int i = 0; i < m_uNuPoints; ++i) {
    m_pPointState[i] -= fade;
    if (m_pPointState[i] <= 0.0f) {
      ++removed;
      continue;
    }
    // Survivors close the gaps in place: when point 0 dies, point 1 moves to slot 0. The slot is
    // at or before i, so no unread point is overwritten.
    const unsigned int slot = i - removed;
    if (removed > 0) {
      m_pPointState[slot] = m_pPointState[i];
      m_pPointVertexes[slot] = m_pPointVertexes[i];
      m_pVertices[slot * 2] = m_pVertices[i * 2];
      m_pVertices[slot * 2 + 1] = m_pVertices[i * 2 + 1];
      for (unsigned int channel = 0; channel < 3; ++channel) {
        m_pColorPointer[slot * 8 + channel] = m_pColorPointer[i * 8 + channel];
        m_pColorPointer[slot * 8 + 4 + channel] = m_pColorPointer[i * 8 + 4 + channel];
      }
    }
    // Alpha is derived afresh from the state for both strip vertices, which is why the copy above
    // moves only three channels.
    const GLubyte alpha = static_cast<GLubyte>(ccTruncatedInt(m_pPointState[slot] * 255.0f));
    m_pColorPointer[slot * 8 + 3] = alpha;
    m_pColorPointer[slot * 8 + 7] = alpha;
  }
  m_uNuPoints -= removed;
}

void CCMotionStreak::appendHead() {
  const unsigned int index = m_uNuPoints;
  m_pPointVertexes[index] = m_tPositionR;
  m_pPointState[index] = 1.0f;
  const ccColor3B& color = getDisplayedColor();
  for (unsigned int vertex = 0; vertex < 2; ++vertex) {
    GLubyte* rgba = m_pColorPointer + index * 8 + vertex * 4;
    rgba[0] = color.r;
    rgba[1] = color.g;
    rgba[2] = color.b;
    rgba[3] = 255;
  }
  // In fast mode older vertices are left as they are. A lone first point has no line to follow, so
  // its vertices are made together with the second point's.
  if (index > 0 && m_bFastMode) {
    if (index > 1) {
      ccLineToPolygonVertices(m_pPointVertexes, m_fStroke, m_pVertices, index, 1);
    } else {
      ccLineToPolygonVertices(m_pPointVertexes, m_fStroke, m_pVertices, 0, 2);
    }
  }
  ++m_uNuPoints;
}

void CCMotionStreak::draw() {
  if (m_uNuPoints <= 1 || m_pShaderProgram == nullptr) return;
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
  ccGLCacheBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
  ccGLCacheBindTexture2D(m_pTexture != nullptr ? m_pTexture->getName() : 0);

  // These point to client memory, so no array buffer may be bound here: GL would read the pointers
  // as offsets.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pVertices);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoords);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_pColorPointer);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_uNuPoints * 2));
  CC_INCREMENT_GL_DRAWS(1);
}

}  // namespace cocos2d
