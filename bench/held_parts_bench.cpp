#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCNode.h"

using namespace cocos2d;

// N items given one array of N waypoint nodes as their user object, each then
// hung below a panel: the loop tests of the setter and of addChild. Run at
// 1,000 and 10,000 items; the time of one item is the same at both sizes
// where the shared array is walked once, ten times as long where it is walked
// once per item (items_per_second shows it).
static void BM_ItemsSharingOneUserObjectSetAndHung(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  CCAutoreleasePoolStack* pools = CCAutoreleasePoolStack::sharedPoolManager();
  pools->push();
  CCArray* shared = CCArray::create();
  shared->retain();
  for (int i = 0; i < count; ++i) {
    CCNode* waypoint = CCNode::create();
    waypoint->addChild(CCNode::create());
    shared->addObject(waypoint);
  }
  pools->pop();
  for (auto _ : state) {
    pools->push();
    CCNode* panel = CCNode::create();
    for (int i = 0; i < count; ++i) {
      CCNode* item = CCNode::create();
      item->setUserObject(shared);
      panel->addChild(item);
    }
    benchmark::DoNotOptimize(panel->getChildrenCount());
    pools->pop();
  }
  state.SetItemsProcessed(state.iterations() * count);
  shared->release();
}
BENCHMARK(BM_ItemsSharingOneUserObjectSetAndHung)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
