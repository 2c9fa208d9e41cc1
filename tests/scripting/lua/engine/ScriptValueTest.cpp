/*
 * Checks how script values built in C++ turn into Lua values and how they own what they hold. The
 * first tests push dictionaries, arrays and deeply nested arrays and inspect the result from Lua
 * or on the stack. The later ones follow the retain count of a wrapped object through copies, and
 * the identity of the userdata it is pushed as.
 */
#include <gtest/gtest.h>

#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using ScriptValues = testing::LuaHostTest;

TEST_F(ScriptValues, DictionariesPushInKeyOrderAndArraysAsSequences) {
  CCLuaScriptValueArray names;
  for (const char* name : {"x", "y", "z"}) names.push_back(CCLuaScriptValue::stringValue(name));
  CCLuaScriptValueDict dict;
  dict["b"] = CCLuaScriptValue::intValue(2);
  dict["a"] = CCLuaScriptValue::floatValue(0.5f);
  dict["flag"] = CCLuaScriptValue::booleanValue(false);
  dict["names"] = CCLuaScriptValue::arrayValue(names);
  // A null C string must arrive as an empty string: a nil would make the concatenation below raise
  // an error.
  dict["empty"] = CCLuaScriptValue::stringValue(static_cast<const char*>(nullptr));
  dict["nested"] = CCLuaScriptValue::dictValue({{"deep", CCLuaScriptValue::intValue(7)}});
  stack->pushScriptValueDict(dict);
  lua_setglobal(L, "t");

  EXPECT_EQ(eval("t.a .. ' ' .. t.b .. ' ' .. tostring(t.flag) .. ' [' .. t.empty .. '] ' .. t.nested.deep"),
            "0.5 2 false [] 7");
  EXPECT_EQ(eval("#t.names .. table.concat(t.names)"), "3xyz");
  // The length operator ignores stray non-sequence keys, so pairs counts every key to show there
  // are just three.
  EXPECT_EQ(eval("(function() local n = 0 for k in pairs(t.names) do n = n + 1 end return n end)()"), "3");
  EXPECT_EQ(dict.begin()->first, "a") << "byte-wise key order";
}

TEST_F(ScriptValues, NestingBeyondTheLuaStackBecomesNilInsteadOfAborting) {
  // Lua 5.1 allows 8000 slots for native code; leave room for only a few levels.
  ASSERT_TRUE(lua_checkstack(L, 7990));
  // With 7990 slots taken, about 10 of the 8000 remain, too few for 20 nested tables that each
  // stay on the stack while their contents are pushed.
  for (int i = 0; i < 7990; ++i) lua_pushboolean(L, 1);
  CCLuaScriptValue value = CCLuaScriptValue::intValue(1);
  for (int depth = 0; depth < 20; ++depth) value = CCLuaScriptValue::arrayValue({value});
  stack->pushScriptValue(value);
  // 7990 fillers plus one result: the levels that were built are folded into the outermost table,
  // and nothing else is left over.
  EXPECT_EQ(lua_gettop(L), 7991);
  EXPECT_TRUE(lua_istable(L, -1));
  stack->clean();
}

TEST_F(ScriptValues, CopiesAreDeepAndObjectsAreRetained) {
  auto* object = new CCObject();
  CCLuaScriptValue copy;
  {
    CCLuaScriptValueDict inner{{"text", CCLuaScriptValue::stringValue("kept")}};
    CCLuaScriptValue source = CCLuaScriptValue::dictValue(
        {{"inner", CCLuaScriptValue::dictValue(inner)}, {"object", CCLuaScriptValue::objectValue(object, "CCObject")}});
    EXPECT_EQ(object->retainCount(), 2u);
    copy = source;
    EXPECT_EQ(object->retainCount(), 3u);
    // Self-assignment must leave both the contents and the count of 3 alone; a release without a
    // matching retain would show as 2.
    copy = copy;
    EXPECT_EQ(object->retainCount(), 3u);
  }
  // The count drops from 3 to 2 because source died with the block; the creator and copy remain.
  EXPECT_EQ(object->retainCount(), 2u);
  EXPECT_EQ(copy.dictValue().at("inner").dictValue().at("text").stringValue(), "kept");
  EXPECT_EQ(copy.dictValue().at("object").getObjectTypename(), "CCObject");
  copy = CCLuaScriptValue::intValue(1);
  EXPECT_EQ(object->retainCount(), 1u);
  object->release();
}

TEST_F(ScriptValues, AnObjectValuePushedTwiceIsTheSameUserdata) {
  registerPlainClasses({"CCObject"});
  auto* object = new CCObject();
  {
    const CCLuaScriptValue value = CCLuaScriptValue::objectValue(object, "CCObject");
    stack->pushScriptValue(value);
    stack->pushScriptValue(value);
    // The raw comparison skips any __eq metamethod, so only one and the same userdata passes.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_TRUE(lua_isuserdata(L, -1));
    stack->clean();
  }
  object->release();
}

}  // namespace
}  // namespace cocos2d
