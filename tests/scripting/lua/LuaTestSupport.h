#pragma once

// A fresh Lua engine per test, installed as the script engine, with helpers to
// run Lua text, read globals and turn Lua functions into handler ids.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/LuaHostChunk.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {

class LuaHostTest : public ::testing::Test {
 protected:
  // Each test is a run of its own: it hears every line said once as a run
  // does, whatever the tests before it said.
  void SetUp() override {
    ccForgetSaid("");
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    engine = CCLuaEngine::defaultEngine();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
  }

  // Objects made in the test die while their engine is still installed.
  void TearDown() override {
    EXPECT_TRUE(luaHeldObjects.empty())
        << "bound calls still hold objects: a chunk ran outside the host's protected call";
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  }

  // Runs Lua text outside the host's own call path; a failure fails the test.
  void run(const std::string& code) {
    if (runAsHost(L, code) != 0) {
      ADD_FAILURE() << "Lua error: " << lua_tostring(L, -1) << "\nin: " << code;
      lua_pop(L, 1);
    }
    lua_settop(L, 0);
  }

  // The value of a Lua expression, through tostring.
  std::string eval(const std::string& expression) {
    const int top = lua_gettop(L);
    std::string result = "<error>";
    if (runAsHost(L, "return tostring(" + expression + ")") == 0) {
      result = lua_tostring(L, -1);
    } else {
      ADD_FAILURE() << "Lua error: " << lua_tostring(L, -1) << "\nin: " << expression;
    }
    lua_settop(L, top);
    return result;
  }

  // Stores the function a Lua expression gives and answers its handler id.
  int handler(const std::string& functionExpression) {
    const int top = lua_gettop(L);
    int id = 0;
    if (runAsHost(L, "return " + functionExpression) == 0)
      id = toluafix_store_function(L, -1, 0);
    else
      ADD_FAILURE() << "Lua error: " << lua_tostring(L, -1);
    lua_settop(L, top);
    return id;
  }

  // Registers classes of these names with no functions and no bases, for
  // tests that push engine objects without the bindings.
  void registerPlainClasses(std::initializer_list<const char*> names) {
    tolua_open(L);
    for (const char* name : names) tolua_usertype(L, name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const char* name : names) tolua_cclass(L, name, name, "", nullptr);
    tolua_endmodule(L);
  }

  CCLuaEngine* engine = nullptr;
  CCLuaStack* stack = nullptr;
  lua_State* L = nullptr;
};

}  // namespace cocos2d::testing
