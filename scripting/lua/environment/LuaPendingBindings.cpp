/*
 * Supplies an empty registration step that leaves the Lua state untouched.
 */
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

void registerStudioManualLuaBindings(lua_State*) {}

}  // namespace cocos2d
