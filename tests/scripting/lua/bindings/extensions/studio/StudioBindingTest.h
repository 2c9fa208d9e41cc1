#pragma once

// Lua snippets against the studio unit in a 32 x 32 headless view with the
// director (widgets make sprites and labels, whose shaders and textures need
// GL), with touches made on the native side (scripts cannot construct one).

#include <memory>
#include <string>

#include "cocos2dx/platform/CCTouch.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/HeadlessGL.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

class StudioBindingTest : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(32, 32, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
  }
  void TearDown() override {
    run("collectgarbage('collect')");
    gl_.reset();
    BindingTest::TearDown();
  }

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

  std::unique_ptr<HeadlessGL> gl_;
};

}  // namespace cocos2d::testing
