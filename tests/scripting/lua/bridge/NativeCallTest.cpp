/*
 * Follows callStaticMethod from Lua to a native method and back: argument checks, method lookup,
 * conversion to NativeValue and conversion of the result. The fixture registers a Shell class in
 * the shared registry; some of its methods record their arguments in received, others return fixed
 * values, echo or throw. The call() helper runs a script and reduces both answers to one text such
 * as "true,nil" or "false,-4". Tests compare that text, then look into received or the captured
 * log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "scripting/lua/bridge/CCLuaNativeBridge.h"
#include "scripting/lua/bridge/NativeClassRegistry.h"
#include "tests/scripting/lua/LuaTestSupport.h"
#include "tests/support/CapturedStdout.h"

namespace cocos2d {
namespace {

// A stand-in for the app shell: class methods that record what they receive.
class NativeCall : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    NativeClassRegistry& registry = NativeClassRegistry::shared();
    registry.removeClass("Shell");
    // Overwrites received each time the method runs. A call that fails before reaching the method
    // leaves the earlier arguments there.
    auto record = [this](const NativeValue::Array& arguments) {
      received = arguments;
      return NativeValue();
    };
    // A name has one colon per argument, and Lua leaves out the last one: 'a:b' with two elements
    // finds "a:b:", while 'nothing' with nil finds the name without a colon.
    registry.addMethod("Shell", "nothing", 'v', record);
    registry.addMethod("Shell", "take:", 'v', record);
    registry.addMethod("Shell", "a:b:", 'v', record);
    registry.addMethod("Shell", "echo:", '@', [](const NativeValue::Array& arguments) { return arguments.at(0); });
    registry.addMethod("Shell", "text", '@', [](const NativeValue::Array&) { return NativeValue("hello"); });
    registry.addMethod("Shell", "flag", 'c', [](const NativeValue::Array&) { return NativeValue(1); });
    registry.addMethod("Shell", "count", 'i', [](const NativeValue::Array&) { return NativeValue(-42); });
    registry.addMethod("Shell", "ratio", 'f', [](const NativeValue::Array&) { return NativeValue(0.25); });
    registry.addMethod("Shell", "wide", 'd', [](const NativeValue::Array&) { return NativeValue(1.0); });
    // The return type is written out because a body that only throws would be deduced as void.
    registry.addMethod("Shell", "fail:", 'v',
                       [](const NativeValue::Array&) -> NativeValue { throw std::runtime_error("store unavailable"); });
    registry.addMethod("Shell", "profile", '@', [](const NativeValue::Array&) {
      NativeValue::Dictionary player;
      player["name"] = NativeValue("ada");
      player["level"] = NativeValue(7);
      player["ratio"] = NativeValue(1.5);
      player["vip"] = NativeValue(true);
      player["badges"] = NativeValue(NativeValue::Array{NativeValue("gold"), NativeValue(3)});
      player["missing"] = NativeValue::null();
      return NativeValue(player);
    });
  }

  void TearDown() override {
    // The recorders hold a pointer to this fixture, so they are unregistered while it still
    // exists.
    NativeClassRegistry::shared().removeClass("Shell");
    LuaHostTest::TearDown();
  }

  // "ok,code-or-result" of a callStaticMethod call given as Lua arguments.
  std::string call(const std::string& arguments) {
    // Makes the call twice: once inside select('#'), which counts a trailing nil that plain
    // assignment would hide, and once to keep the answers. Methods with side effects therefore run
    // twice. The results go into globals because eval runs outside this chunk and cannot see the
    // local n.
    run("local n = select('#', CCLuaObjcBridge.callStaticMethod(" + arguments +
        "))\n"
        "ok, value = CCLuaObjcBridge.callStaticMethod(" +
        arguments +
        ")\n"
        "answers = n");
    EXPECT_EQ(eval("answers"), "2") << "always two answers: " << arguments;
    return eval("ok") + "," + eval("value");
  }

  NativeValue::Array received;
};

// The codes group by cause: -1 for arguments of the wrong number or type, -2 for an unknown class,
// -3 for text that is no method name, -4 for a value that cannot be converted or a method that
// throws, -5 for a method the class lacks. A table makes the lookup expect a colon, so 'nothing'
// with {x = 1} gives -5. Tables with only number keys must run from 1 without gaps, so keys 1 and
// 3 give -4.
TEST_F(NativeCall, FailuresAnswerFalseAndTheirCode) {
  struct Case {
    const char* arguments;
    const char* expected;
  };
  for (auto [arguments, expected] : {
           // Naming Case in the first element lets the list's type be deduced; the bare braces
           // after it convert to Case.
           Case{"'Shell', 'nothing'", "false,-1"},
           {"'Shell', 'nothing', nil, nil", "false,-1"},
           {"{}, 'nothing', nil", "false,-1"},
           {"'Shell', true, nil", "false,-1"},
           {"'NoSuchClass', 'nothing', nil", "false,-2"},
           {"'Shell\\0', 'nothing', nil", "false,-2"},
           {"'Shell', '', {}", "false,-3"},
           {"'Shell', 'no way', nil", "false,-3"},
           {"'Shell', 'unknown', nil", "false,-5"},
           {"'Shell', 'nothing', {x = 1}", "false,-5"},
           {"'Shell', 'take', {print}", "true,nil"},
           {"'Shell', 'fail', {}", "false,-4"},
           {"'Shell', 'fail', {x = 1}", "false,-4"},
           {"'Shell', 'take', {[1] = 1, [3] = 3}", "false,-4"},
           {"'Shell', 'take', {[0] = 1}", "false,-4"},
           {"'Shell', 'take', {[1.5] = 1}", "false,-4"},
           {"'Shell', 'take', {x = coroutine.create(function() end)}", "false,-4"},
           {"'Shell', 'take', {[true] = 1}", "false,-4"},
       }) {
    EXPECT_EQ(call(arguments), expected) << arguments;
  }
}

TEST_F(NativeCall, EveryFailureIsLogged) {
  struct Case {
    const char* arguments;
    const char* line;
  };
  for (auto [arguments, line] : {
           Case{"'Shell'", "callStaticMethod: expects a class name, a method name and one value"},
           {"'Nope', 'x', nil", "callStaticMethod: no native class Nope"},
           {"'Shell', 'no way', nil", "callStaticMethod: no way is no method name"},
           {"'Shell', 'unknown', {x = 1}", "callStaticMethod: Shell has no method unknown:"},
       }) {
    // Created inside the loop, before the call, so each case searches its own output. The codes
    // themselves are checked in the test above.
    CapturedStdout out;
    call(arguments);
    EXPECT_NE(out.text().find(line), std::string::npos) << arguments << ": " << out.text();
  }
}

TEST_F(NativeCall, ACyclicTableFailsInsteadOfRecursingForever) {
  // The table is its own value, so a conversion that simply followed nested tables would never
  // end.
  run("cyclic = {} cyclic.self = cyclic");
  EXPECT_EQ(call("'Shell', 'take', cyclic"), "false,-4");
}

// An array is spread over the method's arguments, so its length must equal the number the name
// asks for, here two. The log wording judges the name against the array: one element gives "too
// much", three give "too less".
TEST_F(NativeCall, ArrayArgumentsMustMatchTheMethodName) {
  {
    CapturedStdout out;
    EXPECT_EQ(call("'Shell', 'a:b', {1}"), "false,-1");
    EXPECT_NE(out.text().find("Arguments are too much in a:b~"), std::string::npos);
  }
  {
    CapturedStdout out;
    EXPECT_EQ(call("'Shell', 'a:b', {1, 2, 3}"), "false,-1");
    EXPECT_NE(out.text().find("Arguments are too less in a:b~"), std::string::npos);
  }
  EXPECT_EQ(call("'Shell', 'a:b', {1, 2}"), "true,nil");
  // Stops the test here if the size is wrong, since the indexing below would read past the end.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].kind(), NativeValue::kInt);
  EXPECT_EQ(received[0].intValue(), 1);
  EXPECT_EQ(received[1].intValue(), 2);
}

TEST_F(NativeCall, ArrayElementsPassByKindAndNullAsNil) {
  // The text '__nil__' stands for an empty slot, because a real nil would leave a hole in the
  // array. As an array argument it arrives as kNil; inside a dictionary it becomes kNull.
  EXPECT_EQ(call("'Shell', 'a:b', {'__nil__', true}"), "true,nil");
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].kind(), NativeValue::kNil);
  EXPECT_EQ(received[1].kind(), NativeValue::kBool);

  EXPECT_EQ(call("'Shell', 'a:b', {2.5, 'x'}"), "true,nil");
  EXPECT_EQ(received[0].kind(), NativeValue::kNumber);
  EXPECT_DOUBLE_EQ(received[0].numberValue(), 2.5);
  EXPECT_EQ(received[1].stringValue(), "x");
}

TEST_F(NativeCall, ArraysKeepTheirOrderWhateverTheTraversal) {
  // Filled from the end, so the table's hash part holds the keys out of order.
  run("reversed = {} for i = 40, 1, -1 do reversed[i] = i * 10 end");
  // The array sits under a key so that it travels as one value. Passed directly, its 40 elements
  // would be counted against the single argument of take:.
  EXPECT_EQ(call("'Shell', 'take', {items = reversed}"), "true,nil");
  ASSERT_EQ(received.size(), 1u);
  const NativeValue* items = received[0].find("items");
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->kind(), NativeValue::kArray);
  ASSERT_EQ(items->arrayValue().size(), 40u);
  // Lua index i + 1 lands at native index i: the first element is 10 and the last, at index 39, is
  // 400.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(items->arrayValue()[i].intValue(), (i + 1) * 10) << i;

  // The same order check for an array spread over the arguments, again filled from the end.
  run("pair = {} pair[2] = 'second' pair[1] = 'first'");
  EXPECT_EQ(call("'Shell', 'a:b', pair"), "true,nil");
  EXPECT_EQ(received.at(0).stringValue(), "first");
  EXPECT_EQ(received.at(1).stringValue(), "second");
}

// With no keys, a table could be an array of no arguments or an empty dictionary. It counts as a
// dictionary, so it fills the one argument of take:.
TEST_F(NativeCall, AnEmptyTableReachesTheMethodAsAnEmptyDictionary) {
  EXPECT_EQ(call("'Shell', 'take', {}"), "true,nil");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].kind(), NativeValue::kDictionary);
  EXPECT_TRUE(received[0].dictionaryValue().empty());
}

TEST_F(NativeCall, DictionaryValuesConvertByKind) {
  // A named function gives both runs inside call() the same value, and so the same id. The table
  // also mixes a number key with text keys, which makes it a dictionary rather than a faulty
  // array.
  run("listener = function() end");
  EXPECT_EQ(call("'Shell', 'take', {listener = listener, text = 'hi', none = '__nil__', whole = 3, "
                 "half = 2.5, big = 3e9, yes = true, [7] = 'seven', nested = {deep = {1, 2}}}"),
            "true,nil");
  ASSERT_EQ(received.size(), 1u);
  const NativeValue& dictionary = received[0];
  ASSERT_EQ(dictionary.kind(), NativeValue::kDictionary);

  const NativeValue* listener = dictionary.find("listener");
  ASSERT_NE(listener, nullptr);
  // A function crosses as its retained id, not as a callable value.
  EXPECT_EQ(listener->kind(), NativeValue::kInt);
  EXPECT_GT(listener->intValue(), 0);
  EXPECT_EQ(dictionary.find("text")->stringValue(), "hi");
  EXPECT_EQ(dictionary.find("none")->kind(), NativeValue::kNull);
  // Numbers split by value: 3 is whole and fits an int, while 2.5 stays a floating-point number.
  EXPECT_EQ(dictionary.find("whole")->kind(), NativeValue::kInt);
  EXPECT_EQ(dictionary.find("half")->kind(), NativeValue::kNumber);
  // Out of the int range: passed as a number, not cut to 32 bits.
  EXPECT_EQ(dictionary.find("big")->kind(), NativeValue::kNumber);
  EXPECT_DOUBLE_EQ(dictionary.find("big")->numberValue(), 3e9);
  EXPECT_EQ(dictionary.find("yes")->kind(), NativeValue::kBool);
  ASSERT_NE(dictionary.find("7"), nullptr) << "number keys under their text form";
  EXPECT_EQ(dictionary.find("7")->stringValue(), "seven");
  const NativeValue* deep = dictionary.find("nested")->find("deep");
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(deep->arrayValue().size(), 2u);
  EXPECT_EQ(deep->arrayValue()[1].intValue(), 2);
  // The receiver of a listener id has to release it; the bridge does not do so when the call ends.
  CCLuaNativeBridge::releaseLuaFunctionById(listener->intValue());
}

TEST_F(NativeCall, ResultsConvertByTheirDeclaredType) {
  EXPECT_EQ(call("'Shell', 'nothing', nil"), "true,nil");
  // A value that is not a table is not passed on, and the method is looked up without a colon.
  EXPECT_EQ(call("'Shell', 'text', 'ignored'"), "true,hello");
  // The declared type decides the Lua type: the native int 1 declared as 'c' arrives as true, not
  // as 1.
  EXPECT_EQ(call("'Shell', 'flag', 0"), "true,true");
  EXPECT_EQ(call("'Shell', 'count', nil"), "true,-42");
  EXPECT_EQ(call("'Shell', 'ratio', nil"), "true,0.25");
  // Capturing starts here so that the log holds only the call below. An unsupported return type
  // does not fail the call: it logs the type and answers true with nil.
  CapturedStdout out;
  EXPECT_EQ(call("'Shell', 'wide', nil"), "true,nil");
  EXPECT_NE(out.text().find("not support return type = d"), std::string::npos);
}

TEST_F(NativeCall, ObjectResultsBecomeTables) {
  // Uses run rather than call(), because the fields are read from the table itself and not from
  // its text form.
  run("ok, profile = CCLuaObjcBridge.callStaticMethod('Shell', 'profile', nil)");
  EXPECT_EQ(eval("ok"), "true");
  EXPECT_EQ(eval("profile.name"), "ada");
  EXPECT_EQ(eval("profile.level"), "7");
  EXPECT_EQ(eval("profile.ratio"), "1.5");
  EXPECT_EQ(eval("profile.vip"), "true");
  // Joins the length and both elements: 2, gold and 3 give "2gold3".
  EXPECT_EQ(eval("#profile.badges .. profile.badges[1] .. profile.badges[2]"), "2gold3");
  // A null entry stays in the table as a value of its own; eval shows a real nil as "nil".
  EXPECT_EQ(eval("profile.missing"), "<null>");
}

TEST_F(NativeCall, ADictionaryRoundTripsThroughAnEchoingMethod) {
  // Covers both conversions in one trip, including the nested array, whose elements must return at
  // Lua indexes 1 and 2.
  run("ok, back = CCLuaObjcBridge.callStaticMethod('Shell', 'echo', {a = 1, b = 'two', c = {3, 4}})");
  EXPECT_EQ(eval("ok"), "true");
  EXPECT_EQ(eval("back.a .. back.b .. back.c[1] .. back.c[2]"), "1two34");
}

// A C++ exception is caught before it reaches Lua: its what() text goes to the log, and the script
// sees only false and -4.
TEST_F(NativeCall, ThrowingMethodsAreLoggedAndAnswerMinusFour) {
  CapturedStdout out;
  EXPECT_EQ(call("'Shell', 'fail', {x = 1}"), "false,-4");
  EXPECT_NE(out.text().find("EXCEPTION THROW: store unavailable"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d
