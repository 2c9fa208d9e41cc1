/*
 * Gives actions their base behaviour: a start records the target, a stop clears it, and a plain
 * action is done at once and steps without effect.
 */
#include "cocos2dx/node/CCAction.h"

namespace cocos2d {

CCAction::CCAction() = default;

CCAction::~CCAction() = default;

CCAction* CCAction::create() {
  CCAction* action = new CCAction();
  action->autorelease();
  return action;
}

CCObject* CCAction::copyWithZone(CCCopyZone* pZone) {
  CCAction* copy = nullptr;
  // A subclass passes its own copy in the zone; only the tag is written to it here.
  if (pZone != nullptr && pZone->m_pCopyObject != nullptr) {
    copy = static_cast<CCAction*>(pZone->m_pCopyObject);
  } else {
    copy = new CCAction();
  }
  copy->m_nTag = m_nTag;
  return copy;
}

bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* pTarget) {
  m_pOriginalTarget = pTarget;
  m_pTarget = pTarget;
}

void CCAction::stop() { m_pTarget = nullptr; }

void CCAction::step(float dt) { (void)dt; }

CCFiniteTimeAction* CCFiniteTimeAction::reverse() { return nullptr; }

}  // namespace cocos2d
