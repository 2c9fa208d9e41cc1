/*
 * Builds animations out of sprite frames, each wrapped in a frame object that adds a length in
 * delay units and optional user info. An animation keeps its frames in a retained array next to a
 * running total of their units, from which the duration comes. Both init methods reset that total
 * and install a new array, and the add methods then append to it through appendFrame. Unusable
 * input is logged and left out, and the rest still goes in.
 */
#include "cocos2dx/sprite/CCAnimation.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// The new value is retained before the old one is released, because the old one may hold the last
// other reference to it. Setting the same object again changes no count.
template <typename Member>
void assignRetained(Member*& member, Member* value) {
  if (member == value) return;
  CC_SAFE_RETAIN(value);
  CC_SAFE_RELEASE(member);
  member = value;
}

}  // namespace

CCAnimationFrame::~CCAnimationFrame() {
  CC_SAFE_RELEASE(m_pSpriteFrame);
  CC_SAFE_RELEASE(m_pUserInfo);
}

bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo) {
  setSpriteFrame(spriteFrame);
  setDelayUnits(delayUnits);
  setUserInfo(userInfo);
  return true;
}

// A zone that already carries an object is filled in place, which lets a subclass allocate its own
// type and reuse this method; otherwise a new frame is made.
CCObject* CCAnimationFrame::copyWithZone(CCCopyZone* pZone) {
  CCAnimationFrame* copy = nullptr;
  if (pZone != nullptr && pZone->m_pCopyObject != nullptr) {
    copy = static_cast<CCAnimationFrame*>(pZone->m_pCopyObject);
  } else {
    copy = new CCAnimationFrame();
  }
  CCSpriteFrame* spriteFrame = nullptr;
  if (m_pSpriteFrame != nullptr) {
    // copy() hands over a reference. The autorelease gives it up later, and the setter takes the
    // reference that the new frame keeps.
    spriteFrame = static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy());
    spriteFrame->autorelease();
  }
  CCDictionary* userInfo = nullptr;
  if (m_pUserInfo != nullptr) {
    userInfo = static_cast<CCDictionary*>(m_pUserInfo->copy());
    userInfo->autorelease();
  }
  copy->initWithSpriteFrame(spriteFrame, m_fDelayUnits, userInfo);
  return copy;
}

CCSpriteFrame* CCAnimationFrame::getSpriteFrame() { return m_pSpriteFrame; }

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* spriteFrame) { assignRetained(m_pSpriteFrame, spriteFrame); }

float CCAnimationFrame::getDelayUnits() { return m_fDelayUnits; }

void CCAnimationFrame::setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }

CCDictionary* CCAnimationFrame::getUserInfo() { return m_pUserInfo; }

void CCAnimationFrame::setUserInfo(CCDictionary* userInfo) { assignRetained(m_pUserInfo, userInfo); }

CCAnimation::~CCAnimation() { CC_SAFE_RELEASE(m_pFrames); }

CCAnimation* CCAnimation::create() {
  CCAnimation* animation = new CCAnimation();
  animation->init();
  animation->autorelease();
  return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* arrayOfSpriteFrames, float delay) {
  CCAnimation* animation = new CCAnimation();
  animation->initWithSpriteFrames(arrayOfSpriteFrames, delay);
  animation->autorelease();
  return animation;
}

CCAnimation* CCAnimation::create(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops) {
  CCAnimation* animation = new CCAnimation();
  animation->initWithAnimationFrames(arrayOfAnimationFrames, delayPerUnit, loops);
  animation->autorelease();
  return animation;
}

// The null array is walked as an empty one, which leaves an empty frame array in place.
bool CCAnimation::init() { return initWithSpriteFrames(nullptr, 0.0f); }

bool CCAnimation::initWithSpriteFrames(CCArray* pFrames, float delay) {
  m_uLoops = 1;
  m_fDelayPerUnit = delay;
  m_fTotalDelayUnits = 0.0f;
  // The array must be in place and the total at 0 before the loop, since appendFrame adds to both.
  setFrames(CCArray::create());
  CCObject* object = nullptr;
  unsigned int index = 0;
  CCARRAY_FOREACH(pFrames, object) {
    CCSpriteFrame* spriteFrame = dynamic_cast<CCSpriteFrame*>(object);
    if (spriteFrame != nullptr) {
      appendFrame(spriteFrame);
    } else {
      ccSayOnceHere("CCAnimation: element %u of the sprite frames is not a sprite frame; left out", index);
    }
    // Elements left out are counted too, so the logged index is the position in the given array.
    // The number is not part of the cause: with bad elements at 1 and 3, only the line about 1 is
    // logged.
    ++index;
  }
  return true;
}

