// The calls of lua_binding_bench through Debian's stock tolua++ (generator and
// runtime, no engine rules) on stand-in classes of the same shape, for the
// ratio of the engine's bound call to the stock one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}
#include <tolua++.h>

TOLUA_API int tolua_stock_open(lua_State* tolua_S);

namespace {

constexpr int kCallsPerLoop = 1000;

// Baseline with no bound class: the arguments start at index 2 because the loop passes node first.
// The volatile sum keeps the two number reads from being optimised away.
int bareSetter(lua_State* L) {
  volatile lua_Number sum = lua_tonumber(L, 2) + lua_tonumber(L, 3);
  (void)sum;
  return 0;
}

class StockFixture {
 public:
  StockFixture() {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    tolua_stock_open(L_);
    lua_register(L_, "bareSetter", bareSetter);
    if (luaL_dostring(L_, "node = StockNode:new() sprite = StockSprite:new() point = StockPoint:new(1, 2)") != 0)
      std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
  }
  ~StockFixture() { lua_close(L_); }

  // Running the chunk leaves its inner function on the stack, and luaL_ref pops it into the
  // registry, so compiling stays outside the timing. For "node:getPositionX()" the inner loop
  // makes that call for i from 1 to 1000.
  int loop(const std::string& call) {
    const std::string code =
        "return function() for i = 1, " + std::to_string(kCallsPerLoop) + " do " + call + " end end";
    luaL_dostring(L_, code.c_str());
    return luaL_ref(L_, LUA_REGISTRYINDEX);
  }

  // On failure the error message stays on top of the stack, where runLoop reads it; on success the
  // stack is left as it was.
  bool run(int loopRef) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, loopRef);
    return lua_pcall(L_, 0, 0, 0) == 0;
  }

  lua_State* state() const { return L_; }

 private:
  lua_State* L_ = nullptr;
};

void runLoop(benchmark::State& state, const std::string& call) {
  StockFixture fixture;
  const int ref = fixture.loop(call);
  for (auto _ : state) {
    if (!fixture.run(ref)) {
      state.SkipWithError(lua_tostring(fixture.state(), -1));
      break;
    }
  }
  // One iteration is one protected call around 1000 Lua calls, so 50 iterations count as 50,000
  // items and the cost of entering Lua is spread thin.
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_StockBareCFunction(benchmark::State& state) { runLoop(state, "bareSetter(node, i, i)"); }
void BM_StockSetPositionNumbers(benchmark::State& state) { runLoop(state, "node:setPosition(i, i)"); }
void BM_StockSetPositionPoint(benchmark::State& state) { runLoop(state, "node:setPosition(point)"); }
void BM_StockGetterReturningNumber(benchmark::State& state) { runLoop(state, "node:getPositionX()"); }
void BM_StockSpriteSetPositionNumbers(benchmark::State& state) { runLoop(state, "sprite:setPosition(i, i)"); }
void BM_StockSpriteGetterReturningNumber(benchmark::State& state) { runLoop(state, "sprite:getPositionX()"); }

BENCHMARK(BM_StockBareCFunction);
BENCHMARK(BM_StockSetPositionNumbers);
BENCHMARK(BM_StockSetPositionPoint);
BENCHMARK(BM_StockGetterReturningNumber);
BENCHMARK(BM_StockSpriteSetPositionNumbers);
BENCHMARK(BM_StockSpriteGetterReturningNumber);

}  // namespace
