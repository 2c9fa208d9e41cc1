/*
 * Plays scripted touches through a headless view into Lua listeners and checks what they saw. Each
 * Lua function appends to the global string seen, which the test reads back and compares whole, so
 * both the order of calls and the event fields are covered. The layer listens in the capture phase
 * and two overlapping nodes listen as targets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/HeadlessLuaScene.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {
namespace {

// Taps played through the headless view reach Lua listeners of the nodes the
// scene picks, with the event tables the Lua host builds.
class LuaTouch : public HeadlessLuaScene {
 protected:
  // Turns Lua source into a listener id: "return " makes the function expression a chunk that
  // leaves the function on the stack, where it is stored under an integer. If the source fails to
  // load or run, the test is marked failed and 0 is returned. The stack is emptied either way.
  int handler(const std::string& function) {
    int id = 0;
    if (luaL_dostring(L_, ("return " + function).c_str()) == 0)
      id = toluafix_store_function(L_, -1, 0);
    else
      ADD_FAILURE() << lua_tostring(L_, -1);
    lua_settop(L_, 0);
    return id;
  }
};

TEST_F(LuaTouch, TapAndDragReachTheTopNodesLuaListenersAfterItsLayersCapture) {
  ASSERT_EQ(luaL_dostring(L_, "seen = ''"), 0);
  lua_settop(L_, 0);
  CCScene* scene = CCScene::create();
  CCLayer* layer = CCLayer::create();
  CCNode* lower = CCNode::create();
  CCNode* upper = CCNode::create();
  lower->setContentSize(CCSize(40, 40));
  // Lower spans 0 to 40 and upper 20 to 60 on both axes, so (30, 30) lies in both.
  upper->setPosition(CCPoint(20, 20));
  upper->setContentSize(CCSize(40, 40));
  scene->addChild(layer);
  layer->addChild(lower, 0);
  layer->addChild(upper, 1);
  layer->addScriptEventListener(NODE_TOUCH_CAPTURE_EVENT,
                                handler("function(e) seen = seen .. 'capture:' .. e.name .. ' ' return true end"));
  upper->addScriptEventListener(
      NODE_TOUCH_EVENT, handler("function(e) seen = seen .. 'upper:' .. e.name .. '@' .. math.floor(e.x + 0.5) .. ','"
                                " .. math.floor(e.y + 0.5) .. ' ' return true end"));
  lower->addScriptEventListener(NODE_TOUCH_EVENT,
                                handler("function(e) seen = seen .. 'lower:' .. e.name .. ' ' return true end"));
  lower->setTouchEnabled(true);
  upper->setTouchEnabled(true);
  director_->runWithScene(scene);
  RunLoop::main().runFrames(2);

  // Script y counts down from the top: 34 arrives as 30, and 14 as 50.
  play("0 began 0 30 34\n1 moved 0 50 14\n2 ended 0 50 14\n");
  EXPECT_EQ(eval("seen"),
            "capture:began upper:began@30,30 capture:moved upper:moved@50,50 capture:ended upper:ended@50,50 ");

  // A Lua began listener that declines leaves the touch to nobody: upper swallows.
  ASSERT_EQ(luaL_dostring(L_, "seen = ''"), 0);
  lua_settop(L_, 0);
  upper->removeAllScriptEventListeners();
  upper->addScriptEventListener(NODE_TOUCH_EVENT,
                                handler("function(e) seen = seen .. 'upper:' .. e.name .. ' ' return false end"));
  upper->setTouchSwallowEnabled(false);
  play("0 began 0 30 34\n1 ended 0 30 34\n");
  // The layer captures once for each candidate, hence two capture:began entries, but the end goes
  // to lower alone because upper declined.
  EXPECT_EQ(eval("seen"), "capture:began upper:began capture:began lower:began capture:ended lower:ended ")
      << "with swallowing off, the lower node takes the touch the upper one declined";
  layer->removeAllScriptEventListeners();
  upper->removeAllScriptEventListeners();
  lower->removeAllScriptEventListeners();
}

}  // namespace
}  // namespace cocos2d::testing
