#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// The global CCLuaLoadChunksFromZIP(path): stores every non-empty entry of a
// zip archive (itself possibly signed, each entry possibly signed) as a chunk in
// package.preload under the entry name. Returns one boolean; entries that fail
// to load are skipped.
int CCLuaLoadChunksFromZIP(lua_State* L);

// package.loaders[2]: finds module a.b as a/b.lua along package.path through
// the file utilities. With the global DEBUG_DISABLE_QUICK_LUA_LOADER set it
// only tries the name as a file path.
int scriptModuleLoader(lua_State* L);

}  // namespace cocos2d
