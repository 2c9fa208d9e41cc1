// Error texts of bound functions, byte for byte.

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using BindingErrors = BindingTest;

TEST_F(BindingErrors, MessagesMatchByteForByte) {
  struct Case {
    const char* what;
    const char* code;
    std::string expected;
    // Variables and calls of a class table reach the bound function through
    // the runtime's events, which are native: no Lua position is added.
    bool throughEvent = false;
  };
  const Case cases[] = {
      {"dot-call, no arguments", "CCObject.retainCount()", argumentError("retainCount", 1, "[no object]", "CCObject")},
      {"dot-call on an object", "local s = CCString:create('a') s.retainCount(5)",
       argumentError("retainCount", 1, "number", "CCObject")},
      {"class function without its class table", "CCString.create('a')",
       argumentError("create", 1, "string", "CCString")},
      {"class function on another class's table", "CCString.create(CCObject, 'a')",
       argumentError("create", 1, "table", "CCString")},
      {"one argument too many", "CCString:create('a'):retainCount(5)",
       argumentError("retainCount", 2, "number", "[no object]")},
      {"nil self", "CCObject.retainCount(nil)", "invalid 'self' in function 'retainCount'"},
      {"nil for a value parameter", "ccpAdd(nil, ccp(1, 2))", argumentError("ccpAdd", 1, "nil", "value")},
      {"a missing value parameter", "ccpAdd(ccp(1, 2))", argumentError("ccpAdd", 2, "[no object]", "CCPoint")},
      {"wrong userdata for a value parameter", "ccpAdd(ccp(1, 2), CCSizeMake(1, 2))",
       argumentError("ccpAdd", 2, "CCSize", "CCPoint")},
      {"a non-numeric string for a number", "ccp('a', 1)", argumentError("ccp", 1, "string", "number")},
      {"a boolean for a number", "ccp(true, 1)", argumentError("ccp", 1, "boolean", "number")},
      {"every form fails: each names what it takes there", "CCPoint:new('a')",
       argumentError("new", 2, "string", "number' or 'CCPoint' or 'CCSize")},
      {"new with one number", "CCPoint:new(5)", argumentError("new", 3, "[no object]", "number")},
      {"new_local names new", "CCPoint:new_local('a')",
       argumentError("new", 2, "string", "number' or 'CCPoint' or 'CCSize")},
      {"calling the class table names new", "CCPoint('a')",
       argumentError("new", 2, "string", "number' or 'CCPoint' or 'CCSize"), true},
      {"getAngle's forms take a point or nothing: the point is named", "ccp(0, 1):getAngle(5)",
       argumentError("getAngle", 2, "number", "CCPoint")},
      {"delete on nil", "ccColor3B.delete(nil)", "invalid 'self' in function 'delete'"},
      {"delete with an argument", "local c = ccColor3B() c:delete(1)",
       argumentError("delete", 2, "number", "[no object]")},
      {"a value type is no class table", "CCPoint.new(1, 2)", argumentError("new", 1, "number", "CCPoint")},
      {"variable of the wrong type", "local p = ccp(1, 2) p.x = 'a'",
       "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n", true},
      {"struct variable of the wrong type", "local r = CCRectMake(0, 0, 1, 1) r.origin = CCSizeMake(1, 2)",
       "invalid type in variable assignment.\n     value is 'CCSize'; 'CCPoint' expected.\n", true},
      {"struct variable given nil", "local r = CCRectMake(0, 0, 1, 1) r.size = nil",
       "invalid type in variable assignment.\n     value is 'nil'; 'value' expected.\n", true},
      {"a class without .call", "CCObject()", "Attempt to call a non-callable object."},
      {"a renamed helper names its Lua method", "CCPoint.getLength(nil)", "invalid 'self' in function 'getLength'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.code), c.throughEvent ? c.expected : positioned(c.expected)) << c.what << "\n" << c.code;
}

// An overloaded function's error names the argument where the forms that
// went furthest failed and what each of them takes there; the end of the
// arguments only where none of them takes one.
TEST_F(BindingErrors, AnOverloadedFunctionNamesWhatItsFormsTakeWhereTheCallWentWrong) {
  auto* sprite = new CCSprite();
  sprite->autorelease();
  luaPushEngineObject(L, sprite, "CCSprite");
  lua_setglobal(L, "sprite");
  struct Case {
    const char* code;
    std::string expected;
  };
  for (const auto& [code, expected] : {
           // (rect) ends at #3 and (rect, rotated, size) takes a boolean there.
           Case{"sprite:setTextureRect(CCRectMake(0, 0, 1, 1), 5)",
                argumentError("setTextureRect", 3, "number", "boolean")},
           // Both forms go as far as #2 and take different things there.
           {"CCDictionary:create():objectForKey(true)",
            argumentError("objectForKey", 2, "boolean", "string' or 'number")},
           // (gx, gy) goes further than () and names its number.
           {"CCPhysicsWorld:create(0)", argumentError("create", 3, "[no object]", "number")},
           // Past what every form takes.
           {"ccp(0, 1):getAngle(ccp(1, 0), 5)", argumentError("getAngle", 3, "number", "[no object]")},
       })
    EXPECT_EQ(errorOf(code), positioned(expected)) << code;
  EXPECT_EQ(errorOf("sprite:setTextureRect(CCRectMake(0, 0, 1, 1))"), "<no error>");
  run("sprite = nil");
}

TEST_F(BindingErrors, DeletedValueRaisesTheSelfErrorInsteadOfReachingFreedMemory) {
  run("c = ccColor3B:new() c.r = 7 c:delete()");
  EXPECT_EQ(errorOf("return c.r"), "invalid 'self' in accessing variable 'r'");
  EXPECT_EQ(errorOf("c:delete()"), positioned("invalid 'self' in function 'delete'"));
  EXPECT_EQ(errorOf("return ccc3BEqual(c, c)"), positioned("deleted value in argument #1"));
}

// A value argument taken by reference, and an object where nil is refused,
// must still hold something: a deleted value or a dead engine object raises
// the deleted value's error before the engine is reached.
TEST_F(BindingErrors, DeadArgumentsAreRefusedWhereNilIsRefused) {
  run("node = CCNode:create() node:retain() node:setColor(ccc3(1, 2, 3)) "
      "colour = ccColor3B:new() colour:delete() gone = CCNode:create()");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(errorOf("gone:getTag()"), positioned("invalid 'self' in function 'getTag'"));
  struct Case {
    const char* code;
    const char* expected;
  };
  for (auto [code, expected] : {Case{"node:setColor(colour)", "deleted value in argument #2"},
                                {"CCMenuItemLabel:create(gone)", "deleted value in argument #2"}})
    EXPECT_EQ(errorOf(code), positioned(expected)) << code;
  EXPECT_EQ(eval("node:getColor().g"), "2");
  run("node:release()");
}

TEST_F(BindingErrors, DestroyedEngineObjectRaisesTheSelfError) {
  run("s = CCString:create('x') s:retain()");
  run("s:release()");  // the pool still holds its reference
  EXPECT_EQ(eval("s:retainCount()"), "1");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(errorOf("s:getCString()"), positioned("invalid 'self' in function 'getCString'"));
}

TEST_F(BindingErrors, ChecksStopBeforeTheEngineIsReached) {
  run("p = ccp(1, 2)");
  EXPECT_NE(errorOf("p:setPoint(5, 'x')"), "<no error>");
  EXPECT_EQ(eval("p.x"), "1");
  EXPECT_EQ(errorOf("local ok = pcall(ccpAdd) assert(not ok)"), "<no error>");
}

}  // namespace
}  // namespace cocos2d::testing
