/*
 * Checks the wrapper around a Lua state: running handlers, source text and global functions,
 * turning answers into ints or boxed objects, reporting errors, and loading signed chunks.
 * Arguments are pushed first and the call is told how many there are; it takes them off when it
 * runs the function. When the function cannot be found, the entry points differ in whether the
 * arguments stay, which is why the stack height is checked so often. The print test has no fixture
 * and builds its own stack and pool.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "external/extra/crypto/xxtea.h"
#include "tests/scripting/lua/LuaTestSupport.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/ReusedLuaMemory.h"

namespace cocos2d {
namespace {

using LuaStack = testing::LuaHostTest;
using testing::ReusedLuaMemory;

TEST_F(LuaStack, HandlerResultsReachNativeCodeAsInts) {
  struct Case {
    const char* returns;
    int expected;
  };
  // Numbers are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and are held within the int
  // range, so 1e300 gives INT_MAX. Casting such a value or a NaN directly is undefined in C++.
  // Text that reads as a number counts as that number; other text, tables and no answer at all
  // count as 0.
  for (auto [returns, expected] : {Case{"true", 1},
                                   {"false", 0},
                                   {"", 0},
                                   {"nil", 0},
                                   {"2.9", 2},
                                   {"-2.9", -2},
                                   {"'7'", 7},
                                   {"'x'", 0},
                                   {"{}", 0},
                                   {"1e300", INT_MAX},
                                   {"-1e300", INT_MIN},
                                   {"0/0", 0}}) {
    const int id = handler(std::string("function() return ") + returns + " end");
    EXPECT_EQ(stack->executeHandler(id, 0), expected) << returns;
    EXPECT_EQ(lua_gettop(L), 0) << returns;
  }
}

TEST_F(LuaStack, ErrorsGoToTheScriptsTracebackOrTheLogAndCountAsZero) {
  const int failing = handler("function(a) error('boom ' .. a) end");
  // The script's handler returns 5, which must not leak out as the result: a failed call is 0
  // whatever the handler answers.
  run("traced = nil __G__TRACKBACK__ = function(message) traced = message return 5 end");
  // The argument ends up in the message as "boom now", which proves that the handler ran with it
  // and was not merely missing.
  stack->pushString("now");
  EXPECT_EQ(stack->executeHandler(failing, 1), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_NE(eval("traced").find("boom now"), std::string::npos);

  run("__G__TRACKBACK__ = nil");
  CapturedStdout out;
  stack->pushString("again");
  EXPECT_EQ(stack->executeHandler(failing, 1), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  // Without the scripts' handler the error is logged once, where it was raised.
  EXPECT_EQ(out.text(), "Cocos2d: [LUA ERROR] [string \"return function(a) error('boom ' .. a) end\"]:1: boom again\n");
}

TEST_F(LuaStack, MissingHandlersAndNonFunctionsCallNothing) {
  // An unknown id is noticed before anything is consumed, so the caller still owns the pushed
  // argument and has to clean it up.
  stack->pushInt(1);
  EXPECT_EQ(stack->executeHandler(987654, 1), 0);
  EXPECT_EQ(lua_gettop(L), 1) << "the arguments stay";
  stack->clean();
  EXPECT_FALSE(stack->pushHandlerFunction(987654));
  EXPECT_EQ(lua_gettop(L), 0);

  stack->pushInt(1);
  stack->pushInt(2);
  // With one argument, the value beneath it stands in the function's place. That is the number 1,
  // so nothing is called and both values are dropped.
  EXPECT_EQ(stack->executeFunction(1), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  // The stack is empty at this point, so neither three arguments nor a function below them can
  // exist; the count must be checked before indexing.
  EXPECT_EQ(stack->executeFunction(3), 0) << "more arguments than values";
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStack, ResultsLandInTheArrayLastReturnedFirst) {
  CCArray* results = CCArray::create();
  const int id = handler("function(a, b) return a + b, a * b, 'text', true, {} end");
  stack->pushInt(2);
  stack->pushInt(3);
  // The handler returns 5, 6, 'text', true and a table. Read from the top, the table is skipped,
  // so the array holds true, 'text', 6, 5 at indexes 0 to 3.
  EXPECT_EQ(stack->executeHandlerWithResults(id, 2, 5, results), 1);
  EXPECT_EQ(lua_gettop(L), 0);
  ASSERT_EQ(results->count(), 4u) << "the table is not appended";
  EXPECT_TRUE(dynamic_cast<CCBool*>(results->objectAtIndex(0))->getValue());
  EXPECT_STREQ(dynamic_cast<CCString*>(results->objectAtIndex(1))->getCString(), "text");
  EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(2))->getValue(), 6.0);
  EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(3))->getValue(), 5.0);

  EXPECT_EQ(stack->executeHandlerWithResults(id, 0, 1, nullptr), 0);
  stack->pushInt(1);
  // Unlike executeHandler, this call drops the argument when the id is unknown, and it answers 1.
  EXPECT_EQ(stack->executeHandlerWithResults(987654, 1, 1, results), 1);
  EXPECT_EQ(lua_gettop(L), 0);

  const int failing = handler("function() error('x') end");
  // A call that raises appends nothing, so the array keeps the four entries from the first call.
  EXPECT_EQ(stack->executeHandlerWithResults(failing, 0, 2, results), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(results->count(), 4u);
}

// Of a handler's answers only an engine object is held; another library's
// userdata is left out, and the function is named in the log once, by what it
// answers and where it was written.
TEST_F(LuaStack, OnlyEngineObjectsAmongTheResultsAreHeld) {
  registerPlainClasses({"CCObject"});
  auto* object = new CCObject();
  // The object is made a global so that the handler can return it next to two userdata that are
  // not engine objects.
  stack->pushObject(object, "CCObject");
  lua_setglobal(L, "object");

  CCArray* results = CCArray::create();
  const int id = handler("function() return object, io.stdout, newproxy(true) end");
  CapturedStdout out;
  const char* const function = "the kTableCellSizeForIndex function";
  EXPECT_EQ(stack->executeHandlerWithResults(id, 0, 3, results, function), 1);
  // The same function is run again on purpose: the object is appended a second time, giving two
  // entries, but the log must not grow.
  EXPECT_EQ(stack->executeHandlerWithResults(id, 0, 3, results, function), 1);
  const std::string log = out.text();
  ASSERT_EQ(results->count(), 2u);
  EXPECT_EQ(results->objectAtIndex(0), object);
  EXPECT_EQ(results->objectAtIndex(1), object);
  EXPECT_EQ(log.find(std::string("Cocos2d: ") + function + " ([string \"return function()"), 0u) << log;
  EXPECT_NE(log.find("answered a userdata"), std::string::npos) << log;
  // The first line break being the last character means the log is exactly one line long.
  EXPECT_EQ(log.find('\n'), log.size() - 1) << "one line: " << log;
  results->removeAllObjects();
  // The global goes before the last reference does, so no script name is left for a freed object.
  run("object = nil");
  object->release();
}

TEST_F(LuaStack, ModuleLoaderSitsAtIndexTwoAndAddLoaderShiftsTheRest) {
  // Lua 5.1 brings four loaders of its own; the fifth is the stack's module loader.
  EXPECT_EQ(eval("#package.loaders"), "5");
  run("before = {} for i, f in ipairs(package.loaders) do before[i] = f end");
  stack->addLoader([](lua_State*) -> int { return 0; });
  // A null loader is ignored; had it been inserted, the count below would be 7.
  stack->addLoader(nullptr);
  EXPECT_EQ(eval("#package.loaders"), "6");
  EXPECT_EQ(eval("package.loaders[1] == before[1]"), "true");
  EXPECT_EQ(eval("package.loaders[2] ~= before[2]"), "true");
  // The new loader took index 2, so the old entries 2 to 5 now stand at 3 to 6 in their former
  // order. Only the preload entry at 1 keeps its place.
  EXPECT_EQ(eval("package.loaders[3] == before[2] and package.loaders[4] == before[3] and "
                 "package.loaders[5] == before[4] and package.loaders[6] == before[5]"),
            "true");
}

TEST_F(LuaStack, AddSearchPathAppendsAnEntry) {
  run("package.path = 'a/?.lua'");
  // The directory becomes a pattern by gaining /?.lua and goes behind the existing entries after a
  // semicolon, so earlier paths are still searched first.
  stack->addSearchPath("scripts");
  EXPECT_EQ(eval("package.path"), "a/?.lua;scripts/?.lua");
}

// The time that virtualClock hands out. The test moves it by hand, so the stamps in the log do not
// depend on the real clock.
cc_timeval virtualNow = {0, 0};
bool virtualClock(cc_timeval* now) {
  *now = virtualNow;
  return true;
}

TEST(LuaPrint, WritesTheTimeSinceStartAndEachArgumentThroughTheLog) {
  // There is no fixture here to provide a pool; the stack that create() returns belongs to this
  // one and goes when it is popped.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  virtualNow = {1000, 250000};
  // The clock must be in place before create(), since the stack's start time is taken from it:
  // 1001.75 less 1000.25 gives the 1.5000 in the log.
  CCLuaStack::setClock(virtualClock);
  CCLuaStack* stack = CCLuaStack::create();
  virtualNow = {1001, 750000};
  CapturedStdout out;
  luaL_dostring(stack->getLuaState(),
                "print(1, nil, 'x', {}) print(true, false, print, 2.5, coroutine.create(function() end), "
                "io.stdout) print()");
  EXPECT_EQ(out.text(),
            "Cocos2d: [1.5000] 1  nil  x  table\n"
            "Cocos2d: [1.5000] true  false  function  2.5  thread  userdata\n"
            "Cocos2d: [1.5000] \n");
  // The clock is set for the class, not for one stack, so it would otherwise stay in use for later
  // tests.
  CCLuaStack::setClock(nullptr);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

// Plays a bound native function whose check fails. Inside a protected call raiseScriptAssert
// leaves by a Lua error, so the return is not reached. For a nil argument lua_tostring gives null,
// which is reported as "unknown".
int nativeAssert(lua_State* L) {
  CCLuaStack* stack = CCLuaStack::stackForState(L);
  stack->raiseScriptAssert(lua_tostring(L, 1));
  return 0;
}

TEST_F(LuaStack, RaiseScriptAssertRaisesOnlyInsideAProtectedCall) {
  // With no protected call running, a Lua error would end in Lua's panic function, so the stack
  // answers false and raises nothing.
  EXPECT_FALSE(stack->raiseScriptAssert("outside"));
  lua_register(L, "nativeAssert", nativeAssert);
  run("traced = nil __G__TRACKBACK__ = function(message) traced = message end");
  const int id = handler("function() nativeAssert('size must be positive') end");
  EXPECT_EQ(stack->executeHandler(id, 0), 0);
  EXPECT_NE(eval("traced").find("ASSERT FAILED ON LUA EXECUTE: size must be positive"), std::string::npos);
  const int unknown = handler("function() nativeAssert(nil) end");
  stack->executeHandler(unknown, 0);
  EXPECT_NE(eval("traced").find("ASSERT FAILED ON LUA EXECUTE: unknown"), std::string::npos);
}

TEST_F(LuaStack, StringsAndGlobalFunctionsRunThroughTheProtectedCall) {
  EXPECT_EQ(stack->executeString("value = 5 return 3"), 3);
  EXPECT_EQ(eval("value"), "5");
  // A syntax error and null text both give 0, and the message of the failed load does not stay on
  // the stack.
  EXPECT_EQ(stack->executeString("this is not lua"), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(stack->executeString(nullptr), 0);

  run("function add(a, b) return a + b end notAFunction = 1");
  stack->pushInt(4);
  stack->pushInt(5);
  // The arguments are pushed before the function is looked up by name, so it has to be moved
  // beneath them before the call; 4 and 5 then give 9.
  EXPECT_EQ(stack->executeGlobalFunction("add", 2), 9);
  EXPECT_EQ(lua_gettop(L), 0);
  stack->pushInt(4);
  EXPECT_EQ(stack->executeGlobalFunction("notAFunction", 1), 0);
  EXPECT_EQ(lua_gettop(L), 1) << "the arguments stay";
}

TEST_F(LuaStack, DuplicatedHandlersNameTheSameFunction) {
  const int id = handler("function() return 11 end");
  const int copy = stack->duplicateScriptHandler(id);
  // The copy gets a new, higher id of its own for the same function.
  EXPECT_GT(copy, id);
  EXPECT_TRUE(lua_isfunction(L, -1)) << "the function stays on the stack";
  stack->clean();
  // Only the first id is given up. The copy still holds the function and runs it, while the
  // removed id can no longer be duplicated.
  stack->removeScriptHandler(id);
  EXPECT_EQ(stack->executeHandler(copy, 0), 11);
  EXPECT_EQ(stack->duplicateScriptHandler(id), -1);
}

// What names a handler's function to the listener rule names it for the
// whole run: every id of one function gives the same, and a closure made
// where a collected one was, at its very address, gives another, as does
// each closure of one piece of source. The place of each is found by it.
TEST_F(LuaStack, AListenersFunctionIsNeverTakenForOneMadeWhereItWas) {
  ReusedLuaMemory memory(L);
  // Each call of make() yields a new closure with its own counter, yet all of them come from the
  // same line, so they differ as functions and share one place.
  run("function make() local calls = 0 return function() calls = calls + 1 end end");
  // Reads the address of a handler's function and pops it again, so the stack height is unchanged.
  auto addressOf = [this](int id) {
    EXPECT_TRUE(stack->pushHandlerFunction(id));
    const void* address = lua_topointer(L, -1);
    lua_pop(L, 1);
    return address;
  };
  const int first = handler("make()");
  const int copy = engine->duplicateHandler(first);
  const int sibling = handler("make()");
  const void* listener = engine->listenerOf(first);
  ASSERT_NE(listener, nullptr);
  EXPECT_EQ(engine->listenerOf(copy), listener);
  EXPECT_NE(engine->listenerOf(sibling), listener);
  const std::string place = engine->whereListenerIs(listener);
  EXPECT_NE(place.find("]:1"), std::string::npos) << place;
  EXPECT_EQ(engine->listenerOf(0), nullptr);

  const void* address = addressOf(first);
  // The order matters. The address is read while a handler still holds the closure, then both ids
  // are released, since either one would keep it alive, and only then can a collection free it for
  // reuse.
  memory.reuse(address);
  engine->releaseHandler(first);
  engine->releaseHandler(copy);
  EXPECT_EQ(engine->listenerOf(first), nullptr);
  run("collectgarbage('collect')");
  const int later = handler("make()");
  // Fatal, because the checks below prove nothing unless the new closure really sits at the old
  // address.
  ASSERT_EQ(addressOf(later), address) << "made where the collected one was";
  EXPECT_NE(engine->listenerOf(later), listener);
  EXPECT_NE(engine->listenerOf(later), engine->listenerOf(sibling));
  EXPECT_EQ(engine->listenerOf(later), engine->listenerOf(later));
  // The place is the same text as before although the listener is a new one: it tells where the
  // function was written, not which function it is.
  EXPECT_EQ(engine->whereListenerIs(engine->listenerOf(later)), place);
  EXPECT_EQ(engine->whereListenerIs(listener), "") << "no handler holds the collected one";
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStack, PushesKeepLengthsAndMapNullToNil) {
  stack->pushString(nullptr);
  // The length is given explicitly, because the text has a zero byte inside and would otherwise
  // end after the a.
  stack->pushString("a\0b", 3);
  stack->pushFloat(0.5f);
  stack->pushBoolean(true);
  stack->pushNil();
  // Copies slot 2 into slot 6. The length of 3 read there below shows that the zero byte survived
  // both the push and the copy.
  stack->pushCopy(2);
  // A null object still fills its slot, with nil, so a handler's later arguments would keep their
  // positions.
  stack->pushObject(nullptr, "CCObject");
  ASSERT_EQ(lua_gettop(L), 7);
  EXPECT_TRUE(lua_isnil(L, 1));
  size_t length = 0;
  lua_tolstring(L, 6, &length);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(lua_tonumber(L, 3), 0.5);
  EXPECT_TRUE(lua_isnil(L, 7));
  stack->setTop(2);
  EXPECT_EQ(lua_gettop(L), 2);
}

// Builds a signed chunk: the signature in clear, followed by the XXTEA ciphertext. The cipher may
// contain zero bytes, so it is copied by length, and its buffer belongs to the caller and is freed
// after the copy.
std::string signedBytes(const std::string& plain, const std::string& key) {
  uint32_t length = 0;
  unsigned char* cipher =
      xxtea_encrypt(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<uint32_t>(plain.size()),
                    reinterpret_cast<const unsigned char*>(key.data()), static_cast<uint32_t>(key.size()), &length);
  std::string result = "KRET" + std::string(reinterpret_cast<char*>(cipher), length);
  std::free(cipher);
  return result;
}

TEST_F(LuaStack, SignedChunksAreDecipheredWhileTheCipherIsOn) {
  const std::string chunk = signedBytes("return 6 * 7", "tofuplinsa");
  // Gives -1 when the chunk does not load, popping the error message, and otherwise the chunk's
  // own answer. An empty chunk therefore shows as 0 and cannot be mistaken for a failed load.
  auto load = [&](const std::string& bytes) {
    const int status = loadChunkFromBuffer(L, bytes.data(), static_cast<int>(bytes.size()), "chunk");
    if (status != 0) {
      lua_pop(L, 1);
      return -1;
    }
    return stack->executeFunction(0);
  };
  EXPECT_EQ(load(chunk), -1) << "the cipher is off: ciphertext is no Lua";

  stack->setCipherKeyAndSign("tofuplinsa", 10, "KRET", 4);
  EXPECT_EQ(load(chunk), 42);
  EXPECT_EQ(load("return 5"), 5) << "plain chunks load as they are";
  EXPECT_EQ(load("KRET"), 0) << "a signature alone is an empty chunk";
  EXPECT_EQ(load("KRE"), -1) << "shorter than the signature: not signed";
  EXPECT_EQ(load("KRET" + std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), 0) << "undecipherable: empty";

  std::vector<unsigned char> plain;
  const std::string shortText = "KR";
  EXPECT_FALSE(stack->decipherIfSigned(reinterpret_cast<const unsigned char*>(shortText.data()), 2, &plain));

  // With another key the chunk still carries the signature and counts as signed, but it cannot be
  // deciphered. It then runs as an empty chunk, giving 0 rather than -1.
  stack->setCipherKeyAndSign("wrongkey!!", 10, "KRET", 4);
  EXPECT_EQ(load(chunk), 0);

  // Without a signature nothing counts as signed, whatever the flag says.
  stack->clearCipherKeyAndSign();
  EXPECT_EQ(load("return 9"), 9);
  // A signature without a key is not enough to turn the cipher on.
  stack->setCipherKeyAndSign(nullptr, 0, "KRET", 4);
  EXPECT_FALSE(stack->isCipherOn());
}

TEST_F(LuaStack, EachStateMapsToItsStack) {
  EXPECT_EQ(CCLuaStack::stackForState(L), stack);
  EXPECT_EQ(CCLuaStack::stackForState(nullptr), nullptr);
}

}  // namespace
}  // namespace cocos2d

namespace cocos2d {
namespace {

TEST_F(LuaStack, DebuggerStartQuotesOutsideTextAndDisablesTheQuickLoader) {
  // An entry in package.preload lets require find the module without a file. The function it
  // returns keeps its arguments, so the test can read what the debugger was started with.
  run("package.preload.ldt_debugger = function() return function(...) debuggerArgs = {...} end end");
  stack->startDebugger(0, "host", 1, "k", "x");
  EXPECT_EQ(eval("debuggerArgs"), "nil") << "only kind 1 starts it";
  EXPECT_EQ(eval("DEBUG_DISABLE_QUICK_LUA_LOADER"), "nil");

  // The host holds a quote, a bracket and a line break; pasted into source unquoted, it would end
  // the string and run os.exit. Port 0 and the null key are replaced by the defaults checked
  // below.
  stack->startDebugger(1, "evil')\nos.exit(1)--", 0, nullptr, "a\"b\\c");
  EXPECT_EQ(eval("DEBUG_DISABLE_QUICK_LUA_LOADER"), "true");
  EXPECT_EQ(eval("debuggerArgs[1]"), "evil')\nos.exit(1)--");
  EXPECT_EQ(eval("debuggerArgs[2]"), "10000");
  EXPECT_EQ(eval("debuggerArgs[3]"), "rbfclldig");
  EXPECT_EQ(eval("debuggerArgs[6]"), "a\"b\\c");

  // A null host becomes the loopback address, and a port other than 0 is passed as given. The null
  // last argument must arrive as text, since joining nil with .. would raise.
  stack->startDebugger(1, nullptr, 8172, "key", nullptr);
  EXPECT_EQ(eval("debuggerArgs[1] .. ' ' .. debuggerArgs[2] .. ' ' .. debuggerArgs[6]"), "127.0.0.1 8172 ");
}

}  // namespace
}  // namespace cocos2d
