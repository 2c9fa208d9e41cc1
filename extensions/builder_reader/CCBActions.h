#pragma once

#include <string>

#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {
class CCSpriteFrame;
}

namespace cocos2d::extension {

// Sets a sprite frame on its target, which must be a sprite (others are left alone).
class CCBSetSpriteFrame : public CCActionInstant {
 public:
  ~CCBSetSpriteFrame() override;
  static CCBSetSpriteFrame* create(CCSpriteFrame* spriteFrame);
  bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* zone) override;

 private:
  CCSpriteFrame* m_pSpriteFrame = nullptr;
};

// Plays a sound file once, never looping; the three numbers travel with it unused.
class CCBSoundEffect : public CCActionInstant {
 public:
  static CCBSoundEffect* actionWithSoundFile(const std::string& file, float pitch, float pan, float gain);
  bool initWithSoundFile(const std::string& file, float pitch, float pan, float gain);
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* zone) override;

 private:
  std::string m_sSoundFile;
  float m_fPitch = 1.0f;
  float m_fPan = 0.0f;
  float m_fGain = 1.0f;
};

// Turns from the target's rotation on start by (destination - start), never
// wrapped into +-180 degrees. The axis is picked by the subclasses.
class CCBRotateTo : public CCActionInterval {
 public:
  static CCBRotateTo* create(float duration, float angle);
  bool initWithDuration(float duration, float angle);
  void startWithTarget(CCNode* target) override;
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* zone) override;

 protected:
  virtual float currentAngle(CCNode* target) const;
  virtual void setAngle(CCNode* target, float angle) const;
  virtual CCBRotateTo* makeEmpty() const { return new CCBRotateTo(); }

  float m_fStartAngle = 0.0f;
  float m_fDstAngle = 0.0f;
  float m_fDiffAngle = 0.0f;
};

class CCBRotateXTo : public CCBRotateTo {
 public:
  static CCBRotateXTo* create(float duration, float angle);

 protected:
  float currentAngle(CCNode* target) const override;
  void setAngle(CCNode* target, float angle) const override;
  CCBRotateTo* makeEmpty() const override { return new CCBRotateXTo(); }
};

class CCBRotateYTo : public CCBRotateTo {
 public:
  static CCBRotateYTo* create(float duration, float angle);

 protected:
  float currentAngle(CCNode* target) const override;
  void setAngle(CCNode* target, float angle) const override;
  CCBRotateTo* makeEmpty() const override { return new CCBRotateYTo(); }
};

// Drives the inner action to its end on the first tick and holds it there.
class CCBEaseInstant : public CCActionEase {
 public:
  static CCBEaseInstant* create(CCActionInterval* action);
  void update(float time) override;
  CCObject* copyWithZone(CCCopyZone* zone) override;
};

}  // namespace cocos2d::extension
