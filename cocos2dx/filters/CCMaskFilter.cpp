#include "cocos2dx/filters/CCMaskFilter.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/FilterRendering.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

namespace {

CCSprite* maskFromFrame(const char* name) {
  CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
  return frame != nullptr ? CCSprite::createWithSpriteFrame(frame) : nullptr;
}

// Asked first whether the file is there, so that a name meant for the other
// kind is not logged as a failed load.
CCSprite* maskFromFile(const char* name) {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  if (!files->isFileExist(files->fullPathForFilename(name))) return nullptr;
  return CCSprite::create(name);
}

}  // namespace

CCMaskFilter* CCMaskFilter::create(CCString* maskFrameName) {
  CCMaskFilter* filter = new CCMaskFilter();
  filter->setParameter(maskFrameName);
  filter->autorelease();
  return filter;
}

CCMaskFilter* CCMaskFilter::createWithSpriteFrameName(CCString* maskImageFile) {
  CCMaskFilter* filter = create(maskImageFile);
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
    ccSayOnceOf(this, "no mask name");
    return;
  }
  const char* name = m_pMaskName->getCString();
  CCSprite* mask = m_isSpriteFrame ? maskFromFile(name) : maskFromFrame(name);
  if (mask == nullptr) mask = m_isSpriteFrame ? maskFromFrame(name) : maskFromFile(name);
  if (mask == nullptr) {
    ccSayOnceOf(this, "no sprite frame or image file %s for the mask", ccQuoted(name).c_str());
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
    ccSayOnceOf(this, "the sprite's image (%g x %g) cannot be masked", static_cast<double>(size.width),
                static_cast<double>(size.height));
    return;
  }

  for (CCSprite* layer : {mask, content}) {
    layer->setAnchorPoint(CCPointZero);
    layer->setPosition(CCPointZero);
  }
  mask->setBlendFunc({GL_ONE, GL_ZERO});
  content->setBlendFunc({GL_DST_ALPHA, GL_ZERO});

  // A new target begins transparent: where the mask is not, the image is clear.
  target->begin();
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
