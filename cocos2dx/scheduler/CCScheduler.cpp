#include "cocos2dx/scheduler/CCScheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

// One per target with a per-frame update; a node of one of the three lists.
struct SchedulerUpdateEntry {
  SchedulerUpdateEntry* prev = nullptr;
  SchedulerUpdateEntry* next = nullptr;
  CCObject* target = nullptr;  // retained by the index entry
  int priority = 0;
  bool paused = false;
  bool markedForDeletion = false;
};

struct SchedulerUpdateIndexEntry {
  SchedulerUpdateEntry** list = nullptr;  // the head of the list the entry is in
  SchedulerUpdateEntry* entry = nullptr;
  CCObject* target = nullptr;  // retained; the key
  UT_hash_handle hh;
};

struct SchedulerTimerEntry {
  ccObjectArray* timers = nullptr;  // of CCTimer; never null while the entry is indexed
  CCObject* target = nullptr;       // retained; the key
  unsigned int timerIndex = 0;      // the timer being ticked
  CCTimer* currentTimer = nullptr;
  bool currentTimerSalvaged = false;
  bool paused = false;
  UT_hash_handle hh;
};

namespace {

SchedulerTimerEntry* findTimerEntry(SchedulerTimerEntry* table, const CCObject* target) {
  SchedulerTimerEntry* found = nullptr;
  HASH_FIND_PTR(table, &target, found);
  return found;
}

SchedulerUpdateIndexEntry* findUpdateIndex(SchedulerUpdateIndexEntry* table, const CCObject* target) {
  SchedulerUpdateIndexEntry* found = nullptr;
  HASH_FIND_PTR(table, &target, found);
  return found;
}

CCTimer* timerAt(const SchedulerTimerEntry* entry, unsigned int index) {
  return static_cast<CCTimer*>(entry->timers->items[index]);
}

}  // namespace

CCTimer::CCTimer() = default;

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay) {
  if (target == nullptr || selector == nullptr) {
    ccSayOnceHere("CCTimer: a timer needs a target and a selector");
    return false;
  }
  m_pTarget = target;
  m_pfnSelector = selector;
  m_fElapsed = -1.0f;
  m_fInterval = seconds;
  m_fDelay = delay;
  m_bUseDelay = delay > 0.0f;
  m_uRepeat = repeat;
  m_bRunForever = repeat == kCCRepeatForever;
  m_uTimesExecuted = 0;
  return true;
}

bool CCTimer::initWithScriptHandler(int handler, float seconds) {
  m_nScriptHandler = handler;
  m_fInterval = seconds;
  m_fElapsed = -1.0f;
  return true;
}

void CCTimer::fire() {
  if (m_pTarget != nullptr && m_pfnSelector != nullptr) (m_pTarget->*m_pfnSelector)(m_fElapsed);
  if (m_nScriptHandler != 0) {
    CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
    if (engine != nullptr) engine->dispatchSchedule(m_nScriptHandler, m_fElapsed, nullptr);
  }
}

void CCTimer::update(float dt) {
  if (m_fElapsed == -1.0f) {
    m_fElapsed = 0.0f;
    m_uTimesExecuted = 0;
    return;
  }
  m_fElapsed += dt;
  if (m_bRunForever && !m_bUseDelay) {
    // The excess over the interval is dropped, not carried into the next period.
    if (m_fElapsed >= m_fInterval) {
      fire();
      m_fElapsed = 0.0f;
    }
    return;
  }
  if (m_bUseDelay) {
    if (m_fElapsed >= m_fDelay) {
      fire();
      m_fElapsed -= m_fDelay;
      ++m_uTimesExecuted;
      m_bUseDelay = false;
    }
  } else if (m_fElapsed >= m_fInterval) {
    fire();
    m_fElapsed = 0.0f;
    ++m_uTimesExecuted;
  }
  // Script timers have no target: they run until their entry is unscheduled.
  if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pScheduler != nullptr && m_pTarget != nullptr) {
    m_pScheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
  }
}

CCScheduler::CCScheduler() = default;

CCScheduler::~CCScheduler() {
  unscheduleAll();
  CC_SAFE_RELEASE_NULL(m_pScriptHandlerEntries);
}

