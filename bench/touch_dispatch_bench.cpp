#include <benchmark/benchmark.h>

#include "bench/TouchedScene.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCScene.h"

using namespace cocos2d;

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;
constexpr int kTouchable = kColumns * kRows;

// A running scene of 1,000 touch-enabled 8 x 8 nodes in a grid.
CCScene* grid() {
  CCScene* scene = CCScene::create();
  for (int i = 0; i < kTouchable; ++i) {
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(8, 8));
    node->setPosition(static_cast<float>(i % kColumns) * 10, static_cast<float>(i / kColumns) * 10);
    node->setTouchEnabled(true);
    scene->addChild(node, i % 3);
  }
  return scene;
}

// A tap: a began touch and its end.
void tap(TouchedScene& touched, float x, float y) {
  touched.began(x, y);
  touched.ended();
}

}  // namespace

// A tap on a node: the sorted walk stops at the first hit, which swallows.
static void BM_SceneTapOnANode(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  TouchedScene touched(grid());
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    tap(touched, 204, 124);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneTapOnANode)->Unit(benchmark::kMicrosecond);

// A tap between the nodes: every touchable node is sorted and hit-tested.
static void BM_SceneTapMissingEveryNode(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  TouchedScene touched(grid());
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    tap(touched, 209, 129);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.SetItemsProcessed(state.iterations() * kTouchable);
}
BENCHMARK(BM_SceneTapMissingEveryNode)->Unit(benchmark::kMicrosecond);
