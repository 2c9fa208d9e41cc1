// One frame of the action manager over many nodes that each run a move then
// a rotate, and over one node that runs a long recorded path as one sequence.
#include <benchmark/benchmark.h>

#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCNode.h"

using namespace cocos2d;

namespace {

// range(0) running nodes, each with a sequence of a 1-second move and a
// 1-second rotate, repeated forever so every frame steps the same work.
void BM_ActionManagerFrame(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCActionManager* manager = new CCActionManager();
  std::vector<CCNode*> nodes;
  for (int i = 0; i < state.range(0); ++i) {
    CCNode* node = new CCNode();
    node->setActionManager(manager);
    node->onEnter();
    node->runAction(CCRepeatForever::create(CCSequence::createWithTwoActions(
        CCMoveBy::create(1.0f, CCPoint(10.0f, 5.0f)), CCRotateBy::create(1.0f, 90.0f))));
    nodes.push_back(node);
  }
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  for (auto _ : state) {
    manager->update(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  manager->removeAllActions();
  for (CCNode* node : nodes) {
    node->onExit();
    node->release();
  }
  manager->release();
}
BENCHMARK(BM_ActionManagerFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One node running a sequence of range(0) moves of one frame each, made from
// a list (a chain one level per move): every frame walks down to the move
// running, on average half the chain. The path starts again when it ends.
void BM_LongSequenceFrame(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCActionManager* manager = new CCActionManager();
  CCNode* node = new CCNode();
  node->setActionManager(manager);
  node->onEnter();
  CCArray* path = CCArray::create();
  for (int i = 0; i < state.range(0); ++i) path->addObject(CCMoveBy::create(1.0f / 60, CCPoint(1.0f, 0.5f)));
  CCSequence* sequence = CCSequence::create(path);
  sequence->retain();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  for (auto _ : state) {
    if (node->numberOfRunningActions() == 0) node->runAction(sequence);
    manager->update(1.0f / 60);
  }
  manager->removeAllActions();
  sequence->release();
  node->onExit();
  node->release();
  manager->release();
}
BENCHMARK(BM_LongSequenceFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
