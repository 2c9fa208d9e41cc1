// The node's link to the action manager. The action manager is not part of
// this build yet: a node has none, so these answer as for a node without
// actions, and a request to run one is logged.
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/scene/CCNode.h"

namespace cocos2d {

void CCNode::setActionManager(CCActionManager* actionManager) {
  if (actionManager == m_pActionManager) return;
  CCLog("CCNode::setActionManager: actions are not available in this build");
}

CCActionManager* CCNode::getActionManager() { return m_pActionManager; }

CCAction* CCNode::runAction(CCAction* action) {
  CCLog("CCNode::runAction: actions are not available in this build");
  return action;
}

void CCNode::stopAllActions() {}

void CCNode::stopAction(CCAction* action) { (void)action; }

void CCNode::stopActionByTag(int tag) { (void)tag; }

CCAction* CCNode::getActionByTag(int tag) {
  (void)tag;
  return nullptr;
}

unsigned int CCNode::numberOfRunningActions() { return 0; }

void CCNode::pauseActions() {}

void CCNode::resumeActions() {}

void CCNode::removeAllActions() {}

void CCNode::releaseActionManager() { m_pActionManager = nullptr; }

}  // namespace cocos2d
