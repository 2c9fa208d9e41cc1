#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"

#include "cocos2dx/scheduler/CCScheduler.h"

namespace cocos2d {

namespace {

// Never reset, so an entry id names one scheduled function for the life of the process.
int lastScheduleEntryId = 0;

}  // namespace

CCSchedulerScriptHandle* CCSchedulerScriptHandle::create(int handler, float interval, bool paused) {
  CCSchedulerScriptHandle* handle = new CCSchedulerScriptHandle(handler, ++lastScheduleEntryId, paused);
  // The handle holds the timer's one reference; no autorelease pool is needed.
  handle->timer = new CCTimer();
  handle->timer->initWithScriptHandler(handler, interval);
  handle->autorelease();
  return handle;
}

CCSchedulerScriptHandle::~CCSchedulerScriptHandle() {
  if (timer != nullptr) timer->release();
  timer = nullptr;
}

}  // namespace cocos2d
