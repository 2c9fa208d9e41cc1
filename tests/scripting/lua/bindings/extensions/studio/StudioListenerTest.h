#pragma once

// Lua listeners under test: a logger that records each call's arguments
// (objects by their Lua type) and a look into the function registry.

#include <string>

#include "scripting/lua/delegates/LuaEventWrappers.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {

class StudioListenerTest : public StudioBindingTest {
 protected:
  void SetUp() override {
    StudioBindingTest::SetUp();
    run(R"(
      heard = {}
      function logger(tag)
        return function(...)
          local parts = {tag}
          for i = 1, select('#', ...) do
            local v = select(i, ...)
            parts[#parts + 1] = type(v) == 'userdata' and tolua.type(v) or tostring(v)
          end
          heard[#heard + 1] = table.concat(parts, ':')
        end
      end
      function heardText() local text = table.concat(heard, ' ') heard = {} return text end
    )");
  }

  // Whether the function registry still holds a function under the id.
  bool handlerKept(int handler) {
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    lua_rawgeti(L, -1, handler);
    const bool kept = lua_isfunction(L, -1);
    lua_pop(L, 2);
    return kept;
  }

  // The handler id of a listener object of any of the three kinds.
  static int handlerOf(CCObject* listener) {
    if (auto* widget = dynamic_cast<LuaCocoStudioEventListener*>(listener)) return widget->getHandler();
    if (auto* armature = dynamic_cast<LuaArmatureWrapper*>(listener)) return armature->getHandler();
    if (auto* timeline = dynamic_cast<LuaActionTimelineWrapper*>(listener)) return timeline->getHandler();
    ADD_FAILURE() << "not a listener";
    return 0;
  }

  void pushGlobal(const char* name, CCObject* object, const char* type) {
    luaPushEngineObject(L, object, type);
    lua_setglobal(L, name);
  }
};

}  // namespace cocos2d::testing