void CCScheduler::removeTimerEntry(SchedulerTimerEntry* entry) {
  // Out of the table before the target is released: its destructor may
  // come back here to unschedule itself.
  HASH_DEL(m_pHashForTimers, entry);
  for (unsigned int i = 0; i < entry->timers->count; ++i) timerAt(entry, i)->m_pScheduler = nullptr;
  ccObjectArrayFree(&entry->timers);
  CCObject* target = entry->target;
  delete entry;
  target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
  scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused) {
  if (selector == nullptr || target == nullptr) {
    ccSayOnceHere("CCScheduler: scheduleSelector needs a target and a selector");
    return;
  }
  if (target == this) {
    // Its own tick would run inside itself without end.
    ccSayOnceHere("CCScheduler: the scheduler cannot be its own target");
    return;
  }
  SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target);
  if (entry == nullptr) {
    entry = new SchedulerTimerEntry();
    entry->target = target;
    target->retain();
    entry->paused = paused;
    entry->timers = ccObjectArrayNew(10);
    HASH_ADD_PTR(m_pHashForTimers, target, entry);
  } else {
    for (unsigned int i = 0; i < entry->timers->count; ++i) {
      CCTimer* timer = timerAt(entry, i);
      if (timer->m_pfnSelector == selector) {
        timer->setInterval(interval);
        return;
      }
    }
  }
  CCTimer* timer = new CCTimer();
  timer->initWithTarget(target, selector, interval, repeat, delay);
  timer->m_pScheduler = this;
  ccObjectArrayAppendObjectWithResize(entry->timers, timer);
  timer->release();
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
  if (selector == nullptr || target == nullptr) return;
  SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target);
  if (entry == nullptr) return;
  for (unsigned int i = 0; i < entry->timers->count; ++i) {
    CCTimer* timer = timerAt(entry, i);
    if (timer->m_pfnSelector != selector) continue;
    // A timer removed during its own tick stays alive until the tick returns.
    if (timer == entry->currentTimer && !entry->currentTimerSalvaged) {
      timer->retain();
      entry->currentTimerSalvaged = true;
    }
    timer->m_pScheduler = nullptr;
    ccObjectArrayRemoveObjectAtIndex(entry->timers, i, true);
    // Keeps the tick in progress from skipping the timer that moved into this
    // slot; unsigned wrap-around from 0 is undone by the tick's increment.
    if (entry->timerIndex >= i) --entry->timerIndex;
    if (entry->timers->count == 0) {
      if (entry == m_pCurrentTarget) {
        m_bCurrentTargetSalvaged = true;
      } else {
        removeTimerEntry(entry);
      }
    }
    return;
  }
}

void CCScheduler::addUpdateIndex(SchedulerUpdateEntry** list, SchedulerUpdateEntry* entry, CCObject* target) {
  SchedulerUpdateIndexEntry* index = new SchedulerUpdateIndexEntry();
  index->list = list;
  index->entry = entry;
  index->target = target;
  target->retain();
  HASH_ADD_PTR(m_pHashForUpdates, target, index);
}

void CCScheduler::appendUpdate(SchedulerUpdateEntry** list, CCObject* target, bool paused) {
  SchedulerUpdateEntry* entry = new SchedulerUpdateEntry();
  entry->target = target;
  entry->paused = paused;
  DL_APPEND(*list, entry);
  addUpdateIndex(list, entry, target);
}

