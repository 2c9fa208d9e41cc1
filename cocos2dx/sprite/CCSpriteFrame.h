#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCTexture2D;

// One rectangle of a texture and how it was packed: stored rotated by 90
// degrees or not, and the trimmed rectangle's offset from the centre of the
// untrimmed original size. Every value is kept in points and in pixels
// (pixels = points x the director's content scale factor); the rect and offset
// setters keep both in step.
class CCSpriteFrame : public CCObject {
 public:
  // Rect in points; not rotated, no offset, original size = the rect's size.
  static CCSpriteFrame* create(const char* filename, const CCRect& rect);
  static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect);
  // Every value in pixels.
  static CCSpriteFrame* create(const char* filename, const CCRect& rect, bool rotated, const CCPoint& offset,
                               const CCSize& originalSize);
  static CCSpriteFrame* createWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated, const CCPoint& offset,
                                          const CCSize& originalSize);

  CCSpriteFrame() = default;
  ~CCSpriteFrame() override;

  bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
  bool initWithTextureFile(const char* filename, const CCRect& rect);
  bool initWithTexture(CCTexture2D* texture, const CCRect& rectInPixels, bool rotated, const CCPoint& offsetInPixels,
                       const CCSize& originalSizeInPixels);
  bool initWithTextureFile(const char* filename, const CCRect& rectInPixels, bool rotated,
                           const CCPoint& offsetInPixels, const CCSize& originalSizeInPixels);

  // Same file name, pixel values, rotation and texture; owned by the caller.
  CCObject* copyWithZone(CCCopyZone* zone) override;

  const CCRect& getRect() const { return m_obRect; }
  void setRect(const CCRect& rect);
  const CCRect& getRectInPixels() const { return m_obRectInPixels; }
  void setRectInPixels(const CCRect& rectInPixels);
  bool isRotated() const { return m_bRotated; }
  void setRotated(bool rotated) { m_bRotated = rotated; }
  const CCPoint& getOffset() const { return m_obOffset; }
  void setOffset(const CCPoint& offset);
  const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
  void setOffsetInPixels(const CCPoint& offsetInPixels);
  // The two original-size setters set only their own field.
  const CCSize& getOriginalSize() const { return m_obOriginalSize; }
  void setOriginalSize(const CCSize& size) { m_obOriginalSize = size; }
  const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
  void setOriginalSizeInPixels(const CCSize& size) { m_obOriginalSizeInPixels = size; }

  // The texture; for a frame made from a file name, the texture cache's
  // texture of that file, looked up (or loaded) at every call and not kept.
  CCTexture2D* getTexture();
  void setTexture(CCTexture2D* texture);
  const std::string& getTextureFilename() const { return m_strTextureFilename; }

 private:
  void setPixelValues(const CCRect& rectInPixels, bool rotated, const CCPoint& offsetInPixels,
                      const CCSize& originalSizeInPixels);

  CCPoint m_obOffset;
  CCSize m_obOriginalSize;
  CCRect m_obRectInPixels;
  bool m_bRotated = false;
  CCRect m_obRect;
  CCPoint m_obOffsetInPixels;
  CCSize m_obOriginalSizeInPixels;
  CCTexture2D* m_pobTexture = nullptr;
  std::string m_strTextureFilename;
};

}  // namespace cocos2d
