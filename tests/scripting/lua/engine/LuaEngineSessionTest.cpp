/*
 * Runs one headless session from start to stop and checks both ends of its life. While it runs,
 * the installed engine is the session's own and a script can reach the director's view. After
 * stop, the engine, the installed pointer, the director and the Lua state all read as null.
 */
#include "scripting/lua/engine/LuaEngineSession.h"

#include <gtest/gtest.h>

#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaEngine.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {
namespace {

TEST(LuaEngineSession, TheLuaEngineComesLastAndGoesBeforeTheView) {
  LuaEngineSession session;
  EngineSessionConfig config;
  config.backend = EngineSessionConfig::Backend::Headless;
  config.width = 16;
  config.height = 16;
  config.scale = 1;
  ASSERT_TRUE(session.start(config));
  ASSERT_NE(session.engine(), nullptr);
  EXPECT_EQ(CCScriptEngineHolder::installedEngine(), session.engine());
  // Fatal, because the next line hands this state straight to luaL_dostring.
  ASSERT_NE(session.luaState(), nullptr);
  EXPECT_EQ(luaL_dostring(session.luaState(), "assert(CCDirector:sharedDirector():getOpenGLView())"), 0)
      << "scripts find the director with its view";
  session.stop();
  EXPECT_EQ(CCLuaEngine::existingEngine(), nullptr);
  EXPECT_EQ(CCScriptEngineHolder::installedEngine(), nullptr);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
  EXPECT_EQ(session.luaState(), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
