#include "cocos2dx/node/CCActionManager.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccPrefetch.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr unsigned int kNoRecord = ~0u;
constexpr unsigned int kInlineActions = 2;
// Records stepped while the first action of this many records ahead is fetched.
constexpr unsigned int kPrefetchDistance = 4;
// Enough of a node for its position and transform flags.
constexpr std::size_t kTargetBytesToPrefetch = sizeof(CCNode);
constexpr std::size_t kInnerActionBytesToPrefetch = 256;

}  // namespace

// One per target with actions. Records lie side by side in the table, and a
// target's first actions inside its record, so a frame walks memory in order.
struct ActionTargetRecord {
  CCObject* target = nullptr;    // retained while the record lives; null marks a freed record
  CCAction** spilled = nullptr;  // the actions once they outgrow the record
  unsigned int count = 0;
  unsigned int capacity = kInlineActions;
  unsigned int actionIndex = 0;  // the action being stepped
  // The current action was removed during its own step and holds one extra
  // reference until that step returns.
  bool currentActionSalvaged = false;
  bool paused = false;
  CCAction* currentAction = nullptr;
  CCAction* inlineActions[kInlineActions] = {};

  CCAction** actions() { return spilled != nullptr ? spilled : inlineActions; }

  unsigned int indexOf(const CCAction* action) {
    CCAction** list = actions();
    for (unsigned int i = 0; i < count; ++i) {
      if (list[i] == action) return i;
    }
    return kNoRecord;
  }
};

// Records in the order their targets were first seen (the stepping order). A
// freed record stays as a hole until no walk is running and holes are many,
// so indices hold during every walk and removal.
struct ActionTable {
  std::vector<ActionTargetRecord> records;
  std::unordered_map<const CCObject*, unsigned int> recordOf;
  unsigned int holes = 0;
  unsigned int walks = 0;  // walks and removals in progress: no compaction while any runs
  // Targets whose actions have not run since their record was made paused
  // (a node given actions before it is added), with the script's place of
  // their first action.
  std::unordered_map<const CCObject*, std::string> waiting;

  unsigned int find(const CCObject* target) const {
    if (target == nullptr) return kNoRecord;
    auto found = recordOf.find(target);
    return found == recordOf.end() ? kNoRecord : found->second;
  }
};

namespace {

// Keeps the record indices still while callbacks (steps, releases) run.
class WalkGuard {
 public:
  explicit WalkGuard(ActionTable& table) : m_table(table) { ++m_table.walks; }
  ~WalkGuard() { --m_table.walks; }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

 private:
  ActionTable& m_table;
};

void appendAction(ActionTargetRecord& record, CCAction* action) {
  if (record.count == record.capacity) {
    const unsigned int capacity = record.capacity * 2;
    auto* grown = new CCAction*[capacity];
    std::memcpy(grown, record.actions(), sizeof(CCAction*) * record.count);
    delete[] record.spilled;
    record.spilled = grown;
    record.capacity = capacity;
  }
  action->retain();
  record.actions()[record.count++] = action;
}

}  // namespace

CCActionManager::CCActionManager() : m_pTable(new ActionTable()), m_uCurrentTarget(kNoRecord) {}

CCActionManager::~CCActionManager() {
  removeAllActions();
  delete m_pTable;
}

void CCActionManager::deleteRecord(unsigned int index) {
  ActionTargetRecord& record = m_pTable->records[index];
  CCObject* target = record.target;
  delete[] record.spilled;
  m_pTable->recordOf.erase(target);
  if (!m_pTable->waiting.empty()) m_pTable->waiting.erase(target);
  record = ActionTargetRecord();
  ++m_pTable->holes;
  // Last: releasing the target may run its destructor, which may call back in.
  target->release();
}

void CCActionManager::compactIfSparse() {
  ActionTable& table = *m_pTable;
  if (table.walks > 0 || table.holes == 0 || table.holes * 4 < table.records.size()) return;
  unsigned int kept = 0;
  for (unsigned int i = 0; i < table.records.size(); ++i) {
    if (table.records[i].target == nullptr) continue;
    if (kept != i) {
      table.records[kept] = table.records[i];
      table.recordOf[table.records[kept].target] = kept;
    }
    ++kept;
  }
  table.records.resize(kept);
  table.holes = 0;
}

