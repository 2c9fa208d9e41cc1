#pragma once

#include <vector>

#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

class CCAnimation;
class CCSprite;
class CCSpriteFrame;

// Interval actions that change how a node looks: visibility, opacity, colour
// and the frame a sprite shows. Byte values are the float results truncated
// toward zero, of which the low eight bits are used.

// Visible in the second half of each of its blinks; stopping puts back the
// visibility the node had at the start.
class CCBlink : public CCActionInterval {
 public:
  static CCBlink* create(float duration, unsigned int uBlinks);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, unsigned int uBlinks);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float time) override;
  CCActionInterval* reverse() override;

 protected:
  unsigned int m_nTimes = 0;
  bool m_bOriginalState = false;
};

class CCFadeIn : public CCActionInterval {
 public:
  static CCFadeIn* create(float d);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

class CCFadeOut : public CCActionInterval {
 public:
  static CCFadeOut* create(float d);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

class CCFadeTo : public CCActionInterval {
 public:
  static CCFadeTo* create(float duration, GLubyte opacity);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLubyte opacity);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  GLubyte m_toOpacity = 0;
  GLubyte m_fromOpacity = 0;
};

class CCTintTo : public CCActionInterval {
 public:
  static CCTintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  ccColor3B m_to = {0, 0, 0};
  ccColor3B m_from = {0, 0, 0};
};

// Channels wrap in eight bits: the sum is not clamped.
class CCTintBy : public CCActionInterval {
 public:
  static CCTintBy* create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  CCActionInterval* reverse() override;

 protected:
  GLshort m_deltaR = 0;
  GLshort m_deltaG = 0;
  GLshort m_deltaB = 0;
  GLshort m_fromR = 0;
  GLshort m_fromG = 0;
  GLshort m_fromB = 0;
};

// Plays an animation's frames on a sprite, loop after loop. Frame times are
// fixed when the action is made: frames added to the animation later are
// never shown. On a target that is not a sprite it only lets its time pass.
class CCAnimate : public CCActionInterval {
 public:
  ~CCAnimate() override;
  // Null (logged) without an animation.
  static CCAnimate* create(CCAnimation* pAnimation);
  bool initWithAnimation(CCAnimation* pAnimation);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  // Puts back the sprite's frame from the start when the animation restores it.
  void stop() override;
  void update(float t) override;
  // The copied frames last to first, with the same loops.
  CCActionInterval* reverse() override;

  virtual CCAnimation* getAnimation();
  virtual void setAnimation(CCAnimation* pAnimation);

 protected:
  CCAnimation* m_pAnimation = nullptr;
  // The start of each frame as a fraction of one loop.
  std::vector<float> m_splitTimes;
  int m_nNextFrame = 0;
  CCSpriteFrame* m_pOrigFrame = nullptr;
  unsigned int m_uExecutedLoops = 0;
  // The target while it is a sprite.
  CCSprite* m_pSprite = nullptr;
  // A repeated animate on another kind of node logs only its first start.
  bool m_bReportedNotSprite = false;
};

}  // namespace cocos2d
