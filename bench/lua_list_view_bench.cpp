// A list view of 1,000 buttons built by a Lua script and laid out once; the
// time per iteration is the whole script: creations, items and the layout
// (not the teardown).

#include <benchmark/benchmark.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "tests/support/HeadlessGL.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

using namespace cocos2d;

const char* kListScript = R"(
  local list = ListView:create()
  list:setSize(CCSize(120, 480))
  list:setGravity(LISTVIEW_GRAVITY_CENTER_HORIZONTAL)
  list:setItemsMargin(2)
  for i = 1, 1000 do
    local button = Button:create()
    button:ignoreContentAdaptWithSize(false)
    button:setSize(CCSize(100, 30))
    button:setTag(i)
    list:pushBackCustomItem(button)
  end
  -- The list sizes its items' parameters, then its inner container places them.
  list:sortAllChildren()
  list:getInnerContainer():sortAllChildren()
  return list:getItem(0):getPositionY()
)";

void BM_LuaListViewOf1000ButtonsBuiltAndLaidOut(benchmark::State& state) {
  HeadlessGL gl(64, 64);
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();
  double firstY = 0;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    if (luaL_dostring(L, kListScript) != 0) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    firstY = lua_tonumber(L, -1);
    lua_settop(L, 0);
    // Taking the list down is not part of the figure.
    state.PauseTiming();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    lua_gc(L, LUA_GCCOLLECT, 0);
    state.ResumeTiming();
  }
  state.counters["firstItemY"] = firstY;
  CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}
BENCHMARK(BM_LuaListViewOf1000ButtonsBuiltAndLaidOut)->Unit(benchmark::kMillisecond);

}  // namespace
