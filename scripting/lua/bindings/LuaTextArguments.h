#pragma once

// Text arguments given nil, by the reference's rule for them (tolua_rules.lua
// writes the calls, and the bindings written by hand make the same): a text
// is read as "", as a std::string parameter reads it; a file, a folder, a
// resource or a key marked tolua_nilsaid is not used at all, and the call
// says so; an image marked tolua_nilnone reaches the engine as none, said
// the same way.

#include <cstdlib>
#include <string>

#include <tolua++.h>

#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaSaidOnce.h"

namespace cocos2d {

// The text at the index; nil given there reads as "". An argument left out
// keeps its declared default, which may be no text.
inline const char* luaTextArgument(lua_State* L, int index, const char* leftOut) {
  if (lua_gettop(L) >= std::abs(index) && lua_isnil(L, index)) return "";
  return tolua_tostring(L, index, leftOut);
}

// True when the argument at the index is nil (or, with emptyToo, the empty
// text): the first time in the state for the function and the argument, a
// line names them and what the call does with it, and the script's place
// ("CCSprite:create was given nil for its fileName; it answers nil (called
// from main.lua:3)").
inline bool luaNilSaid(lua_State* L, int index, const char* function, const char* argument, const char* outcome,
                       bool emptyToo = false) {
  if (lua_gettop(L) < std::abs(index)) return false;
  const bool empty = emptyToo && lua_type(L, index) == LUA_TSTRING && lua_objlen(L, index) == 0;
  if (!lua_isnil(L, index) && !empty) return false;
  if (luaFirstTimeSaid(L, std::string("nil\n") + function + "\n" + argument))
    ccSayMistake(ccFormat("%s was given %s for its %s; it %s", function, empty ? "\"\"" : "nil", argument, outcome));
  return true;
}

}  // namespace cocos2d
