#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"
#include "cocos2dx/node/WeakNode.h"

namespace cocos2d {

class CCNode;
class CCActionInterval;

// Changes one node over time: started on a target, stepped once per frame
// until isDone, then stopped. Neither target is retained. The target reads
// null once its node is gone, so nothing that still holds the action
// (another node's record, a wrapper) reaches a freed node through it.
class CCAction : public CCObject {
 public:
  CCAction();
  ~CCAction() override;
  static CCAction* create();

  CCObject* copyWithZone(CCCopyZone* pZone) override;

  virtual bool isDone();
  virtual void startWithTarget(CCNode* pTarget);
  // Clears the target but keeps the start target, by which the action
  // manager still finds a stopped action.
  virtual void stop();
  virtual void step(float dt);

  CCNode* getTarget() { return m_pTarget; }
  void setTarget(CCNode* pTarget) { m_pTarget = pTarget; }
  // The start target is only compared (the action manager finds a record
  // by it), never followed: it may name a node that is gone.
  CCNode* getOriginalTarget() { return m_pOriginalTarget; }
  void setOriginalTarget(CCNode* pTarget) { m_pOriginalTarget = pTarget; }
  CCNode* getStartTarget() { return m_pOriginalTarget; }
  void setStartTarget(CCNode* pTarget) { m_pOriginalTarget = pTarget; }
  int getTag() const { return m_nTag; }
  void setTag(int nTag) { m_nTag = nTag; }
  // The node it moves went, and it was not started since: the action
  // manager drops it from a record instead of stepping it.
  bool isTargetGone() const { return m_pTarget.lost(); }

 protected:
  WeakNode m_pTarget;
  CCNode* m_pOriginalTarget = nullptr;
  int m_nTag = -1;
};

// An action with a duration; abstract.
class CCFiniteTimeAction : public CCAction {
 public:
  CCFiniteTimeAction() = default;
  ~CCFiniteTimeAction() override = default;

  float getDuration() const { return m_fDuration; }
  void setDuration(float duration) { m_fDuration = duration; }

  // A new autoreleased action that plays this one backwards, or null.
  virtual CCFiniteTimeAction* reverse();

 protected:
  float m_fDuration = 0.0f;
};

// Runs an interval action at `speed` times its rate.
class CCSpeed : public CCAction, public CCPartHolder {
 public:
  CCSpeed() = default;
  ~CCSpeed() override;
  static CCSpeed* create(CCActionInterval* pAction, float fSpeed);
  bool initWithAction(CCActionInterval* pAction, float fSpeed);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() override;
  // A speed around the inner action's reverse, or null.
  virtual CCSpeed* reverse();

  float getSpeed() const { return m_fSpeed; }
  void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }
  CCActionInterval* getInnerAction() { return m_pInnerAction; }
  void setInnerAction(CCActionInterval* pAction);

 protected:
  float m_fSpeed = 0.0f;
  CCHeldPart<CCActionInterval> m_pInnerAction{this, "inner action"};
};

// Moves its target (typically a layer) so that the followed node stays in
// the middle of the window, optionally held inside a world boundary.
class CCFollow : public CCAction, public CCPartHolder {
 public:
  CCFollow() = default;
  ~CCFollow() override;
  // The zero rectangle means no boundary.
  static CCFollow* create(CCNode* pFollowedNode, const CCRect& rect = CCRect());
  bool initWithTarget(CCNode* pFollowedNode, const CCRect& rect = CCRect());

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void step(float dt) override;
  bool isDone() override;
  void stop() override;

  bool isBoundarySet() const { return m_bBoundarySet; }
  void setBoudarySet(bool bValue) { m_bBoundarySet = bValue; }
  CCNode* getFollowedNode() { return m_pobFollowedNode; }

 protected:
  CCHeldPart<CCNode> m_pobFollowedNode{this, "followed node"};
  bool m_bBoundarySet = false;
  bool m_bBoundaryFullyCovered = false;
  CCPoint m_obHalfScreenSize;
  CCPoint m_obFullScreenSize;
  float m_fLeftBoundary = 0.0f;
  float m_fRightBoundary = 0.0f;
  float m_fTopBoundary = 0.0f;
  float m_fBottomBoundary = 0.0f;
  // Whether this run has stepped: a followed node that is not running at the
  // first step ends the follow at once, which is said.
  bool m_bStepped = false;
  // Where the script started a follow of a node that was not running then:
  // its line, said at the first step, names it.
  std::string m_startPlace;
};

}  // namespace cocos2d
