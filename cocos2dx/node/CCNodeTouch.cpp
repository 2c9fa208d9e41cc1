// The node's side of touch dispatch: its flags, its registration with the
// running scene, and handlers that forward every phase to script listeners.
#include "cocos2dx/node/CCNode.h"

#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/node/CCTouchableRegistry.h"

namespace cocos2d {

namespace {

// The registry at the root of a running node's tree, if that root keeps one.
CCTouchableRegistry* registryAbove(CCNode* node) {
  // A node that is not running, or has no parent, has no registry, so registering it does nothing.
  // A root never registers with itself.
  if (!node->isRunning() || node->getParent() == nullptr) return nullptr;
  CCNode* root = node->getParent();
  while (root->getParent() != nullptr) root = root->getParent();
  // The cast gives null when the root is not a registry, for instance when the running tree hangs
  // under a plain node; both callers then skip their work.
  return dynamic_cast<CCTouchableRegistry*>(root);
}

}  // namespace

void CCNode::registerWithScene() {
  if (CCTouchableRegistry* registry = registryAbove(this)) registry->addTouchableNode(this);
}

void CCNode::unregisterFromScene() {
  // The registry is found again through the parent links, so this has to run while the node is
  // still running and still linked to its parent. Called later, registryAbove answers null and the
  // node is not taken off the list.
  if (CCTouchableRegistry* registry = registryAbove(this)) registry->removeTouchableNode(this);
}

bool CCNode::isTouchCaptureEnabled() const { return m_bTouchCaptureEnabled; }
void CCNode::setTouchCaptureEnabled(bool enabled) { m_bTouchCaptureEnabled = enabled; }
bool CCNode::isTouchSwallowEnabled() const { return m_bTouchSwallowEnabled; }
void CCNode::setTouchSwallowEnabled(bool enabled) { m_bTouchSwallowEnabled = enabled; }

bool CCNode::isTouchEnabled() const { return m_bTouchEnabled; }

void CCNode::setTouchEnabled(bool enabled) {
  // Setting the same value again must not register the node a second time.
  if (enabled == m_bTouchEnabled) return;
  m_bTouchEnabled = enabled;
  // A node that is not running only stores the flag, since registryAbove would find nothing for
  // it.
  if (!m_bRunning) return;
  if (enabled) {
    registerWithScene();
  } else {
    unregisterFromScene();
  }
}

void CCNode::setTouchMode(int mode) {
  if (mode == m_nTouchMode) return;
  // The calls below are virtual and take the node off the registry and put it back; the hold keeps
  // the node alive until both are done.
  const CCKeepAlive keep(this);
  // The mode is stored before the node registers again, so whatever reads it during registration
  // sees the new one.
  m_nTouchMode = mode;
  if (m_bTouchEnabled) {
    // Registering again puts the node at the end of the scene's list.
    setTouchEnabled(false);
    // Two calls are needed because setTouchEnabled returns at once when the value does not change.
    // A node that is not running just ends with the flag set as before.
    setTouchEnabled(true);
  }
}

int CCNode::getTouchMode() const { return m_nTouchMode; }

int CCNode::executeScriptTouchHandler(int event, CCTouch* touch, int phase) {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  // Without an engine the answer is 0, which the handlers that return a bool read as a refusal.
  // They therefore check for listeners first, and a node without any never gets this far.
  return engine != nullptr ? engine->dispatchNodeTouch(this, event, touch, phase) : 0;
}

int CCNode::executeScriptTouchHandler(int event, CCSet* touches, int phase) {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  return engine != nullptr ? engine->dispatchNodeTouches(this, event, touches, phase) : 0;
}

bool CCNode::ccTouchCaptureBegan(CCTouch* touch, CCNode* target) {
  (void)target;
  if (!hasScriptListeners()) return true;
  // Any result other than 0 lets the touch go on: 1 gives true, 0 gives false.
  return executeScriptTouchHandler(CCTOUCHBEGAN, touch, NODE_TOUCH_CAPTURING_PHASE) != 0;
}

bool CCNode::ccTouchCaptureMoved(CCTouch* touch, CCNode* target) {
  (void)target;
  if (!hasScriptListeners()) return true;
  return executeScriptTouchHandler(CCTOUCHMOVED, touch, NODE_TOUCH_CAPTURING_PHASE) != 0;
}

void CCNode::ccTouchCaptureEnded(CCTouch* touch, CCNode* target) {
  (void)target;
  // From here on the capture handlers drop the engine's result, so a listener cannot decline an
  // ended or cancelled touch.
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHENDED, touch, NODE_TOUCH_CAPTURING_PHASE);
}

