/*
 * Opens the binding modules one after another on a single Lua state, and gives their open
 * functions table-driven helpers for declaring types and building class tables.
 */
#include "scripting/lua/bindings/LuaBindingModules.h"

#include "cocos2dx/base/ccTypeNameHash.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace cocos2d {

int registerCoreLuaBindings(lua_State* L) {
  const int top = lua_gettop(L);
  tolua_open(L);
  for (std::size_t i = 0; i < kLuaBindingModuleCount; ++i) {
    kLuaBindingModules[i].open(L);
    // Drops whatever the open function left, its return values included, so the stack does not
    // grow with each module.
    lua_settop(L, top);
  }
  return 1;
}

void luaRegisterBindingTypes(lua_State* L, const LuaBindingType* types, std::size_t count) {
  tolua_open(L);
  for (std::size_t i = 0; i < count; ++i) {
    tolua_usertype(L, types[i].luaName);
    // A null typeName still gets its Lua type declared above, but no hash leads to it.
    if (types[i].typeName != nullptr) toluafix_add_type_mapping(ccHashTypeName(types[i].typeName), types[i].luaName);
  }
}

void luaRegisterClassTables(lua_State* L, const LuaBindingClass* classes, std::size_t count) {
  // A null name stands for the global table, which stays on the stack for tolua_cclass until
  // tolua_endmodule pops it.
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  for (std::size_t i = 0; i < count; ++i) tolua_cclass(L, classes[i].name, classes[i].name, classes[i].base, nullptr);
  tolua_endmodule(L);
}

}  // namespace cocos2d
