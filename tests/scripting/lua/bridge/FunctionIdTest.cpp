/*
 * Checks how a Lua function passed to a native method becomes a positive int id, and how long that
 * id stays callable. The fixture registers a Shell class whose methods either keep the id or call
 * back through it at once, and Lua scripts reach them with callStaticMethod. The tests then push,
 * call and release ids through CCLuaNativeBridge and compare the retain counts. An id lives until
 * its releases match its retains.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "scripting/lua/bridge/CCLuaNativeBridge.h"
#include "scripting/lua/bridge/NativeClassRegistry.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

// The shell's side of a callback: it keeps the listener's id and answers
// through it later, or at once inside the call.
class FunctionIds : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    NativeClassRegistry& registry = NativeClassRegistry::shared();
    registry.removeClass("Shell");
    // The registered name ends in a colon because the method takes one argument; Lua asks for
    // plain 'keep' with a table.
    registry.addMethod("Shell", "keep:", 'v', [this](const NativeValue::Array& arguments) {
      const NativeValue* listener = arguments.at(0).find("listener");
      // Ids are positive, so 0 can mean that no listener came.
      keptId = listener != nullptr ? listener->intValue() : 0;
      return NativeValue();
    });
    registry.addMethod("Shell", "answerNow:", 'i', [this](const NativeValue::Array& arguments) {
      const int id = arguments.at(0).find("listener")->intValue();
      if (CCLuaNativeBridge::pushLuaFunctionById(id) == 0) return NativeValue(-1);
      CCLuaStack* bridgeStack = CCLuaNativeBridge::getStack();
      bridgeStack->pushString(arguments.at(0).find("text")->stringValue().c_str());
      // The 1 counts the text pushed above the function; the function has to be pushed first.
      bridgeStack->executeFunction(1);
      // Converting the argument table retained the listener once, so this release brings the count
      // to 0 unless something else holds it.
      countAfterAnswer = CCLuaNativeBridge::releaseLuaFunctionById(id);
      return NativeValue(id);
    });
  }

  void TearDown() override {
    // The registered lambdas capture this fixture, so they must leave the shared registry before
    // it is destroyed.
    NativeClassRegistry::shared().removeClass("Shell");
    LuaHostTest::TearDown();
  }

  // Calls the function kept under id with one text, as the shell does.
  bool answer(int id, const char* text) {
    // A successful push leaves the id table under the function, so the old top is restored to drop
    // both. A failed push adds nothing, hence the early return.
    const int top = lua_gettop(L);
    if (CCLuaNativeBridge::pushLuaFunctionById(id) == 0) return false;
    stack->pushString(text);
    stack->executeFunction(1);
    lua_settop(L, top);
    return true;
  }

  int keptId = 0;
  // Starts at -1 so that a 0 proves the release inside answerNow ran.
  int countAfterAnswer = -1;
};

TEST_F(FunctionIds, AFunctionPassedTwiceKeepsOneIdAndCountsItsRetains) {
  run("heard = {} listener = function(text) heard[#heard + 1] = text end");
  run("CCLuaObjcBridge.callStaticMethod('Shell', 'keep', {listener = listener})");
  const int first = keptId;
  run("CCLuaObjcBridge.callStaticMethod('Shell', 'keep', {listener = listener})");
  ASSERT_GT(first, 0);
  EXPECT_EQ(keptId, first);

  // Reads the bridge's own count table in the Lua registry, which is indexed by id.
  lua_getfield(L, LUA_REGISTRYINDEX, "lua_bridge_function_id_retain");
  lua_rawgeti(L, -1, first);
  EXPECT_EQ(lua_tointeger(L, -1), 2);
  lua_settop(L, 0);

  EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(first), 1);
  EXPECT_TRUE(answer(first, "still here"));
  EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(first), 0);
  EXPECT_FALSE(answer(first, "gone"));
  EXPECT_EQ(eval("table.concat(heard, ',')"), "still here");
  // The last release and an unknown id both give 0, so the result alone does not tell them apart.
  EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(first), 0) << "an unknown id";

  run("CCLuaObjcBridge.callStaticMethod('Shell', 'keep', {listener = listener})");
  EXPECT_GT(keptId, first) << "a released function gets a new id";
  CCLuaNativeBridge::releaseLuaFunctionById(keptId);
}

// Past INT_MAX the ids start again from 1, over the ids still retained: each
// stays a positive int and calls its own function.
TEST_F(FunctionIds, IdsPastTheirEndStartAgainOverTheIdsStillRetained) {
  run("heard = {} function listener(name) return function(text) heard[#heard + 1] = name .. text end end");
  // The next id is 1, so kept gets 1 and dropped gets 2.
  CCLuaNativeBridge::startFunctionIdsAfter(0);
  auto keep = [this](const std::string& name) {
    run("CCLuaObjcBridge.callStaticMethod('Shell', 'keep', {listener = listener('" + name + "')})");
    return keptId;
  };
  const int kept = keep("kept");
  const int dropped = keep("dropped");
  CCLuaNativeBridge::releaseLuaFunctionById(dropped);
  CCLuaNativeBridge::startFunctionIdsAfter(INT_MAX - 1);
  // Braces evaluate left to right: a takes INT_MAX, b finds 1 still held by kept and takes the
  // freed 2, and c takes 3.
  const std::vector<int> ids{keep("a"), keep("b"), keep("c")};
  EXPECT_EQ(ids, (std::vector<int>{INT_MAX, dropped, dropped + 1})) << kept << " is still retained";
  for (int id : {kept, ids[0], ids[1], ids[2]}) {
    EXPECT_TRUE(answer(id, "!"));
    EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(id), 0);
  }
  EXPECT_EQ(eval("table.concat(heard, ' ')"), "kept! a! b! c!");
}

TEST_F(FunctionIds, RetainLeavesTheStackAndReportsTheCount) {
  run("f = function() end");
  lua_getglobal(L, "f");
  int count = 0;
  const int id = CCLuaNativeBridge::retainLuaFunction(L, -1, &count);
  EXPECT_EQ(count, 1);
  // With one value on the stack, index 1 and index -1 name the same function, so the id repeats
  // and the count rises to 2.
  EXPECT_EQ(CCLuaNativeBridge::retainLuaFunction(L, 1, &count), id);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_pushinteger(L, 5);
  EXPECT_EQ(CCLuaNativeBridge::retainLuaFunction(L, -1, &count), 0) << "not a function";
  lua_settop(L, 0);

  EXPECT_EQ(CCLuaNativeBridge::pushLuaFunctionById(id), -1);
  ASSERT_EQ(lua_gettop(L), 2) << "the id table, then the function";
  EXPECT_TRUE(lua_istable(L, 1));
  EXPECT_TRUE(lua_isfunction(L, 2));
  lua_settop(L, 0);
  // A miss must not leave even the id table behind.
  EXPECT_EQ(CCLuaNativeBridge::pushLuaFunctionById(id + 1000), 0);
  EXPECT_EQ(lua_gettop(L), 0);

  EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(id), 1);
  EXPECT_EQ(CCLuaNativeBridge::releaseLuaFunctionById(id), 0);
}

TEST_F(FunctionIds, ANativeMethodCallsBackInsideTheCall) {
  run("heard = nil\n"
      "ok, id = CCLuaObjcBridge.callStaticMethod('Shell', 'answerNow',\n"
      "  {text = 'paid', listener = function(text) heard = text end})");
  EXPECT_EQ(eval("ok"), "true");
  EXPECT_EQ(eval("heard"), "paid");
  EXPECT_EQ(countAfterAnswer, 0) << "called once and released";
  // The id comes back from Lua as text; pushing it gives 0 because answerNow released the only
  // retain.
  EXPECT_EQ(CCLuaNativeBridge::pushLuaFunctionById(std::stoi(eval("id"))), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FunctionIds, ACallThatFailsBeforeItIsMadeGivesItsIdsBack) {
  run("f = function() end");
  // A coroutine cannot be converted, so the call ends with -4 before keep runs. Had f's retain
  // survived, the count below would be 2.
  run("ok, code = CCLuaObjcBridge.callStaticMethod('Shell', 'keep', {listener = f, bad = coroutine.create(f)})");
  EXPECT_EQ(eval("code"), "-4");
  lua_getglobal(L, "f");
  int count = 0;
  const int id = CCLuaNativeBridge::retainLuaFunction(L, -1, &count);
  EXPECT_EQ(count, 1) << "nothing left retained by the failed call";
  CCLuaNativeBridge::releaseLuaFunctionById(id);
  lua_settop(L, 0);
}

// The error has to stop inside executeFunction: answerNow then still reaches its release, and the
// outer call still succeeds.
TEST_F(FunctionIds, ErrorsInsideTheAnswerDoNotEscapeIntoTheCall) {
  run("ok, id = CCLuaObjcBridge.callStaticMethod('Shell', 'answerNow', {text = 'x', listener = function() "
      "error('broken listener') end})");
  EXPECT_EQ(eval("ok"), "true");
  EXPECT_EQ(countAfterAnswer, 0);
}

}  // namespace
}  // namespace cocos2d
