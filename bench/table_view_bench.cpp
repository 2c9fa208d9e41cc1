#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/controls/CCTableView.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

constexpr unsigned int kRows = 10000;
constexpr float kRowHeight = 40;
constexpr float kScreen = 480;

// 10,000 rows of 40 points that reuse free cells, as a game's list does.
struct Rows : CCTableViewDataSource {
  CCSize tableCellSizeForIndex(CCTableView*, unsigned int) override { return CCSize(320, kRowHeight); }
  CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int) override {
    CCTableViewCell* cell = table->dequeueCell();
    return cell ? cell : CCTableViewCell::create();
  }
  unsigned int numberOfCellsInTableView(CCTableView*) override { return kRows; }
};

// One screen per frame, from the top of the content to its bottom and back:
// each step is the layout step with the recycling of a screen of cells.
void BM_TableViewScrollOneScreenPerFrame(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  Rows rows;
  CCTableView* table = CCTableView::create(&rows, CCSize(320, kScreen));
  table->retain();
  const float bottom = table->minContainerOffset().y;
  float offset = bottom;
  float step = kScreen;
  for (auto _ : state) {
    offset += step;
    if (offset > 0 || offset < bottom) {
      step = -step;
      offset += 2 * step;
    }
    table->setContentOffset(CCPoint(0, offset));
    benchmark::DoNotOptimize(table->usedCellCount());
  }
  state.counters["cells"] = table->usedCellCount() + table->freeCellCount();
  table->release();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}
BENCHMARK(BM_TableViewScrollOneScreenPerFrame);

}  // namespace
