#include "cocos2dx/scene/CCScene.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d {

CCScene::CCScene() {
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_pTouchableNodes = new CCArray();
  m_pTouchableNodes->initWithCapacity(100);
}

CCScene::~CCScene() { CC_SAFE_RELEASE(m_pTouchableNodes); }

CCScene* CCScene::create() {
  CCScene* scene = new CCScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  scene->release();
  return nullptr;
}

bool CCScene::init() {
  setContentSize(CCDirector::sharedDirector()->getWinSize());
  return true;
}

void CCScene::addTouchableNode(CCNode* node) {
  if (node == nullptr || m_pTouchableNodes->containsObject(node)) return;
  m_pTouchableNodes->addObject(node);
  if (!m_bTouchDispatchingEnabled) enableTouchDispatching();
}

void CCScene::removeTouchableNode(CCNode* node) {
  m_pTouchableNodes->removeObject(node);
  if (m_pTouchableNodes->count() == 0) m_bTouchDispatchingEnabled = false;
}

void CCScene::enableTouchDispatching() { m_bTouchDispatchingEnabled = true; }

void CCScene::visit() {
  CCNode::resetDrawOrderCounter();
  CCNode::visit();
}

}  // namespace cocos2d
