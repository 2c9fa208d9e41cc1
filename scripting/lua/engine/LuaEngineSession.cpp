#include "scripting/lua/engine/LuaEngineSession.h"

#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

bool LuaEngineSession::start(const EngineSessionConfig& config) {
  if (!EngineSession::start(config)) return false;
  installScriptEngine(CCLuaEngine::defaultEngine());
  return true;
}

CCLuaEngine* LuaEngineSession::engine() const { return isRunning() ? CCLuaEngine::existingEngine() : nullptr; }

lua_State* LuaEngineSession::luaState() const {
  CCLuaEngine* lua = engine();
  return lua != nullptr ? lua->getLuaStack()->getLuaState() : nullptr;
}

}  // namespace cocos2d
