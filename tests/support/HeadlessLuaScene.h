#pragma once

// A headless 64×64 view with the director and the Lua engine installed, for
// tests that play taps through the view to listeners added from Lua.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "support/HeadlessGL.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {

class HeadlessLuaScene : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    gl_ = std::make_unique<HeadlessGL>(64, 64);
    ASSERT_TRUE(gl_->ok());
    gl_->view()->retain();
    ccGLCacheInvalidate();
    engine_ = CCLuaEngine::defaultEngine();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(engine_);
    L_ = engine_->getLuaStack()->getLuaState();
    director_ = CCDirector::sharedDirector();
    director_->setOpenGLView(gl_->glView());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
  }

  void TearDown() override {
    director_->end();
    director_->mainLoop();
    CCDirectorCaller::destroy();
    RunLoop::main().reset();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
    gl_->view()->addToWindow();
    gl_->view()->release();
    gl_.reset();
  }

  void run(const std::string& code) {
    if (luaL_dostring(L_, code.c_str()) != 0) ADD_FAILURE() << lua_tostring(L_, -1) << "\nin: " << code;
    lua_settop(L_, 0);
  }

  std::string eval(const std::string& expression) {
    std::string result = "<error>";
    if (luaL_dostring(L_, ("return tostring(" + expression + ")").c_str()) == 0)
      result = lua_tostring(L_, -1);
    else
      ADD_FAILURE() << lua_tostring(L_, -1);
    lua_settop(L_, 0);
    return result;
  }

  // Plays an input script through the view, one frame at a time, to its end.
  void play(const std::string& text) {
    InputScript script;
    ASSERT_TRUE(script.loadText(text));
    InputScriptPlayer player(script, gl_->view());
    player.start(RunLoop::main());
    while (!player.finished()) RunLoop::main().runFrames(1);
    player.stop();
  }

  std::unique_ptr<HeadlessGL> gl_;
  CCLuaEngine* engine_ = nullptr;
  lua_State* L_ = nullptr;
  CCDirector* director_ = nullptr;
};

}  // namespace cocos2d::testing
