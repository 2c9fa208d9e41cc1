// What a game does every frame or event, each timed at two sizes of what it
// has gathered, 1,000 and 10,000 (nodes in the scene, touchable nodes,
// listeners ever switched, scheduled targets, running actions, items sharing
// a container, keys stored, files in a folder, characters typed), then each
// operation's ratio of the large size's time to the small's, printed at the
// end. An operation on one object should cost the same at both sizes (a ratio
// near 1); where one walks what was gathered, its comment says so.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/TouchedScene.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "extensions/controls/CCEditBox.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

// Every operation runs at these two sizes.
#define AT_BOTH_SIZES Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)

// A frame's autorelease pool around each operation.
class FramePool {
 public:
  FramePool() { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  ~FramePool() { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
};

// A running scene whose board layer holds `tiles` touch-enabled 8 x 8 tiles
// in rows of 100, and a hand, a node to pick tiles up into. The last tile,
// drawn last, lies at topTile.
class Board {
 public:
  explicit Board(int tiles) : touched(build(tiles)) {
    const int last = tiles - 1;
    topTile = CCPoint(static_cast<float>(last % 100) * 10 + 4, static_cast<float>(last / 100) * 10 + 4);
  }

  void began(const CCPoint& at) { touched.began(at.x, at.y); }
  void moved(const CCPoint& at) { touched.moved(at.x, at.y); }
  void ended() { touched.ended(); }

  // Holds what the board is built of until the board goes.
  FramePool built;
  CCLayer* board = nullptr;
  CCNode* hand = nullptr;
  TouchedScene touched;
  CCPoint topTile;

 private:
  CCScene* build(int tiles) {
    CCScene* scene = CCScene::create();
    board = CCLayer::create();
    scene->addChild(board);
    for (int i = 0; i < tiles; ++i) {
      CCNode* tile = CCNode::create();
      tile->setContentSize(CCSize(8, 8));
      tile->setPosition(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100) * 10);
      tile->setTouchEnabled(true);
      board->addChild(tile);
    }
    hand = CCNode::create();
    scene->addChild(hand);
    return scene;
  }
};

// Began touches, each ended outside the timing, on the top tile or on none.
void beganTouches(benchmark::State& state, bool onTopTile) {
  Board board(static_cast<int>(state.range(0)));
  const CCPoint at = onTopTile ? board.topTile : CCPoint(9, 9);
  for (auto _ : state) {
    const FramePool pool;
    board.began(at);
    state.PauseTiming();
    board.ended();
    state.ResumeTiming();
  }
}

// A began touch on the top tile. Linear in the touchable nodes by its nature
// (a ratio near 10): it holds every one for the walk and checks their order,
// one comparison each; the walk itself stops at the tile, which swallows.
void BM_TouchBegan(benchmark::State& state) { beganTouches(state, true); }
BENCHMARK(BM_TouchBegan)->AT_BOTH_SIZES;

// A began touch between the tiles: every touchable node is passed over,
// each checked once (is it still touchable, do it and its ancestors run and
// show, does its box hold the touch), so it is linear in them (a ratio near
// 10). Asking whether a node was still touchable searched the list, which
// made it quadratic: 0.27 ms at 1,000 and 33 ms at 10,000, where it now
// takes 0.07 ms and 0.75 ms.
void BM_TouchBeganOnNoTile(benchmark::State& state) { beganTouches(state, false); }
BENCHMARK(BM_TouchBeganOnNoTile)->AT_BOTH_SIZES;

// A finger held on the top tile moves: only the touch's targets hear it.
void BM_TouchMoved(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  board.began(board.topTile);
  float step = 0;
  for (auto _ : state) {
    const FramePool pool;
    board.moved(CCPoint(board.topTile.x + step, board.topTile.y));
    step = step == 0 ? 1 : 0;
  }
  board.ended();
}
BENCHMARK(BM_TouchMoved)->AT_BOTH_SIZES;

// The finger lifted off the top tile: only the touch's targets hear it. Its
// ratio, about 2 (3.4 and 7.5 us), is not the ended's own work, which reaches
// the target alone: the untimed began before it reads every touchable node,
// and the ended then finds less of its own data in the caches.
void BM_TouchEnded(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const FramePool pool;
    state.PauseTiming();
    board.began(board.topTile);
    state.ResumeTiming();
    board.ended();
  }
}
BENCHMARK(BM_TouchEnded)->AT_BOTH_SIZES;