void CCActionManager::addAction(CCAction* pAction, CCNode* pTarget, bool paused) {
  if (pAction == nullptr || pTarget == nullptr) {
    ccSayOnceHere("CCActionManager::addAction: the %s is null (the %s is %s); nothing runs",
                  pAction == nullptr ? "action" : "target", pAction == nullptr ? "target" : "action",
                  ccNameOf(pAction == nullptr ? static_cast<CCObject*>(pTarget) : pAction).c_str());
    return;
  }

  ActionTable& table = *m_pTable;
  unsigned int index = table.find(pTarget);
  if (index == kNoRecord) {
    compactIfSparse();
    index = static_cast<unsigned int>(table.records.size());
    table.records.emplace_back();
    ActionTargetRecord& record = table.records.back();
    record.paused = paused;
    record.target = pTarget;
    pTarget->retain();
    table.recordOf.emplace(pTarget, index);
    if (paused) table.waiting.emplace(pTarget, ccScriptPlace());
  }
  appendAction(table.records[index], pAction);
  pAction->startWithTarget(pTarget);
}

void CCActionManager::removeAllActions() {
  ActionTable& table = *m_pTable;
  WalkGuard walking(table);
  for (unsigned int i = 0; i < table.records.size(); ++i) {
    if (CCObject* target = table.records[i].target) removeAllActionsFromTarget(target);
  }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* pTarget) {
  ActionTable& table = *m_pTable;
  const unsigned int index = table.find(pTarget);
  if (index == kNoRecord) return;
  WalkGuard walking(table);

  ActionTargetRecord& record = table.records[index];
  if (record.currentAction != nullptr && !record.currentActionSalvaged &&
      record.indexOf(record.currentAction) != kNoRecord) {
    record.currentAction->retain();
    record.currentActionSalvaged = true;
  }
  // Each action leaves the record before its release, so a destructor that
  // calls back in sees only live actions.
  while (table.records[index].count > 0) {
    ActionTargetRecord& current = table.records[index];
    current.actions()[--current.count]->release();
  }
  if (table.records[index].target == nullptr) return;  // freed by a release meanwhile
  if (m_uCurrentTarget == index) {
    m_bCurrentTargetSalvaged = true;
  } else {
    deleteRecord(index);
  }
}

void CCActionManager::removeAction(CCAction* pAction) {
  if (pAction == nullptr) return;
  const unsigned int index = m_pTable->find(pAction->getStartTarget());
  if (index == kNoRecord) return;
  WalkGuard walking(*m_pTable);
  const unsigned int at = m_pTable->records[index].indexOf(pAction);
  if (at != kNoRecord) removeActionAtIndex(at, index);
}

void CCActionManager::removeActionAtIndex(unsigned int at, unsigned int index) {
  ActionTable& table = *m_pTable;
  ActionTargetRecord& record = table.records[index];
  CCAction** list = record.actions();
  CCAction* action = list[at];
  if (action == record.currentAction && !record.currentActionSalvaged) {
    action->retain();
    record.currentActionSalvaged = true;
  }
  --record.count;
  std::memmove(list + at, list + at + 1, sizeof(CCAction*) * (record.count - at));
  // The stepping loop continues with the action that moved into the freed
  // place; an index of 0 wraps and the loop's increment brings it back.
  if (record.actionIndex >= at) --record.actionIndex;
  action->release();

  const ActionTargetRecord& after = table.records[index];
  if (after.target != nullptr && after.count == 0) {
    if (m_uCurrentTarget == index) {
      m_bCurrentTargetSalvaged = true;
    } else {
      deleteRecord(index);
    }
  }
}

void CCActionManager::removeActionByTag(int tag, CCObject* pTarget) {
  const unsigned int index = m_pTable->find(pTarget);
  if (index == kNoRecord) return;
  WalkGuard walking(*m_pTable);
  ActionTargetRecord& record = m_pTable->records[index];
  CCAction** list = record.actions();
  for (unsigned int i = 0; i < record.count; ++i) {
    if (list[i]->getTag() == tag && list[i]->getStartTarget() == pTarget) {
      removeActionAtIndex(i, index);
      return;
    }
  }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* pTarget) {
  const unsigned int index = m_pTable->find(pTarget);
  if (index == kNoRecord) return nullptr;
  ActionTargetRecord& record = m_pTable->records[index];
  CCAction** list = record.actions();
  for (unsigned int i = 0; i < record.count; ++i) {
    if (list[i]->getTag() == tag) return list[i];
  }
  return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* pTarget) {
  const unsigned int index = m_pTable->find(pTarget);
  return index == kNoRecord ? 0 : m_pTable->records[index].count;
}

void CCActionManager::pauseTarget(CCObject* pTarget) {
  const unsigned int index = m_pTable->find(pTarget);
  if (index != kNoRecord) m_pTable->records[index].paused = true;
}

