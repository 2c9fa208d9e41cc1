// What a script sees of the values that bound calls make and hand out
// (points, sizes, rectangles, colours, blend functions ...): the class, the
// fields and methods, equality, tostring, delete, the tolua functions, views,
// values kept across frames, values as arguments, the errors of wrong
// arguments, and the memory they leave behind.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/HeadlessLuaScene.h"
#include "support/LiveHeap.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using CollectedValues = BindingTest;

// The error a chunk raises without the position the Lua library puts in front.
std::string withoutPosition(std::string message) {
  if (message.rfind("test:1: ", 0) == 0) message = message.substr(8);
  return message;
}

// Lua's heap as collectgarbage('count') gives it, in bytes.
long long luaHeapBytes(lua_State* L) {
  return static_cast<long long>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

void collectFully(lua_State* L) {
  // A second cycle frees what the first one finalised.
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
}

// The process's resident size; 0 where it says nothing about the heap:
// AddressSanitizer keeps freed blocks resident on purpose.
long long residentBytes() {
#ifdef VARNOWE_LIVE_HEAP_FROM_ASAN
  return 0;
#else
  long long pages = 0;
  long long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
#endif
}

TEST_F(CollectedValues, EveryMakerGivesAValueOfItsClass) {
  struct Case {
    const char* expression;
    const char* type;
    const char* fields;  // read from v
    const char* expected;
  };
  run("node = CCNode:create() node:setPosition(3, 4) node:setContentSize(CCSizeMake(10, 20)) "
      "layer = CCLayerColor:create()");
  const Case cases[] = {
      {"ccp(1, 2)", "CCPoint", "v.x .. ',' .. v.y", "1,2"},
      {"CCPointMake(1, 2)", "CCPoint", "v.x .. ',' .. v.y", "1,2"},
      {"CCPoint(1, 2)", "CCPoint", "v.x .. ',' .. v.y", "1,2"},
      {"CCPoint:new_local(ccp(5, 6))", "CCPoint", "v.x .. ',' .. v.y", "5,6"},
      {"CCPointFromString('{7,8}')", "CCPoint", "v.x .. ',' .. v.y", "7,8"},
      {"ccpAdd(ccp(1, 2), ccp(3, 4))", "CCPoint", "v.x .. ',' .. v.y", "4,6"},
      {"ccpMult(ccp(1, 2), 3)", "CCPoint", "v.x .. ',' .. v.y", "3,6"},
      {"ccp(1, 2):getPerp()", "CCPoint", "v.x .. ',' .. v.y", "-2,1"},
      {"node:getPositionInCCPoint()", "CCPoint", "v.x .. ',' .. v.y", "3,4"},
      {"node:convertToWorldSpace(ccp(1, 1))", "CCPoint", "v.x .. ',' .. v.y", "4,5"},
      {"CCSizeMake(3, 4)", "CCSize", "v.width .. ',' .. v.height", "3,4"},
      {"CCSize:new_local()", "CCSize", "v.width .. ',' .. v.height", "0,0"},
      {"CCRectMake(1, 2, 3, 4)", "CCRect", "v.origin.x .. ',' .. v.size.height", "1,4"},
      {"CCRect(CCRectMake(5, 6, 7, 8))", "CCRect", "v:getMaxX() .. ',' .. v:getMaxY()", "12,14"},
      {"node:boundingBox()", "CCRect", "v.origin.x .. ',' .. v.size.width", "3,10"},
      {"ccc3(1, 2, 300)", "ccColor3B", "v.r .. ',' .. v.g .. ',' .. v.b", "1,2,44"},
      {"ccColor3B()", "ccColor3B", "v.r .. ',' .. v.g .. ',' .. v.b", "0,0,0"},
      {"ccc4(1, 2, 3, 4)", "ccColor4B", "v.r .. ',' .. v.a", "1,4"},
      {"ccc4f(0.5, 0.25, 1, 0)", "ccColor4F", "v.r .. ',' .. v.g .. ',' .. v.a", "0.5,0.25,0"},
      {"ccc4FFromccc3B(ccc3(255, 0, 0))", "ccColor4F", "v.r .. ',' .. v.a", "1,1"},
      {"ccBlendFunc()", "ccBlendFunc", "v.src .. ',' .. v.dst", "0,0"},
      {"layer:getBlendFunc()", "ccBlendFunc", "v.src .. ',' .. v.dst", "770,771"},
      {"ccBezierConfig:new_local()", "ccBezierConfig", "v.endPosition.x .. ',' .. v.controlPoint_2.y", "0,0"},
      {"ccTexParams()", "ccTexParams", "type(v.minFilter)", "number"},
      {"cc_timeval()", "cc_timeval", "type(v.tv_sec)", "number"},
      {"CCControlUtils:CCRectUnion(CCRectMake(0, 0, 1, 1), CCRectMake(1, 1, 1, 1))", "CCRect",
       "v.size.width .. ',' .. v.size.height", "2,2"},
  };
  for (const auto& c : cases) {
    const std::string made = std::string("v = ") + c.expression;
    run(made);
    EXPECT_EQ(eval("tolua.type(v)"), c.type) << c.expression;
    EXPECT_EQ(eval("type(v)"), "userdata") << c.expression;
    EXPECT_EQ(eval(c.fields), c.expected) << c.expression;
    EXPECT_EQ(eval("tolua.isnull(v)"), "false") << c.expression;
    run("v = nil collectgarbage('collect')");
  }
  run("node, layer = nil, nil");
}

TEST_F(CollectedValues, FieldsAndMethodsReadAndWriteTheValue) {
  run("p = ccp(1, 2) p.x = 3 p.y = p.y + 2 p:setPoint(p.x, p.y)");
  EXPECT_EQ(eval("p.x .. ',' .. p.y .. ' ' .. p:getLength()"), "3,4 5");
  run("r = CCRectMake(0, 0, 1, 1) r.size.width = 10 r.origin = ccp(5, 5)");
  EXPECT_EQ(eval("r:getMaxX() .. ' ' .. tostring(r:containsPoint(ccp(14, 5.5)))"), "15 true");
  run("c = ccc4f(0, 0, 0, 0) c.g = 0.5 s = CCSizeMake(1, 1) s:setSize(2, 3)");
  EXPECT_EQ(eval("c.g .. ' ' .. s.width * s.height"), "0.5 6");
  // A field no class declares lands in the value's own peer table.
  run("p.label = 'home'");
  EXPECT_EQ(eval("p.label .. ' ' .. type(tolua.getpeer(p)) .. ' ' .. p.x"), "home table 3");
  EXPECT_EQ(eval("ccp(1, 1).label"), "nil");
  EXPECT_EQ(eval("tolua.getpeer(ccp(1, 1))"), "nil");
  run("tolua.setpeer(p, nil)");
  EXPECT_EQ(eval("tostring(p.label) .. ' ' .. p:getLength() .. ' ' .. tolua.type(p)"), "nil 5 CCPoint");
}

TEST_F(CollectedValues, EqualityIsIdentityAndTostringNamesTheUserdata) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  run("p = ccp(1, 2) r = CCRectMake(1, 2, 3, 4) heap = ccColor3B:new()");
  const Case cases[] = {
      {"ccp(1, 2) == ccp(1, 2)", "false"},
      {"p == p", "true"},
      {"p ~= ccp(1, 2)", "true"},
      {"CCSizeMake(1, 2) == CCSizeMake(1, 2)", "false"},
      {"ccc3(1, 2, 3) == ccc3(1, 2, 3)", "false"},
      {"heap == ccc3(0, 0, 0)", "false"},
      {"heap == heap", "true"},
      {"r.origin == r.origin", "false"},
      {"r.origin == ccp(1, 2)", "false"},
      {"p == 1", "false"},
      {"getmetatable(p) == getmetatable(CCPoint)", "true"},
      {"getmetatable(ccc3(1, 2, 3)) == getmetatable(heap)", "true"},
      {"tostring(p):match('^userdata: 0x%x+$') ~= nil", "true"},
      {"tostring(p) == tostring(p)", "true"},
      {"(function() local a, b = ccp(1, 2), ccp(1, 2) return tostring(a) ~= tostring(b) end)()", "true"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(eval(expression), expected) << expression;

  for (const char* operation : {"ccp(1, 2) + ccp(2, 3)", "ccp(1, 2) - p", "p * 2", "ccp(1, 2) < ccp(2, 3)"})
    EXPECT_EQ(withoutPosition(errorOf(std::string("return ") + operation)),
              "Attempt to perform operation on an invalid operand")
        << operation;
  EXPECT_EQ(withoutPosition(errorOf("return #ccp(1, 2)")), "attempt to get length of a userdata value");
  run("heap:delete()");
}

// Where a value lives shows only to the debug library: a value with nothing
// to destroy has the value metatable of its class (no collector, the class's
// metatable as what getmetatable answers); one with a destructor is a heap
// copy under the class metatable.
TEST_F(CollectedValues, OnlyTheDebugLibrarySeesTheValueMetatable) {
  run("p = ccp(1, 2) mt = debug.getmetatable(p)");
  EXPECT_EQ(eval("mt ~= getmetatable(p) and mt.__metatable == getmetatable(p)"), "true");
  EXPECT_EQ(eval("rawget(mt, '__gc')"), "nil");
  EXPECT_EQ(eval("debug.getmetatable(CCPoint:new_local(3, 4)) == mt"), "true");
  EXPECT_EQ(eval("debug.getmetatable(ccFontDefinition()) == getmetatable(ccFontDefinition())"), "true");
}

TEST_F(CollectedValues, DeleteEmptiesTheValueAndLaterUsesRaiseTheirErrors) {
  struct Case {
    const char* made;
    const char* type;
    const char* field;
    const char* passed;  // a bound call taking d
    int argument;        // d's position in it
  };
  const Case cases[] = {
      {"ccc3(1, 2, 3)", "ccColor3B", "r", "ccc3BEqual(d, ccc3(1, 2, 3))", 1},
      {"ccColor3B()", "ccColor3B", "g", "ccc4FFromccc3B(d)", 1},
      {"ccc4(1, 2, 3, 4)", "ccColor4B", "a", "ccc4FFromccc4B(d)", 1},
      {"ccc4f(1, 1, 1, 1)", "ccColor4F", "b", "ccc4FEqual(ccc4f(1, 1, 1, 1), d)", 2},
      {"ccColor4F:new_local()", "ccColor4F", "r", "ccc4BFromccc4F(d)", 1},
      {"CCLayerColor:create():getBlendFunc()", "ccBlendFunc", "src", "CCLayerColor:create():setBlendFunc(d)", 2},
      {"ccBezierConfig()", "ccBezierConfig", "endPosition", "CCBezierBy:create(1, d)", 3},
  };
  for (const auto& c : cases) {
    run(std::string("d = ") + c.made + " tostringBefore = tostring(d) d:delete()");
    EXPECT_EQ(eval("tolua.isnull(d)"), "true") << c.made;
    EXPECT_EQ(eval("tolua.type(d)"), c.type) << c.made;
    EXPECT_EQ(eval("tostring(d) == tostringBefore"), "true") << c.made;
    EXPECT_EQ(errorOf(std::string("return d.") + c.field),
              std::string("invalid 'self' in accessing variable '") + c.field + "'")
        << c.made;
    EXPECT_EQ(withoutPosition(errorOf("d:delete()")), "invalid 'self' in function 'delete'") << c.made;
    EXPECT_EQ(withoutPosition(errorOf(std::string("return ") + c.passed)),
              "deleted value in argument #" + std::to_string(c.argument))
        << c.made;
    EXPECT_EQ(eval("tolua.cast(d, '" + std::string(c.type) + "')"), "nil") << c.made;
    run("d = nil collectgarbage('collect')");
  }

  // A view reads through its owner: once the owner is deleted it reads as null.
  run("b = ccBezierConfig:new_local() b.endPosition = ccp(4, 5) v = b.endPosition");
  EXPECT_EQ(eval("v.x"), "4");
  run("b:delete()");
  EXPECT_EQ(errorOf("return v.x"), "invalid 'self' in accessing variable 'x'");
  EXPECT_EQ(withoutPosition(errorOf("return ccpAdd(v, ccp(0, 0))")), "deleted value in argument #1");
  EXPECT_EQ(eval("tolua.isnull(v)"), "true");
  run("b, v = nil, nil");
}

TEST_F(CollectedValues, CastIsTheSameUserdataForItsOwnClassAndAnAliasForAnother) {
  run("p = ccp(1, 2) r = CCRectMake(1, 2, 3, 4)");
  struct Case {
    const char* expression;
    const char* expected;
  };
  const Case cases[] = {
      {"rawequal(tolua.cast(p, 'CCPoint'), p)", "true"},
      {"rawequal(tolua.cast(p, 'const CCPoint'), p)", "true"},
      {"tolua.type(tolua.cast(p, 'const CCPoint'))", "CCPoint"},
      {"rawequal(tolua.cast(p, 'CCSize'), p)", "false"},
      {"tolua.type(tolua.cast(p, 'CCSize'))", "CCSize"},
      {"tolua.cast(p, 'CCSize').height", "2"},
      {"tolua.type(p)", "CCPoint"},
      {"rawequal(tolua.cast(r.origin, 'CCPoint'), r.origin)", "false"},
      {"tolua.cast(r.size, 'CCPoint').y", "4"},
      {"tolua.cast(nil, 'CCPoint')", "nil"},
      // No class of that name: the runtime pushes nothing, so the name comes back.
      {"tolua.cast(p, 'NoSuchClass')", "NoSuchClass"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(eval(expression), expected) << expression;
  // An alias of another class shares the value's memory.
  run("s = tolua.cast(p, 'CCSize') s.width = 9");
  EXPECT_EQ(eval("p.x"), "9");
  run("s = nil");
}

// The alias shares the value without owning it: delete empties the alias
// and leaves the value to its own userdata.
TEST_F(CollectedValues, DeletingACastAliasEmptiesOnlyTheAlias) {
  run("c = ccc4f(1, 2, 3, 4) a = tolua.cast(c, 'ccColor4B') a:delete()");
  EXPECT_EQ(eval("tolua.isnull(a)"), "true");
  EXPECT_EQ(eval("c.r .. ',' .. c.a"), "1,4");
  EXPECT_EQ(eval("tolua.isnull(tolua.cast(c, 'ccColor4B'))"), "false");
  run("a = nil c:delete()");
  EXPECT_EQ(eval("tolua.cast(c, 'ccColor4B')"), "nil");
}

// Whatever points into a value (an alias a cast made, a cast of an alias or
// of a view, one made inside a coroutine) keeps it alive: read, written and
// passed after everything else let go of the value and it was collected.
TEST_F(CollectedValues, CastAliasesKeepTheValueTheyPointIntoAlive) {
  struct Case {
    const char* code;  // leaves the alias in `a`, its owner dropped
    const char* read;
    const char* expected;
  };
  const Case cases[] = {
      {"a = tolua.cast(CCSizeMake(3, 4), 'CCPoint')", "a.x .. ',' .. a.y", "3,4"},
      {"a = tolua.cast(tolua.cast(ccp(5, 6), 'CCSize'), 'ccColor4B')", "tolua.type(a)", "ccColor4B"},
      {"a = tolua.cast(CCRectMake(1, 2, 3, 4).size, 'CCPoint')", "a.x .. ',' .. a.y", "3,4"},
      {"a = tolua.cast(tolua.cast(CCRectMake(1, 2, 3, 4), 'ccColor4F'), 'CCPoint')", "a.x .. ',' .. a.y", "1,2"},
      {"local co = coroutine.wrap(function() a = tolua.cast(CCSizeMake(7, 8), 'CCPoint') coroutine.yield() end) "
       "co() collectgarbage('collect') co()",
       "a.y", "8"},
      {"a = tolua.cast(ccc4f(0.5, 0.25, 1, 1), 'ccColor4F') a = tolua.cast(a, 'CCSize')", "a.width", "0.5"},
  };
  for (const auto& [code, read, expected] : cases) {
    run(std::string("a = nil ") + code);
    collectFully(L);
    EXPECT_EQ(eval(read), expected) << code;
    EXPECT_EQ(eval("tolua.isnull(a)"), "false") << code;
    run("tolua.cast(a, 'CCPoint').x = 9 collectgarbage('collect')");
    EXPECT_EQ(eval("ccpAdd(tolua.cast(a, 'CCPoint'), ccp(1, 0)).x"), "10") << code;
    run("a = nil");
    collectFully(L);
  }
  // A userdata too short to hold a pointer holds none.
  EXPECT_EQ(eval("tolua.isnull(newproxy())"), "true");
}

// Only a userdata that owns a value frees it: an alias, a view, a cast of
// either (whatever chain of casts led to it) is never registered for
// collection and delete only empties it, leaving its owner as it was.
TEST_F(CollectedValues, AliasesAndViewsAreNeverFreedAsValues) {
  struct Case {
    const char* owner;  // made into `o`
    const char* inner;  // of o
    const char* read;   // of o, after the inner userdata went
    const char* expected;
  };
  const Case cases[] = {
      {"ccColor4B:new()", "tolua.cast(o, 'ccColor3B')", "o.r .. o.g .. o.b", "000"},
      {"ccColor4B:new()", "tolua.cast(tolua.cast(o, 'ccColor3B'), 'ccColor4B')", "o.r .. o.g .. o.b", "000"},
      {"ccp(1, 2)", "tolua.cast(tolua.cast(o, 'CCSize'), 'ccColor4B')", "o.x .. ',' .. o.y", "1,2"},
      {"CCRectMake(1, 2, 3, 4)", "o.origin", "o:getMaxX() .. ',' .. o:getMaxY()", "4,6"},
      {"CCRectMake(1, 2, 3, 4)", "tolua.cast(o.size, 'ccColor4B')", "o:getMaxX() .. ',' .. o:getMaxY()", "4,6"},
      {"ccBezierConfig:new()", "o.endPosition", "o.controlPoint_2.x", "0"},
      {"ccBezierConfig:new()", "tolua.cast(o.endPosition, 'CCSize')", "o.controlPoint_2.x", "0"},
      {"CCSprite:create()", "o:getColor()", "o:getColor().r", "255"},
      {"CCSprite:create()", "tolua.cast(o:getColor(), 'ccColor3B')", "o:getColor().g", "255"},
  };
  for (const auto& [owner, inner, read, expected] : cases) {
    for (const char* freeing : {"tolua.takeownership(i)", "i:delete()"}) {
      run(std::string("o = ") + owner + " i = " + inner);
      const std::string answer = eval(std::string("(function() local ok, e = pcall(function() return ") + freeing +
                                      " end) return ok and tostring(e) or e:match(\"cannot be deleted\") end)()");
      if (std::string(freeing).find("takeownership") != std::string::npos)
        EXPECT_EQ(answer, "false") << inner;
      else
        EXPECT_TRUE(answer == "nil" || answer == "cannot be deleted") << inner << ": " << answer;
      const std::string heapOwner = eval("tolua.takeownership(o)");
      run("i = nil");
      collectFully(L);
      EXPECT_EQ(eval(read), expected) << inner << " " << freeing;
      // The owner's own ownership is untouched: a heap value is still freed once.
      if (heapOwner == "true") run("o:delete()");
      run("o = nil");
      collectFully(L);
    }
  }
}

TEST_F(CollectedValues, OwnershipCanBeGivenUpAndTakenBackOnce) {
  run("p = ccp(1, 2)");
  EXPECT_EQ(eval("tolua.takeownership(p)"), "false") << "a made value is already Lua's";
  EXPECT_EQ(eval("tolua.takeownership(ccc4f(1, 1, 1, 1))"), "false");
  EXPECT_EQ(eval("tolua.releaseownership(p)"), "true");
  EXPECT_EQ(eval("tolua.takeownership(p)"), "true");
  EXPECT_EQ(eval("tolua.takeownership(p)"), "false");
  EXPECT_EQ(eval("p.x .. ',' .. p.y"), "1,2");
  run("p = nil collectgarbage('collect')");
}

TEST_F(CollectedValues, ViewsOfAMadeValueKeepItAliveAndWriteThrough) {
  struct Case {
    const char* code;  // leaves its answer in `answer`
    const char* expected;
  };
  const Case cases[] = {
      {"local o = CCRectMake(1, 2, 3, 4).origin collectgarbage('collect') answer = o.x + o.y", "3"},
      {"local s = CCRectMake(1, 2, 3, 4).size collectgarbage('collect') s.width = 7 collectgarbage('collect') "
       "answer = s.width * s.height",
       "28"},
      {"local r = CCRectMake(1, 2, 3, 4) local o = r.origin o.x = 10 answer = r:getMinX() .. ',' .. r.origin.x",
       "10,10"},
      {"local b = ccBezierConfig() local e = b.endPosition b = nil collectgarbage('collect') e.y = 6 "
       "answer = e.y",
       "6"},
      {"local node = CCNode:create() local r = node:boundingBox() local s = r.size r = nil "
       "collectgarbage('collect') answer = tolua.type(s) .. s.width",
       "CCSize0"},
  };
  for (const auto& [code, expected] : cases) {
    run(std::string("answer = nil ") + code);
    EXPECT_EQ(eval("answer"), expected) << code;
  }
}

TEST_F(CollectedValues, BoundFunctionsTakeThemByValueReferenceAndPointer) {
  struct Case {
    const char* code;  // leaves its answer in `answer`
    const char* expected;
  };
  run("node = CCNode:create()");
  const Case cases[] = {
      {"node:setPosition(ccp(5, 6)) answer = node:getPositionX() .. ',' .. node:getPositionY()", "5,6"},
      {"local r = CCRectMake(1, 1, 2, 2) node:setPosition(r.origin) answer = node:getPositionX()", "1"},
      {"node:setContentSize(CCSizeMake(7, 8)) answer = node:getContentSize().height", "8"},
      {"answer = tostring(CCRectMake(0, 0, 10, 10):containsPoint(ccp(10, 10)))", "true"},
      {"answer = tostring(CCRectMake(0, 0, 1, 1):intersectsRect(CCRectMake(1, 1, 1, 1)))", "true"},
      {"node:setPosition(3, 4) answer = ccpDistance(ccp(0, 0), node:getPositionInCCPoint())", "5"},
      {"local s = CCSprite:create() s:setColor(ccc3(1, 2, 3)) local c = s:getColor() answer = c.r .. c.g .. c.b",
       "123"},
      {"local l = CCLayerColor:create() local f = ccBlendFunc() f.src = GL_ONE f.dst = GL_ZERO l:setBlendFunc(f) "
       "local g = l:getBlendFunc() answer = g.src .. ',' .. g.dst",
       "1,0"},
      {"local tv = cc_timeval() CCTime:gettimeofdayCocos2d(tv, nil) answer = tostring(tv.tv_sec > 0)", "true"},
      {"local a, b = cc_timeval(), cc_timeval() a.tv_sec = 1 b.tv_sec = 3 "
       "answer = CCTime:timersubCocos2d(a, b)",
       "2000"},
      // A pointer parameter takes a deleted value as null, as it takes nil.
      {"local a = cc_timeval() a:delete() answer = CCTime:timersubCocos2d(a, cc_timeval())", "0"},
      {"local kept = {} for i = 1, 3 do kept[i] = ccp(i, i) end answer = ccpAdd(kept[1], ccpAdd(kept[2], kept[3])).x",
       "6"},
  };
  for (const auto& [code, expected] : cases) {
    run(std::string("answer = nil ") + code);
    EXPECT_EQ(eval("answer"), expected) << code;
  }
  run("node = nil");
}

TEST_F(CollectedValues, WrongArgumentsRaiseTheErrorsTheyRaisedBefore) {
  struct Case {
    const char* code;
    std::string expected;
  };
  run("p = ccp(1, 2) node = CCNode:create()");
  const Case cases[] = {
      {"ccpAdd(p, 5)", argumentError("ccpAdd", 2, "number", "CCPoint")},
      {"ccpAdd(nil, p)", argumentError("ccpAdd", 1, "nil", "value")},
      {"ccc3BEqual(p, ccc3(1, 2, 3))", argumentError("ccc3BEqual", 1, "CCPoint", "ccColor3B")},
      {"p:getDistance(ccc4f(1, 1, 1, 1))", argumentError("getDistance", 2, "ccColor4F", "CCPoint")},
      {"CCPoint.getLength(CCSizeMake(1, 2))", argumentError("getLength", 1, "CCSize", "CCPoint")},
      {"ccp('a', 1)", argumentError("ccp", 1, "string", "number")},
      {"CCRectMake(1, 2, 3)", argumentError("CCRectMake", 4, "[no object]", "number")},
      {"node:setPosition(ccc3(1, 2, 3))", argumentError("setPosition", 2, "ccColor3B", "number' or 'CCPoint")},
      {"node:setContentSize(p)", argumentError("setContentSize", 2, "CCPoint", "const CCSize")},
      {"ccp(1, 2, ccp(3, 4))", argumentError("ccp", 3, "CCPoint", "[no object]")},
      {"ccc4f(1, 1, 1, 1):delete(1)", argumentError("delete", 2, "number", "[no object]")},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(errorOf(code), positioned(expected)) << code;
  // Raised inside a metamethod, these carry no position.
  EXPECT_EQ(errorOf("CCPoint(ccc3(1, 2, 3))"), argumentError("new", 2, "ccColor3B", "number' or 'CCPoint' or 'CCSize"));
  EXPECT_EQ(errorOf("p.x = 'many'"),
            "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
  EXPECT_EQ(errorOf("local r = CCRectMake(0, 0, 1, 1) r.origin = ccc3(1, 1, 1)"),
            "invalid type in variable assignment.\n     value is 'ccColor3B'; 'CCPoint' expected.\n");
  run("node = nil");
}

// What new makes of a value type without delete goes as what new_local makes.
TEST_F(CollectedValues, TenMillionPointsKeptByNobodyLeaveTheHeapWhereItWas) {
  for (const std::string maker : {"ccp(i, i)", "CCPoint:new(i, i)"}) {
    run("local function make(n) for i = 1, n do local p = " + maker + " end end make(100000)");
    collectFully(L);
    const long long luaBefore = luaHeapBytes(L);
    const long long processBefore = static_cast<long long>(liveHeapBytes());
    const long long residentBefore = residentBytes();
    run("local p for i = 1, 10000000 do p = " + maker + " end");
    // Without a collection: at most what the collector lets pile up between two cycles.
    EXPECT_LT(luaHeapBytes(L), 3 * luaBefore) << maker << ": Lua heap before " << luaBefore;
    EXPECT_LT(static_cast<long long>(liveHeapBytes()) - processBefore, 3 * luaBefore) << maker;
    EXPECT_LT(residentBytes() - residentBefore, 3 * luaBefore) << maker;
    collectFully(L);
    EXPECT_LT(luaHeapBytes(L) - luaBefore, 64 << 10) << maker;
    EXPECT_LT(static_cast<long long>(liveHeapBytes()) - processBefore, 1 << 20) << maker;
  }
}

// The tables that track a heap copy keep the size they grew to: a second
// round finds the heap where the first one left it.
TEST_F(CollectedValues, WhatNewMakesOfAValueWithoutDeleteGoesOnceDropped) {
  for (const std::string maker :
       {"CCPoint:new()", "CCSize:new(i, i)", "CCRect:new(i, i, 1, 1)", "ccFontDefinition:new()"}) {
    long long luaAfterFirst = 0;
    long long processAfterFirst = 0;
    for (int round = 0; round < 2; ++round) {
      run("kept = {} for i = 1, 100000 do kept[i] = " + maker + " end");
      EXPECT_EQ(eval("tolua.type(kept[100000])"), maker.substr(0, maker.find(':'))) << maker;
      run("kept = nil");
      collectFully(L);
      if (round == 0) {
        luaAfterFirst = luaHeapBytes(L);
        processAfterFirst = static_cast<long long>(liveHeapBytes());
      }
    }
    EXPECT_LT(luaHeapBytes(L) - luaAfterFirst, 64 << 10) << maker;
    EXPECT_LT(static_cast<long long>(liveHeapBytes()) - processAfterFirst, 1 << 20) << maker;
  }
}

TEST_F(CollectedValues, AHundredThousandKeptPointsGoBackOnceDropped) {
  collectFully(L);
  const long long luaBefore = luaHeapBytes(L);
  const long long processBefore = static_cast<long long>(liveHeapBytes());
  long long residentWithFirst = 0;
  for (int round = 0; round < 3; ++round) {
    run("kept = {} for i = 1, 100000 do kept[i] = ccp(i, -i) end");
    EXPECT_EQ(eval("kept[12345].x .. ',' .. kept[100000].y"), "12345,-100000");
    // The allocator keeps what it got back, and the next round reuses it.
    if (round == 0) residentWithFirst = residentBytes();
    EXPECT_LT(residentBytes() - residentWithFirst, 512 << 10) << "round " << round;
    run("kept = nil");
    collectFully(L);
    EXPECT_LT(luaHeapBytes(L) - luaBefore, 64 << 10) << "round " << round;
    EXPECT_LT(static_cast<long long>(liveHeapBytes()) - processBefore, 1 << 20) << "round " << round;
    EXPECT_LT(residentBytes() - residentWithFirst, 512 << 10) << "round " << round;
  }
}

// Values a script keeps in its own tables from one frame to the next.
class CollectedValuesAcrossFrames : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
    RunLoop::main().runFrames(1);
  }
};

TEST_F(CollectedValuesAcrossFrames, KeptValuesStayAndDroppedOnesAreCollected) {
  run("trail = {} colours = {} frame = 0 "
      "probe = setmetatable({}, {__mode = 'k'}) "
      "entry = CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() "
      "  frame = frame + 1 "
      "  trail[#trail + 1] = ccp(frame, -frame) "
      "  colours[frame] = ccc4f(frame / 100, 0, 0, 1) "
      "  probe[ccp(frame, frame)] = true "
      "  collectgarbage('collect') "
      "end, 0, false)");
  RunLoop::main().runFrames(30);
  EXPECT_EQ(eval("#trail == frame and frame >= 29"), "true");
  EXPECT_EQ(eval("(function() for i, p in ipairs(trail) do "
                 "if p.x ~= i or p.y ~= -i or tolua.type(p) ~= 'CCPoint' then return i end end "
                 "return 'all' end)()"),
            "all");
  EXPECT_EQ(eval("math.floor(colours[20].r * 100 + 0.5)"), "20");
  // What nobody kept is gone: the weak table lost its keys.
  run("collectgarbage('collect') collectgarbage('collect')");
  EXPECT_EQ(eval("next(probe)"), "nil");

  run("CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(entry) "
      "weak = setmetatable({}, {__mode = 'v'}) for i, p in ipairs(trail) do weak[i] = p end "
      "trail, colours = nil, nil");
  RunLoop::main().runFrames(2);
  run("collectgarbage('collect') collectgarbage('collect')");
  EXPECT_EQ(eval("next(weak)"), "nil");
}

}  // namespace
}  // namespace cocos2d::testing
