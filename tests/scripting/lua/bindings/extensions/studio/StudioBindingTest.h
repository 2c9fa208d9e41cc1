#pragma once

// Lua snippets against the studio unit, with touches made on the native side
// (scripts cannot construct one).

#include <string>

#include "cocos2dx/platform/CCTouch.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

class StudioBindingTest : public BindingTest {
 protected:
  // The global `name` holds a touch at view point (x, y) (autoreleased).
  void setTouch(const char* name, float x, float y) {
    auto* touch = new CCTouch();
    touch->autorelease();
    touch->setTouchInfo(0, x, y);
    luaPushEngineObject(L, touch, "CCTouch");
    lua_setglobal(L, name);
  }

  // The engine object the global `name` holds.
  template <typename T>
  T* object(const char* name) {
    lua_getglobal(L, name);
    auto* pointer = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return pointer;
  }
};

}  // namespace cocos2d::testing
