#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// The HTTP request constants, CCHTTPRequest and CCNetwork.createHTTPRequest,
// in the global module; installs the sender of request events to Lua.
void registerNetworkLuaBindings(lua_State* L);

}  // namespace cocos2d
