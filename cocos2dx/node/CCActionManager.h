#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCAction;
class CCNode;
class CCSet;
struct ActionTable;

// Keeps the running actions of every node that has any and steps them once
// per frame, as the scheduler's update at the system priority. Actions may
// add or remove actions (their own included) and free other records while
// they are stepped.
class CCActionManager : public CCObject {
 public:
  CCActionManager();
  ~CCActionManager() override;

  // Retains the action and, while it has actions, the target; a new record
  // takes `paused`, an existing one keeps its state. Adding an action the
  // target already runs would step it twice per frame.
  void addAction(CCAction* pAction, CCNode* pTarget, bool paused);
  // None of the removals stops the action: only completion does.
  void removeAllActions();
  void removeAllActionsFromTarget(CCObject* pTarget);
  void removeAction(CCAction* pAction);
  void removeActionByTag(int tag, CCObject* pTarget);
  CCAction* getActionByTag(int tag, CCObject* pTarget);
  unsigned int numberOfRunningActionsInTarget(CCObject* pTarget);

  void pauseTarget(CCObject* pTarget);
  void resumeTarget(CCObject* pTarget);
  // The targets that were running, now paused (autoreleased).
  CCSet* pauseAllRunningActions();
  void resumeTargets(CCSet* targetsToResume);

  void update(float dt) override;

 private:
  void removeActionAtIndex(unsigned int index, unsigned int record);
  void deleteRecord(unsigned int record);
  void compactIfSparse();
  void sayTargetsHeldByTheirActionsAlone();

  ActionTable* m_pTable;
  // The record whose actions update is stepping, or kNoRecord.
  unsigned int m_uCurrentTarget;
  bool m_bCurrentTargetSalvaged = false;
};

}  // namespace cocos2d
