#pragma once

#include <cstddef>

namespace cocos2d {

// A Lua module's source compiled into the program.
struct LuaModuleText {
  const char* chunkName;  // "socket/http" for socket.http
  const char* text;
  size_t length;
};

// LuaSocket's Lua modules, in the order they are preloaded.
const LuaModuleText* luaSocketModuleTexts(size_t* count);

}  // namespace cocos2d
