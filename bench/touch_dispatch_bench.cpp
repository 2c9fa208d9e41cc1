#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"

using namespace cocos2d;

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kTouchable = kColumns * kRows;

// A running scene of 1,000 touch-enabled 8 x 8 nodes in a grid, drawn once so
// their draw orders are stamped; touches go in through the director's touch
// dispatcher. Without a view, a touch at (x, -y) is at (x, y) in GL points.
struct Grid {
  Grid() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    scene = CCScene::create();
    scene->retain();
    for (int i = 0; i < kTouchable; ++i) {
      CCNode* node = CCNode::create();
      node->setContentSize(CCSize(8, 8));
      node->setPosition(static_cast<float>(i % kColumns) * 10, static_cast<float>(i / kColumns) * 10);
      node->setTouchEnabled(true);
      scene->addChild(node, i % 3);
    }
    scene->onEnter();
    scene->visit();
    touch = new CCTouch();
    touches = new CCSet();
    touches->addObject(touch);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    ccMatrixStackFreeAll();
  }
  ~Grid() {
    scene->onExit();
    scene->cleanup();
    scene->release();
    touches->release();
    touch->release();
    ccMatrixStackFreeAll();
  }

  void tap(float x, float y) {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    touch->setTouchInfo(0, x, -y);
    dispatcher->touchesBegan(touches, nullptr);
    dispatcher->touchesEnded(touches, nullptr);
  }

  CCScene* scene = nullptr;
  CCTouch* touch = nullptr;
  CCSet* touches = nullptr;
};

}  // namespace

// A tap on a node: the sorted walk stops at the first hit, which swallows.
static void BM_SceneTapOnANode(benchmark::State& state) {
  Grid grid;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    grid.tap(204, 124);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneTapOnANode)->Unit(benchmark::kMicrosecond);

// A tap between the nodes: every touchable node is sorted and hit-tested.
static void BM_SceneTapMissingEveryNode(benchmark::State& state) {
  Grid grid;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    grid.tap(209, 129);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.SetItemsProcessed(state.iterations() * kTouchable);
}
BENCHMARK(BM_SceneTapMissingEveryNode)->Unit(benchmark::kMicrosecond);
