#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

class CCLuaStack;

// Bridge function ids: integers that name Lua functions passed to native class
// methods, with a retain count each, kept in the registry tables
// "lua_bridge_function_id" (function -> id) and "lua_bridge_function_id_retain"
// (id -> count) of the bridge's state. Separate from the handler ids of the
// function registry. Main thread only.
class CCLuaNativeBridge {
 public:
  // The stack of the bridge's state, or null before registerLuaObjcBridge.
  static CCLuaStack* getStack();

  // The function's id (a new one for a function not yet known), its retain
  // count raised by 1 and stored through retainCountReturn. The stack is left
  // unchanged. 0 when the value is not a function. New ids count on for the
  // whole run; past INT_MAX they start again from 1, skipping every id still
  // retained.
  static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn);

  // Found: leaves the id table and, above it, the function on the stack and
  // answers -1. Otherwise the stack is unchanged and the answer is 0.
  static int pushLuaFunctionById(int functionId);

  // The new retain count; at the last release the id is forgotten and the
  // answer is 0, as it is for an unknown id.
  static int releaseLuaFunctionById(int functionId);

  // The state the id functions work on; registerLuaObjcBridge sets it, and it
  // is forgotten when that state closes.
  static void setLuaState(lua_State* L);
  static lua_State* getLuaState();

  // For tests: the next new id is the first free one after last.
  static void startFunctionIdsAfter(int last);
};

}  // namespace cocos2d
