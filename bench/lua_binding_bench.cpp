// Calls per second through the generated bindings against a bare
// lua_CFunction, each measured as a Lua loop of 1,000 calls.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

using namespace cocos2d;

constexpr int kCallsPerLoop = 1000;

// The limit: reads two numbers, as a setter would, and does nothing.
int bareSetter(lua_State* L) {
  volatile lua_Number sum = lua_tonumber(L, 2) + lua_tonumber(L, 3);
  (void)sum;
  return 0;
}

class LuaBindingFixture {
 public:
  LuaBindingFixture() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    engine_ = CCLuaEngine::defaultEngine();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(engine_);
    L_ = engine_->getLuaStack()->getLuaState();
    lua_register(L_, "bareSetter", bareSetter);
    if (luaL_dostring(
            L_,
            "node = CCNode:create() node:retain() sprite = CCSprite:create() sprite:retain() point = ccp(1, 2) "
            "peered = CCSprite:create() peered:retain() peered.label = 'peer' rect = CCRectMake(1, 2, 3, 4)") != 0)
      std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
  }
  ~LuaBindingFixture() {
    luaL_dostring(L_,
                  "node:release() node = nil sprite:release() sprite = nil peered:release() peered = nil rect = nil");
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  }

  // Compiles `function() for i = 1, 1000 do <call> end end` and leaves it in
  // the registry; the returned reference runs it.
  int loop(const std::string& call) {
    const std::string code =
        "return function() for i = 1, " + std::to_string(kCallsPerLoop) + " do " + call + " end end";
    luaL_dostring(L_, code.c_str());
    return luaL_ref(L_, LUA_REGISTRYINDEX);
  }

  bool run(int loopRef) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, loopRef);
    return lua_pcall(L_, 0, 0, 0) == 0;
  }

  lua_State* state() const { return L_; }

 private:
  CCLuaEngine* engine_ = nullptr;
  lua_State* L_ = nullptr;
};

void runLoop(benchmark::State& state, const std::string& call, bool drainPool) {
  LuaBindingFixture fixture;
  const int ref = fixture.loop(call);
  for (auto _ : state) {
    if (!fixture.run(ref)) {
      state.SkipWithError(lua_tostring(fixture.state(), -1));
      break;
    }
    if (drainPool) {
      state.PauseTiming();
      CCAutoreleasePoolStack::sharedPoolManager()->pop();
      CCAutoreleasePoolStack::sharedPoolManager()->push();
      lua_gc(fixture.state(), LUA_GCCOLLECT, 0);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_BareCFunction(benchmark::State& state) { runLoop(state, "bareSetter(node, i, i)", false); }
void BM_SetPositionNumbers(benchmark::State& state) { runLoop(state, "node:setPosition(i, i)", false); }
void BM_SetPositionPoint(benchmark::State& state) { runLoop(state, "node:setPosition(point)", false); }
// Values made in Lua (ccp, the point getter, CCRectMake, ccc4f) against a
// Lua table of the same fields, which the engine's values should cost at
// most three times. Where a value's time went when each was a heap copy,
// pushed into the class's weak one-userdata-per-address table and entered
// in tolua_gc (perf, and counts over 1,000,000 ccp calls): about 40 % in
// look-ups of those light-userdata keys, each a cache miss into tables of
// up to 524,288 nodes (21 MB) that held up to 240,000 dead copies between
// two cycles and were rebuilt 16 times; about 20 % in the finalizer every
// copy ran (tolua's gc event: two more look-ups in tolua_gc, the
// collector, delete); most of the rest in malloc and free, one heap copy
// and one userdata a call. The tables count in the Lua heap, so each cycle
// waited for twice as much garbage as the one before, the tables doubled
// again, and so on: 10 million points left 670 MB of table behind after a
// full collection. A value now lives in its own userdata with no
// finalizer (tolua_pushvaluebox): one Lua allocation a call, no heap copy,
// no table entry, no finalizer.
void BM_GetterReturningPoint(benchmark::State& state) { runLoop(state, "node:getPositionInCCPoint()", false); }
void BM_PointConstructor(benchmark::State& state) { runLoop(state, "ccp(i, i)", false); }
void BM_PointTable(benchmark::State& state) { runLoop(state, "local p = {x = i, y = i}", false); }
void BM_RectConstructor(benchmark::State& state) { runLoop(state, "CCRectMake(i, i, i, i)", false); }
void BM_RectTable(benchmark::State& state) { runLoop(state, "local r = {x = i, y = i, width = i, height = i}", false); }
void BM_Color4FConstructor(benchmark::State& state) { runLoop(state, "ccc4f(i, i, i, i)", false); }
void BM_Color4FTable(benchmark::State& state) { runLoop(state, "local c = {r = i, g = i, b = i, a = i}", false); }
void BM_GetterReturningNumber(benchmark::State& state) { runLoop(state, "node:getPositionX()", false); }
void BM_CreateNode(benchmark::State& state) { runLoop(state, "CCNode:create()", true); }
// A derived class: the method and the self check come from its base.
void BM_SpriteSetPositionNumbers(benchmark::State& state) { runLoop(state, "sprite:setPosition(i, i)", false); }
void BM_SpriteGetterReturningNumber(benchmark::State& state) { runLoop(state, "sprite:getPositionX()", false); }
// Views: a new userdata on each read that holds its owner's userdata and
// reads the value through it (a field of a value, a sprite's colour).
void BM_FieldView(benchmark::State& state) { runLoop(state, "local o = rect.origin", false); }
void BM_GetterReturningView(benchmark::State& state) { runLoop(state, "local c = sprite:getColor()", false); }
void BM_ViewRead(benchmark::State& state) { runLoop(state, "local x = rect.origin.x", false); }
// A sprite with a peer table: the lookup looks in the peer table first.
void BM_PeeredSpriteSetPositionNumbers(benchmark::State& state) { runLoop(state, "peered:setPosition(i, i)", false); }

BENCHMARK(BM_BareCFunction);
BENCHMARK(BM_SetPositionNumbers);
BENCHMARK(BM_SetPositionPoint);
BENCHMARK(BM_GetterReturningPoint);
BENCHMARK(BM_GetterReturningNumber);
BENCHMARK(BM_PointConstructor);
BENCHMARK(BM_PointTable);
BENCHMARK(BM_RectConstructor);
BENCHMARK(BM_RectTable);
BENCHMARK(BM_Color4FConstructor);
BENCHMARK(BM_Color4FTable);
BENCHMARK(BM_CreateNode);
BENCHMARK(BM_FieldView);
BENCHMARK(BM_GetterReturningView);
BENCHMARK(BM_ViewRead);
BENCHMARK(BM_SpriteSetPositionNumbers);
BENCHMARK(BM_SpriteGetterReturningNumber);
BENCHMARK(BM_PeeredSpriteSetPositionNumbers);

}  // namespace
