#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// AssetsManager in the global module: new, new_local, .call, delete and its methods.
void registerAssetsManagerLuaBindings(lua_State* L);

}  // namespace cocos2d
