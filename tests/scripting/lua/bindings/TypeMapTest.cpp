// The module's registration: class tables and their bases, the type-name map,
// constants and tolua.resetcfunction.

#include <typeinfo>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using CoreModule = BindingTest;

TEST_F(CoreModule, EveryClassTableExistsWithItsBaseChain) {
  run(R"(
    count = 0
    for name, value in pairs(_G) do
      if type(value) == 'table' and rawget(value, '.isclass') then count = count + 1 end
    end)");
  EXPECT_EQ(eval("count"), "257");
  struct Case {
    const char* derived;
    const char* base;
  };
  for (auto [derived, base] : {Case{"CCString", "CCObject"},
                               {"CCNode", "CCScriptEventDispatcher"},
                               {"CCTableView", "CCScrollView"},
                               {"CCMoveTo", "CCMoveBy"},
                               {"CCTMXLayer", "CCSpriteBatchNode"},
                               {"CCEditBox", "CCControlButton"},
                               {"CCFadeOutDownTiles", "CCFadeOutUpTiles"}}) {
    const std::string test = std::string("getmetatable(getmetatable(") + derived + ")) == getmetatable(" + base + ")";
    EXPECT_EQ(eval(test), "true") << derived;
  }
  EXPECT_EQ(eval("getmetatable(getmetatable(CCObject)) == getmetatable(ccColor3B)"), "false");
  // Inherited through the chain, and accepted by the checks of every base.
  EXPECT_EQ(eval("CCString:create('x'):retainCount()"), "1");
  EXPECT_EQ(eval("CCNode:create():retainCount()"), "1");
  auto* sprite = new CCSprite();
  sprite->autorelease();
  luaPushEngineObject(L, sprite, "CCSprite");
  lua_setglobal(L, "sprite");
  EXPECT_EQ(eval("sprite:retainCount() .. ' ' .. sprite:getTag()"), "1 -1");
  EXPECT_EQ(errorOf("CCNode:create():addChild(sprite)"), "<no error>");
  run("sprite = nil");
}

TEST_F(CoreModule, ObjectsArePushedAsTheirDynamicClass) {
  struct Case {
    CCObject* object;
    const char* luaType;
  };
  auto* sprite = new CCSprite();
  auto* layerColor = new CCLayerColor();
  const Case cases[] = {
      {new CCNode(), "CCNode"},
      {sprite, "CCSprite"},
      {new CCLayer(), "CCLayer"},
      {layerColor, "CCLayerColor"},
      {new CCScene(), "CCScene"},
      {new CCArray(), "CCArray"},
      {new CCDictionary(), "CCDictionary"},
      {new CCBool(true), "CCBool"},
      {new CCSequence(), "CCSequence"},
      {new CCMoveTo(), "CCMoveTo"},
      {new CCString("s"), "CCString"},
  };
  for (const auto& c : cases) {
    luaPushEngineObject(L, c.object, "CCObject");
    lua_setglobal(L, "o");
    EXPECT_EQ(eval("tolua.type(o)"), c.luaType) << typeid(*c.object).name();
    run("o = nil");
    c.object->release();
  }
  // Null pushes nil; an unregistered declared type still pushes one value.
  luaPushEngineObject(L, nullptr, "CCObject");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_settop(L, 0);
}

TEST_F(CoreModule, ConstantsAndClassConstants) {
  struct Case {
    const char* name;
    const char* value;
  };
  for (auto [name, value] : {Case{"GL_ONE_MINUS_SRC_ALPHA", "771"},
                             {"kCCTextAlignmentRight", "2"},
                             {"KEYPAD_EVENT", "6"},
                             {"kLanguageRussian", "7"},
                             {"kCCTMXTileHorizontalFlag", "2147483648"},
                             {"kCCFlipedAll", "3758096384"},
                             {"kCCScrollViewDirectionNone", "-1"},
                             {"CCScrollView.kScrollViewZoom", "1"},
                             {"CCTableView.kNumberOfCellsInTableView", "8"},
                             {"kTableCellTouched", "nil"},
                             {"kCCDirectorProjectionDefault", "1"}}) {
    EXPECT_EQ(eval(name), value) << name;
  }
}

TEST_F(CoreModule, ResetFunctionRestoresTheBoundFunction) {
  run("CCString.getCString = function() return 'script' end");
  EXPECT_EQ(eval("CCString:create('engine'):getCString()"), "script");
  run("tolua.resetcfunction(CCString, 'getCString')");
  EXPECT_EQ(eval("CCString:create('engine'):getCString()"), "engine");
  run("tolua.resetcfunction(CCString, 'length')");
  EXPECT_EQ(eval("CCString:create('four'):length()"), "4");
}

TEST_F(CoreModule, RegistrationLeavesTheStackAsItFoundIt) {
  lua_pushinteger(L, 5);
  EXPECT_EQ(openLuaBindingModules(L), 1);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
  EXPECT_EQ(eval("ccp(1, 2).y"), "2");
}

}  // namespace
}  // namespace cocos2d::testing
