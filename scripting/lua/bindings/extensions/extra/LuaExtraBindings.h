#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// CCCrypto, CCNative, the network-status constants and CCNetwork's
// reachability functions, in that order, in the global module.
void registerExtraLuaBindings(lua_State* L);
// CZHelperFunc.getFileData.
void registerCZHelperFuncLuaBindings(lua_State* L);

}  // namespace cocos2d