void CCNode::ccTouchCaptureCancelled(CCTouch* touch, CCNode* target) {
  (void)target;
  if (hasScriptListeners()) {
    executeScriptTouchHandler(CCTOUCHCANCELLED, touch, NODE_TOUCH_CAPTURING_PHASE);
  }
}

void CCNode::ccTouchesCaptureBegan(CCSet* touches, CCNode* target) {
  (void)target;
  // Passing a set picks the other overload, which hands all the touches to the engine in one call.
  // Unlike the single-touch version, nothing is answered, so a listener cannot refuse the set.
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHBEGAN, touches, NODE_TOUCH_CAPTURING_PHASE);
}

void CCNode::ccTouchesCaptureMoved(CCSet* touches, CCNode* target) {
  (void)target;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHMOVED, touches, NODE_TOUCH_CAPTURING_PHASE);
}

void CCNode::ccTouchesCaptureEnded(CCSet* touches, CCNode* target) {
  (void)target;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHENDED, touches, NODE_TOUCH_CAPTURING_PHASE);
}

void CCNode::ccTouchesCaptureCancelled(CCSet* touches, CCNode* target) {
  (void)target;
  if (hasScriptListeners()) {
    executeScriptTouchHandler(CCTOUCHCANCELLED, touches, NODE_TOUCH_CAPTURING_PHASE);
  }
}

void CCNode::ccTouchesCaptureAdded(CCSet* touches, CCNode* target) {
  (void)target;
  // Added and removed are sent only with sets; there is no single-touch form of either.
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHADDED, touches, NODE_TOUCH_CAPTURING_PHASE);
}

void CCNode::ccTouchesCaptureRemoved(CCSet* touches, CCNode* target) {
  (void)target;
  if (hasScriptListeners()) {
    executeScriptTouchHandler(CCTOUCHREMOVED, touches, NODE_TOUCH_CAPTURING_PHASE);
  }
}

bool CCNode::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!hasScriptListeners()) return true;
  // The event code is the same as in the capture phase; only the phase argument lets the engine
  // tell the two calls apart.
  return executeScriptTouchHandler(CCTOUCHBEGAN, touch, NODE_TOUCH_TARGETING_PHASE) != 0;
}

void CCNode::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  // Unlike ccTouchCaptureMoved, this has no answer to give, so the listener's result is dropped.
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHMOVED, touch, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHENDED, touch, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) {
    executeScriptTouchHandler(CCTOUCHCANCELLED, touch, NODE_TOUCH_TARGETING_PHASE);
  }
}

void CCNode::ccTouchesBegan(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHBEGAN, touches, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchesMoved(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHMOVED, touches, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchesEnded(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHENDED, touches, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchesCancelled(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) {
    executeScriptTouchHandler(CCTOUCHCANCELLED, touches, NODE_TOUCH_TARGETING_PHASE);
  }
}

void CCNode::ccTouchesAdded(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHADDED, touches, NODE_TOUCH_TARGETING_PHASE);
}

void CCNode::ccTouchesRemoved(CCSet* touches, CCEvent* event) {
  (void)event;
  if (hasScriptListeners()) executeScriptTouchHandler(CCTOUCHREMOVED, touches, NODE_TOUCH_TARGETING_PHASE);
}

}  // namespace cocos2d
