#pragma once

// The hand-written studio functions, added to the class tables of the studio
// unit once it is open (after the scroll and table view handlers): widget,
// armature and timeline listeners, the asynchronous armature loader's
// callback and layout margins. A class whose table is missing is skipped.

extern "C" {
#include <lua.h>
}

namespace cocos2d {

void registerStudioManualLuaBindings(lua_State* L);

}  // namespace cocos2d
