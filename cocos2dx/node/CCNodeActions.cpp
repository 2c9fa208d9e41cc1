// The node's side of the action manager.
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

void CCNode::setActionManager(CCActionManager* actionManager) {
  if (actionManager == m_pActionManager) return;
  // The old manager's records retain this node, so dropping them may release its last holder; keep
  // holds it until the member writes below are done.
  const CCKeepAlive keep(this);
  // Actions do not move to the new manager: they end here, or the old one would go on running them
  // on this node.
  if (m_pActionManager != nullptr) m_pActionManager->removeAllActionsFromTarget(this);
  CC_SAFE_RETAIN(actionManager);
  CC_SAFE_RELEASE(m_pActionManager);
  m_pActionManager = actionManager;
}

CCActionManager* CCNode::getActionManager() { return m_pActionManager; }

// The action comes back even when the node has no manager, so a non-null result does not prove
// that it runs.
CCAction* CCNode::runAction(CCAction* action) {
  if (action == nullptr) {
    ccSayOnceOf(this, "runAction was given no action (nil); nothing runs");
    return nullptr;
  }
  if (m_pActionManager == nullptr) {
    ccSayOnceOf(this, "runAction: the node has no action manager (setActionManager took it); nothing runs");
    return action;
  }
  // The last argument asks for a paused start: true while the node is not running, until
  // resumeActions lifts the pause.
  m_pActionManager->addAction(action, this, !m_bRunning);
  return action;
}

void CCNode::stopAllActions() {
  if (m_pActionManager != nullptr) m_pActionManager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
  // Only the action is passed, so nothing here checks that it runs on this node; the tag calls
  // below do pass the node.
  if (m_pActionManager != nullptr) m_pActionManager->removeAction(action);
}

void CCNode::stopActionByTag(int tag) {
  if (m_pActionManager != nullptr) m_pActionManager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) {
  if (m_pActionManager == nullptr) return nullptr;
  return m_pActionManager->getActionByTag(tag, this);
}

unsigned int CCNode::numberOfRunningActions() {
  if (m_pActionManager == nullptr) return 0;
  return m_pActionManager->numberOfRunningActionsInTarget(this);
}

void CCNode::pauseActions() {
  if (m_pActionManager != nullptr) m_pActionManager->pauseTarget(this);
}

void CCNode::resumeActions() {
  if (m_pActionManager != nullptr) m_pActionManager->resumeTarget(this);
}

void CCNode::removeAllActions() { stopAllActions(); }

// The manager holds no record of a node being destroyed: a record retains its node.
void CCNode::releaseActionManager() { CC_SAFE_RELEASE_NULL(m_pActionManager); }

}  // namespace cocos2d
