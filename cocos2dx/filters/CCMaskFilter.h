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
  // The mask is the image file of that name.
  static CCMaskFilter* create(CCString* maskImageFile);
  // The mask is the sprite frame of that name.
  static CCMaskFilter* createWithSpriteFrameName(CCString* maskFrameName);

  CCMaskFilter() = default;
  ~CCMaskFilter() override;

  // Retains the name, so the caller need not keep it alive.
  void setParameter(CCString* maskName);
  // True: the name is a sprite frame's; false: an image file's.
  void setIsSpriteFrame(bool isSpriteFrame) { m_isSpriteFrame = isSpriteFrame; }
  bool isSpriteFrame() const { return m_isSpriteFrame; }
  CCString* getMaskName() const { return m_pMaskName; }

  // Leaves the sprite unchanged (with a log line) when the mask cannot be made.
  void initSprite(CCFilteredSprite* sprite) override;

 protected:
  CCString* m_pMaskName = nullptr;  // retained
  bool m_isSpriteFrame = false;
};

}  // namespace cocos2d
