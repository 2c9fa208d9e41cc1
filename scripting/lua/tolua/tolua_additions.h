#pragma once

#include <tolua++.h>

// Behaviours of the tolua++ runtime that the engine and the scripts rely on and
// the published library lacks. The runtime's own tolua_open and
// tolua_pushusertype are replaced by the versions here.

#ifdef __cplusplus
extern "C" {
#endif

// Pushes the one userdata of the pointer, typed by the class metatable of the
// type name (upgraded to it when the existing userdata has a less derived
// class). Null pushes nil; an unregistered type name pushes nothing.
void tolua_pushusertype_rooted(lua_State* L, void* value, const char* type);

// "tolua_value_root" keeps a userdata alive although its ubox entry is weak.
// Expects the userdata on the top and pops it.
void tolua_value_root_add(lua_State* L, void* ptr);
void tolua_value_root_remove(lua_State* L, void* ptr);

#ifdef __cplusplus
}
#endif
