#pragma once

#include <climits>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCArray;
class CCScheduler;

// A timer with this repeat count never stops by itself.
constexpr unsigned int kCCRepeatForever = UINT_MAX - 1;
// The action manager's per-frame update runs at this priority, before all others.
constexpr int kCCPrioritySystem = INT_MIN;

// Calls a selector of its target, or a script handler, every interval seconds.
class CCTimer : public CCObject {
 public:
  CCTimer();

  // False for a null target or selector.
  bool initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay);
  // A script timer has no target and no selector.
  bool initWithScriptHandler(int handler, float seconds);

  float getInterval() const { return m_fInterval; }
  void setInterval(float interval) { m_fInterval = interval; }
  SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
  CCObject* getTarget() const { return m_pTarget; }
  int getScriptHandler() const { return m_nScriptHandler; }

  // The first update only starts the clock; its time step is not counted.
  void update(float dt) override;

 private:
  friend class CCScheduler;

  void fire();

  CCObject* m_pTarget = nullptr;  // not retained
  float m_fElapsed = -1.0f;       // -1: not started
  bool m_bRunForever = false;
  bool m_bUseDelay = false;
  unsigned int m_uTimesExecuted = 0;
  unsigned int m_uRepeat = 0;  // extra firings after the first
  float m_fDelay = 0.0f;
  float m_fInterval = 0.0f;
  SEL_SCHEDULE m_pfnSelector = nullptr;
  // Named, not owned: the script handle that holds this timer owns the handler.
  int m_nScriptHandler = 0;
  // The scheduler that holds this timer; a used-up timer asks it to drop the timer.
  CCScheduler* m_pScheduler = nullptr;
};

struct SchedulerUpdateEntry;
struct SchedulerUpdateIndexEntry;
struct SchedulerTimerEntry;

// Runs everything that happens over time on the main thread. Per frame:
// per-frame updates by priority (negative, zero, positive lists), then the
// interval timers target by target, then the script functions newest first.
// Anything may be scheduled or unscheduled from inside any of these calls.
class CCScheduler : public CCObject {
 public:
  CCScheduler();
  ~CCScheduler() override;

  float getTimeScale() const { return m_fTimeScale; }
  // Every time step is multiplied by it; 0.5 slows the game to half speed.
  void setTimeScale(float timeScale) { m_fTimeScale = timeScale; }

  // Called by the director once per frame, unless it is paused.
  void update(float dt) override;

  // Scheduling a selector the target already has only changes its interval.
  // repeat counts the extra firings after the first; kCCRepeatForever never stops.
  void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat, float delay,
                        bool paused);
  void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
  void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);

  // Lower priorities run first; a target already scheduled keeps its priority.
  void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);
  void unscheduleUpdateForTarget(const CCObject* target);

  // All timers and the per-frame update of the target.
  void unscheduleAllForTarget(CCObject* target);
  // All timers of every target, the updates at or above minPriority and all script functions.
  void unscheduleAllWithMinPriority(int minPriority);
  // Stops the action manager too: its priority is the minimum.
  void unscheduleAll();

  // Answers the entry id the script later unschedules it with.
  int scheduleScriptFunc(int handler, float interval, bool paused);
  void unscheduleScriptEntry(int entryId);

  // Pausing affects the target's timers and per-frame update, not script functions.
  void pauseTarget(CCObject* target);
  void resumeTarget(CCObject* target);
  bool isTargetPaused(CCObject* target);

 private:
  void removeTimerEntry(SchedulerTimerEntry* entry);
  void removeUpdateEntry(SchedulerUpdateEntry* entry);
  void appendUpdate(SchedulerUpdateEntry** list, CCObject* target, bool paused);
  void insertUpdateByPriority(SchedulerUpdateEntry** list, CCObject* target, int priority, bool paused);
  void addUpdateIndex(SchedulerUpdateEntry** list, SchedulerUpdateEntry* entry, CCObject* target);

  float m_fTimeScale = 1.0f;
  SchedulerUpdateEntry* m_pUpdatesNegList = nullptr;  // priority < 0, ascending
  SchedulerUpdateEntry* m_pUpdates0List = nullptr;    // priority 0, in the order scheduled
  SchedulerUpdateEntry* m_pUpdatesPosList = nullptr;  // priority > 0, ascending
  SchedulerUpdateIndexEntry* m_pHashForUpdates = nullptr;
  SchedulerTimerEntry* m_pHashForTimers = nullptr;  // in the order targets got their first timer
  SchedulerTimerEntry* m_pCurrentTarget = nullptr;
  bool m_bCurrentTargetSalvaged = false;
  bool m_bUpdateHashLocked = false;
  CCArray* m_pScriptHandlerEntries = nullptr;  // of CCSchedulerScriptHandle
};

}  // namespace cocos2d
