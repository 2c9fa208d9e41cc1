#pragma once

// A chunk's name as Lua 5.1 gives it in a message, for lines that name a
// script loaded under its path, however long the folder it is in.

#include <cstddef>
#include <string>

#if __has_include(<luaconf.h>)
#include <luaconf.h>
#endif

namespace cocos2d::testing {

// The room Lua gives a chunk's name: LUA_IDSIZE at a place in a running
// script (an error's position, a function's place), and the compiler's own
// (llex.c's MAXSRC) in a syntax error.
constexpr size_t kLuaPlaceIdSize = 60;
constexpr size_t kLuaSyntaxErrorIdSize = 80;

#ifdef LUA_IDSIZE
static_assert(LUA_IDSIZE == kLuaPlaceIdSize, "the room Lua gives a chunk's name in a message");
#endif

// A chunk loaded under a name that begins with neither '@' nor '=':
// `[string "<name>"]`, the name ending at its first line break and kept to
// what fits the room, with "..." after what is kept where it is cut.
inline std::string luaChunkId(const std::string& name, size_t room = kLuaPlaceIdSize) {
  const size_t fits = room - sizeof(" [string \"...\"] ");
  size_t kept = name.find_first_of("\r\n");
  if (kept == std::string::npos) kept = name.size();
  if (kept > fits) kept = fits;
  if (kept < name.size()) return "[string \"" + name.substr(0, kept) + "...\"]";
  return "[string \"" + name + "\"]";
}

}  // namespace cocos2d::testing
