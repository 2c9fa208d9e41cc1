#pragma once

#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {

class CCArray;

// Composite actions drive their inner actions through update (progress 0
// to 1), never through step, so inner interval actions follow the
// composite's own progress. Only CCRepeatForever steps its inner action.
// A sequence or spawn made from a list nests one level per member; their
// operations walk the levels without a nested call each (ActionChain.h).

// The empty filler paired with a lone action by the sequence and spawn creators.
class ExtraAction : public CCFiniteTimeAction {
 public:
  static ExtraAction* create();
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  ExtraAction* reverse() override;
  void update(float time) override;
  void step(float dt) override;
};

class CCSequence : public CCActionInterval, public CCPartHolder {
 public:
  ~CCSequence() override;
  static CCSequence* createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);
  // Null-terminated; null when the first is null.
  static CCSequence* create(CCFiniteTimeAction* pAction1, ...);
  // Null for an empty array.
  static CCSequence* create(CCArray* arrayOfActions);
  bool initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float t) override;
  CCActionInterval* reverse() override;

 protected:
  friend class ActionChain;

  CCHeldPart<CCFiniteTimeAction> m_pActions[2]{{this, "first action"}, {this, "second action"}};
  float m_split = 0.0f;
  int m_last = -1;
};

class CCRepeat : public CCActionInterval, public CCPartHolder {
 public:
  ~CCRepeat() override;
  static CCRepeat* create(CCFiniteTimeAction* pAction, unsigned int times);
  bool initWithAction(CCFiniteTimeAction* pAction, unsigned int times);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float dt) override;
  bool isDone() override;
  CCActionInterval* reverse() override;

  CCFiniteTimeAction* getInnerAction() { return m_pInnerAction; }
  void setInnerAction(CCFiniteTimeAction* pAction);
  unsigned int getTimes() const { return m_uTimes; }

 protected:
  unsigned int m_uTimes = 0;
  unsigned int m_uTotal = 0;
  float m_fNextDt = 0.0f;
  bool m_bActionInstant = false;
  CCHeldPart<CCFiniteTimeAction> m_pInnerAction{this, "inner action"};
};

// Never done: only removal ends it. Its inner action is restarted whenever
// it finishes, carrying the time past its end into the next run.
class CCRepeatForever : public CCActionInterval, public CCPartHolder {
 public:
  ~CCRepeatForever() override;
  static CCRepeatForever* create(CCActionInterval* pAction);
  bool initWithAction(CCActionInterval* pAction);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void step(float dt) override;
  bool isDone() override;
  void update(float time) override;
  void stop() override;
  CCActionInterval* reverse() override;

  CCActionInterval* getInnerAction() { return m_pInnerAction; }
  void setInnerAction(CCActionInterval* pAction);

 protected:
  CCHeldPart<CCActionInterval> m_pInnerAction{this, "inner action"};
};

class CCSpawn : public CCActionInterval, public CCPartHolder {
 public:
  ~CCSpawn() override;
  static CCSpawn* createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);
  static CCSpawn* create(CCFiniteTimeAction* pAction1, ...);
  static CCSpawn* create(CCArray* arrayOfActions);
  bool initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float time) override;
  CCActionInterval* reverse() override;

 protected:
  friend class ActionChain;

  CCHeldPart<CCFiniteTimeAction> m_pOne{this, "first action"};
  CCHeldPart<CCFiniteTimeAction> m_pTwo{this, "second action"};
};

class CCDelayTime : public CCActionInterval {
 public:
  static CCDelayTime* create(float d);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

class CCReverseTime : public CCActionInterval, public CCPartHolder {
 public:
  ~CCReverseTime() override;
  static CCReverseTime* create(CCFiniteTimeAction* pAction);
  bool initWithAction(CCFiniteTimeAction* pAction);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float time) override;
  CCActionInterval* reverse() override;

 protected:
  CCHeldPart<CCFiniteTimeAction> m_pOther{this, "reversed action"};
};

// Runs its inner action on the forced target instead of the node it was run on.
class CCTargetedAction : public CCActionInterval, public CCPartHolder {
 public:
  ~CCTargetedAction() override;
  static CCTargetedAction* create(CCNode* pTarget, CCFiniteTimeAction* pAction);
  bool initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float time) override;
  CCActionInterval* reverse() override;

  virtual CCNode* getForcedTarget() { return m_pForcedTarget; }
  virtual void setForcedTarget(CCNode* pTarget);

 protected:
  CCHeldPart<CCFiniteTimeAction> m_pAction{this, "inner action"};
  CCHeldPart<CCNode> m_pForcedTarget{this, "forced target"};
};

}  // namespace cocos2d
