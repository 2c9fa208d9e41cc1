#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

void registerCCBLuaBindings(lua_State*) {}
void registerStudioManualLuaBindings(lua_State*) {}
int openFilterLuaBindings(lua_State*) { return 1; }

}  // namespace cocos2d
