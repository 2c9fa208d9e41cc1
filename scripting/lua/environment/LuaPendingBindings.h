#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// The registrations of binding modules whose engine classes are not built yet.
// Each is called in its place in the opening order and does nothing until its
// module is bound; the open* ones return 1 like the module openers they stand for.
int registerCCBLuaBindings(lua_State* L);
int registerStudioLuaBindings(lua_State* L);
void registerScrollViewManualLuaBindings(lua_State* L);
int openFilterLuaBindings(lua_State* L);
int openDragonBonesLuaBindings(lua_State* L);
int openPhysicsLuaBindings(lua_State* L);
int openExtraLuaBindings(lua_State* L);
int openCZHelperFuncLuaBindings(lua_State* L);
int openAssetsManagerLuaBindings(lua_State* L);
int openNetworkLuaBindings(lua_State* L);
void registerWebSocketLuaBindings(lua_State* L);

}  // namespace cocos2d
