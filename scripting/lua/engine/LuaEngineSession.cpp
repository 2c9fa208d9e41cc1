/*
 * Ties the Lua engine to an engine session: the engine is created while the base start loads the
 * context, then installed as the script engine once that start has succeeded. The accessors answer
 * null outside a running session.
 */
#include "scripting/lua/engine/LuaEngineSession.h"

#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

bool LuaEngineSession::start(const EngineSessionConfig& config) {
  if (isRunning()) return false;
  // Remembered so that a failed start deletes only an engine that appeared during it, not one that
  // was there before.
  CCLuaEngine* earlier = CCLuaEngine::existingEngine();
  if (!EngineSession::start(config)) {
    // An engine made for this start that never got a view goes with it.
    CCLuaEngine* made = CCLuaEngine::existingEngine();
    if (made != earlier && CCScriptEngineHolder::installedEngine() != made) delete made;
    return false;
  }
  installScriptEngine(CCLuaEngine::defaultEngine());
  return true;
}

void LuaEngineSession::whileContextLoads() { CCLuaEngine::defaultEngine(); }

CCLuaEngine* LuaEngineSession::engine() const { return isRunning() ? CCLuaEngine::existingEngine() : nullptr; }

lua_State* LuaEngineSession::luaState() const {
  CCLuaEngine* lua = engine();
  return lua != nullptr ? lua->getLuaStack()->getLuaState() : nullptr;
}

}  // namespace cocos2d
