#pragma once

// Text arguments given nil, by the reference's rule for them (tolua_rules.lua
// writes the calls, and the bindings written by hand make the same): a text
// is read as "", as a std::string parameter reads it; a file, a folder, a
// resource or a key marked tolua_nilsaid is not used at all, and the call
// says so; an image marked tolua_nilnone reaches the engine as none, said
// the same way. A marked text with a default takes it for nil, as for an
// argument left out. A marked text holding a NUL byte is never used: the
// engine would read the name cut short at it.

#include <cstdlib>
#include <cstring>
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

// The text at the index; nil given there reads as the declared default, as
// an argument left out does.
inline const char* luaTextOrDefault(lua_State* L, int index, const char* byDefault) {
  if (lua_gettop(L) < std::abs(index) || lua_isnil(L, index)) return byDefault;
  return tolua_tostring(L, index, byDefault);
}

// What a marked text refuses besides a text holding a NUL byte: nil where it
// has no default to take, "" where "" names nothing the engine could use.
enum LuaTextRefusals : unsigned { kLuaRefusesNoMore = 0, kLuaRefusesNil = 1, kLuaRefusesEmpty = 2 };

// True when the argument at the index is a text the mark refuses: the first
// time in the state for the function, the argument and the cause, a line
// names them and what the call does instead ("CCSprite:create was given nil
// for its fileName; it answers nil (called from main.lua:3)"). nil, "" and a
// NUL byte are three causes: each is a line of its own.
inline bool luaTextRefused(lua_State* L, int index, const char* function, const char* argument, const char* outcome,
                           unsigned refusals) {
  if (lua_gettop(L) < std::abs(index)) return false;
  const char* given = nullptr;
  const char* cause = "nil";
  if (lua_isnil(L, index)) {
    if ((refusals & kLuaRefusesNil) != 0) given = "nil";
  } else if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (length == 0 && (refusals & kLuaRefusesEmpty) != 0) {
      given = "\"\"";
      cause = "empty";
    } else if (std::memchr(text, '\0', length) != nullptr) {
      given = "a name holding a NUL byte";
      cause = "nul";
    }
  }
  if (given == nullptr) return false;
  if (luaFirstTimeSaid(L, std::string(cause) + "\n" + function + "\n" + argument))
    ccSayMistake(ccFormat("%s was given %s for its %s; it %s", function, given, argument, outcome));
  return true;
}

// luaTextRefused for a text with no default: nil, and with emptyToo "".
inline bool luaNilSaid(lua_State* L, int index, const char* function, const char* argument, const char* outcome,
                       bool emptyToo = false) {
  return luaTextRefused(L, index, function, argument, outcome,
                        kLuaRefusesNil | (emptyToo ? kLuaRefusesEmpty : kLuaRefusesNoMore));
}

}  // namespace cocos2d
