#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Adds the hand-written functions to class metatables the core registration
// made: setAnchorPoint and setContentSize of CCNode and setPosition of the
// grid actions CCLens3D, CCRipple3D and CCTwirl taking two numbers or a value,
// and isIOS64bit of CCApplication. A class whose metatable is missing is
// skipped. Leaves the stack as it found it; returns 0.
int registerCoreManualLuaBindings(lua_State* L);

}  // namespace cocos2d