// A shot added to the board and taken off again. Linear in the board's
// children (a ratio of 5 to 9): the removal looks for the child among its
// siblings from the first, in the children array, and a touchable child's
// among the scene's touchable nodes. A board of smaller parents keeps it
// short.
void BM_AddRemoveChild(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  CCNode* shot = new CCNode();
  for (auto _ : state) {
    const FramePool pool;
    board.board->addChild(shot);
    board.board->removeChild(shot, true);
  }
  shot->release();
}
BENCHMARK(BM_AddRemoveChild)->AT_BOTH_SIZES;

// A tile picked up into the hand and put back on the board, as a drag does.
// Linear (a ratio of 6 to 12), as the removal above: the tile is looked for
// among the board's children and among the scene's touchable nodes.
void BM_Reparent(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  auto* tile = static_cast<CCNode*>(board.board->getChildren()->lastObject());
  tile->retain();
  for (auto _ : state) {
    const FramePool pool;
    tile->removeFromParentAndCleanup(false);
    board.hand->addChild(tile);
    tile->removeFromParentAndCleanup(false);
    board.board->addChild(tile);
  }
  tile->release();
}
BENCHMARK(BM_Reparent)->AT_BOTH_SIZES;

// A "next frame" listener added and removed on a node that has switched
// range(0) listeners on and off before. Each removed record stayed with the
// node, so this took 43 to 85 us, growing with every iteration run, where it
// takes 0.05 to 0.1 us.
void BM_AddRemoveListener(benchmark::State& state) {
  CCNode* node = new CCNode();
  for (int64_t i = 0; i < state.range(0); ++i)
    node->removeScriptEventListener(node->addScriptEventListener(NODE_ENTER_FRAME_EVENT, 0));
  for (auto _ : state) node->removeScriptEventListener(node->addScriptEventListener(NODE_ENTER_FRAME_EVENT, 0));
  node->release();
}
BENCHMARK(BM_AddRemoveListener)->AT_BOTH_SIZES;

class Ticking : public CCObject {
 public:
  void tick(float dt) { total += dt; }
  float total = 0;
};

// A timer scheduled and unscheduled beside range(0) scheduled targets.
void BM_ScheduleUnschedule(benchmark::State& state) {
  CCScheduler* scheduler = new CCScheduler();
  std::vector<Ticking*> targets;
  for (int64_t i = 0; i < state.range(0); ++i) {
    targets.push_back(new Ticking());
    scheduler->scheduleSelector(schedule_selector(Ticking::tick), targets.back(), 0.5f, false);
  }
  Ticking* churn = new Ticking();
  for (auto _ : state) {
    scheduler->scheduleSelector(schedule_selector(Ticking::tick), churn, 0.1f, false);
    scheduler->unscheduleSelector(schedule_selector(Ticking::tick), churn);
  }
  scheduler->release();
  churn->release();
  for (Ticking* target : targets) target->release();
}
BENCHMARK(BM_ScheduleUnschedule)->AT_BOTH_SIZES;

