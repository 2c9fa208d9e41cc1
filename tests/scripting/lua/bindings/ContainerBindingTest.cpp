// Arrays, dictionaries, sets, point lists and boxed numbers from Lua.

#include <fstream>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "support/LiveHeap.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using ContainerBindings = BindingTest;

// Exercises the Lua bindings of the container and box classes by running script text and comparing
// what comes back as text. Each test builds objects as script globals with run, reads them with
// eval in the same Lua state, and checks the message of a failing call through errorOf, so later
// lines depend on the globals earlier ones left. Most checks sit in tables of Case, an expression
// and its expected text, and a mismatch prints the expression. The tests that write plists point
// the shared HostSettings at a scratch folder first and clear it at the end.
struct Case {
  const char* expression;
  const char* expected;
};

TEST_F(ContainerBindings, ArrayIndexesElementsAndTheirClasses) {
  run("a = CCArray:create() a:addObject(CCString:create('x')) a:addObject(CCString:create('y')) "
      "other = CCString:create('z')");
  // Only the first entry names Case: that fixes the list's element type, and the bare braces after
  // it convert to it. The odd indexes show the conversion to unsigned: 1.9 truncates to 1 and
  // finds y, -1 clamps to 0 and finds x. An object that is not in the array has index 4294967295,
  // the largest 32-bit unsigned value.
  for (auto [expression, want] : {
           Case{"a:count()", "2"},
           {"a:objectAtIndex(0):getCString()", "x"},
           {"a:objectAtIndex(1.9):getCString()", "y"},
           {"tolua.type(a:lastObject())", "CCString"},
           {"a:indexOfObject(other)", "4294967295"},
           {"a:indexOfObject(a:objectAtIndex(1))", "1"},
           {"a:containsObject(other)", "false"},
           {"a:objectAtIndex(2)", "nil"},
           {"a:objectAtIndex(-1):getCString()", "x"},
           {"CCArray:create():lastObject()", "nil"},
           {"CCArray:create():randomObject()", "nil"},
           {"CCArray:createWithCapacity(7):capacity()", "7"},
           {"CCArray:createWithArray(a):isEqualToArray(a)", "true"},
           {"CCArray:createWithObject(other):count()", "1"},
           {"CCArray:createWithObject(nil)", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
}

// Indexes a script gets wrong change nothing and read nothing outside the array.
TEST_F(ContainerBindings, ArrayIndexesOutOfRangeChangeNothing) {
  run("a = CCArray:create() a:addObject(CCString:create('x')) s = CCString:create('s')");
  // The calls share one array, so damage done by one would also show in the checks after it. The
  // last call works on a fresh empty array and must simply return.
  for (const char* call : {"a:insertObject(s, 5)", "a:removeObjectAtIndex(3)", "a:fastRemoveObjectAtIndex(1)",
                           "a:exchangeObjectAtIndex(0, 9)", "a:replaceObjectAtIndex(4, s)", "a:addObject(nil)",
                           "a:insertObject(nil, 0)", "CCArray:create():removeLastObject()"}) {
    run(call);
    // Joins the count and the first element's text, so "1x" covers both the size and the content.
    EXPECT_EQ(eval("a:count() .. a:objectAtIndex(0):getCString()"), "1x") << call;
  }
  // An insert index equal to the count is valid and appends: x becomes x, s, and the exchange
  // makes it s, x.
  run("a:insertObject(s, 1) a:exchangeObjectAtIndex(0, 1)");
  EXPECT_EQ(eval("a:objectAtIndex(0):getCString() .. a:count()"), "s2");
  // The list goes from s, x to s, r and then, reversed, to r, s.
  run("a:replaceObjectAtIndex(1, CCString:create('r')) a:reverseObjects()");
  EXPECT_EQ(eval("a:objectAtIndex(0):getCString()"), "r");
  run("a:removeObjectAtIndex(0) a:removeLastObject()");
  EXPECT_EQ(eval("a:count()"), "0");
}

TEST_F(ContainerBindings, ArrayErrors) {
  // Argument numbers count self as 1, so the first value inside the parentheses of a colon call is
  // number 2.
  EXPECT_EQ(errorOf("CCArray:create():objectAtIndex('a')"),
            positioned(argumentError("objectAtIndex", 2, "string", "number")));
  // Called with a dot, the 5 lands in the self slot and fails the type check as argument 1.
  EXPECT_EQ(errorOf("CCArray.count(5)"), positioned(argumentError("count", 1, "number", "CCArray")));
  // A nil self passes the type check and is stopped by a later one, which has its own message.
  EXPECT_EQ(errorOf("CCArray.count(nil)"), positioned("invalid 'self' in function 'count'"));
  // A surplus argument is an error too: slot 3 must be empty.
  EXPECT_EQ(errorOf("CCArray:create():addObject(CCString:create('a'), 1)"),
            positioned(argumentError("addObject", 3, "number", "[no object]")));
}

TEST_F(ContainerBindings, DictionaryKeysChainsAndMissingValues) {
  // The string '7' is stored under the integer 7, which is why objectForKey(7) finds it and
  // allKeys lists CCInteger objects. For a missing key, objectForKey gives nil but valueForKey
  // gives an empty CCString, so scripts can chain getCString on the latter.
  run("d = CCDictionary:create() d:setObject(CCString:create('seven'), '7') d:setObject(CCString:create('eight'), 8)");
  for (auto [expression, want] : {
           Case{"d:count()", "2"},
           {"d:objectForKey(7):getCString()", "seven"},
           {"d:objectForKey('8'):getCString()", "eight"},
           {"d:objectForKey(9)", "nil"},
           {"d:valueForKey(9):getCString() == ''", "true"},
           {"tolua.type(d:valueForKey(9))", "CCString"},
           {"d:valueForKey(7):getCString()", "seven"},
           {"d:allKeys():count()", "2"},
           {"tolua.type(d:allKeys():objectAtIndex(0))", "CCInteger"},
           {"CCDictionary:create():allKeys()", "nil"},
           {"CCDictionary:createWithDictionary(d):count()", "2"},
       })
    EXPECT_EQ(eval(expression), want) << expression;

  // A key that is not a number makes this dictionary one with string keys. The value given with a
  // nil key is dropped, so the count stays 1.
  run("s = CCDictionary:create() s:setObject(CCString:create('v'), 'name') s:setObject(CCString:create('n'), nil)");
  EXPECT_EQ(eval("s:objectForKey('name'):getCString() .. s:count()"), "v1");
  EXPECT_EQ(eval("s:objectForKey(nil)"), "nil");
  run("s:removeObjectForKey('name') d:removeObjectForKey('7')");
  // Two counts side by side: s is empty, and d lost the entry for 7 but keeps the one for 8.
  EXPECT_EQ(eval("s:count() .. d:count()"), "01");
  EXPECT_EQ(errorOf("d:objectForKey({})"), positioned(argumentError("objectForKey", 2, "table", "string' or 'number")));
  EXPECT_EQ(errorOf("CCDictionary.objectForKey(nil, 1)"), positioned("invalid 'self' in function 'objectForKey'"));
  EXPECT_EQ(errorOf("d:setObject(CCString:create('x'), {})"),
            positioned(argumentError("setObject", 3, "table", "string' or 'number")));
}

// A bare file name lands in the writable folder; ".." never climbs out of it.
TEST_F(ContainerBindings, DictionaryWritesStayInTheWritableFolder) {
  ScratchFolder folder;
  // The settings object is shared by the whole process, so this path would reach later tests if it
  // were not cleared below.
  HostSettings::shared().set("path.writable", folder.path(""));
  run("d = CCDictionary:create() d:setObject(CCString:create('v'), 'k')");
  EXPECT_EQ(eval("d:writeToFile('saved.plist')"), "true");
  EXPECT_TRUE(std::ifstream(folder.path("saved.plist")).good());
  EXPECT_EQ(eval("d:writeToFile('../escaped.plist')"), "false");
  // The first ".." only cancels "a"; the second one would leave the folder, so a check of the
  // path's start alone would miss it.
  EXPECT_EQ(eval("d:writeToFile('a/../../escaped.plist')"), "false");
  EXPECT_EQ(eval("d:writeToFile(nil)"), "false");
  // Reads the file back by its full path, which proves the content was written and not just that a
  // file exists.
  run("back = CCDictionary:createWithContentsOfFile('" + folder.path("saved.plist") + "')");
  EXPECT_EQ(eval("back:objectForKey('k'):getCString()"), "v");
  // A failed EXPECT does not return from the test, so the path is cleared after failures as well.
  HostSettings::shared().clear();
}

// Thirty levels, each holding the one below under two keys: a billion
// values to write from a few objects. The write is refused and the old file kept.
TEST_F(ContainerBindings, ADictionarySharedAtEveryLevelIsNotWritten) {
  ScratchFolder folder;
  HostSettings::shared().set("path.writable", folder.path(""));
  run("d = CCDictionary:create() d:setObject(CCString:create('old'), 'v')");
  EXPECT_EQ(eval("d:writeToFile('deep.plist')"), "true");
  // Taken from the file rather than from d, so it can be compared with the same read after the
  // refused write.
  const std::string before =
      eval("CCDictionary:createWithContentsOfFile('" + folder.path("deep.plist") + "'):objectForKey('v'):getCString()");
  // Each pass adds one dictionary but doubles the paths down to the first value: after 30 passes
  // 2^30, or 1073741824, paths lead to it. The global d ends up as the outermost level.
  run("for i = 1, 30 do local up = CCDictionary:create() up:setObject(d, 'a') up:setObject(d, 'b') d = up end");
  EXPECT_EQ(eval("d:writeToFile('deep.plist')"), "false");
  EXPECT_EQ(
      eval("CCDictionary:createWithContentsOfFile('" + folder.path("deep.plist") + "'):objectForKey('v'):getCString()"),
      before);
  // Without this, two reads that failed in the same way would compare equal and pass.
  EXPECT_EQ(before, "old");
  HostSettings::shared().clear();
}

// What the "ThreadSafe" readers answer is the script's: a loop of reads that
// drops each leaves the heap as it found it, a script that releases a read,
// as it always had to, ends it once, and an array file that cannot be read
// gives nil, as a dictionary file does.
TEST_F(ContainerBindings, ThreadSafeReadsAreTheScriptsToDrop) {
  ScratchFolder folder;
  std::string array = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
  std::string dictionary = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  // Both files hold the same 200 strings, so either kind of read costs a similar amount when it is
  // kept.
  for (int i = 0; i < 200; ++i) {
    array += "<string>entry number " + std::to_string(i) + "</string>";
    dictionary += "<key>key" + std::to_string(i) + "</key><string>entry number " + std::to_string(i) + "</string>";
  }
  std::ofstream(folder.path("list.plist")) << array << "</array></plist>";
  std::ofstream(folder.path("table.plist")) << dictionary << "</dict></plist>";
  run("listFile, tableFile = '" + folder.path("list.plist") + "', '" + folder.path("table.plist") + "'");
  // Builds a loop whose locals go out of scope on each pass. It collects twice because Lua runs an
  // object's finalizer in one cycle and frees its memory in a later one.
  const auto reads = [](int count) {
    return "for i = 1, " + std::to_string(count) +
           " do "
           "  local a = CCArray:createWithContentsOfFileThreadSafe(listFile) "
           "  local d = CCDictionary:createWithContentsOfFileThreadSafe(tableFile) "
           "  assert(a:count() == 200 and d:count() == 200) "
           "end collectgarbage() collectgarbage()";
  };
  // A first round lets caches and the Lua heap grow to their working size, so that growth is not
  // counted below.
  run(reads(10));
  // Signed, so that a heap that shrinks gives a negative difference instead of wrapping to a huge
  // one.
  const long long before = static_cast<long long>(liveHeapBytes());
  // One hundred passes read 200 containers with 40000 strings in all. The limit of 262144 bytes
  // leaves under 7 bytes for each string, so kept reads cannot fit under it.
  run(reads(100));
  // A read kept would hold its 200 strings: megabytes for the loop.
  EXPECT_LT(static_cast<long long>(liveHeapBytes()) - before, 256 << 10);

  // Owns its expression as a string because some are joined with the path at run time and would
  // not outlive the list as plain pointers.
  struct Read {
    std::string expression;
    const char* want;
  };
  const std::string missing = "'" + folder.path("missing.plist") + "'";
  // A retain count of 1 means the script's reference is the only one. After a:release() the Lua
  // value reads as null and the collections must not release again; a balanced retain and release
  // leaves d usable. A dictionary file read as an array counts as unreadable and gives nil.
  for (const auto& [expression, want] : std::vector<Read>{
           {"CCArray:createWithContentsOfFileThreadSafe(listFile):retainCount()", "1"},
           {"CCDictionary:createWithContentsOfFileThreadSafe(tableFile):retainCount()", "1"},
           {"(function() local a = CCArray:createWithContentsOfFileThreadSafe(listFile) a:release() "
            "collectgarbage() collectgarbage() return tolua.isnull(a) end)()",
            "true"},
           {"(function() local d = CCDictionary:createWithContentsOfFileThreadSafe(tableFile) d:retain() d:release() "
            "collectgarbage() return d:count() end)()",
            "200"},
           {"CCArray:createWithContentsOfFileThreadSafe(" + missing + ")", "nil"},
           {"CCArray:createWithContentsOfFileThreadSafe(tableFile)", "nil"},
           {"CCArray:createWithContentsOfFile(" + missing + ")", "nil"},
           {"CCDictionary:createWithContentsOfFileThreadSafe(" + missing + ")", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // Runs the finalizers of the reads above while still inside the test.
  run("collectgarbage() collectgarbage()");
}

TEST_F(ContainerBindings, SetsAndTheirCopies) {
  run("s = CCSet:create() x = CCString:create('x') s:addObject(x) c = s:copy()");
  for (auto [expression, want] : {
           // The "11" is a retain count of 1 followed by a count of 1: the copy has its own
           // reference, owned by the script, and holds x as well.
           Case{"s:count()", "1"},
           {"s:containsObject(x)", "true"},
           {"s:anyObject() == x", "true"},
           {"c:retainCount() .. c:count()", "11"},
           {"CCSet:create():anyObject()", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The copy must be released by hand; removing x from s then empties the original.
  run("c:release() s:removeObject(x)");
  EXPECT_EQ(eval("s:count()"), "0");
}

TEST_F(ContainerBindings, PointListsCheckIndexes) {
  // The 100 is only a capacity: the list starts with no points, and fetchPoints gives nil until
  // one is added.
  run("p = CCPointArray:create(100)");
  EXPECT_EQ(eval("p:count()"), "0");
  EXPECT_EQ(eval("p:fetchPoints()"), "nil");
  run("p:add(ccp(1, 2)) p:add(ccp(3, 4)) p:add(ccp(5, 6))");
  // Reading past the end gives the last point, so get(9) returns (5, 6). The reversed list is a
  // separate object: the loop below still finds x = 5 at index 2 of p.
  for (auto [expression, want] : {
           Case{"p:fetchPoints().x", "1"},
           {"p:get(1).y", "4"},
           {"p:get(9).x", "5"},
           {"p:reverse():get(0).x", "5"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // With three points the last valid insert index is 3, one past the end, while replace and remove
  // stop at 2. Each call here uses the first index that is refused.
  for (const char* call : {"p:insert(ccp(0, 0), 4)", "p:replace(ccp(0, 0), 3)", "p:remove(3)"}) {
    run(call);
    EXPECT_EQ(eval("p:count() .. ' ' .. p:get(2).x"), "3 5") << call;
  }
  // By x the list goes 1, 3, 5, 9, then 3, 5, 9, then 9, 5, 3.
  run("p:insert(ccp(9, 9), 3) p:remove(0) p:reverseInline()");
  EXPECT_EQ(eval("p:count() .. ' ' .. p:get(0).x"), "3 9");
  run("collectgarbage('collect')");
}

TEST_F(ContainerBindings, BoxedValuesConvertAndBelongToTheirOwner) {
  // Integers truncate toward zero, so -2.9 becomes -2. The float box returns the nearest float to
  // 0.1, widened back to a double, while the double box returns 0.1 unchanged.
  for (auto [expression, want] : {
           Case{"CCInteger:create(2.9):getValue()", "2"},
           {"CCInteger:create(-2.9):getValue()", "-2"},
           {"CCFloat:create(0.1):getValue() == 0.10000000149011612", "true"},
           {"CCDouble:create(0.1):getValue()", "0.1"},
           {"CCBool:create(nil):getValue()", "false"},
           {"CCBool(true):getValue()", "true"},
           {"tolua.type(CCInteger:new_local(3))", "CCInteger"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  EXPECT_EQ(errorOf("CCBool:new()"), positioned(argumentError("new", 2, "[no object]", "boolean")));
  // The message names "new" although the script called new_local.
  EXPECT_EQ(errorOf("CCInteger:new_local('x')"), positioned(argumentError("new", 2, "string", "number")));
  run("n = CCInteger:new(4) b = CCBool:new(nil)");
  // Reads as 4, false and 1: the values of both boxes and the single reference that new hands to
  // the script.
  EXPECT_EQ(eval("n:getValue() .. tostring(b:getValue()) .. n:retainCount()"), "4false1");
  // Objects made with new are the script's to release, unlike those made with new_local.
  run("n:release() b:release()");

  // A collected new_local object that an array still holds stays alive there.
  run("keep = CCArray:create() keep:retain() keep:addObject(CCInteger:new_local(5)) collectgarbage('collect')");
  run("collectgarbage('collect')");
  // The count of 1 is the array's own reference; the one tied to the Lua value ended with the
  // collection.
  EXPECT_EQ(eval("keep:objectAtIndex(0):getValue() .. ' ' .. keep:objectAtIndex(0):retainCount()"), "5 1");
  // Balances the keep:retain() above and lets the array go together with its element.
  run("keep:release()");
}

}  // namespace
}  // namespace cocos2d::testing
