// The CCNode class table: shapes, overload chains and pushes.

#include <string>

#include "cocos2dx/sprite/CCSprite.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using NodeBindings = BindingTest;

// Runs small Lua chunks against the bound node class and compares what they return, or the exact
// error text, with expected strings. Each test builds its objects in globals of the fixture's Lua
// state and reads them back with eval, so later lines depend on what earlier chunks left there.
// Failing calls go through errorOf and are matched against the text made by argumentError, which
// pins the argument index, the type given and the type wanted. Self counts as argument 1, so a
// first real argument is reported as 2.
TEST_F(NodeBindings, CreateAndTheNodeDefaults) {
  run("n = CCNode:create()");
  EXPECT_EQ(eval("tolua.type(n)"), "CCNode");
  // The five values are joined without separators: tag -1, z-order 0, scale 1, opacity 255 and
  // touch mode 1 read as "-1012551".
  EXPECT_EQ(eval("n:getTag() .. n:getZOrder() .. n:getScaleX() .. n:getOpacity() .. n:getTouchMode()"), "-1012551");
  EXPECT_EQ(eval("tostring(n:isVisible()) .. tostring(n:isRunning()) .. tostring(n:getParent())"), "truefalsenil");
  EXPECT_EQ(errorOf("CCNode.create()"), positioned(argumentError("create", 1, "[no object]", "CCNode")));
  EXPECT_EQ(errorOf("CCNode:create():getTag(5)"), positioned(argumentError("getTag", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCNode.getTag()"), positioned(argumentError("getTag", 1, "[no object]", "CCNode")));
  // A missing self fails the type check, but an explicit nil passes it and is caught later, with a
  // different message.
  EXPECT_EQ(errorOf("CCNode.getTag(nil)"), positioned("invalid 'self' in function 'getTag'"));
}

TEST_F(NodeBindings, PositionOverloadsAndInOutNumbers) {
  run("n = CCNode:create() n:setPosition(ccp(3, 4))");
  EXPECT_EQ(eval("table.concat({n:getPosition()}, ',')"), "3,4");
  run("n:setPosition(5, 6)");
  EXPECT_EQ(eval("n:getPositionInCCPoint().y"), "6");
  EXPECT_EQ(eval("n:getPositionX() + n:getPositionY()"), "11");
  // Zero and numeric strings pass as numbers, as lua_tonumber reads them.
  for (const char* call : {"n:setPosition(0, '0')", "n:setPosition('0', 0)", "n:setPosition(' 0x0 ', 0)"}) {
    // The position is set to 9, 9 first, so a call that changed nothing would show as "9,9" and
    // not pass for zero.
    run(std::string("n:setPosition(9, 9) ") + call);
    EXPECT_EQ(eval("n:getPositionX() .. ',' .. n:getPositionY()"), "0,0") << call;
  }
  EXPECT_EQ(errorOf("n:setPosition(0, 'a')"), positioned(argumentError("setPosition", 3, "string", "number")));
  // Both forms fail; the (x, y) form, registered first, reports.
  EXPECT_EQ(errorOf("n:setPosition('a')"),
            positioned(argumentError("setPosition", 2, "string", "number' or 'CCPoint")));
  // The quotes inside the expected type close the first name and open the second, so the message
  // lists both as alternatives.
  EXPECT_EQ(errorOf("n:setPosition(nil)"), positioned(argumentError("setPosition", 2, "nil", "number' or 'value")));
  EXPECT_EQ(errorOf("CCNode.getPositionInCCPoint(nil)"), positioned("invalid 'self' in function 'getPosition'"));
  // An explicit nil counts as an argument given, so it is refused as a number although the call
  // without arguments works.
  EXPECT_EQ(errorOf("n:getPosition(nil)"), positioned(argumentError("getPosition", 2, "nil", "number")));
}

TEST_F(NodeBindings, ChildrenAndTheDynamicTypeOfResults) {
  auto* sprite = new CCSprite();
  sprite->autorelease();
  // The sprite is pushed under the base name CCNode, so the CCSprite reported below has to come
  // from the object itself.
  luaPushEngineObject(L, sprite, "CCNode");
  lua_setglobal(L, "child");
  run("parent = CCNode:create() parent:addChild(child, 3, 7)");
  EXPECT_EQ(eval("tolua.type(parent:getChildByTag(7))"), "CCSprite");
  // The arguments 3 and 7 are z-order and tag, which gives z-order 3 and a count of 1.
  EXPECT_EQ(eval("child:getZOrder() .. ' ' .. parent:getChildrenCount()"), "3 1");
  EXPECT_EQ(eval("tolua.type(parent:getChildren())"), "CCArray");
  EXPECT_EQ(eval("child:getParent() == parent"), "true");
  // The three-argument form, registered first, reports.
  EXPECT_EQ(errorOf("parent:addChild(child, 'z')"), positioned(argumentError("addChild", 3, "string", "number")));
  EXPECT_EQ(errorOf("parent:addChild(ccp(1, 1))"), positioned(argumentError("addChild", 2, "CCPoint", "CCNode")));
  run("parent:removeChild(child) child = nil");
  EXPECT_EQ(eval("parent:getChildrenCount()"), "0");
}

TEST_F(NodeBindings, ColoursAreConstViewsOfTheNode) {
  run("n = CCNode:create() n:setColor(ccc3(10, 20, 30)) c = n:getColor()");
  EXPECT_EQ(eval("tolua.type(c) .. ' ' .. c.r"), "const ccColor3B 10");
  run("n:setColor(ccc3(40, 50, 60))");
  // c was fetched before the second setColor, so reading 40 from it shows that it follows the node
  // and is no copy.
  EXPECT_EQ(eval("c.r"), "40");
  EXPECT_EQ(errorOf("ccc3BEqual(c, c)"), positioned(argumentError("ccc3BEqual", 1, "const ccColor3B", "ccColor3B")));
  // setColor takes the const view that ccc3BEqual refused. The opacity is cut to a byte: 256 + 7 =
  // 263 leaves 7.
  run("n:setColor(c) n:setOpacity(256 + 7)");
  EXPECT_EQ(eval("n:getOpacity()"), "7");
  EXPECT_EQ(errorOf("n:setColor(nil)"), positioned(argumentError("setColor", 2, "nil", "value")));
}

TEST_F(NodeBindings, RenamedFunctionsNameTheEngineOperationInSelfErrors) {
  struct Case {
    const char* call;
    const char* operation;
  };
  for (auto [call, operation] :
       {Case{"CCNode.getBoundingBox(nil)", "boundingBox"},
        {"CCNode.getNumberOfRunningActions(nil)", "numberOfRunningActions"},
        {"CCNode.setIgnoreAnchorPointForPosition(nil, true)", "ignoreAnchorPointForPosition"}}) {
    // The name in the message differs from the one the script called, so scripts that match on
    // this text depend on it.
    EXPECT_EQ(errorOf(call), positioned(std::string("invalid 'self' in function '") + operation + "'")) << call;
  }
  EXPECT_EQ(errorOf("CCNode:create():getBoundingBox(1)"),
            positioned(argumentError("getBoundingBox", 2, "number", "[no object]")));
}

TEST_F(NodeBindings, GridIsNilUntilOneIsGivenAndOnlyAGridIsTaken) {
  run("n = CCNode:create()");
  EXPECT_EQ(eval("n:getGrid()"), "nil");
  run("n:setGrid(nil)");
  EXPECT_EQ(eval("n:getGrid()"), "nil");
  EXPECT_EQ(errorOf("n:setGrid(CCNode:create())"), positioned(argumentError("setGrid", 2, "CCNode", "CCGridBase")));
}

}  // namespace
}  // namespace cocos2d::testing
