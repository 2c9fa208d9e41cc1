#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// The physics world, bodies, shapes, joints, vectors, collision events and
// the debug node; openPhysicsLuaBindings calls it.
void registerPhysicsLuaBindings(lua_State* L);

}  // namespace cocos2d
