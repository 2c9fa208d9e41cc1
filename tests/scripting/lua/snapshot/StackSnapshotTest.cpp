/*
 * Checks the text that CCLuaStackSnapshot gives for the objects it reaches in a Lua state. A test
 * builds a small group of objects, takes a snapshot into the global snap, and looks up an object's
 * entry by address. An entry starts with a line describing the object, followed by lines naming a
 * holder's address and the link from it. Objects under test must still be reachable when the
 * snapshot is taken, so they are kept in globals or held by something that is.
 */
#include <gtest/gtest.h>

#include <string>

#include "scripting/lua/snapshot/CCLuaStackSnapshot.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

// Lua helpers: the address part of tostring(x), and the snapshot text of x.
class StackSnapshot : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    // Snapshot keys are matched with objects by their printed address, not by equality. entryOf
    // answers nil when the walk did not report the object, and lineCount relies on a newline
    // ending each line of an entry.
    run("function address(x) return tostring(x):match('0x%x+') end\n"
        "function entryOf(snap, x)\n"
        "  for key, text in pairs(snap) do if address(key) == address(x) then return text end end\n"
        "end\n"
        "function lineCount(text) local n = 0 for _ in text:gmatch('\\n') do n = n + 1 end return n end");
  }
};

TEST_F(StackSnapshot, ATableHeldByTwoGlobalsShowsBothReferences) {
  // The local goes away with this chunk, leaving the two globals as the table's holders before the
  // snapshot runs in the next one.
  run("local shared = {} first = shared second = shared");
  run("snap = CCLuaStackSnapshot()");
  run("text = entryOf(snap, first)");
  // One line for the type and one for each global make 3.
  EXPECT_EQ(eval("lineCount(text)"), "3") << eval("text");
  EXPECT_EQ(eval("text:match('^table\\n') ~= nil"), "true");
  // The last argument asks find for plain text; without it, brackets and other signs in such texts
  // would be read as a Lua pattern.
  EXPECT_EQ(eval("text:find(address(_G) .. ' : first\\n', 1, true) ~= nil"), "true") << eval("text");
  EXPECT_EQ(eval("text:find(address(_G) .. ' : second\\n', 1, true) ~= nil"), "true") << eval("text");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(StackSnapshot, TheWalkStartsAtTheRegistry) {
  run("snap = CCLuaStackSnapshot() text = entryOf(snap, debug.getregistry())");
  EXPECT_EQ(eval("text:match('^table\\n.* : %[registry%]\\n$') ~= nil"), "true") << eval("text");
}

TEST_F(StackSnapshot, WeakValuesAreNotFollowedFromTheirTable) {
  // held is reachable both as a global and through weak[1]. The weak link must be left out, so its
  // entry has 2 lines: the type and the global. The metatable of weak is an ordinary reference and
  // is still followed.
  run("weak = setmetatable({}, {__mode = 'v'}) held = {} weak[1] = held snap = CCLuaStackSnapshot()");
  run("text = entryOf(snap, held)");
  EXPECT_EQ(eval("lineCount(text)"), "2") << eval("text");
  EXPECT_EQ(eval("text:find(address(weak), 1, true) == nil"), "true");
  EXPECT_EQ(eval("entryOf(snap, getmetatable(weak)):find(address(weak) .. ' : [metatable]', 1, true) ~= nil"), "true");
}

TEST_F(StackSnapshot, TableKeysAndTheirValuesAreLinked) {
  // A table used as a key is named in the link of its value as [table:address], which ties the two
  // entries together.
  run("keyed = {} key = {} value = {} keyed[key] = value snap = CCLuaStackSnapshot()");
  EXPECT_EQ(eval("entryOf(snap, key):find(address(keyed) .. ' : [key]', 1, true) ~= nil"), "true");
  EXPECT_EQ(eval("entryOf(snap, value):find(address(keyed) .. ' : [table:' .. address(key) .. ']', 1, true) ~= nil"),
            "true")
      << eval("entryOf(snap, value)");
  // Number and boolean keys have no entry of their own, so the link shows the key's value.
  run("numbered = {[2.5] = {}, [true] = {}} snap = CCLuaStackSnapshot()");
  EXPECT_EQ(eval("entryOf(snap, numbered[2.5]):find(' : [2.5]', 1, true) ~= nil"), "true");
  EXPECT_EQ(eval("entryOf(snap, numbered[true]):find(' : [true]', 1, true) ~= nil"), "true");
}

TEST_F(StackSnapshot, FunctionsShowTheirSourceAndUpvalues) {
  run("local kept = {}\nfunction holder()\n  return kept\nend\nsnap = CCLuaStackSnapshot()");
  run("text = entryOf(snap, holder)");
  EXPECT_EQ(eval("text:match('^[^\\n]*:2\\n') ~= nil"), "true") << eval("text");
  // getupvalue answers the name and then the value; select drops the name to leave the table that
  // kept refers to.
  run("text = entryOf(snap, select(2, debug.getupvalue(holder, 1)))");
  EXPECT_EQ(eval("text:find(address(holder) .. ' : kept\\n', 1, true) ~= nil"), "true") << eval("text");
  EXPECT_EQ(eval("entryOf(snap, print) == nil"), "true") << "native functions without upvalues are not reported";
}

TEST_F(StackSnapshot, SuspendedThreadsShowTheirLocals) {
  run("worker = coroutine.create(function()\n  local pending = {}\n  coroutine.yield(pending)\nend)\n"
      "_, pending = coroutine.resume(worker) snap = CCLuaStackSnapshot()");
  EXPECT_EQ(eval("entryOf(snap, pending):find(address(worker) .. ' : pending : ', 1, true) ~= nil"), "true")
      << eval("entryOf(snap, pending)");
  EXPECT_EQ(eval("entryOf(snap, worker):match('^[^\\n]*:3 ') ~= nil"), "true") << eval("entryOf(snap, worker)");
}

// A walk that made a nested C call for each of the 200000 levels could run out of stack, so
// reaching the last table shows that depth is handled another way.
TEST_F(StackSnapshot, DeepNestingIsWalkedWithoutRecursion) {
  run("deep = {} local t = deep for i = 1, 200000 do t.next = {} t = t.next end last = t");
  run("snap = CCLuaStackSnapshot()");
  EXPECT_EQ(eval("entryOf(snap, last) ~= nil"), "true");
  run("deep = nil last = nil snap = nil collectgarbage()");
}

// Wraps the registration as a Lua C function, so that lua_pcall can catch the error it raises;
// outside a protected call Lua would panic.
int registerOnThread(lua_State* thread) {
  registerLuaStackSnapshot(thread);
  return 0;
}

TEST_F(StackSnapshot, RegistrationOutsideTheMainThreadRaisesAnError) {
  // The new thread stays on the main stack until the end of the test, which keeps the collector
  // from freeing it while it is used.
  lua_State* thread = lua_newthread(L);
  lua_pushcfunction(thread, registerOnThread);
  // This has to stop the test on failure, since the next line reads the error message from the
  // thread's stack.
  ASSERT_NE(lua_pcall(thread, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(thread, -1), "Must require in main thread");
  lua_settop(L, 0);
}

}  // namespace
}  // namespace cocos2d
