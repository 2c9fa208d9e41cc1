#include "cocos2dx/node/CCAction.h"

#include "cocos2dx/node/ActionSharing.h"

namespace cocos2d {

CCAction::CCAction() = default;

CCAction::~CCAction() {
  if (m_bListed) ActionSharing::forget(this);
}

CCAction* CCAction::create() {
  CCAction* action = new CCAction();
  action->autorelease();
  return action;
}

CCObject* CCAction::copyWithZone(CCCopyZone* pZone) {
  CCAction* copy = nullptr;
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
  changeStartTarget(pTarget);
  m_pTarget = pTarget;
}

// Inline in the common cases: a first start, and a start on the same node.
void CCAction::changeStartTarget(CCNode* pTarget) {
  if (pTarget != m_pOriginalTarget) {
    if (m_bStartedOnANode)
      ActionSharing::startTargetChanged(this, pTarget);
    else
      m_bStartedOnANode = pTarget != nullptr;
  }
  m_pOriginalTarget = pTarget;
}

void CCAction::stop() { m_pTarget = nullptr; }

void CCAction::step(float dt) { (void)dt; }

CCFiniteTimeAction* CCFiniteTimeAction::reverse() { return nullptr; }

}  // namespace cocos2d