void CCScheduler::insertUpdateByPriority(SchedulerUpdateEntry** list, CCObject* target, int priority, bool paused) {
  SchedulerUpdateEntry* entry = new SchedulerUpdateEntry();
  entry->target = target;
  entry->priority = priority;
  entry->paused = paused;
  // In front of the first higher priority, so equal priorities keep the order they came in.
  SchedulerUpdateEntry* element = nullptr;
  DL_FOREACH(*list, element) {
    if (element->priority > priority) break;
  }
  if (element != nullptr) {
    DL_PREPEND_ELEM(*list, element, entry);
  } else {
    DL_APPEND(*list, entry);
  }
  addUpdateIndex(list, entry, target);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
  if (target == nullptr) {
    ccSayOnceHere("CCScheduler: scheduleUpdateForTarget needs a target");
    return;
  }
  if (target == this) {
    ccSayOnceHere("CCScheduler: the scheduler cannot be its own target");
    return;
  }
  SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, target);
  if (index != nullptr) {
    // Cancels an unschedule made earlier in the same tick.
    index->entry->paused = paused;
    index->entry->markedForDeletion = false;
    return;
  }
  if (priority == 0) {
    appendUpdate(&m_pUpdates0List, target, paused);
  } else if (priority < 0) {
    insertUpdateByPriority(&m_pUpdatesNegList, target, priority, paused);
  } else {
    insertUpdateByPriority(&m_pUpdatesPosList, target, priority, paused);
  }
}

void CCScheduler::removeUpdateEntry(SchedulerUpdateEntry* entry) {
  SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, entry->target);
  if (index == nullptr) return;
  DL_DELETE(*index->list, index->entry);
  delete index->entry;
  HASH_DEL(m_pHashForUpdates, index);
  CCObject* target = index->target;
  delete index;
  target->release();
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
  if (target == nullptr) return;
  SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, target);
  if (index == nullptr) return;
  // The lists are being walked: the entry goes at the end of the tick.
  if (m_bUpdateHashLocked) {
    index->entry->markedForDeletion = true;
  } else {
    removeUpdateEntry(index->entry);
  }
}

void CCScheduler::unscheduleAllForTarget(CCObject* target) {
  if (target == nullptr) return;
  SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target);
  if (entry != nullptr) {
    if (entry->currentTimer != nullptr && !entry->currentTimerSalvaged &&
        ccObjectArrayContainsObject(entry->timers, entry->currentTimer)) {
      entry->currentTimer->retain();
      entry->currentTimerSalvaged = true;
    }
    for (unsigned int i = 0; i < entry->timers->count; ++i) timerAt(entry, i)->m_pScheduler = nullptr;
    ccObjectArrayRemoveAllObjects(entry->timers);
    if (entry == m_pCurrentTarget) {
      m_bCurrentTargetSalvaged = true;
    } else {
      removeTimerEntry(entry);
    }
  }
  unscheduleUpdateForTarget(target);
}

void CCScheduler::unscheduleAll() { unscheduleAllWithMinPriority(kCCPrioritySystem); }

void CCScheduler::unscheduleAllWithMinPriority(int minPriority) {
  // Targets are collected and held first: a target released along the way may
  // unschedule other targets from its destructor, which would free the entry
  // a walk of the table or lists was about to visit.
  std::vector<CCObject*> targets;
  for (SchedulerTimerEntry* entry = m_pHashForTimers; entry != nullptr;
       entry = static_cast<SchedulerTimerEntry*>(entry->hh.next)) {
    targets.push_back(entry->target);
  }
  const size_t timerTargets = targets.size();
  SchedulerUpdateEntry* element = nullptr;
  if (minPriority < 0) {
    DL_FOREACH(m_pUpdatesNegList, element) {
      if (element->priority >= minPriority) targets.push_back(element->target);
    }
  }
  if (minPriority <= 0) {
    DL_FOREACH(m_pUpdates0List, element) targets.push_back(element->target);
  }
  DL_FOREACH(m_pUpdatesPosList, element) {
    if (element->priority >= minPriority) targets.push_back(element->target);
  }

  for (CCObject* target : targets) target->retain();
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i < timerTargets) {
      unscheduleAllForTarget(targets[i]);
    } else {
      unscheduleUpdateForTarget(targets[i]);
    }
  }
  for (CCObject* target : targets) target->release();

  if (m_pScriptHandlerEntries != nullptr) m_pScriptHandlerEntries->removeAllObjects();
}

int CCScheduler::scheduleScriptFunc(int handler, float interval, bool paused) {
  CCSchedulerScriptHandle* handle = CCSchedulerScriptHandle::create(handler, interval, paused);
  if (m_pScriptHandlerEntries == nullptr) {
    m_pScriptHandlerEntries = new CCArray();
    m_pScriptHandlerEntries->initWithCapacity(20);
  }
  m_pScriptHandlerEntries->addObject(handle);
  return handle->getEntryId();
}

