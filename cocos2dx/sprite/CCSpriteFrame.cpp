/*
 * Stores a packed texture rectangle in points and in pixels, and supplies its texture on request.
 * The create functions allocate a frame, run one init and autorelease it. Inits given a rectangle
 * in points scale it to pixels and pass it to the pixel inits, which choose the texture source and
 * then write all the geometry through setPixelValues. After an init a frame has a retained texture
 * or a file name; a frame can also carry both, and then the texture wins.
 */
#include "cocos2dx/sprite/CCSpriteFrame.h"

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Read at each conversion and not stored, so a frame made before the factor changes keeps its
// values until they are set again.
float contentScale() { return directorContentScaleFactor(); }

CCRect scaled(const CCRect& rect, float factor) {
  return CCRect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor, rect.size.height * factor);
}

CCPoint scaled(const CCPoint& point, float factor) { return CCPoint(point.x * factor, point.y * factor); }

CCSize scaled(const CCSize& size, float factor) { return CCSize(size.width * factor, size.height * factor); }

// The init's result is not looked at: every init here returns true. The pool takes over the
// reference from new, so a caller that keeps the frame must retain it.
template <typename Init>
CCSpriteFrame* createWith(Init init) {
  CCSpriteFrame* frame = new CCSpriteFrame();
  init(frame);
  frame->autorelease();
  return frame;
}

}  // namespace

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect) {
  return createWith([&](CCSpriteFrame* frame) { frame->initWithTextureFile(filename, rect); });
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
  return createWith([&](CCSpriteFrame* frame) { frame->initWithTexture(texture, rect); });
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                                     const CCSize& originalSize) {
  return createWith(
      [&](CCSpriteFrame* frame) { frame->initWithTextureFile(filename, rect, rotated, offset, originalSize); });
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                                const CCPoint& offset, const CCSize& originalSize) {
  return createWith(
      [&](CCSpriteFrame* frame) { frame->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

CCSpriteFrame::~CCSpriteFrame() { CC_SAFE_RELEASE(m_pobTexture); }

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
  // At a scale factor of 2 a rect of 30 x 40 at (10, 20) becomes 60 x 80 at (20, 40), and its
  // pixel size doubles as the original size: nothing was trimmed.
  CCRect rectInPixels = scaled(rect, contentScale());
  return initWithTexture(texture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTextureFile(const char* filename, const CCRect& rect) {
  CCRect rectInPixels = scaled(rect, contentScale());
  return initWithTextureFile(filename, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated,
                                    const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
  setTexture(texture);
  // Without a file name getTexture cannot fall back on the texture cache, so a frame given a null
  // texture returns null.
  m_strTextureFilename.clear();
  setPixelValues(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
  return true;
}

bool CCSpriteFrame::initWithTextureFile(const char* filename, const CCRect& rectInPixels, bool rotated,
                                        const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels) {
  // A texture left from an earlier init would hide the new file name, as getTexture prefers it.
  CC_SAFE_RELEASE_NULL(m_pobTexture);
  m_strTextureFilename = filename != nullptr ? filename : "";
  setPixelValues(rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
  return true;
}

void CCSpriteFrame::setPixelValues(const CCRect& rectInPixels, bool rotated, const CCPoint& offsetInPixels,
                                   const CCSize& originalSizeInPixels) {
  // Pixels are the source here: with a factor of 2, an offset of 6 pixels is stored as 3 points.
  const float toPoints = 1.0f / contentScale();
  m_obRectInPixels = rectInPixels;
  m_obRect = scaled(rectInPixels, toPoints);
  m_obOffsetInPixels = offsetInPixels;
  m_obOffset = scaled(offsetInPixels, toPoints);
  m_obOriginalSizeInPixels = originalSizeInPixels;
  m_obOriginalSize = scaled(originalSizeInPixels, toPoints);
  m_bRotated = rotated;
}

CCObject* CCSpriteFrame::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  CCSpriteFrame* copy = new CCSpriteFrame();
  // This init drops the texture, so setTexture has to come after it. It derives the copy's point
  // values from the pixel values at the current scale factor.
  copy->initWithTextureFile(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                            m_obOriginalSizeInPixels);
  copy->setTexture(m_pobTexture);
  return copy;
}

// Leaves the original size and the rotation as they are.
void CCSpriteFrame::setRect(const CCRect& rect) {
  m_obRect = rect;
  m_obRectInPixels = scaled(rect, contentScale());
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels) {
  m_obRectInPixels = rectInPixels;
  m_obRect = scaled(rectInPixels, 1.0f / contentScale());
}

void CCSpriteFrame::setOffset(const CCPoint& offset) {
  m_obOffset = offset;
  m_obOffsetInPixels = scaled(offset, contentScale());
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels) {
  m_obOffsetInPixels = offsetInPixels;
  m_obOffset = scaled(offsetInPixels, 1.0f / contentScale());
}

CCTexture2D* CCSpriteFrame::getTexture() {
  if (m_pobTexture != nullptr) return m_pobTexture;
  if (!m_strTextureFilename.empty()) {
    return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
  }
  return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
  if (m_pobTexture == texture) return;
  // Retained before the old one is released, so the new texture stays alive even if the old one
  // held the last reference to it. The file name is kept.
  CC_SAFE_RETAIN(texture);
  CC_SAFE_RELEASE(m_pobTexture);
  m_pobTexture = texture;
}

}  // namespace cocos2d
