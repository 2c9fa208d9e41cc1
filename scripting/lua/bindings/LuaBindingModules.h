#pragma once

// The binding modules: one per engine library concept, each generated from
// the .pkg files of its folder under scripting/lua/bindings/ (see
// tolua_modules.lua), opened in the order of the table.

#include <cstddef>
#include <iterator>

#include <tolua++.h>

namespace cocos2d {

// A type name scripts see and the run-time type name of its engine class;
// null for a name that stands for no class.
struct LuaBindingType {
  const char* luaName;
  const char* typeName;
};

// A class table and the class table of its base ("" for none).
struct LuaBindingClass {
  const char* name;
  const char* base;
};

struct LuaBindingModule {
  // The module's folder under scripting/lua/bindings/.
  const char* name;
  // Registers the module into the global table; expects the modules before it.
  int (*open)(lua_State* L);
  const LuaBindingType* types;
  std::size_t typeCount;
};

// Generated: every module, in opening order.
extern const LuaBindingModule kLuaBindingModules[];
extern const std::size_t kLuaBindingModuleCount;

// Opens every module of the table in order (the core module, split by
// concept). Returns 1 and leaves the stack as it found it.
int registerCoreLuaBindings(lua_State* L);

// Used by the generated open functions: declares each type and enters the
// hash of its run-time type name into the type map, so that a pushed engine
// object is typed by its dynamic class.
void luaRegisterBindingTypes(lua_State* L, const LuaBindingType* types, std::size_t count);

// Used by the generated open functions: makes the class tables in the global
// table. A class records its bases' bases when it is registered, so bases
// come first.
void luaRegisterClassTables(lua_State* L, const LuaBindingClass* classes, std::size_t count);

}  // namespace cocos2d
