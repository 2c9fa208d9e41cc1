// A table view of 10,000 rows whose count, sizes and cells come from Lua
// functions, scrolled one screen per frame; the time per iteration is the
// time per frame.

#include <benchmark/benchmark.h>

#include <cstdio>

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

}  // namespace
