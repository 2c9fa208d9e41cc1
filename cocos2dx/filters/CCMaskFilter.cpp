#include "cocos2dx/filters/CCMaskFilter.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/FilterRendering.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

CCMaskFilter* CCMaskFilter::create(CCString* maskImageFile) {
  CCMaskFilter* filter = new CCMaskFilter();
  filter->setParameter(maskImageFile);
  filter->autorelease();
  return filter;
}

CCMaskFilter* CCMaskFilter::createWithSpriteFrameName(CCString* maskFrameName) {
  CCMaskFilter* filter = create(maskFrameName);
  filter->setIsSpriteFrame(true);
  return filter;
}

CCMaskFilter::~CCMaskFilter() { CC_SAFE_RELEASE(m_pMaskName); }

void CCMaskFilter::setParameter(CCString* maskName) {
  CC_SAFE_RETAIN(maskName);
  CC_SAFE_RELEASE(m_pMaskName);
  m_pMaskName = maskName;
}

void CCMaskFilter::initSprite(CCFilteredSprite* sprite) {
  if (sprite == nullptr || sprite->getTexture() == nullptr) return;
  if (m_pMaskName == nullptr) {
    CCLog("CCMaskFilter: no mask name");
    return;
  }
  const char* name = m_pMaskName->getCString();
  CCSprite* mask = m_isSpriteFrame ? CCSprite::createWithSpriteFrameName(name) : CCSprite::create(name);
  if (mask == nullptr) {
    CCLog("CCMaskFilter: no mask %s \"%s\"", m_isSpriteFrame ? "sprite frame" : "image", name);
    return;
  }

  // The content is the sprite's own image as it shows it now.
  CCSprite* content = new CCSprite();
  if (!content->initWithTexture(sprite->getTexture(), sprite->getTextureRect(), sprite->isTextureRectRotated())) {
    content->release();
    return;
  }
  content->autorelease();

  const CCSize size = content->getContentSize();
  CCRenderTexture* target = CCRenderTexture::create(ccTruncatedInt(size.width), ccTruncatedInt(size.height));
  if (target == nullptr) {
    CCLog("CCMaskFilter: the sprite's image (%g x %g) cannot be masked", static_cast<double>(size.width),
          static_cast<double>(size.height));
    return;
  }

  for (CCSprite* layer : {mask, content}) {
    layer->setAnchorPoint(CCPointZero);
    layer->setPosition(CCPointZero);
  }
  mask->setBlendFunc({GL_ONE, GL_ZERO});
  content->setBlendFunc({GL_DST_ALPHA, GL_ZERO});

  target->beginWithClear(0, 0, 0, 0);
  mask->visit();
  content->visit();
  target->endToLua();

  CCTexture2D* masked = autoreleasedTextureOf(target);
  if (masked == nullptr) return;
  sprite->setTexture(masked);
  // The new texture holds just the image, unrotated, at its origin; a trimmed
  // frame keeps its untrimmed size.
  sprite->setTextureRect(CCRect(0, 0, size.width, size.height), false, sprite->getContentSize());
}

}  // namespace cocos2d
