/*
 * Checks the binary packing that requiring 'pack' adds to Lua's string table. A test loads the
 * module into the fixture's Lua state, then loops over a list of cases: it joins Lua source from
 * the case's strings, executes it with run, and reads the globals it left with eval, which answers
 * text. The cases go from round trips through exact bytes and short input to raised errors. Since
 * the results live in globals, a later case overwrites those of the case before.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using Lpack = testing::LuaHostTest;

TEST_F(Lpack, RequireAddsPackAndUnpackToTheStringTable) {
  EXPECT_EQ(eval("require('pack')"), "true");
  EXPECT_EQ(eval("type(string.pack) .. type(string.unpack)"), "functionfunction");
}

TEST_F(Lpack, EveryFormatRoundTrips) {
  run("require 'pack'");
  struct Case {
    const char* format;
    const char* values;  // a Lua list
    // The size includes length prefixes and terminators: 'p' adds one byte (5 + 1 = 6), 'P' two
    // (11 + 2 = 13), 'a' eight (11 + 8 = 19) and 'z' a closing zero (10 + 1 = 11). Byte order
    // marks, commas and spaces add nothing, so 'i, d' takes 4 + 8 = 12 bytes without padding.
    int bytes;
  };
  // Naming Case in the first entry is enough to give the list its element type; bare braces alone
  // could not. The numbers survive the exact comparison below because their formats can hold them:
  // 0.5 fits a float exactly, and 9007199254740992 is 2^53, which a Lua double still holds
  // exactly.
  for (auto [format, values, bytes] : {
           Case{"b", "255", 1},
           {"c", "-128", 1},
           {"h", "-12345", 2},
           {"H", "65535", 2},
           {"i", "-2147483648", 4},
           {"I", "4294967295", 4},
           {"l", "-9007199254740992", 8},
           {"L", "9007199254740992", 8},
           {"f", "0.5", 4},
           {"d", "-1.25e-300", 8},
           {"n", "math.pi", 8},
           {"A", "'raw'", 3},
           {"z", "'zero ended'", 11},
           {"p", "'short'", 6},
           {"P", "'word length'", 13},
           {"a", "'size length'", 19},
           {">i", "305419896", 4},
           {"<H>H=H", "1, 2, 3", 6},
           {"b3", "1, 2, 3", 3},
           {"zp", "'one', 'two'", 8},
           {"i, d", "7, 0.125", 12},
       }) {
    run(std::string("values = {") + values + "}\n" + "packed = string.pack('" + format + "', unpack(values))");
    EXPECT_EQ(eval("#packed"), std::to_string(bytes)) << format;
    // A string format reads back with its length in the count.
    const std::string readFormat = std::string(format) == "A" ? "A3" : format;
    run("back = {string.unpack(packed, '" + readFormat + "')}");
    // Unpack answers the position after the last byte read, counted from 1, ahead of the values.
    // For 'h' the two bytes give 3.
    EXPECT_EQ(eval("back[1]"), std::to_string(bytes + 1)) << format << ": the next position";
    EXPECT_EQ(eval("#back - 1 == #values"), "true") << format;
    // Values sit one place later in back than in values because of that leading position.
    run("same = true for i, v in ipairs(values) do if back[i + 1] ~= v then same = false end end");
    EXPECT_EQ(eval("same"), "true") << format;
  }
}

TEST_F(Lpack, ByteOrderAndLayoutAreExact) {
  run("require 'pack'");
  struct Case {
    const char* expression;
    const char* bytes;
  };
  // 258 is 1 * 256 + 2, so the high byte 1 comes first under '>' and last under '<'. A number too
  // wide for 'b' keeps its low eight bits: -1 becomes 255 and 256 becomes 0.
  for (auto [expression, bytes] : {
           Case{"string.pack('>H', 258)", "1,2"},
           {"string.pack('<H', 258)", "2,1"},
           {"string.pack('>I', 16909060)", "1,2,3,4"},
           {"string.pack('b', -1)", "255"},
           {"string.pack('b', 256)", "0"},
           {"string.pack('z', 'ab')", "97,98,0"},
           {"string.pack('p', 'ab')", "2,97,98"},
           {"string.pack('>P', 'a')", "0,1,97"},
           {"string.pack('A', 'a\\0b')", "97,0,98"},
           {"string.pack('b b', 1, 2)", "1,2"},
       }) {
    run(std::string("s = ") + expression + " t = {} for i = 1, #s do t[i] = s:byte(i) end");
    EXPECT_EQ(eval("table.concat(t, ',')"), bytes) << expression;
  }
}

TEST_F(Lpack, UnpackStopsQuietlyWhereTheDataEnds) {
  run("require 'pack'");
  struct Case {
    const char* call;
    const char* answers;
  };
  // An item that does not fit ends the reading, and the values before it are still answered: 'bbb'
  // on two bytes gives both and position 3. In '\5ab' the prefix promises five bytes but two
  // follow, so the position stays at 1. A start of -5 reads from the first byte, while 99 reads
  // nothing.
  for (auto [call, answers] : {
           Case{"string.unpack('\\1', 'i')", "1"},
           {"string.unpack('\\1\\2', 'bbb')", "3,1,2"},
           {"string.unpack('\\5ab', 'p')", "1"},
           {"string.unpack('ab', 'z')", "4,ab"},
           {"string.unpack('abc', 'A5')", "1"},
           {"string.unpack('abc', 'A0')", "1,"},
           {"string.unpack('\\1\\2\\3', 'b', 2)", "3,2"},
           {"string.unpack('\\1\\2\\3', 'b', 99)", "5"},
           {"string.unpack('\\1\\2\\3', 'b', -5)", "2,1"},
       }) {
    run(std::string("t = {") + call + "} for i = 1, #t do t[i] = tostring(t[i]) end");
    EXPECT_EQ(eval("table.concat(t, ',')"), answers) << call;
  }
}

TEST_F(Lpack, BadTemplatesAndValuesRaiseClearErrors) {
  run("require 'pack'");
  struct Case {
    const char* call;
    const char* message;
  };
  // The string of 256 characters is one longer than the single length byte of 'p' can count. The
  // value 0/0 is not a number, so it has to fail the range check too.
  for (auto [call, message] : {
           Case{"string.pack('x', 1)", "bad code `x' in template"},
           {"string.unpack('abc', 'x')", "bad code `x' in template"},
           {"string.pack('i', 'nope')", "number expected"},
           {"string.pack('i', 1e300)", "number out of range"},
           {"string.pack('i', 0/0)", "number out of range"},
           {"string.pack('p', string.rep('a', 256))", "string too long"},
           {"string.pack('b99999999999', 1)", "count too large"},
       }) {
    // pcall turns the raised error into ok and message, so the chunk itself ends normally and both
    // can be read.
    run(std::string("ok, message = pcall(function() return ") + call + " end)");
    EXPECT_EQ(eval("ok"), "false") << call;
    EXPECT_NE(eval("message").find(message), std::string::npos) << call << ": " << eval("message");
  }
}

}  // namespace
}  // namespace cocos2d
