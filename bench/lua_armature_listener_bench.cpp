// 100 armatures playing a looping movement, each with a movement listener
// that a Lua script added: the frame time with the loop ends reaching Lua.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ArmatureBenchData.h"
#include "bench/BenchView.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "tests/support/HeadlessGL.h"

extern "C" {
#include <lauxlib.h>
}

using namespace cocos2d;
using namespace cocostudio;

namespace {

constexpr int kBones = 10;
// Loops of 30 frames: every armature ends one twice a second.
constexpr int kFrames = 30;

const char* kListenScript = R"(
  loops = 0
  for i, animation in ipairs(animations) do
    animation:setMovementEventCallFunc(function(armature, kind, name)
      if kind == 2 then loops = loops + 1 end
    end)
  end
)";

class Scene {
 public:
  explicit Scene(bool listen) : gl(kBenchViewWidth, kBenchViewHeight) {
    beginOrthographicView(gl, kBenchViewWidth, kBenchViewHeight);
    engine = CCLuaEngine::defaultEngine();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
    L = engine->getLuaStack()->getLuaState();

    addBenchArmatureData(kBones, kFrames);
    lua_newtable(L);
    for (int i = 0; i < kBenchArmatures; ++i) {
      CCArmature* armature = createBenchArmature(i, kFrames);
      armatures.push_back(armature);
      luaPushEngineObject(L, armature->getAnimation(), "CCArmatureAnimation");
      lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "animations");
    if (listen && luaL_dostring(L, kListenScript) != 0) error = lua_tostring(L, -1);
    lua_settop(L, 0);
  }

  ~Scene() {
    for (CCArmature* armature : armatures) armature->release();
    luaL_dostring(L, "animations = nil collectgarbage('collect')");
    lua_settop(L, 0);
    removeBenchArmatureData();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  }

  void update() {
    for (CCArmature* armature : armatures) armature->update(1.0f / 60);
  }

  void frame() {
    update();
    glClear(GL_COLOR_BUFFER_BIT);
    for (CCArmature* armature : armatures) armature->visit();
    glFinish();
  }

  double loops() {
    lua_getglobal(L, "loops");
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }

  HeadlessGL gl;
  CCLuaEngine* engine = nullptr;
  lua_State* L = nullptr;
  std::vector<CCArmature*> armatures;
  std::string error;
};

void report(benchmark::State& state, Scene& scene) {
  state.counters["loopsPerFrame"] = scene.loops() / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kBenchArmatures);
}

// Every armature's update, without (0) and with (1) the Lua movement
// listeners: the difference is what the loop ends reaching Lua cost.
void BM_LuaArmatureListenerUpdate(benchmark::State& state) {
  Scene scene(state.range(0) != 0);
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  for (auto _ : state) scene.update();
  report(state, scene);
}
BENCHMARK(BM_LuaArmatureListenerUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One whole frame with the listeners: the updates, then every armature drawn.
void BM_LuaArmatureListenerFrame(benchmark::State& state) {
  Scene scene(true);
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  for (auto _ : state) scene.frame();
  report(state, scene);
}
BENCHMARK(BM_LuaArmatureListenerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
