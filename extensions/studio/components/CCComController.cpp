/*
 * Serves as a base for per-frame game logic: entering schedules the owner's update, while init,
 * update and onExit are empty hooks for subclasses.
 */
#include "extensions/studio/components/CCComController.h"

#include "cocos2dx/node/CCNode.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::extension {

namespace {

CCObject* createController() { return CCComController::create(); }

cocostudio::ObjectFactory::TypeEntry s_controllerEntry("CCComController", &createController);

}  // namespace

CCComController::CCComController() { m_strName = "CCComController"; }

CCComController::~CCComController() = default;

CCComController* CCComController::create() {
  auto* controller = new CCComController();
  if (!controller->init()) {
    controller->release();
    return nullptr;
  }
  controller->autorelease();
  return controller;
}

bool CCComController::init() { return true; }

// A subclass that overrides this must call it or schedule the owner itself, or its update may
// never run.
void CCComController::onEnter() {
  if (m_pOwner != nullptr) m_pOwner->scheduleUpdate();
}

// The owner's update stays scheduled; stopping it here would also stop the other components of
// that node.
void CCComController::onExit() {}

void CCComController::update(float dt) { (void)dt; }

bool CCComController::isEnabled() const { return m_bEnabled; }

void CCComController::setEnabled(bool enabled) { m_bEnabled = enabled; }

}  // namespace cocos2d::extension
