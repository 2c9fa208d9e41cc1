#pragma once

// An autorelease pool and a scheduler of the test's own: new nodes and
// services take the director's scheduler, which is the test's until uninstall
// puts the previous one back.

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"

namespace cocos2d::testing {

class SchedulerScope {
 public:
  void install() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    CCDirector* director = CCDirector::sharedDirector();
    previousScheduler_ = director->getScheduler();
    if (previousScheduler_ != nullptr) previousScheduler_->retain();
    scheduler = new CCScheduler();
    director->setScheduler(scheduler);
  }

  void uninstall() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCDirector::sharedDirector()->setScheduler(previousScheduler_);
    if (previousScheduler_ != nullptr) previousScheduler_->release();
    previousScheduler_ = nullptr;
    scheduler->release();
    scheduler = nullptr;
  }

  // Drains the test's pool, so that only references the test holds remain.
  static void drainPool() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  CCScheduler* scheduler = nullptr;

 private:
  CCScheduler* previousScheduler_ = nullptr;
};

}  // namespace cocos2d::testing
