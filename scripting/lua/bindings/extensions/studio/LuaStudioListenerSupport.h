#pragma once

// What the hand-written studio listener functions share. The armature and
// the timeline functions live in two files: their engine headers both define
// the macro frameEvent_selector, differently.

#include "cocos2dx/base/CCDictionary.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_studio_listeners {

// The object of argument 1; null when its userdata holds none.
template <typename Owner>
Owner* self(lua_State* L) {
  return dynamic_cast<Owner*>(static_cast<CCObject*>(tolua_tousertype(L, 1, nullptr)));
}

// Argument 1 of the class, argument 2 a function, nothing after it.
inline bool listenerArguments(lua_State* L, const char* luaClass, tolua_Error* error) {
  return tolua_isusertype(L, 1, luaClass, 0, error) && toluafix_check_function(L, 2, "LUA_FUNCTION", 0, error) &&
         tolua_isnoobj(L, 3, error);
}

// Stores the listener under the key of the owner's table of script objects
// (made and handed to the owner, which retains it, when it has none). The
// table holds the only reference to a listener: storing a new one under the
// key destroys the one before, whose handler goes with it.
template <typename Owner>
void keepListener(Owner* owner, CCDictionary* table, void (Owner::*setTable)(CCDictionary*), CCObject* listener,
                  const char* key) {
  if (table == nullptr) {
    // Not autoreleased: the table, and so its listeners, die with the owner.
    table = new CCDictionary();
    (owner->*setTable)(table);
    table->release();
  }
  table->setObject(listener, key);
}

// The armature functions, registered with the others.
int animationSetMovementEventCallFunc(lua_State* L);
int animationSetFrameEventCallFunc(lua_State* L);
int dataManagerAddArmatureFileInfoAsync(lua_State* L);

}  // namespace cocos2d::lua_studio_listeners
