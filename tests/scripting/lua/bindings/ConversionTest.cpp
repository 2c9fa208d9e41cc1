// Lua numbers reach native parameters without undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Pins down how a Lua number, which is a double, becomes a native integer, float or enumeration.
// The first tests call luaNumberTo directly with NaN, infinities and values at the edges of each
// range; the BindingConversions tests then send similar values through bound functions, fields and
// string parameters. Integers of 32 bits or more clamp to their range, while narrower ones keep
// the low bits, so the two groups have separate tables.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(LuaNumberConversion, IntegersTruncateAndClamp) {
  struct Case {
    double in;
    int asInt;
    unsigned int asUnsigned;
  };
  // The edge cases sit on both sides of each limit: 2147483647.9 truncates to a value that fits an
  // int, 2147483648.0 clamps for int but fits unsigned, and 4294967296.0 clamps for both. NaN
  // gives 0. The int minimum is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  for (auto [in, asInt, asUnsigned] : {
           Case{3.9, 3, 3u},
           {-3.9, -3, 0u},
           {kNaN, 0, 0u},
           {1e20, 2147483647, 4294967295u},
           {-1e20, -2147483647 - 1, 0u},
           {-1, -1, 0u},
           {-0.5, 0, 0u},
           {kInf, 2147483647, 4294967295u},
           {-kInf, -2147483647 - 1, 0u},
           {2147483647.9, 2147483647, 2147483647u},
           {2147483648.0, 2147483647, 2147483648u},
           {-2147483648.7, -2147483647 - 1, 0u},
           {4294967295.5, 2147483647, 4294967295u},
           {4294967296.0, 2147483647, 4294967295u},
       }) {
    EXPECT_EQ(luaNumberTo<int>(in), asInt) << in;
    EXPECT_EQ(luaNumberTo<unsigned int>(in), asUnsigned) << in;
  }
  EXPECT_EQ(luaNumberTo<int64_t>(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(luaNumberTo<int64_t>(-1e300), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(luaNumberTo<uint64_t>(1e300), std::numeric_limits<uint64_t>::max());
}

TEST(LuaNumberConversion, SmallIntegersKeepTheLowBits) {
  struct Case {
    double in;
    unsigned char byte;
    signed char signedByte;
    unsigned short shortValue;
  };
  // 300 is 256 + 44, so a byte keeps 44; 65537 is 65536 + 1 and leaves 1 even in a short. 1e20
  // clamps in a wider integer first and then keeps low bits that are all ones, hence 255, -1 and
  // 65535.
  for (auto [in, byte, signedByte, shortValue] : {
           Case{256, 0, 0, 256},
           {-1, 255, -1, 65535},
           {1.9, 1, 1, 1},
           {300, 44, 44, 300},
           {kNaN, 0, 0, 0},
           {65537, 1, 1, 1},
           {1e20, 255, -1, 65535},
       }) {
    EXPECT_EQ(luaNumberTo<unsigned char>(in), byte) << in;
    // A const target type must pick the same conversion as the plain one.
    EXPECT_EQ(luaNumberTo<const unsigned char>(in), byte) << in;
    EXPECT_EQ(luaNumberTo<signed char>(in), signedByte) << in;
    EXPECT_EQ(luaNumberTo<unsigned short>(in), shortValue) << in;
  }
}

TEST(LuaNumberConversion, FloatsRoundToNearestAndOverflowToInfinity) {
  EXPECT_EQ(luaNumberTo<float>(0.1), 0.1f);
  // The largest float is about 3.4e38, so 1e300 becomes infinity instead of clamping to the
  // maximum.
  EXPECT_EQ(luaNumberTo<float>(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(luaNumberTo<float>(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(luaNumberTo<float>(kNaN)));
  EXPECT_EQ(luaNumberTo<double>(1e300), 1e300);
}

TEST(LuaNumberConversion, EnumerationsConvertAsSignedIntegers) {
  enum Small { kA = 0, kB = 1 };
  // The fraction is dropped before the conversion, so 1.7 gives 1, which is kB.
  EXPECT_EQ(luaNumberTo<Small>(1.7), kB);
  EXPECT_EQ(static_cast<int>(luaNumberTo<Small>(kNaN)), 0);
  EXPECT_EQ(static_cast<int>(luaNumberTo<Small>(-3.9)), -3);
}

using BindingConversions = BindingTest;

TEST_F(BindingConversions, ThroughBoundFunctionsAndVariables) {
  // Colour channels are bytes: 300 keeps 44, -1 wraps to 255 and 2.9 truncates to 2.
  run("c = ccc3(300, -1, 2.9)");
  EXPECT_EQ(eval("c.r .. ',' .. c.g .. ',' .. c.b"), "44,255,2");
  // Assigning a field follows the same rule as passing an argument: 256 keeps 0.
  run("c.r = 256 c.g = -1 c.b = 1.9");
  EXPECT_EQ(eval("c.r .. ',' .. c.g .. ',' .. c.b"), "0,255,1");

  run("f = ccFontDefinition()");
  struct Case {
    const char* value;
    const char* fontSize;
  };
  // The font size is an int and therefore clamps. 0/0 is NaN in Lua and is stored as 0, and the
  // string '12' is accepted as a number.
  for (auto [value, fontSize] : {Case{"3.9", "3"},
                                 {"-3.9", "-3"},
                                 {"0/0", "0"},
                                 {"1e20", "2147483647"},
                                 {"-1e20", "-2147483648"},
                                 {"'12'", "12"}}) {
    run(std::string("f.m_fontSize = ") + value);
    EXPECT_EQ(eval("f.m_fontSize"), fontSize) << value;
  }

  // These fields are full unsigned integers, so -1 clamps to 0 here, where a colour byte would
  // give 255.
  run("b = ccBlendFunc() b.src = -1 b.dst = 1e20");
  EXPECT_EQ(eval("b.src"), "0");
  EXPECT_EQ(eval("b.dst"), "4294967295");
  // Alignments are enumerations: 2.5 truncates to 2 and NaN becomes 0.
  run("f.m_alignment = 2.5 f.m_vertAlignment = 0/0");
  EXPECT_EQ(eval("f.m_alignment .. ',' .. f.m_vertAlignment"), "2,0");
}

TEST_F(BindingConversions, StringsNumbersAndBooleansCrossChecks) {
  // A string that reads as a number passes for a number, and in the next line a number passes for
  // a string.
  EXPECT_EQ(eval("ccp('3', 4).x"), "3");
  EXPECT_EQ(eval("CCString:create(12):getCString()"), "12");
  // The doubled backslash leaves the escape for Lua to decode, so the script's string has three
  // bytes, of which the native string keeps one.
  EXPECT_EQ(eval("CCString:create('a\\0b'):length()"), "1");
  // A const char* parameter stops at an embedded zero byte.
  EXPECT_EQ(eval("CCString:create('b'):compare('b\\0c')"), "0");
  // nil passes a string check; the binding sees no string.
  EXPECT_EQ(eval("CCString:create(nil):getCString() == ''"), "true");
  EXPECT_EQ(eval("CCPointFromString(nil).x"), "0");
}

TEST_F(BindingConversions, NilForAStringNeverCrashes) {
  for (const char* code :
       {"CCString:create('b'):compare(nil)", "CCString:createWithContentsOfFile(nil)", "CCSizeFromString(nil)",
        "CCRectFromString(nil)", "CCNode:create():getComponent(nil)", "CCNode:create():removeComponent(nil)"}) {
    // Only the absence of an error is checked; what the calls return is left open.
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
}

}  // namespace
}  // namespace cocos2d::testing
