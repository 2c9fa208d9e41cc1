#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Error codes that CCLuaObjcBridge.callStaticMethod answers after false.
enum {
  kCCLuaBridgeErrorInvalidParameters = -1,
  kCCLuaBridgeErrorClassNotFound = -2,
  kCCLuaBridgeErrorMethodNotFound = -3,
  kCCLuaBridgeErrorExceptionOccurred = -4,
  kCCLuaBridgeErrorMethodSignature = -5,
};

// Keeps L as the bridge's state and sets the global CCLuaObjcBridge to a table
// holding callStaticMethod(className, methodName, args): it calls a method of
// NativeClassRegistry and answers true and the result (nil for none), or false
// and an error code. It never raises a Lua error.
void registerLuaObjcBridge(lua_State* L);

}  // namespace cocos2d