void CCScheduler::unscheduleScriptEntry(int entryId) {
  if (m_pScriptHandlerEntries == nullptr) return;
  for (unsigned int i = m_pScriptHandlerEntries->count(); i > 0; --i) {
    auto* handle = static_cast<CCSchedulerScriptHandle*>(m_pScriptHandlerEntries->objectAtIndex(i - 1));
    if (handle->getEntryId() == entryId) {
      handle->markForDeletion();
      return;
    }
  }
}

void CCScheduler::pauseTarget(CCObject* target) {
  if (target == nullptr) return;
  if (SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target)) entry->paused = true;
  if (SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, target)) index->entry->paused = true;
}

void CCScheduler::resumeTarget(CCObject* target) {
  if (target == nullptr) return;
  if (SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target)) entry->paused = false;
  if (SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, target)) index->entry->paused = false;
}

bool CCScheduler::isTargetPaused(CCObject* target) {
  if (target == nullptr) return false;
  if (SchedulerTimerEntry* entry = findTimerEntry(m_pHashForTimers, target)) return entry->paused;
  if (SchedulerUpdateIndexEntry* index = findUpdateIndex(m_pHashForUpdates, target)) return index->entry->paused;
  return false;
}

void CCScheduler::update(float dt) {
  m_bUpdateHashLocked = true;
  if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;

  // Entries are never freed while the lists are locked, so the saved next
  // stays valid. Heads are read late: an update may start a list that was empty.
  SchedulerUpdateEntry* element = nullptr;
  SchedulerUpdateEntry* following = nullptr;
  for (SchedulerUpdateEntry** list : {&m_pUpdatesNegList, &m_pUpdates0List, &m_pUpdatesPosList}) {
    DL_FOREACH_SAFE(*list, element, following) {
      if (!element->paused && !element->markedForDeletion) element->target->update(dt);
    }
  }

  // The next entry is read only after a target's tick: the tick may remove other entries.
  for (SchedulerTimerEntry* entry = m_pHashForTimers; entry != nullptr;) {
    m_pCurrentTarget = entry;
    m_bCurrentTargetSalvaged = false;
    if (!entry->paused) {
      // The count is re-read after every timer: timers may come and go meanwhile.
      for (entry->timerIndex = 0; entry->timerIndex < entry->timers->count; ++entry->timerIndex) {
        entry->currentTimer = timerAt(entry, entry->timerIndex);
        entry->currentTimerSalvaged = false;
        entry->currentTimer->update(dt);
        if (entry->currentTimerSalvaged) entry->currentTimer->release();
        entry->currentTimer = nullptr;
      }
    }
    SchedulerTimerEntry* next = static_cast<SchedulerTimerEntry*>(entry->hh.next);
    if (m_bCurrentTargetSalvaged && entry->timers->count == 0) {
      m_pCurrentTarget = nullptr;
      removeTimerEntry(entry);
    }
    entry = next;
  }
  m_pCurrentTarget = nullptr;

  // Newest first. A script callback may unschedule everything, so the index is
  // checked against the current count and the running handle is held.
  if (m_pScriptHandlerEntries != nullptr) {
    for (unsigned int i = m_pScriptHandlerEntries->count(); i > 0; --i) {
      if (i - 1 >= m_pScriptHandlerEntries->count()) continue;
      auto* handle = static_cast<CCSchedulerScriptHandle*>(m_pScriptHandlerEntries->objectAtIndex(i - 1));
      if (handle->isMarkedForDeletion()) {
        m_pScriptHandlerEntries->removeObjectAtIndex(i - 1);
      } else if (!handle->isPaused() && handle->getTimer() != nullptr) {
        handle->retain();
        handle->getTimer()->update(dt);
        handle->release();
      }
    }
  }

  for (SchedulerUpdateEntry** list : {&m_pUpdatesNegList, &m_pUpdates0List, &m_pUpdatesPosList}) {
    DL_FOREACH_SAFE(*list, element, following) {
      if (element->markedForDeletion) removeUpdateEntry(element);
    }
  }

  m_bUpdateHashLocked = false;
}

}  // namespace cocos2d
