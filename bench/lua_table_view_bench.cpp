// Table views whose count, sizes and cells come from Lua functions: 10,000
// rows scrolled one screen per frame (the time per iteration is the time per
// frame), and a reload of a million rows as a frame has it, with what the
// reload holds when it returns.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "extensions/controls/CCTableView.h"
#include "scripting/lua/engine/CCLuaEngine.h"

extern "C" {
#include <lauxlib.h>
}
#include <tolua++.h>

namespace {

using namespace cocos2d;
using namespace cocos2d::extension;

constexpr float kScreen = 480;

const char* kTableScript = R"(
  t = CCTableView:create(CCSize(320, 480))
  t:retain()
  t:registerScriptHandler(function(view, i) return 40, 320 end, CCTableView.kTableCellSizeForIndex)
  t:registerScriptHandler(function(view, i)
    local cell = view:dequeueCell()
    if not cell then cell = CCTableViewCell:new() end
    return cell
  end, CCTableView.kTableCellSizeAtIndex)
  t:registerScriptHandler(function(view) return 10000 end, CCTableView.kNumberOfCellsInTableView)
  t:reloadData()
)";

void BM_LuaTableViewScrollOneScreenPerFrame(benchmark::State& state) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();
  if (luaL_dostring(L, kTableScript) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  lua_getglobal(L, "t");
  auto* table = dynamic_cast<CCTableView*>(static_cast<CCObject*>(tolua_tousertype(L, -1, nullptr)));
  lua_pop(L, 1);
  const float bottom = table->minContainerOffset().y;
  float offset = bottom;
  float step = kScreen;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    offset += step;
    if (offset > 0 || offset < bottom) {
      step = -step;
      offset += 2 * step;
    }
    table->setContentOffset(CCPoint(0, offset));
    benchmark::DoNotOptimize(table->usedCellCount());
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.counters["cells"] = table->usedCellCount() + table->freeCellCount();
  luaL_dostring(L, "t:release() t = nil");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
}
BENCHMARK(BM_LuaTableViewScrollOneScreenPerFrame);

size_t heapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A reload asks each row's size once. Each iteration is a frame: the reload,
// then the end of the frame, which lets go of what the reload left to it.
// heldBytesPerRow is what the process holds more when the reload returns
// than before it, per row.
void BM_LuaTableViewReloadAMillionRows(benchmark::State& state) {
  const auto rows = static_cast<long long>(state.range(0));
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();
  const std::string script = "rows = " + std::to_string(rows) + R"(
    t = CCTableView:create(CCSize(320, 480))
    t:retain()
    t:registerScriptHandler(function(view, i) return 16, 320 end, CCTableView.kTableCellSizeForIndex)
    t:registerScriptHandler(function(view, i) return view:dequeueCell() or CCTableViewCell:new() end,
                            CCTableView.kTableCellSizeAtIndex)
    t:registerScriptHandler(function(view) return rows end, CCTableView.kNumberOfCellsInTableView)
    t:reloadData()
    function reload() t:reloadData() end
  )";
  if (luaL_dostring(L, script.c_str()) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  double held = 0;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    const size_t before = heapBytes();
    lua_getglobal(L, "reload");
    lua_call(L, 0, 0);
    held = static_cast<double>(heapBytes()) - static_cast<double>(before);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["heldBytesPerRow"] = held / static_cast<double>(rows);
  luaL_dostring(L, "t:release() t = nil reload = nil");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
}
BENCHMARK(BM_LuaTableViewReloadAMillionRows)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
