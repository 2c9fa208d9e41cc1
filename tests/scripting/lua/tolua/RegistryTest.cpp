/*
 * Exercises the registry tables and handler ids that tie C++ objects and Lua functions to a Lua
 * state. The fixture gives each test a state in which three classes are registered, base before
 * derived. A test typically pushes an object into a Lua global, runs script code against it, then
 * releases it and counts what the registry tables still hold. Objects come from new with one
 * reference owned by the test, so the test's release is what destroys them, and the Lua side must
 * then treat the userdata as null. Several expectations depend on the order of pushes, releases
 * and id allocation, so steps can't be reordered freely.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <typeinfo>
#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/scripting/lua/LuaTestSupport.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/ObjectIdsFrom.h"

namespace cocos2d {
namespace {

class TestNode : public CCObject {
 public:
  // Scripts read this through getValue, so "42" coming back shows that the userdata still leads to
  // a live object.
  int value = 42;
};

// Adds nothing in C++; in Lua it gains spriteOnly, which tells a userdata of this class from a
// plain TestNode.
class TestSprite : public TestNode {};

// Registered under no Lua name: pushed as what the caller says.
class TestUnmapped : public TestNode {};

// Works for objects of TestNode or a class derived from it, as the pointer is cast without a
// check. The default passed for a missing object is null, which is also what a userdata yields
// once its object is dead; tolua_error then leaves the function by a Lua error, so the field is
// never read through null.
int getValue(lua_State* L) {
  auto* self = static_cast<TestNode*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) tolua_error(L, "invalid 'self' in function 'getValue'", nullptr);
  lua_pushinteger(L, self->value);
  return 1;
}

int spriteOnly(lua_State* L) {
  lua_pushstring(L, "sprite");
  return 1;
}

// Type names are declared first, then each class is linked to its base, so "TestNode" must exist
// before "TestSprite" names it. Each tolua_beginmodule needs its tolua_endmodule, or later
// functions land in the wrong table.
void registerTestClasses(lua_State* L) {
  tolua_open(L);
  for (const char* type : {"CCObject", "TestNode", "TestSprite"}) tolua_usertype(L, type);
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "CCObject", "CCObject", "", nullptr);
  tolua_cclass(L, "TestNode", "TestNode", "CCObject", nullptr);
  tolua_beginmodule(L, "TestNode");
  tolua_function(L, "getValue", getValue);
  tolua_endmodule(L);
  tolua_cclass(L, "TestSprite", "TestSprite", "TestNode", nullptr);
  tolua_beginmodule(L, "TestSprite");
  tolua_function(L, "spriteOnly", spriteOnly);
  tolua_endmodule(L);
  tolua_endmodule(L);
  // Maps the C++ dynamic type to a Lua class name, which lets pushObject choose TestSprite even
  // when its caller says "CCObject".
  toluafix_add_type_mapping(ccHashTypeName(typeid(TestSprite)), "TestSprite");
  toluafix_add_type_mapping(ccHashTypeName(typeid(TestNode)), "TestNode");
  // The first name given for a hash stays.
  toluafix_add_type_mapping(ccHashTypeName(typeid(TestSprite)), "TestNode");
}

class Registry : public testing::LuaHostTest {
 protected:
  // The base runs first because the registration needs its Lua state. One test also calls TearDown
  // and SetUp itself to get a second state, so this must work more than once per fixture.
  void SetUp() override {
    LuaHostTest::SetUp();
    registerTestClasses(L);
  }

  // Pushes the object and stores the userdata in a global.
  void pushAs(CCObject* object, const char* type, const char* global) {
    // Leaves exactly one value, nil for an unregistered class name, so the lua_setglobal after it
    // always has something to pop.
    stack->pushObject(object, type);
    lua_setglobal(L, global);
  }

  // Counts the pairs of a table in the Lua registry and leaves the stack as it was. The named
  // field must hold a table.
  int entriesOf(const char* registryTable) {
    lua_getfield(L, LUA_REGISTRYINDEX, registryTable);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      ++count;
      // Pops the value but keeps the key, which lua_next needs to find the following pair.
      lua_pop(L, 1);
    }
    // The last lua_next has already popped the key, so just the table is left.
    lua_pop(L, 1);
    return count;
  }
};

// Declared first: handler ids count from the start of the process.
TEST_F(Registry, HandlerIdsStartAtOneAndAreNeverReused) {
  const int first = handler("function() return 1 end");
  EXPECT_EQ(first, 1);
  run("shared = function() return 'shared' end");
  lua_getglobal(L, "shared");
  // Storing one function twice gives two independent ids: with first at 1, a is 2 and b is 3.
  // Removing a must leave b callable.
  const int a = toluafix_store_function(L, -1, 0);
  const int b = toluafix_store_function(L, -1, 0);
  lua_pop(L, 1);
  EXPECT_EQ(a, first + 1);
  EXPECT_EQ(b, a + 1);

  toluafix_remove_function(L, a);
  toluafix_get_function(L, a);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  toluafix_remove_function(L, 999);  // an id without entry

  toluafix_get_function(L, b);
  ASSERT_TRUE(lua_isfunction(L, -1));
  lua_call(L, 0, 1);
  EXPECT_STREQ(lua_tostring(L, -1), "shared");
  lua_pop(L, 1);

  lua_pushnumber(L, 3);
  // A value that is no function gets 0 and uses up no id, so the next handler is b + 1, or 4.
  EXPECT_EQ(toluafix_store_function(L, -1, 0), 0);
  lua_pop(L, 1);
  EXPECT_EQ(handler("function() end"), b + 1);
}

// Past INT_MAX the ids start again from 1, over the ids still stored: each
// stays a positive int and names its own function.
TEST_F(Registry, HandlerIdsPastTheirEndStartAgainOverTheIdsStillStored) {
  toluafix_start_handlers_after(0);
  const int kept = handler("function() return 'kept' end");
  const int dropped = handler("function() end");
  toluafix_remove_function(L, dropped);
  // The next id is INT_MAX, and the one after wraps to 1. With kept at 1 and dropped at 2, id 1 is
  // skipped as taken, 2 is free again and 3 follows, giving INT_MAX, 2, 3.
  toluafix_start_handlers_after(INT_MAX - 1);
  std::vector<int> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(handler("function() return " + std::to_string(i) + " end"));
  EXPECT_EQ(ids, (std::vector<int>{INT_MAX, dropped, dropped + 1})) << kept << " is still stored";
  for (int i = 0; i < 3; ++i) {
    // Each function returns its own index, so an id that led to another handler would show here.
    toluafix_get_function(L, ids[i]);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tointeger(L, -1), i);
    lua_pop(L, 1);
  }
  toluafix_get_function(L, kept);
  lua_call(L, 0, 1);
  EXPECT_STREQ(lua_tostring(L, -1), "kept");
  lua_pop(L, 1);
}

TEST_F(Registry, SameObjectPushesTheSameUserdataKeyedByItsUniqueId) {
  auto* node = new TestNode();
  pushAs(node, "TestNode", "a");
  pushAs(node, "TestNode", "b");
  // rawequal bypasses any __eq metamethod, so this proves one userdata rather than two that
  // compare equal.
  EXPECT_EQ(eval("rawequal(a, b)"), "true");
  EXPECT_EQ(node->luaId, node->objectId);
  EXPECT_EQ(eval("a:getValue()"), "42");

  lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_type_mapping");
  // The table is keyed by the id as a Lua number, so the lookup has to convert it the same way.
  lua_pushnumber(L, static_cast<lua_Number>(node->luaId));
  lua_rawget(L, -2);
  EXPECT_STREQ(lua_tostring(L, -1), "TestNode");
  lua_pop(L, 2);
  node->release();
}

TEST_F(Registry, ObjectsArePushedAsTheirDynamicClass) {
  auto* sprite = new TestSprite();
  // The name given is the base class on purpose: the methods found below must come from the type
  // mapping, not from this argument.
  pushAs(sprite, "CCObject", "s");
  EXPECT_EQ(eval("s:spriteOnly()"), "sprite");
  EXPECT_EQ(eval("s:getValue()"), "42");
  EXPECT_EQ(eval("tolua.type(s)"), "TestSprite");
  sprite->release();
}

TEST_F(Registry, APushUnderAMoreDerivedNameUpgradesTheUserdata) {
  auto* object = new TestUnmapped();
  // Goes to tolua directly, so the class name given is the one used, with no lookup of the dynamic
  // type.
  tolua_pushusertype(L, object, "TestNode");
  lua_setglobal(L, "u");
  EXPECT_EQ(eval("tolua.type(u)"), "TestNode");
  tolua_pushusertype(L, object, "TestSprite");
  lua_setglobal(L, "v");
  EXPECT_EQ(eval("rawequal(u, v)"), "true");
  EXPECT_EQ(eval("tolua.type(u)"), "TestSprite");
  // A push under a base name keeps the derived class.
  tolua_pushusertype(L, object, "CCObject");
  lua_pop(L, 1);
  EXPECT_EQ(eval("tolua.type(u)"), "TestSprite");
  tolua_pushusertype(L, nullptr, "TestNode");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);

  // An unregistered class pushes nothing at all through tolua, nil through the stack.
  const int top = lua_gettop(L);
  // As nothing is pushed, a caller that pops a result without comparing the top would remove a
  // value of its own.
  tolua_pushusertype(L, object, "NoSuchClass");
  EXPECT_EQ(lua_gettop(L), top);
  stack->pushObject(object, "NoSuchClass");
  EXPECT_EQ(lua_gettop(L), top + 1);
  lua_settop(L, top);
  object->release();
}

TEST_F(Registry, AfterTheObjectDiesItsUserdataRaisesTheSelfErrorAndTheTablesAreEmpty) {
  auto* node = new TestSprite();
  pushAs(node, "TestNode", "dead");
  // Saved now because the release below destroys the node, and its id is still needed to ask for a
  // second removal.
  const uint64_t refid = node->luaId;
  run("dead.peer = nil");
  EXPECT_EQ(entriesOf("tolua_value_root"), 1);
  EXPECT_EQ(eval("tolua.isnull(dead)"), "false");

  node->release();  // the destructor asks the installed engine to forget it

  EXPECT_EQ(eval("tolua.isnull(dead)"), "true");
  EXPECT_EQ(eval("tolua.isnull(nil)"), "true");
  // pcall returns false and then the message; select(2, ...) keeps the message, which must match
  // the text in getValue exactly.
  EXPECT_EQ(eval("select(2, pcall(dead.getValue, dead))"), "invalid 'self' in function 'getValue'");
  EXPECT_EQ(entriesOf("toluafix_refid_ptr_mapping"), 0);
  EXPECT_EQ(entriesOf("toluafix_refid_type_mapping"), 0);
  EXPECT_EQ(entriesOf("tolua_value_root"), 0);
  // Nothing is left to remove; the codes say why.
  EXPECT_EQ(toluafix_remove_ccobject(L, 0), -1);
  // Id 0 answers -1, while an id whose entries are already gone answers -2.
  EXPECT_EQ(toluafix_remove_ccobject(L, refid), -2);
  // Once no script holds it, the userdata is collected.
  run("dead = nil collectgarbage('collect')");
  EXPECT_EQ(entriesOf("tolua_ubox"), 0);
}

TEST_F(Registry, AnObjectOutlivingItsLuaStateRegistersAgainInTheNext) {
  auto* node = new TestNode();
  pushAs(node, "TestNode", "first");
  // Closes the first state while the test's reference keeps the node alive with the id it got
  // there. The push after SetUp must still create entries in the new state, or the release could
  // not make the second userdata null.
  TearDown();
  SetUp();
  pushAs(node, "TestNode", "second");
  node->release();
  EXPECT_EQ(eval("tolua.isnull(second)"), "true");
  EXPECT_EQ(entriesOf("toluafix_refid_ptr_mapping"), 0);
}

// A game that has made more than 2^32 objects, or 2^53: each object pushed
// keeps entries of its own, and one freed is null to scripts and leaves
// nothing behind (an object with id 0 was never forgotten; one with a live
// object's id took over its entries; past 2^53 two ids were one number key).
TEST_F(Registry, ObjectsPastAnyRangeOfIdsKeepEntriesOfTheirOwn) {
  auto* live = new TestNode();
  pushAs(live, "TestNode", "live");
  for (uint64_t start : testing::startsNearTheEndsOfIds(live->objectId)) {
    testing::ObjectIdsFrom ids(start);
    constexpr int kMade = 6;
    std::vector<TestNode*> made;
    for (int i = 0; i < kMade; ++i) {
      made.push_back(new TestNode());
      // A distinct value per object exposes two objects sharing entries: getValue would then
      // answer another's number.
      made.back()->value = i;
      pushAs(made.back(), "TestNode", ("made" + std::to_string(i)).c_str());
    }
    // Checks every object made in this round: the even ones count as freed in both calls, and the
    // odd ones when below freedBelow. With 0, objects 1, 3 and 5 must still answer; with 6, none
    // may.
    const auto expectFreedOnly = [&](int freedBelow, const char* when) {
      for (int i = 0; i < kMade; ++i) {
        const std::string name = "made" + std::to_string(i);
        const bool freed = i % 2 == 0 || i < freedBelow;
        EXPECT_EQ(eval("tolua.isnull(" + name + ")"), freed ? "true" : "false") << name << " from " << start << when;
        if (!freed) {
          EXPECT_EQ(eval(name + ":getValue()"), std::to_string(i)) << name << " from " << start << when;
        }
      }
      EXPECT_EQ(eval("live:getValue()"), "42") << "from " << start << when;
    };
    for (int i = 0; i < kMade; i += 2) made[i]->release();
    expectFreedOnly(0, ", half freed");
    // The live node plus the three odd objects: 1 + 6 / 2 = 4 entries.
    EXPECT_EQ(entriesOf("toluafix_refid_ptr_mapping"), 1 + kMade / 2) << "from " << start;
    EXPECT_EQ(entriesOf("toluafix_refid_type_mapping"), 1 + kMade / 2) << "from " << start;
    for (int i = 1; i < kMade; i += 2) made[i]->release();
    expectFreedOnly(kMade, ", all freed");
    EXPECT_EQ(entriesOf("toluafix_refid_ptr_mapping"), 1) << "from " << start;
    EXPECT_EQ(entriesOf("toluafix_refid_type_mapping"), 1) << "from " << start;
  }
  live->release();
  EXPECT_EQ(eval("tolua.isnull(live)"), "true");
  EXPECT_EQ(entriesOf("toluafix_refid_ptr_mapping"), 0);
}

TEST_F(Registry, RemovalReportsInconsistentEntriesOnStandardOutput) {
  auto* node = new TestNode();
  pushAs(node, "TestNode", "n");
  const uint64_t refid = node->luaId;
  // Deletes the type entry by storing nil under the id and leaves the pointer entry in place, so
  // the removal finds an object without a type.
  lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_type_mapping");
  lua_pushnumber(L, static_cast<lua_Number>(refid));
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  CapturedStdout out;
  EXPECT_EQ(toluafix_remove_ccobject(L, refid), -1);
  const std::string text = out.text();
  // Stops at "0x" because the address differs between runs.
  EXPECT_NE(text.find("[LUA ERROR] remove CCObject with NULL type, refid: " + std::to_string(refid) + ", ptr: 0x"),
            std::string::npos)
      << text;
  node->luaId = 0;  // the registry no longer knows it
  node->release();
}

TEST_F(Registry, CheckFunctionFailsBeyondTheTopWithNotFunction) {
  // With an empty stack the function is at index 1 and the number at 2, so index 5 lies beyond the
  // top.
  lua_settop(L, 0);
  lua_pushcfunction(L, spriteOnly);
  lua_pushnumber(L, 1);
  tolua_Error err{};
  EXPECT_EQ(toluafix_check_function(L, 1, "LUA_FUNCTION", 0, &err), 1);
  EXPECT_EQ(toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &err), 0);
  EXPECT_STREQ(err.type, "[not function]");
  // Cleared so that the failure at index 2 can't satisfy the checks on the one at index 5.
  err = {};
  EXPECT_EQ(toluafix_check_function(L, 5, "LUA_FUNCTION", 0, &err), 0);
  EXPECT_EQ(err.index, 5);
  EXPECT_EQ(err.array, 0);
  EXPECT_STREQ(err.type, "[not function]");
  EXPECT_EQ(toluafix_return_index(L, 2, 0), 2);
  // Lands at index 3, the slot the table check then names.
  lua_newtable(L);
  EXPECT_EQ(toluafix_check_table(L, 3, "LUA_TABLE", 0, &err), 1);
  lua_settop(L, 0);
}

TEST_F(Registry, GetcfunctionFindsTheBackedUpNativeFunctionUpTheBases) {
  // A backup table as the runtime keeps it, on the base class.
  luaL_getmetatable(L, "TestNode");
  lua_pushstring(L, ".backup");
  lua_newtable(L);
  lua_pushcfunction(L, getValue);
  lua_setfield(L, -2, "getValue");
  // A raw set puts the table in the metatable itself, without running a __newindex metamethod.
  lua_rawset(L, -3);
  lua_pop(L, 1);

  // The backup is on TestNode alone, so finding getValue from a TestSprite proves that the search
  // climbs to the base.
  auto* sprite = new TestSprite();
  pushAs(sprite, "TestSprite", "s");
  EXPECT_EQ(eval("tolua.getcfunction(s, 'getValue')(s)"), "42");
  // A count of 0 means no value came back at all; a returned nil would count as 1.
  EXPECT_EQ(eval("select('#', tolua.getcfunction(s, 'nothing'))"), "0");
  EXPECT_EQ(eval("select(2, pcall(tolua.getcfunction, s, {}))"),
            "Invalid argument #2 to getcfunction: string expected.");
  EXPECT_EQ(eval("select(2, pcall(tolua.getcfunction, 5, 'x'))"),
            "Invalid argument #1 to getcfunction: class or object expected.");
  sprite->release();
}

}  // namespace
}  // namespace cocos2d
