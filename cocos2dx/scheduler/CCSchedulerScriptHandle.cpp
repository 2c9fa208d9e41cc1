#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"

#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/script/ScriptIds.h"

namespace cocos2d {

namespace {

// Shared by all schedulers, so an entry id names one scheduled function while
// its handle lives. Never freed: handles may die during process exit.
ScriptIdCounter& entryIds() {
  static auto* counter = new ScriptIdCounter();
  return *counter;
}

}  // namespace

CCSchedulerScriptHandle* CCSchedulerScriptHandle::create(int handler, float interval, bool paused) {
  CCSchedulerScriptHandle* handle = new CCSchedulerScriptHandle(handler, entryIds().take(), paused);
  // The handle holds the timer's one reference; no autorelease pool is needed.
  handle->timer = new CCTimer();
  handle->timer->initWithScriptHandler(handler, interval);
  handle->autorelease();
  return handle;
}

CCSchedulerScriptHandle::~CCSchedulerScriptHandle() {
  if (timer != nullptr) timer->release();
  timer = nullptr;
  entryIds().forget(entryId);
}

void CCSchedulerScriptHandle::startEntryIdsAfter(int last) { entryIds().startAfter(last); }

}  // namespace cocos2d
