#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/CCTouch.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/TouchGroup.h"

using namespace cocos2d;

namespace {

constexpr int kColumns = 40;
constexpr int kRows = 25;

// A touch group holding 1,000 touch-enabled 8 x 8 widgets in 25 row layouts
// of 40; no director, so a touch at (x, -y) is at (x, y) in GL points.
struct Grid {
  Grid() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    group = ui::TouchGroup::create();
    group->retain();
    for (int row = 0; row < kRows; ++row) {
      ui::Layout* layout = ui::Layout::create();
      layout->setSize(CCSize(kColumns * 10, 10));
      layout->setPosition(CCPoint(0, static_cast<float>(row) * 10));
      for (int column = 0; column < kColumns; ++column) {
        ui::Widget* widget = ui::Widget::create();
        widget->ignoreContentAdaptWithSize(false);
        widget->setSize(CCSize(8, 8));
        widget->setAnchorPoint(CCPointZero);
        widget->setPosition(CCPoint(static_cast<float>(column) * 10, 0));
        widget->setTouchEnabled(true);
        layout->addChild(widget);
      }
      group->addWidget(layout);
    }
    touch = new CCTouch();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  ~Grid() {
    group->release();
    touch->release();
  }

  void tap(float x, float y) {
    touch->setTouchInfo(0, x, -y);
    if (group->ccTouchBegan(touch, nullptr)) group->ccTouchEnded(touch, nullptr);
  }

  ui::TouchGroup* group = nullptr;
  CCTouch* touch = nullptr;
};

// The worst case: the first widget of the first row is the last one the
// topmost-first search reaches.
void BM_TouchGroupBeganSearch1000Widgets(benchmark::State& state) {
  Grid grid;
  for (auto _ : state) grid.tap(4, 4);
}
BENCHMARK(BM_TouchGroupBeganSearch1000Widgets);

void BM_TouchGroupBeganMiss1000Widgets(benchmark::State& state) {
  Grid grid;
  for (auto _ : state) grid.tap(9, 9);
}
BENCHMARK(BM_TouchGroupBeganMiss1000Widgets);

}  // namespace
