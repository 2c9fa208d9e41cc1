#pragma once

#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

class CCTimer;

// One script-scheduled function of the scheduler.
class CCSchedulerScriptHandle : public CCScriptListenerHandle {
 public:
  // Autoreleased; owns the handler. The entry id comes from a process-wide
  // counter (first 1): a positive int that no other handle alive has, past
  // INT_MAX counted again from 1.
  static CCSchedulerScriptHandle* create(int handler, float interval, bool paused);
  ~CCSchedulerScriptHandle() override;

  // For tests: the next entry id is the first free one after last.
  static void startEntryIdsAfter(int last);

  CCTimer* getTimer() const { return timer; }
  bool isPaused() const { return paused; }
  bool isMarkedForDeletion() const { return markedForDeletion; }
  // The scheduler drops marked handles on its next update.
  void markForDeletion() { markedForDeletion = true; }

 private:
  CCSchedulerScriptHandle(int handler, int entryId, bool paused)
      : CCScriptListenerHandle(handler, entryId), paused(paused) {}

  CCTimer* timer = nullptr;
  bool paused;
  bool markedForDeletion = false;
};

}  // namespace cocos2d
