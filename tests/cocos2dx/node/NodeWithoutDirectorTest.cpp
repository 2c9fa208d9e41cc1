/*
 * Checks how nodes and layers behave before and after the shared director exists. The order
 * matters: the first test needs a process with no director, and the second makes one that stays
 * for the rest of the run. Each test works inside its own autorelease pool.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d::testing {
namespace {

// Runs first in this binary (see CMakeLists.txt), before anything makes the director.
TEST(NodeWithoutDirector, MakingAndRunningNodesAndLayersMakesNoDirector) {
  ASSERT_EQ(DirectorContext::installed(), nullptr) << "another test of this binary made the director first";
  CCAutoreleasePoolStack::sharedPoolManager()->push();

  CCNode* node = CCNode::create();
  EXPECT_EQ(node->getScheduler(), nullptr);
  EXPECT_EQ(node->getActionManager(), nullptr);
  // With nothing to run them, scheduling and actions are refused, not crashes.
  node->scheduleUpdate();
  node->runAction(CCAction::create());
  EXPECT_EQ(node->numberOfRunningActions(), 0u);

  // Both inputs are enabled before the layer enters, so onEnter and onExit pass through their
  // keypad and accelerometer handling with no director to register with.
  CCLayer* layer = CCLayer::create();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getContentSize().width, 0.0f);
  layer->setKeypadEnabled(true);
  layer->setAccelerometerEnabled(true);
  node->addChild(layer);
  node->onEnter();
  node->onEnterTransitionDidFinish();
  layer->setAccelerometerInterval(0.5);
  node->onExit();

  // The pop comes before the last check so that releasing the nodes is covered too: tearing down
  // must not make a director either.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(DirectorContext::installed(), nullptr);
}

TEST(NodeWithoutDirector, NodesMadeOnceTheDirectorExistsTakeItsSchedulerAndActionManager) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCDirector* director = CCDirector::sharedDirector();
  CCNode* node = CCNode::create();
  EXPECT_EQ(node->getScheduler(), director->getScheduler());
  EXPECT_EQ(node->getActionManager(), director->getActionManager());

  CCLayer* layer = CCLayer::create();
  layer->setKeypadEnabled(true);
  // Counted after enabling and compared relatively, so the one added delegate comes from onEnter
  // alone.
  const unsigned int delegatesBefore = director->getKeypadDispatcher()->getDelegateCount();
  layer->onEnter();
  EXPECT_EQ(director->getKeypadDispatcher()->getDelegateCount(), delegatesBefore + 1);
  layer->onExit();
  EXPECT_EQ(director->getKeypadDispatcher()->getDelegateCount(), delegatesBefore);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

}  // namespace
}  // namespace cocos2d::testing