void CCActionManager::resumeTarget(CCObject* pTarget) {
  const unsigned int index = m_pTable->find(pTarget);
  if (index == kNoRecord) return;
  m_pTable->records[index].paused = false;
  if (!m_pTable->waiting.empty()) m_pTable->waiting.erase(pTarget);
}

// A node given actions and never added is held by its record alone once the
// frame that made it ends: it is kept, and its actions never run.
void CCActionManager::sayTargetsHeldByTheirActionsAlone() {
  ActionTable& table = *m_pTable;
  for (auto waiting = table.waiting.begin(); waiting != table.waiting.end();) {
    const CCObject* target = waiting->first;
    if (target->retainCount() != 1) {
      ++waiting;
      continue;
    }
    const unsigned int count = table.records[table.find(target)].count;
    const std::string place = waiting->second;
    waiting = table.waiting.erase(waiting);
    ccSayOnceAt(place.empty() ? ccNameOf(target) : place, "node held by its actions alone", [&] {
      return ccFormat(
          "%s: nothing holds it but its %u %s, which %s never run, as it has not been in the running scene since its "
          "first action was run%s%s: it is kept for ever, its actions waiting; add it to the scene, or stop its "
          "actions",
          ccNameOf(target).c_str(), count, count == 1 ? "action" : "actions", count == 1 ? "has" : "have",
          place.empty() ? "" : " at ", place.c_str());
    });
  }
}

CCSet* CCActionManager::pauseAllRunningActions() {
  CCSet* paused = CCSet::create();
  for (ActionTargetRecord& record : m_pTable->records) {
    if (record.target != nullptr && !record.paused) {
      record.paused = true;
      paused->addObject(record.target);
    }
  }
  return paused;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume) {
  if (targetsToResume == nullptr) return;
  for (CCObject* target : *targetsToResume) resumeTarget(target);
}

void CCActionManager::update(float dt) {
  ActionTable& table = *m_pTable;
  if (!table.waiting.empty()) sayTargetsHeldByTheirActionsAlone();
  {
    WalkGuard walking(table);
    // The size is re-read after every record: steps may add records, which
    // may also move the table, so records are reached by index only.
    for (unsigned int i = 0; i < table.records.size(); ++i) {
      if (i + kPrefetchDistance < table.records.size()) {
        ActionTargetRecord& ahead = table.records[i + kPrefetchDistance];
        if (ahead.count > 0) {
          // Inner actions are made just before the action that holds them
          // (a script builds them in one expression), so they usually lie
          // right below it.
          const char* first = reinterpret_cast<const char*>(ahead.actions()[0]);
          ccPrefetchBytes(first - kInnerActionBytesToPrefetch, kInnerActionBytesToPrefetch + 64);
          ccPrefetchBytes(ahead.target, kTargetBytesToPrefetch);
        }
      }
      if (table.records[i].target == nullptr) continue;
      m_uCurrentTarget = i;
      m_bCurrentTargetSalvaged = false;

      if (!table.records[i].paused) {
        for (table.records[i].actionIndex = 0; table.records[i].actionIndex < table.records[i].count;
             ++table.records[i].actionIndex) {
          ActionTargetRecord* record = &table.records[i];
          CCAction* action = record->actions()[record->actionIndex];
          if (action == nullptr) continue;
          if (action->isTargetGone()) {
            // Run on a node since gone: each record that holds it lets it go
            // at its next step, unstepped and unstopped, as a removal would.
            removeActionAtIndex(record->actionIndex, i);
            continue;
          }
          record->currentAction = action;

          record->currentActionSalvaged = false;
          action->step(dt);

          record = &table.records[i];
          if (record->currentActionSalvaged) {
            // Removed during its own step: drop the reference that kept it alive.
            action->release();
          } else if (action->isDone()) {
            action->stop();
            record = &table.records[i];
            // Cleared first, so that the removal does not salvage it.
            record->currentAction = nullptr;
            // Found by identity in this record, even if the action was
            // started on another node meanwhile.
            const unsigned int at = record->indexOf(action);
            if (at != kNoRecord) removeActionAtIndex(at, i);
          }
          table.records[i].currentAction = nullptr;
        }
      }

      if (m_bCurrentTargetSalvaged && table.records[i].count == 0) {
        // Not the current record any more while its target may be destroyed.
        m_uCurrentTarget = kNoRecord;
        deleteRecord(i);
      }
    }
    m_uCurrentTarget = kNoRecord;
  }
  compactIfSparse();
}

}  // namespace cocos2d