// Frames of 1, 2 and 0.5 units give a total of 3.5; at 0.1 seconds per unit getDuration returns
// 0.35. The total is summed only here, so changing a frame's delay units afterwards does not alter
// it.
bool CCAnimation::initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops) {
  m_fDelayPerUnit = delayPerUnit;
  m_uLoops = loops;
  m_fTotalDelayUnits = 0.0f;
  CCArray* frames =
      CCArray::createWithCapacity(arrayOfAnimationFrames != nullptr ? arrayOfAnimationFrames->count() : 1);
  CCObject* object = nullptr;
  unsigned int index = 0;
  CCARRAY_FOREACH(arrayOfAnimationFrames, object) {
    CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(object);
    if (frame != nullptr) {
      frames->addObject(frame);
      m_fTotalDelayUnits += frame->getDelayUnits();
    } else {
      ccSayOnceHere("CCAnimation: element %u of the animation frames is not an animation frame; left out", index);
    }
    ++index;
  }
  // Installed only after the loop, so an animation can be given its own frame array: the new array
  // already retains the frames when the old one is released.
  setFrames(frames);
  return true;
}

CCObject* CCAnimation::copyWithZone(CCCopyZone* pZone) {
  CCAnimation* copy = nullptr;
  if (pZone != nullptr && pZone->m_pCopyObject != nullptr) {
    copy = static_cast<CCAnimation*>(pZone->m_pCopyObject);
  } else {
    copy = new CCAnimation();
  }
  // The total is summed afresh from the frames and not taken over from this animation. The restore
  // flag is no argument of the init method, so it is copied separately.
  copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
  copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
  return copy;
}

void CCAnimation::appendFrame(CCSpriteFrame* spriteFrame) {
  CCAnimationFrame* frame = new CCAnimationFrame();
  frame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
  // The array is null on an animation that was constructed without an init call, or after
  // setFrames was given null.
  if (m_pFrames == nullptr) setFrames(CCArray::create());
  m_pFrames->addObject(frame);
  // The array took its own reference in addObject, so this drops the one from new and leaves the
  // array as the owner.
  frame->release();
  m_fTotalDelayUnits += 1.0f;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* pFrame) {
  if (pFrame == nullptr) {
    ccSayOnceOf(this, "addSpriteFrame was given no sprite frame");
    return;
  }
  appendFrame(pFrame);
}

void CCAnimation::addSpriteFrameWithFileName(const char* pszFileName) {
  CCTexture2D* texture = pszFileName != nullptr ? CCTextureCache::sharedTextureCache()->addImage(pszFileName) : nullptr;
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (pszFileName == nullptr || *pszFileName == '\0')
      ccSayOnceOf(this, "addSpriteFrameWithFileName: no image file is named; no frame is added");
    return;
  }
  // The rectangle starts at 0, 0 and spans the texture's content size, so the frame shows the
  // whole image.
  const CCSize size = texture->getContentSize();
  appendFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size.width, size.height)));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect) {
  if (pobTexture == nullptr) {
    ccSayOnceOf(this, "addSpriteFrameWithTexture was given no texture");
    return;
  }
  appendFrame(CCSpriteFrame::createWithTexture(pobTexture, rect));
}

float CCAnimation::getTotalDelayUnits() { return m_fTotalDelayUnits; }

float CCAnimation::getDelayPerUnit() { return m_fDelayPerUnit; }

void CCAnimation::setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }

// The loop count is not multiplied in, and a change of the delay per unit shows at the next call.
float CCAnimation::getDuration() { return m_fTotalDelayUnits * m_fDelayPerUnit; }

CCArray* CCAnimation::getFrames() { return m_pFrames; }

void CCAnimation::setFrames(CCArray* frames) { assignRetained(m_pFrames, frames); }

bool CCAnimation::getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }

void CCAnimation::setRestoreOriginalFrame(bool restoreOriginalFrame) { m_bRestoreOriginalFrame = restoreOriginalFrame; }

unsigned int CCAnimation::getLoops() { return m_uLoops; }

void CCAnimation::setLoops(unsigned int loops) { m_uLoops = loops; }

}  // namespace cocos2d
