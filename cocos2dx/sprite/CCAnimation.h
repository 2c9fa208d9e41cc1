#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCArray;
class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

// One frame of an animation: a sprite frame shown for a number of delay units.
class CCAnimationFrame : public CCObject {
 public:
  CCAnimationFrame() = default;
  ~CCAnimationFrame() override;
  bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);

  // A new frame (owned by the caller) with copies of the sprite frame and the user info.
  CCObject* copyWithZone(CCCopyZone* pZone) override;

  virtual CCSpriteFrame* getSpriteFrame();
  virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);
  virtual float getDelayUnits();
  virtual void setDelayUnits(float delayUnits);
  // The "notification" dictionary of the frame in the animation file, or null.
  virtual CCDictionary* getUserInfo();
  virtual void setUserInfo(CCDictionary* userInfo);

 private:
  CCSpriteFrame* m_pSpriteFrame = nullptr;
  float m_fDelayUnits = 0.0f;
  CCDictionary* m_pUserInfo = nullptr;
};

// Sprite frames with their delay units, seconds per unit and a loop count,
// played on a sprite by CCAnimate.
class CCAnimation : public CCObject {
 public:
  // No frames, loops 1, no delay.
  static CCAnimation* create();
  // Every sprite frame lasts one unit; loops 1.
  static CCAnimation* createWithSpriteFrames(CCArray* arrayOfSpriteFrames, float delay = 0.0f);
  static CCAnimation* create(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops = 1);

  CCAnimation() = default;
  ~CCAnimation() override;
  bool init();
  // Elements that are not sprite frames are left out (logged).
  bool initWithSpriteFrames(CCArray* pFrames, float delay);
  // A new array holding the same frame objects; elements that are not
  // animation frames are left out (logged).
  bool initWithAnimationFrames(CCArray* arrayOfAnimationFrames, float delayPerUnit, unsigned int loops);

  // A new animation (owned by the caller) sharing this one's frame objects.
  CCObject* copyWithZone(CCCopyZone* pZone) override;

  // Each appends a frame of one delay unit.
  void addSpriteFrame(CCSpriteFrame* pFrame);
  // The whole image; nothing is added (logged) when it cannot be loaded.
  void addSpriteFrameWithFileName(const char* pszFileName);
  void addSpriteFrameWithTexture(CCTexture2D* pobTexture, const CCRect& rect);

  virtual float getTotalDelayUnits();
  virtual float getDelayPerUnit();
  virtual void setDelayPerUnit(float delayPerUnit);
  // Total delay units × delay per unit: one loop, in seconds.
  virtual float getDuration();
  virtual CCArray* getFrames();
  // Keeps the total delay units as they are.
  virtual void setFrames(CCArray* frames);
  virtual bool getRestoreOriginalFrame();
  virtual void setRestoreOriginalFrame(bool restoreOriginalFrame);
  virtual unsigned int getLoops();
  virtual void setLoops(unsigned int loops);

 private:
  void appendFrame(CCSpriteFrame* spriteFrame);

  float m_fTotalDelayUnits = 0.0f;
  float m_fDelayPerUnit = 0.0f;
  CCArray* m_pFrames = nullptr;
  bool m_bRestoreOriginalFrame = false;
  unsigned int m_uLoops = 0;
};

}  // namespace cocos2d