// A move run on one node and stopped, beside range(0) nodes running one each.
void BM_RunStopAction(benchmark::State& state) {
  CCActionManager* actions = new CCActionManager();
  std::vector<CCNode*> nodes;
  {
    const FramePool pool;
    for (int64_t i = 0; i < state.range(0); ++i) {
      nodes.push_back(new CCNode());
      actions->addAction(CCMoveBy::create(10, CCPoint(1, 1)), nodes.back(), false);
    }
  }
  CCNode* node = new CCNode();
  for (auto _ : state) {
    const FramePool pool;
    CCAction* move = CCMoveBy::create(1, CCPoint(1, 1));
    actions->addAction(move, node, false);
    actions->removeAction(move);
  }
  actions->release();
  node->release();
  for (CCNode* each : nodes) each->release();
}
BENCHMARK(BM_RunStopAction)->AT_BOTH_SIZES;

// range(0) items hung on a panel, each given a user object that is a
// container of waypoint nodes: its own of four, or one all items share,
// holding range(0) nodes. The time is one item's user object set again.
// The setter looks through the container for the item's ancestors (an object
// holding its owner is refused), so with a shared container it is linear in
// what the container holds (a ratio of 10 to 17).
void setUserObjects(benchmark::State& state, bool shared) {
  const int64_t items = state.range(0);
  const FramePool pool;
  CCNode* panel = CCNode::create();
  CCArray* common = CCArray::create();
  for (int64_t i = 0; shared && i < items; ++i) common->addObject(CCNode::create());
  std::vector<CCArray*> containers;
  for (int64_t i = 0; i < items; ++i) {
    CCNode* item = CCNode::create();
    CCArray* own = common;
    if (!shared) {
      own = CCArray::create();
      for (int w = 0; w < 4; ++w) own->addObject(CCNode::create());
    }
    containers.push_back(own);
    item->setUserObject(own);
    panel->addChild(item);
  }
  auto* item = static_cast<CCNode*>(panel->getChildren()->objectAtIndex(static_cast<unsigned int>(items / 2)));
  CCArray* container = containers[static_cast<size_t>(items / 2)];
  for (auto _ : state) {
    item->setUserObject(nullptr);
    item->setUserObject(container);
  }
}

void BM_SetUserObjectOwnContainer(benchmark::State& state) { setUserObjects(state, false); }
BENCHMARK(BM_SetUserObjectOwnContainer)->AT_BOTH_SIZES;

void BM_SetUserObjectSharedContainer(benchmark::State& state) { setUserObjects(state, true); }
BENCHMARK(BM_SetUserObjectSharedContainer)->AT_BOTH_SIZES;

// A folder made for one benchmark and removed after it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/varnowe-scale-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path;
};

// range(0) keys "level<i>" stored and read back from the store's file; the
// time is one key read, stored or missing (a level not played yet).
void readUserDefaults(benchmark::State& state, const char* prefix) {
  const ScratchFolder folder;
  HostSettings::shared().set("path.writable", folder.path);
  HostSettings::shared().set("path.caches", folder.path);
  CCUserDefault::purgeSharedUserDefault();
  const int64_t keys = state.range(0);
  for (int64_t i = 0; i < keys; ++i)
    CCUserDefault::sharedUserDefault()->setIntegerForKey(("level" + std::to_string(i)).c_str(), 3);
  CCUserDefault::purgeSharedUserDefault();
  CCUserDefault* store = CCUserDefault::sharedUserDefault();
  // The first miss makes what later ones look in: once per store, not timed.
  store->getIntegerForKey("stars", -1);
  int64_t i = 0;
  for (auto _ : state) {
    const std::string key = prefix + std::to_string(i++ % keys);
    benchmark::DoNotOptimize(store->getIntegerForKey(key.c_str(), -1));
  }
  CCUserDefault::purgeSharedUserDefault();
  HostSettings::shared().remove("path.writable");
  HostSettings::shared().remove("path.caches");
}

void BM_UserDefaultsStoredKey(benchmark::State& state) { readUserDefaults(state, "level"); }
BENCHMARK(BM_UserDefaultsStoredKey)->AT_BOTH_SIZES;

