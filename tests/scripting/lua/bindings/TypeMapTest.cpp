// The module's registration: class tables and their bases, the type-name map,
// constants and tolua.resetcfunction.

#include <map>
#include <string>
#include <typeinfo>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "lua_binding_type_checks.h"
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
  // The modules' classes and the classes that the environment opens after
  // them: the three builder-reader classes, the studio's 45, the twenty-four
  // sprite-filter classes, the fifteen global dragonBones classes (CCDBNode
  // lives in the table dragonBones), the twelve physics classes, the four
  // static service classes (CCCrypto, CCNative, CCNetwork, CZHelperFunc),
  // AssetsManager, CCHTTPRequest and WebSocket.
  EXPECT_EQ(eval("count"), "364");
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

// tolua.cast refuses a class whose layout it does not know, so every class
// table, the environment's and the hand-written bindings' too, has one.
TEST_F(CoreModule, EveryClassHasTheLayoutItsCastsRead) {
  run(R"(
    names = {}
    for _, scope in ipairs({_G, dragonBones}) do
      for _, value in pairs(scope) do
        if type(value) == 'table' and rawget(value, '.isclass') then
          names[#names + 1] = debug.getregistry()[getmetatable(value)]
        end
      end
    end)");
  lua_getglobal(L, "names");
  std::string missing;
  for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
    lua_rawgeti(L, -1, i);
    if (tolua_layout(lua_tostring(L, -1)) == nullptr) missing += std::string(" ") + lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  EXPECT_EQ(missing, "");
  struct Case {
    const char* type;
    ToluaClassKind kind;
    std::size_t size;
  };
  for (const auto& [type, kind, size] : {Case{"CCPoint", ToluaClassKind::kPlainValue, sizeof(CCPoint)},
                                         {"const ccColor3B", ToluaClassKind::kPlainValue, 3},
                                         {"ccFontDefinition", ToluaClassKind::kOtherClass, sizeof(ccFontDefinition)},
                                         {"CCSprite", ToluaClassKind::kObject, sizeof(CCSprite)}}) {
    const ToluaClassLayout* layout = tolua_layout(type);
    ASSERT_NE(layout, nullptr) << type;
    EXPECT_EQ(layout->kind, kind) << type;
    EXPECT_EQ(layout->size, size) << type;
  }
  run("names = nil");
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

// The type map is generated from the packages' names: each entry must be the
// run-time name of the engine class, for every class the engine defines.
TEST(LuaBindingTypeMap, EveryEntryIsTheRunTimeNameOfItsEngineClass) {
  std::map<std::string, const char*> entries;
  for (std::size_t i = 0; i < kLuaBindingModuleCount; ++i) {
    const LuaBindingModule& module = kLuaBindingModules[i];
    for (std::size_t t = 0; t < module.typeCount; ++t) {
      EXPECT_TRUE(entries.emplace(module.types[t].luaName, module.types[t].typeName).second)
          << module.types[t].luaName << " twice";
    }
  }
  EXPECT_EQ(entries.size(), 267u);

  std::map<std::string, bool> defined;
  for (const auto& check : kLuaBindingTypeChecks) {
    const auto entry = entries.find(check.luaName);
    ASSERT_NE(entry, entries.end()) << check.luaName;
    defined[check.luaName] = check.type != nullptr;
    if (check.type == nullptr) continue;
    ASSERT_NE(entry->second, nullptr) << check.engineName;
    EXPECT_STREQ(entry->second, check.type->name()) << check.engineName;
    EXPECT_EQ(ccHashTypeName(entry->second), ccHashTypeName(*check.type)) << check.engineName;
  }
  // Classes of every kind of entry are defined, so the comparison is not empty.
  for (const char* name : {"CCNode", "CCSprite", "CCMoveTo", "CCEaseBounceInOut", "ccColor3B", "ccFontDefinition",
                           "ccTexParams", "ccBezierConfig", "CCTouch", "CCGLProgram", "CCAffineTransform", "cc_timeval",
                           "CCEGLView", "CCDirector", "SimpleAudioEngine"}) {
    EXPECT_TRUE(defined[name]) << name;
  }
  // Only a name that stands for no class has no run-time name.
  for (const auto& [luaName, typeName] : entries) {
    if (typeName == nullptr) {
      EXPECT_EQ(luaName, "SEL_MenuHandler");
    }
  }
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
  EXPECT_EQ(registerCoreLuaBindings(L), 1);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
  EXPECT_EQ(eval("ccp(1, 2).y"), "2");
}

}  // namespace
}  // namespace cocos2d::testing
