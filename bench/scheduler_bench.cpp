// One scheduler tick over many per-frame updates and interval timers.
#include <benchmark/benchmark.h>

#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scheduler/CCScheduler.h"

using namespace cocos2d;

namespace {

class Ticking : public CCObject {
 public:
  void update(float dt) override { total += dt; }
  void tickA(float dt) { total += dt; }
  void tickB(float dt) { total -= dt; }
  float total = 0.0f;
};

// range(0) targets, each with a per-frame update (priorities -1, 0, 1 in turn)
// and two timers; the system-priority target stands for the action manager.
void BM_SchedulerTick(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCScheduler* scheduler = new CCScheduler();
  std::vector<Ticking*> targets;
  for (int i = 0; i < state.range(0); ++i) {
    Ticking* target = new Ticking();
    scheduler->scheduleUpdateForTarget(target, i % 3 - 1, false);
    scheduler->scheduleSelector(schedule_selector(Ticking::tickA), target, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Ticking::tickB), target, 0.5f, false);
    targets.push_back(target);
  }
  Ticking* actions = new Ticking();
  scheduler->scheduleUpdateForTarget(actions, kCCPrioritySystem, false);
  for (int i = 0; i < 20; ++i) scheduler->scheduleScriptFunc(i + 1, 0.1f, false);
  for (auto _ : state) {
    scheduler->update(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  scheduler->release();
  for (Ticking* target : targets) target->release();
  actions->release();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}
BENCHMARK(BM_SchedulerTick)->Arg(100)->Arg(1000)->Arg(10000);

// Schedule and unschedule one update and one timer on a busy scheduler.
void BM_ScheduleUnschedule(benchmark::State& state) {
  CCScheduler* scheduler = new CCScheduler();
  std::vector<Ticking*> targets;
  for (int i = 0; i < 1000; ++i) {
    Ticking* target = new Ticking();
    scheduler->scheduleUpdateForTarget(target, i % 7 - 3, false);
    targets.push_back(target);
  }
  Ticking* churn = new Ticking();
  for (auto _ : state) {
    scheduler->scheduleUpdateForTarget(churn, 2, false);
    scheduler->scheduleSelector(schedule_selector(Ticking::tickA), churn, 0.1f, false);
    scheduler->unscheduleAllForTarget(churn);
  }
  scheduler->release();
  for (Ticking* target : targets) target->release();
  churn->release();
}
BENCHMARK(BM_ScheduleUnschedule);

}  // namespace
