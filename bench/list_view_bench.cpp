#include <benchmark/benchmark.h>

#include "bench/BenchView.h"
#include "extensions/studio/gui/ListView.h"

using namespace cocos2d;

namespace {

constexpr int kItems = 500;
constexpr int kFrames = 60;

// A clipped vertical list 320 x 480 of 500 items 320 x 40, each a solid
// layout holding one touch-enabled widget, drawn headless.
struct List {
  List() : gl(320, 480) {
    beginOrthographicView(gl, 320, 480);
    view = ui::ListView::create();
    view->retain();
    view->setSize(CCSize(320, 480));
    view->setItemsMargin(2);
    for (int i = 0; i < kItems; ++i) {
      ui::Layout* item = ui::Layout::create();
      item->setSize(CCSize(320, 40));
      item->setBackGroundColorType(ui::LAYOUT_COLOR_SOLID);
      item->setBackGroundColor(ccc3(40, 80, static_cast<GLubyte>(i)));
      ui::Widget* button = ui::Widget::create();
      button->ignoreContentAdaptWithSize(false);
      button->setSize(CCSize(60, 30));
      button->setPosition(CCPoint(280, 20));
      button->setTouchEnabled(true);
      item->addChild(button);
      view->pushBackCustomItem(item);
    }
    view->visit();
  }
  ~List() {
    view->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  HeadlessGL gl;
  ui::ListView* view = nullptr;
};

// One drag of 60 frames: a move of 8 points, the per-frame update and a
// draw of the clipped list each frame, then the release and its fling.
void BM_ListView500ItemsDrag60Frames(benchmark::State& state) {
  List list;
  float direction = 1;
  for (auto _ : state) {
    float y = 0;
    list.view->handlePress(CCPoint(160, y));
    for (int frame = 0; frame < kFrames; ++frame) {
      y += 8 * direction;
      list.view->handleMove(CCPoint(160, y));
      list.view->update(1.0f / 60.0f);
      list.view->visit();
    }
    list.view->handleRelease(CCPoint(160, y));
    glFinish();
    direction = -direction;
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ListView500ItemsDrag60Frames)->Unit(benchmark::kMillisecond);

}  // namespace
