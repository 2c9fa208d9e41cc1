// The data manager's delete: the manager belongs to its class, so a script
// that deletes it purges it, as CCArmatureDataManager:purge() does, and the
// next sharedArmatureDataManager() makes a new one.

#include "extensions/armature/data/CCArmatureDataManager.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioBindings.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d {

namespace {

int deleteArmatureDataManager(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
    tolua_error(L, "#ferror in function 'delete'.", &error);
    return 0;
  }
  auto* self = static_cast<cocostudio::CCArmatureDataManager*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) tolua_error(L, "invalid 'self' in function 'delete'", nullptr);
  // A manager a script kept alive past a purge is no longer the shared one:
  // only the script's own reference goes.
  if (self == cocostudio::CCArmatureDataManager::sharedArmatureDataManager())
    cocostudio::CCArmatureDataManager::purge();
  else
    self->release();
  return 0;
}

}  // namespace

void registerArmatureDataManualLuaBindings(lua_State* L) {
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_beginmodule(L, "CCArmatureDataManager");
  tolua_function(L, "delete", luaGuarded<deleteArmatureDataManager>);
  tolua_endmodule(L);
  tolua_endmodule(L);
}

}  // namespace cocos2d
