#pragma once

// The studio unit (opened by registerStudioLuaBindings, declared with the
// others of the opening order in LuaPendingBindings.h): the Lua type names it
// declares with the engine classes behind them, and its classes in order.

#include <cstddef>
#include <string>

#include "scripting/lua/bindings/LuaBindingModules.h"

namespace cocos2d {

class CCObject;

// A declared Lua type name and the qualified name of its engine type; null
// for a name that stands for no engine type (and so has no type-map entry).
struct LuaStudioType {
  const char* luaName;
  const char* engineName;
};

extern const LuaStudioType kLuaStudioTypes[];
extern const std::size_t kLuaStudioTypeCount;
extern const LuaBindingClass kLuaStudioClasses[];
extern const std::size_t kLuaStudioClassCount;

// Makes new, new_local and .call of the class hand what they make to prepare
// before the script gets it.
void luaPrepareCreations(lua_State* L, const char* type, void (*prepare)(CCObject* made));

// The run-time type name the compiler gives the class of that qualified name
// ("cocos2d::ui::Widget" -> "N7cocos2d2ui6WidgetE"), for classes the unit
// names before the engine defines them.
std::string luaMangledTypeName(const char* qualifiedName);

// The hand-written functions of the armature data classes, after their unit.
void registerArmatureDataManualLuaBindings(lua_State* L);

// The reader functions written by hand (LuaStudioReaders.cpp), over the
// generated ones.
void registerStudioReaderFunctions(lua_State* L);

}  // namespace cocos2d
