/*
 * Fills a Lua state with the bindings, globals and modules scripts use, as one fixed sequence of
 * registration calls. After each call a small helper restores the stack height and reports the
 * step's name to the optional listener. Keep a new step in the same pattern, a call followed by
 * its report, and place it after the steps whose tables it needs.
 */
#include "scripting/lua/environment/LuaEnvironment.h"

#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/bindings/LuaCoreManualBindings.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioManualBindings.h"
#include "scripting/lua/bridge/CCLuaObjcBridge.h"
#include "scripting/lua/engine/CCLuaArchiveLoader.h"
#include "scripting/lua/engine/CCLuaStack.h"
#include "scripting/lua/environment/LuaPendingBindings.h"
#include "scripting/lua/modules/LuaPreloadedModules.h"
#include "scripting/lua/snapshot/CCLuaStackSnapshot.h"

namespace cocos2d {

void openLuaEnvironment(lua_State* L, lua_CFunction print, const std::function<void(const char* step)>& afterStep) {
  const int top = lua_gettop(L);
  // Whatever a step leaves above the entry height is dropped before the listener hears of it, so
  // the listener and the next step both find the caller's stack.
  auto done = [&](const char* step) {
    lua_settop(L, top);
    if (afterStep) afterStep(step);
  };

  registerCoreLuaBindings(L);
  done("registerCoreLuaBindings");
  registerCCBLuaBindings(L);
  done("registerCCBLuaBindings");
  registerCoreManualLuaBindings(L);
  done("registerCoreManualLuaBindings");
  registerStudioLuaBindings(L);
  done("registerStudioLuaBindings");
  registerScrollViewManualLuaBindings(L);
  done("registerScrollViewManualLuaBindings");
  registerStudioManualLuaBindings(L);
  done("registerStudioManualLuaBindings");
  openFilterLuaBindings(L);
  done("openFilterLuaBindings");
  openDragonBonesLuaBindings(L);
  done("openDragonBonesLuaBindings");

  registerLuaObjcBridge(L);
  done("registerLuaObjcBridge");
  // This writes a global, so a print function set earlier is replaced by the caller's.
  lua_register(L, "print", print);
  done("print");
  lua_register(L, "CCLuaLoadChunksFromZIP", CCLuaLoadChunksFromZIP);
  done("CCLuaLoadChunksFromZIP");
  registerLuaStackSnapshot(L);
  done("registerLuaStackSnapshot");

  openPhysicsLuaBindings(L);
  done("openPhysicsLuaBindings");
  openExtraLuaBindings(L);
  done("openExtraLuaBindings");
  openCZHelperFuncLuaBindings(L);
  done("openCZHelperFuncLuaBindings");
  openAssetsManagerLuaBindings(L);
  done("openAssetsManagerLuaBindings");
  openNetworkLuaBindings(L);
  done("openNetworkLuaBindings");
  registerWebSocketLuaBindings(L);
  done("registerWebSocketLuaBindings");
  registerPreloadedLuaModules(L);
  done("registerPreloadedLuaModules");

  // This step is reported as addLoader, not under the function's name.
  installScriptModuleLoader(L);
  done("addLoader");
}

}  // namespace cocos2d
