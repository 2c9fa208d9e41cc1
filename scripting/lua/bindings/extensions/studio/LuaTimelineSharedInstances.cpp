// delete of the timeline classes whose shared instance belongs to the class.

#include "scripting/lua/bindings/extensions/studio/LuaTimelineSharedInstances.h"

#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/NodeReader.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d {

namespace {

// Upvalues: the generated delete, which keeps the argument checks, their
// errors and the delete of objects that are not the shared instance; the
// Lua type name.
template <typename Shared>
int deleteSharedAsPurge(lua_State* L) {
  tolua_Error error;
  if (lua_gettop(L) == 1 && tolua_isusertype(L, 1, lua_tostring(L, lua_upvalueindex(2)), 0, &error)) {
    auto* self = static_cast<Shared*>(tolua_tousertype(L, 1, nullptr));
    if (self != nullptr && self == Shared::getInstance()) {
      self->purge();
      return 0;
    }
  }
  // Called in place rather than through Lua, so that its errors carry the
  // position of the script that called delete.
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

template <typename Shared>
void replaceDelete(lua_State* L, const char* type) {
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, "delete");
  lua_pushstring(L, "delete");
  lua_rawget(L, -3);
  if (!lua_iscfunction(L, -1)) {
    lua_pop(L, 3);
    return;
  }
  lua_pushstring(L, type);
  lua_pushcclosure(L, luaGuarded<deleteSharedAsPurge<Shared>>, 2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace

void replaceSharedInstanceDeletes(lua_State* L) {
  replaceDelete<cocostudio::timeline::ActionTimelineCache>(L, "ActionTimelineCache");
  replaceDelete<cocostudio::timeline::NodeReader>(L, "NodeReader");
}

}  // namespace cocos2d
