#pragma once

// A headless 64×64 view with the director and the Lua engine installed, for
// tests that play taps through the view to listeners added from Lua.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LuaHostChunk.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {

class HeadlessLuaScene : public EngineTest {
 protected:
  HeadlessLuaScene() : EngineTest(64, 64) {}

  // The session takes the engine down with everything else.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    engine_ = CCLuaEngine::defaultEngine();
    gl_->session().installScriptEngine(engine_);
    L_ = engine_->getLuaStack()->getLuaState();
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
  }

  void run(const std::string& code) {
    if (runAsHost(L_, code) != 0) ADD_FAILURE() << lua_tostring(L_, -1) << "\nin: " << code;
    lua_settop(L_, 0);
  }

  std::string eval(const std::string& expression) {
    std::string result = "<error>";
    if (runAsHost(L_, "return tostring(" + expression + ")") == 0)
      result = lua_tostring(L_, -1);
    else
      ADD_FAILURE() << lua_tostring(L_, -1);
    lua_settop(L_, 0);
    return result;
  }

  // Runs the global `scene`, whose frames count themselves in the global
  // `frames` and call the global function `act` once, in the frame after a
  // test sets it.
  void runSceneThatActsInAFrame() {
    run("scene = CCScene:create() CCDirector:sharedDirector():runWithScene(scene) frames = 0 "
        "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() "
        "  frames = frames + 1 if act then local now = act act = nil now() end end, 0, false)");
  }

  // With that scene: calls act (Lua source) in a frame and again two frames
  // later, emptying the global `seen` before each, and answers the log of the
  // four frames. What the first call put in `seen` is in the global `first`;
  // the global `framesBefore` is the frame count before.
  std::string actTwice(const std::string& act) {
    run("act = function() seen = {} " + act + " end framesBefore = frames");
    CapturedStdout out;
    RunLoop::main().runFrames(2);
    run("first = table.concat(seen, ' ') act = function() seen = {} " + act + " end");
    RunLoop::main().runFrames(2);
    return out.text();
  }

  CCLuaEngine* engine_ = nullptr;
  lua_State* L_ = nullptr;
};

}  // namespace cocos2d::testing
