#include "cocos2dx/node/CCActionManager.h"

#include <uthash.h>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// One per target with actions. The hash handle also keeps insertion order,
// which is the stepping order.
struct ActionTargetRecord {
  ccObjectArray* actions = nullptr;  // retains its actions; null before the first
  CCObject* target = nullptr;        // retained while the record exists; the key
  unsigned int actionIndex = 0;      // the action being stepped
  CCAction* currentAction = nullptr;
  // The current action was removed during its own step and holds one extra
  // reference until that step returns.
  bool currentActionSalvaged = false;
  bool paused = false;
  UT_hash_handle hh;
};

namespace {

ActionTargetRecord* findRecord(ActionTargetRecord* table, const CCObject* target) {
  ActionTargetRecord* found = nullptr;
  HASH_FIND_PTR(table, &target, found);
  return found;
}

CCAction* actionAt(const ActionTargetRecord* record, unsigned int index) {
  return static_cast<CCAction*>(record->actions->items[index]);
}

}  // namespace

CCActionManager::CCActionManager() = default;

CCActionManager::~CCActionManager() { removeAllActions(); }

void CCActionManager::deleteRecord(ActionTargetRecord* record) {
  if (record->actions != nullptr) ccObjectArrayFree(&record->actions);
  HASH_DEL(m_pTargets, record);
  CCObject* target = record->target;
  delete record;
  // Last: releasing the target may run its destructor, which may call back in.
  target->release();
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused) {
  if (pAction == nullptr || pTarget == nullptr) {
    CCLog("CCActionManager::addAction: the %s is null", pAction == nullptr ? "action" : "target");
    return;
  }

  const CCObject* key = pTarget;
  ActionTargetRecord* record = findRecord(m_pTargets, key);
  if (record == nullptr) {
    record = new ActionTargetRecord();
    record->paused = paused;
    record->target = pTarget;
    pTarget->retain();
    HASH_ADD_PTR(m_pTargets, target, record);
  }
  if (record->actions == nullptr) record->actions = ccObjectArrayNew(4);
  ccObjectArrayAppendObjectWithResize(record->actions, pAction);
  pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions() {
  ActionTargetRecord* record = m_pTargets;
  while (record != nullptr) {
    ActionTargetRecord* next = static_cast<ActionTargetRecord*>(record->hh.next);
    removeAllActionsFromTarget(record->target);
    record = next;
  }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget) {
  if (pTarget == nullptr) return;
  ActionTargetRecord* record = findRecord(m_pTargets, pTarget);
  if (record == nullptr) return;

  if (record->actions != nullptr && record->currentAction != nullptr && !record->currentActionSalvaged &&
      ccObjectArrayContainsObject(record->actions, record->currentAction)) {
    record->currentAction->retain();
    record->currentActionSalvaged = true;
  }
  if (record->actions != nullptr) ccObjectArrayRemoveAllObjects(record->actions);
  if (m_pCurrentTarget == record) {
    m_bCurrentTargetSalvaged = true;
  } else {
    deleteRecord(record);
  }
}

void CCActionManager::removeAction(CCAction* pAction) {
  if (pAction == nullptr) return;
  ActionTargetRecord* record = findRecord(m_pTargets, pAction->getStartTarget());
  if (record == nullptr || record->actions == nullptr) return;
  const unsigned int index = ccObjectArrayGetIndexOfObject(record->actions, pAction);
  if (index != CC_INVALID_INDEX) removeActionAtIndex(index, record);
}

void CCActionManager::removeActionAtIndex(unsigned int index, ActionTargetRecord* record) {
  CCAction* action = actionAt(record, index);
  if (action == record->currentAction && !record->currentActionSalvaged) {
    action->retain();
    record->currentActionSalvaged = true;
  }
  ccObjectArrayRemoveObjectAtIndex(record->actions, index, true);

  // The stepping loop continues with the action that moved into the freed
  // place; an index of 0 wraps and the loop's increment brings it back.
  if (record->actionIndex >= index) --record->actionIndex;

  if (record->actions->count == 0) {
    if (m_pCurrentTarget == record) {
      m_bCurrentTargetSalvaged = true;
    } else {
      deleteRecord(record);
    }
  }
}

void CCActionManager::removeActionByTag(int tag, CCObject* pTarget) {
  if (pTarget == nullptr) return;
  ActionTargetRecord* record = findRecord(m_pTargets, pTarget);
  if (record == nullptr || record->actions == nullptr) return;
  const unsigned int count = record->actions->count;
  for (unsigned int i = 0; i < count; ++i) {
    CCAction* action = actionAt(record, i);
    if (action->getTag() == tag && action->getStartTarget() == pTarget) {
      removeActionAtIndex(i, record);
      return;
    }
  }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* pTarget) {
  if (pTarget == nullptr) return nullptr;
  ActionTargetRecord* record = findRecord(m_pTargets, pTarget);
  if (record == nullptr || record->actions == nullptr) return nullptr;
  const unsigned int count = record->actions->count;
  for (unsigned int i = 0; i < count; ++i) {
    CCAction* action = actionAt(record, i);
    if (action->getTag() == tag) return action;
  }
  return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget) {
  if (pTarget == nullptr) return 0;
  ActionTargetRecord* record = findRecord(m_pTargets, pTarget);
  if (record == nullptr || record->actions == nullptr) return 0;
  return record->actions->count;
}

void CCActionManager::pauseTarget(CCObject* pTarget) {
  if (ActionTargetRecord* record = findRecord(m_pTargets, pTarget)) record->paused = true;
}

void CCActionManager::resumeTarget(CCObject* pTarget) {
  if (ActionTargetRecord* record = findRecord(m_pTargets, pTarget)) record->paused = false;
}

CCSet* CCActionManager::pauseAllRunningActions() {
  CCSet* paused = CCSet::create();
  for (ActionTargetRecord* record = m_pTargets; record != nullptr;
       record = static_cast<ActionTargetRecord*>(record->hh.next)) {
    if (!record->paused) {
      record->paused = true;
      paused->addObject(record->target);
    }
  }
  return paused;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume) {
  if (targetsToResume == nullptr) return;
  for (CCObject* target : *targetsToResume) resumeTarget(target);
}

// The records, their action arrays and actions lie all over the heap; with
// thousands of targets the walk waits on memory, so the next record's data is
// asked for while this one is stepped (a hint only: nothing is read early).
namespace {

void prefetchRecord(const ActionTargetRecord* record) {
  if (record == nullptr) return;
  __builtin_prefetch(record->hh.next);
  if (record->actions != nullptr && record->actions->count > 0) __builtin_prefetch(record->actions->items[0]);
}

}  // namespace

void CCActionManager::update(float dt) {
  ActionTargetRecord* record = m_pTargets;
  while (record != nullptr) {
    prefetchRecord(static_cast<ActionTargetRecord*>(record->hh.next));
    m_pCurrentTarget = record;
    m_bCurrentTargetSalvaged = false;

    if (!record->paused && record->actions != nullptr) {
      // The count is re-read after every action: a step may add or remove actions.
      for (record->actionIndex = 0; record->actionIndex < record->actions->count; ++record->actionIndex) {
        CCAction* action = actionAt(record, record->actionIndex);
        record->currentAction = action;
        if (action == nullptr) continue;

        record->currentActionSalvaged = false;
        action->step(dt);

        if (record->currentActionSalvaged) {
          // Removed during its own step: drop the reference that kept it alive.
          record->currentAction->release();
        } else if (action->isDone()) {
          action->stop();
          // Cleared first, so that the removal does not salvage it.
          record->currentAction = nullptr;
          // Found by identity in this record, even if the action was started
          // on another node meanwhile.
          const unsigned int index = ccObjectArrayGetIndexOfObject(record->actions, action);
          if (index != CC_INVALID_INDEX) removeActionAtIndex(index, record);
        }
        record->currentAction = nullptr;
      }
    }

    ActionTargetRecord* next = static_cast<ActionTargetRecord*>(record->hh.next);
    if (m_bCurrentTargetSalvaged && (record->actions == nullptr || record->actions->count == 0)) {
      // Not the current record any more while its target may be destroyed.
      m_pCurrentTarget = nullptr;
      deleteRecord(record);
    }
    record = next;
  }
  m_pCurrentTarget = nullptr;
}

}  // namespace cocos2d
