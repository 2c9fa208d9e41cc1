#pragma once

// Arguments that an engine operation cannot do without. The type checks let
// nil pass for objects and strings; where the engine would be handed a null
// it has no use for, the binding raises the wrong-argument error instead, as
// a failed check would.

#include <cstdio>
#include <cstdlib>

#include <tolua++.h>

namespace cocos2d {

// Raises "#ferror in function '<function>'." reporting (index, nil, value), as
// the nil check of a value argument does: what the argument wants is in its
// row of the reference. tolua_error jumps: the caller keeps nothing with a
// destructor alive.
[[noreturn]] inline void luaRaiseNilArgument(lua_State* L, const char* function, int index) {
  char text[160];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", function);
  tolua_Error error{index, 0, "value"};
  tolua_error(L, text, &error);
  std::abort();  // tolua_error does not return
}

// Raises "#ferror in function '<name>'." with a failed check's record, as a
// generated function does; returns 0 only in form (tolua_error jumps).
inline int luaRaiseArgumentError(lua_State* L, const char* name, tolua_Error* error) {
  char text[160];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", name);
  tolua_error(L, text, error);
  return 0;
}

// Raises "invalid 'self' in function '<name>'".
inline int luaRaiseInvalidSelf(lua_State* L, const char* name) {
  char text[160];
  std::snprintf(text, sizeof text, "invalid 'self' in function '%s'", name);
  tolua_error(L, text, nullptr);
  return 0;
}

template <typename T>
T* luaRequired(lua_State* L, T* value, const char* function, int index) {
  if (value == nullptr) luaRaiseNilArgument(L, function, index);
  return value;
}

}  // namespace cocos2d
