// Engine time of one frame of the sprite scene (bench/sprite_scene/main.lua,
// also run against the peer by compare-peer.sh) on a 16 x 16 headless view,
// where rasterising costs next to nothing: 10,000 sprites in one batch node,
// moved by a Lua update, by actions, or not at all. A frame is the director's
// main loop: scheduler (Lua, actions), visit, quad upload and draw. The
// step-only frame runs the Lua update's own arithmetic and tells no sprite:
// what the Lua-moved frame costs before any bound call or engine work.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "cocos2dx/scene/CCDirector.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "tests/support/HeadlessGL.h"

extern "C" {
#include <lauxlib.h>
}

namespace {

using namespace cocos2d;

constexpr int kSide = 16;

// The figure is the engine's CPU time. On a 16 x 16 screen Mesa's rasteriser
// threads have next to nothing to draw, and handing them each draw and waiting
// at their barrier costs more than the drawing: time that is neither the
// engine's nor rasterising. So Mesa rasterises on the calling thread, unless
// the environment already says otherwise (LP_NUM_THREADS=8 gives the threaded
// figure). Set before main, ahead of the first GL display.
[[maybe_unused]] const bool kRasteriseOnCallingThread = [] { return setenv("LP_NUM_THREADS", "0", 0) == 0; }();

void runScene(benchmark::State& state, const char* mode) {
  HeadlessGL gl(kSide, kSide, HeadlessGL::kWithDirector);
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  gl.session().installScriptEngine(engine);
  lua_State* L = engine->getLuaStack()->getLuaState();
  const std::string setup = "arg = {'--size', '" + std::to_string(kSide) + "x" + std::to_string(kSide) +
                            "', '--count', '" + std::to_string(state.range(0)) + "', '--mode', '" + mode + "'}";
  if (luaL_dostring(L, setup.c_str()) != 0 || luaL_dofile(L, VARNOWE_SPRITE_SCENE_MAIN) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  CCDirector* director = gl.director();
  // The first frames load the texture and fill the batch.
  for (int i = 0; i < 3; ++i) director->mainLoop();
  glFinish();
  for (auto _ : state) director->mainLoop();
  glFinish();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpriteSceneLuaMoved(benchmark::State& state) { runScene(state, "lua"); }
void BM_SpriteSceneActions(benchmark::State& state) { runScene(state, "actions"); }
void BM_SpriteSceneStatic(benchmark::State& state) { runScene(state, "static"); }
void BM_SpriteSceneLuaStepOnly(benchmark::State& state) { runScene(state, "step"); }

BENCHMARK(BM_SpriteSceneLuaMoved)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteSceneActions)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteSceneStatic)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteSceneLuaStepOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
