/*
 * Times two paths of the host platform layer without a window: a run loop refresh that fires a
 * display link, and touches handed from the view to its delegate. The view and the delegate have
 * empty overrides, so what is measured is the dispatch itself.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "cocos2dx/platform/CCEGLViewProtocol.h"
#include "cocos2dx/platform/host/RunLoop.h"

using namespace cocos2d;

// The run loop's own cost per refresh, with one link that does nothing.
static void BM_RunLoopRefresh(benchmark::State& state) {
  RunLoop loop;
  int ticks = 0;
  // The callback holds ticks by reference, so ticks is declared before the link and outlives it.
  std::shared_ptr<DisplayLink> link = DisplayLink::create([&ticks] { ++ticks; });
  link->addToRunLoop(loop);
  for (auto _ : state) loop.refresh();
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_RunLoopRefresh);

namespace {

class BenchView : public CCEGLViewProtocol {
 public:
  void end() override {}
  bool isOpenGLReady() override { return true; }
  void swapBuffers() override {}
  void setIMEKeyboardState(bool) override {}
};

struct NullDelegate : EGLTouchDelegate {
  void touchesBegan(CCSet*, CCEvent*) override {}
  void touchesMoved(CCSet*, CCEvent*) override {}
  void touchesEnded(CCSet*, CCEvent*) override {}
  void touchesCancelled(CCSet*, CCEvent*) override {}
};

}  // namespace

// One finger's began, moved and ended through the touch slots; range(0) fingers.
static void BM_TouchTapThroughSlots(benchmark::State& state) {
  BenchView view;
  NullDelegate delegate;
  view.setFrameSize(640, 1136);
  // Show-all takes the smaller of 640/640 and 1136/960, a scale of 1, which leaves bars of 88
  // above and below.
  view.setDesignResolutionSize(640, 960, kResolutionShowAll);
  view.setTouchDelegate(&delegate);
  const int n = static_cast<int>(state.range(0));
  // Five entries per array, so the benchmark's argument must not exceed 5.
  int ids[5] = {11, 12, 13, 14, 15};
  float xs[5] = {10, 20, 30, 40, 50};
  float ys[5] = {100, 200, 300, 400, 500};
  for (auto _ : state) {
    view.handleTouchesBegin(n, ids, xs, ys);
    view.handleTouchesMove(n, ids, xs, ys);
    view.handleTouchesEnd(n, ids, xs, ys);
  }
}
BENCHMARK(BM_TouchTapThroughSlots)->Arg(1)->Arg(5);
