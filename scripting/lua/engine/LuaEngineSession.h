#pragma once

#include "cocos2dx/scene/EngineSession.h"

struct lua_State;

namespace cocos2d {

class CCLuaEngine;

// An engine session whose script engine is the Lua engine: made (or found)
// while the GL driver loads, installed once the director has its view,
// uninstalled when the session stops.
class LuaEngineSession : public EngineSession {
 public:
  bool start(const EngineSessionConfig& config = {}) override;

  // Null while the session is not running.
  CCLuaEngine* engine() const;
  lua_State* luaState() const;

 protected:
  void whileContextLoads() override;
};

}  // namespace cocos2d