void BM_UserDefaultsMissingKey(benchmark::State& state) { readUserDefaults(state, "stars"); }
BENCHMARK(BM_UserDefaultsMissingKey)->AT_BOTH_SIZES;

// A folder of range(0) downloaded avatars under the resource root. A present
// file is found again with the path cache cleared; a missing one is asked by
// a new name each time and looked for in the folder's other letter cases, as
// the line that says it is missing does.
void findFiles(benchmark::State& state, bool present) {
  const ScratchFolder root;
  std::filesystem::create_directories(root.path + "/avatars");
  const int64_t files = state.range(0);
  for (int64_t i = 0; i < files; ++i) std::ofstream(root.path + "/avatars/player" + std::to_string(i) + ".png") << "x";
  HostSettings::shared().set("resource.root", root.path);
  CCFileUtils::purgeFileUtils();
  CCFileUtils* utils = CCFileUtils::sharedFileUtils();
  // The first miss reads the folder's names: once per folder, not timed.
  utils->fileInOtherCase("avatars/new.png");
  int64_t i = 0;
  for (auto _ : state) {
    if (present) {
      utils->purgeCachedEntries();
      benchmark::DoNotOptimize(
          utils->fullPathForFilename(("avatars/player" + std::to_string(i++ % files) + ".png").c_str()));
    } else {
      benchmark::DoNotOptimize(utils->fileInOtherCase("avatars/new" + std::to_string(i++) + ".png"));
    }
  }
  CCFileUtils::purgeFileUtils();
  HostSettings::shared().remove("resource.root");
}

void BM_PresentFile(benchmark::State& state) { findFiles(state, true); }
BENCHMARK(BM_PresentFile)->AT_BOTH_SIZES;

void BM_MissingFile(benchmark::State& state) { findFiles(state, false); }
BENCHMARK(BM_MissingFile)->AT_BOTH_SIZES;

// A key typed into an edit box, its keyboard open, holding range(0)
// characters; every 50 keys the text goes back, outside the timing.
void BM_EditBoxKey(benchmark::State& state) {
  HeadlessGL gl(320, 480);
  const FramePool pool;
  const std::string text(static_cast<size_t>(state.range(0)), 'w');
  extension::CCEditBox* box = extension::CCEditBox::create(CCSize(300, 40));
  box->setText(text.c_str());
  box->touchDownAction(nullptr, extension::CCControlEventTouchUpInside);
  if (!gl.ok() || !box->getImpl()->isEditing()) {
    state.SkipWithError("no headless GL");
    return;
  }
  int keys = 0;
  for (auto _ : state) {
    if (++keys == 50) {
      state.PauseTiming();
      box->setText(text.c_str());
      keys = 0;
      state.ResumeTiming();
    }
    gl.view()->hostTextInput("k");
  }
  box->getImpl()->closeKeyboard();
}
BENCHMARK(BM_EditBoxKey)->AT_BOTH_SIZES;

// Prints the runs as the console does and keeps each benchmark's time per
// size (the median when runs are repeated) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour on a terminal only.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      std::vector<std::pair<std::string, double>>& sizes = times_[run.run_name.function_name];
      if (!sizes.empty() && sizes.back().first == run.run_name.args) {
        if (median) sizes.back().second = run.GetAdjustedRealTime();
        continue;
      }
      sizes.emplace_back(run.run_name.args, run.GetAdjustedRealTime());
    }
  }

  void printRatios() const {
    std::printf("\n%-36s %12s %12s %7s\n", "operation (time in us)", "small", "large", "ratio");
    for (const auto& [name, sizes] : times_) {
      if (sizes.size() != 2 || sizes.front().second <= 0) continue;
      std::printf("%-36s %12.3f %12.3f %7.2f\n", name.c_str(), sizes.front().second, sizes.back().second,
                  sizes.back().second / sizes.front().second);
    }
  }

 private:
  std::map<std::string, std::vector<std::pair<std::string, double>>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
