#pragma once

// Shared pieces of the action tests: a fixture with its own autorelease pool
// and action manager (stepped by hand with a fixed time step), and probe
// actions that note every start, update and stop into a journal.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCDirector.h"

namespace action_test {

using Journal = std::vector<std::string>;

// Significant digits the probes note; 9 tells every float apart.
inline int journalDigits = 4;

inline std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", journalDigits, static_cast<double>(value));
  return text;
}

// An interval action of a given duration that only notes what it receives.
class ProbeAction : public cocos2d::CCActionInterval {
 public:
  static ProbeAction* make(Journal* journal, std::string name, float duration) {
    auto* probe = new ProbeAction(journal, std::move(name));
    probe->initWithDuration(duration);
    probe->autorelease();
    return probe;
  }
  void startWithTarget(cocos2d::CCNode* target) override {
    journal->push_back(name + " start");
    CCActionInterval::startWithTarget(target);
  }
  void update(float t) override { journal->push_back(name + " " + number(t)); }
  void stop() override {
    journal->push_back(name + " stop");
    CCActionInterval::stop();
  }
  CCObject* copyWithZone(cocos2d::CCCopyZone* zone) override {
    cocos2d::CCCopyZone* ownZone = nullptr;
    ProbeAction* copy = nullptr;
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
      copy = static_cast<ProbeAction*>(zone->m_pCopyObject);
    } else {
      copy = new ProbeAction(journal, name + "'");
      zone = ownZone = new cocos2d::CCCopyZone();
      ownZone->m_pCopyObject = copy;
    }
    CCActionInterval::copyWithZone(zone);
    delete ownZone;
    return copy;
  }
  cocos2d::CCActionInterval* reverse() override { return make(journal, name + "~", m_fDuration); }

  Journal* journal;
  std::string name;

 private:
  ProbeAction(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
};

// An instant action that notes its updates; reverse and copy keep the journal.
class ProbeInstant : public cocos2d::CCActionInstant {
 public:
  static ProbeInstant* make(Journal* journal, std::string name) {
    auto* probe = new ProbeInstant(journal, std::move(name));
    probe->autorelease();
    return probe;
  }
  void startWithTarget(cocos2d::CCNode* target) override {
    journal->push_back(name + " start");
    CCActionInstant::startWithTarget(target);
  }
  void update(float t) override { journal->push_back(name + " " + number(t)); }
  void stop() override {
    journal->push_back(name + " stop");
    CCActionInstant::stop();
  }
  CCObject* copyWithZone(cocos2d::CCCopyZone* zone) override {
    (void)zone;
    return new ProbeInstant(journal, name + "'");
  }
  cocos2d::CCFiniteTimeAction* reverse() override { return make(journal, name + "~"); }

  Journal* journal;
  std::string name;

 private:
  ProbeInstant(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
};

// Every test gets its own pool and action manager; nodes made by node() use it.
class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->push();
    manager = new cocos2d::CCActionManager();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    previousManager = director->getActionManager();
    CC_SAFE_RETAIN(previousManager);
    director->setActionManager(manager);
  }

  void TearDown() override {
    manager->removeAllActions();
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->pop();
    cocos2d::CCDirector::sharedDirector()->setActionManager(previousManager);
    CC_SAFE_RELEASE(previousManager);
    manager->release();
  }

 public:
  // New nodes take the director's action manager, which is this test's.
  cocos2d::CCNode* node() { return cocos2d::CCNode::create(); }

  // A node that runs its actions: new actions of a node that is not running start paused.
  cocos2d::CCNode* runningNode() {
    cocos2d::CCNode* made = node();
    made->onEnter();
    return made;
  }

  void frames(int count, float dt) {
    for (int i = 0; i < count; ++i) manager->update(dt);
  }

  // Drains the test's pool, so that only references the test holds remain.
  void drainPool() {
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->pop();
    cocos2d::CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  Journal journal;
  cocos2d::CCActionManager* manager = nullptr;
  cocos2d::CCActionManager* previousManager = nullptr;
};

}  // namespace action_test
