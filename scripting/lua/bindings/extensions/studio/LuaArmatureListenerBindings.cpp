// The armature half of the hand-written studio listener functions: Lua
// functions as an armature animation's movement and frame listeners and as
// the callback of the asynchronous armature loader.

#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"
#include "scripting/lua/bindings/LuaTextArguments.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioListenerSupport.h"
#include "scripting/lua/delegates/LuaEventWrappers.h"

namespace cocos2d::lua_studio_listeners {

using cocostudio::CCArmatureAnimation;
using cocostudio::CCArmatureDataManager;

namespace {

// The animation keeps its listeners under "moveEvent" and "frameEvent".
template <typename Install>
int armatureListener(lua_State* L, const char* name, const char* key, Install install) {
  tolua_Error tolua_err;
  // The checks come before the wrapper is made, so a wrong call leaves the listener set earlier in
  // place and creates nothing that would have to be released.
  if (!listenerArguments(L, "CCArmatureAnimation", &tolua_err)) return luaRaiseArgumentError(L, name, &tolua_err);
  auto* animation = self<CCArmatureAnimation>(L);
  if (animation == nullptr) return luaRaiseInvalidSelf(L, name);
  auto* wrapper = new LuaArmatureWrapper();
  wrapper->setHandler(toluafix_store_function(L, 2, 0));
  // The wrapper goes into the animation's table before it is installed. Storing it drops the
  // wrapper held under the same key, so install has to follow at once to point the callback at the
  // new one.
  keepListener(animation, animation->getScriptObjectDict(), &CCArmatureAnimation::setScriptObjectDict, wrapper, key);
  install(animation, wrapper);
  // Gives up the reference from new: the count is 1 after new, 2 once the table holds the wrapper
  // and 1 again here, so the wrapper lives as long as its entry.
  wrapper->release();
  return 0;
}

}  // namespace

int animationSetMovementEventCallFunc(lua_State* L) {
  return armatureListener(
      L, "setMovementEventCallFunc", "moveEvent", [](CCArmatureAnimation* animation, LuaArmatureWrapper* wrapper) {
        // The cast picks the instance of the template for these argument types and turns it into
        // the member pointer type the animation stores.
        animation->setMovementEventCallFunc(
            wrapper, static_cast<cocostudio::SEL_MovementEventCallFunc>(
                         &LuaArmatureWrapper::onMovementEvent<cocostudio::CCArmature, cocostudio::MovementEventType>));
      });
}

// Uses a key of its own, so a frame listener and a movement listener can be set on one animation
// without displacing each other.
int animationSetFrameEventCallFunc(lua_State* L) {
  return armatureListener(
      L, "setFrameEventCallFunc", "frameEvent", [](CCArmatureAnimation* animation, LuaArmatureWrapper* wrapper) {
        animation->setFrameEventCallFunc(wrapper, static_cast<cocostudio::SEL_FrameEventCallFunc>(
                                                      &LuaArmatureWrapper::onFrameEvent<cocostudio::CCBone>));
      });
}

namespace {

// The first name goes into raised argument errors, the second into the messages about nil paths;
// scripts call the function by the second.
constexpr const char* kAsyncName = "addArmatureFileInfoAsyncCallFunc";
constexpr const char* kAsyncLuaName = "CCArmatureDataManager:addArmatureFileInfoAsync";

// The loader keeps the wrapper until it reports; a file requested before is
// reported at once, and the wrapper dies with the call.
template <typename Load>
void loadWithListener(lua_State* L, int functionIndex, Load load) {
  auto* wrapper = new LuaArmatureWrapper();
  wrapper->setHandler(toluafix_store_function(L, functionIndex, 0));
  load(wrapper);
  wrapper->release();
}

// Both forms of the loader function pass this same callback.
const SEL_SCHEDULE kLoadProgress = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::asyncLoadCallback);

// Takes self, one path and the function at index 3. It is the last form tried, so a call that fits
// neither form gets its error from the checks here, even if the script meant the three-path form.
int addArmatureFileInfoAsyncOnePath(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &tolua_err) || !tolua_isstring(L, 2, 0, &tolua_err) ||
      !toluafix_check_function(L, 3, "LUA_FUNCTION", 0, &tolua_err) || !tolua_isnoobj(L, 4, &tolua_err))
    return luaRaiseArgumentError(L, kAsyncName, &tolua_err);
  auto* manager = self<CCArmatureDataManager>(L);
  if (manager == nullptr) return luaRaiseInvalidSelf(L, kAsyncName);
  // tolua_isstring accepts nil, so a nil path gets this far. Returning here stores no function and
  // starts no load, so the script's callback is not called.
  if (luaNilSaid(L, 2, kAsyncLuaName, "configFilePath", "does nothing", true)) return 0;
  const char* configFilePath = lua_tostring(L, 2);
  loadWithListener(L, 3, [&](LuaArmatureWrapper* wrapper) {
    manager->addArmatureFileInfoAsyncCallFunc(configFilePath, wrapper, kLoadProgress);
  });
  return 0;
}

}  // namespace

// The three-path form is tried first, with the function at index 5. A call with self, a path and a
// function fails at argument 3, which is no string, and goes on to the one-path form with its
// stack unchanged.
int dataManagerAddArmatureFileInfoAsync(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &tolua_err) || !tolua_isstring(L, 2, 0, &tolua_err) ||
      !tolua_isstring(L, 3, 0, &tolua_err) || !tolua_isstring(L, 4, 0, &tolua_err) ||
      !toluafix_check_function(L, 5, "LUA_FUNCTION", 0, &tolua_err) || !tolua_isnoobj(L, 6, &tolua_err))
    return addArmatureFileInfoAsyncOnePath(L);
  auto* manager = self<CCArmatureDataManager>(L);
  if (manager == nullptr) return luaRaiseInvalidSelf(L, kAsyncName);
  // The test stops at the first nil path, so one call reports at most one of them.
  if (luaNilSaid(L, 2, kAsyncLuaName, "imagePath", "does nothing") ||
      luaNilSaid(L, 3, kAsyncLuaName, "plistPath", "does nothing") ||
      luaNilSaid(L, 4, kAsyncLuaName, "configFilePath", "does nothing", true))
    return 0;
  const char* imagePath = lua_tostring(L, 2);
  const char* plistPath = lua_tostring(L, 3);
  const char* configFilePath = lua_tostring(L, 4);
  // The lambda may capture by reference because loadWithListener runs it before returning, and the
  // path texts stay valid meanwhile as their strings are still on the Lua stack.
  loadWithListener(L, 5, [&](LuaArmatureWrapper* wrapper) {
    manager->addArmatureFileInfoAsyncCallFunc(imagePath, plistPath, configFilePath, wrapper, kLoadProgress);
  });
  return 0;
}

}  // namespace cocos2d::lua_studio_listeners
