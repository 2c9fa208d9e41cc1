#pragma once

// Text arguments given nil, by the reference's rule for them (tolua_rules.lua
// writes the calls): a text is read as "", as a std::string parameter reads
// it; a file or key marked tolua_nilsaid is not used at all, and the call
// says so.

#include <cstdlib>
#include <string>

#include <tolua++.h>

#include "cocos2dx/base/CCLog.h"
#include "scripting/lua/bindings/LuaSaidOnce.h"

namespace cocos2d {

// The text at the index; nil given there reads as "". An argument left out
// keeps its declared default, which may be no text.
inline const char* luaTextArgument(lua_State* L, int index, const char* leftOut) {
  if (lua_gettop(L) >= std::abs(index) && lua_isnil(L, index)) return "";
  return tolua_tostring(L, index, leftOut);
}

// True when the argument at the index is nil, which the call then does not
// use: the first time in the state, a line names the call, the argument and
// what the call answers ("CCSprite:create was given nil for its fileName; it
// answers nil").
inline bool luaNilSaid(lua_State* L, int index, const char* function, const char* argument, const char* outcome) {
  if (lua_gettop(L) < std::abs(index) || !lua_isnil(L, index)) return false;
  if (luaFirstTimeSaid(L, std::string("nil\n") + function + "\n" + argument))
    CCLog("%s was given nil for its %s; it %s", function, argument, outcome);
  return true;
}

}  // namespace cocos2d
