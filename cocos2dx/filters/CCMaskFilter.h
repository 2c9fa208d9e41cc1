#pragma once

#include "cocos2dx/filters/CCFilter.h"

namespace cocos2d {

class CCString;

// Masks the sprite's own image by the alpha of a mask image, once, when the
// filter is attached: the sprite gets a new texture holding its image with
// the colour multiplied by the mask's alpha and the mask's alpha kept. It has
// no program, so the sprite keeps its shader.
class CCMaskFilter : public CCFilter {
 public:
  // The names read backwards, and scripts pass them that way: `create` takes
  // a sprite frame's name and `createWithSpriteFrameName` an image file's.
  // A name of which only the other kind exists takes that one.
  static CCMaskFilter* create(CCString* maskFrameName);
  static CCMaskFilter* createWithSpriteFrameName(CCString* maskImageFile);

  CCMaskFilter() = default;
  ~CCMaskFilter() override;

  // Retains the name, so the caller need not keep it alive.
  void setParameter(CCString* maskName);
  // Set, the flag makes the name an image file's; clear, a sprite frame's
  // (`createWithSpriteFrameName` sets it, `create` leaves it clear).
  void setIsSpriteFrame(bool isSpriteFrame) { m_isSpriteFrame = isSpriteFrame; }
  bool isSpriteFrame() const { return m_isSpriteFrame; }
  CCString* getMaskName() const { return m_pMaskName; }

  // Leaves the sprite unchanged (with a log line) when the mask cannot be made.
  void initSprite(CCFilteredSprite* sprite) override;

 protected:
  CCString* m_pMaskName = nullptr;  // retained
  bool m_isSpriteFrame = false;     // set: an image file
};

}  // namespace cocos2d
