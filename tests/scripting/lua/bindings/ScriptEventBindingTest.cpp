// The script-event listener methods every node answers, and a Lua touch
// listener fed by taps through the headless view.

#include <memory>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "support/HeadlessLuaScene.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using ScriptEventBindings = BindingTest;

// The node a Lua global names.
CCNode* nodeNamed(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  auto* node = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  return node;
}

// Whether the Lua function stored under a handler id is still registered.
bool handlerRegistered(lua_State* L, int handler) {
  lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
  lua_rawgeti(L, -1, handler);
  const bool registered = lua_isfunction(L, -1);
  lua_pop(L, 2);
  return registered;
}

CCScriptHandlePair* listenerAt(CCNode* node, unsigned int index) {
  CCArray* listeners = node->getAllScriptEventListeners();
  if (listeners == nullptr || index >= listeners->count()) return nullptr;
  return static_cast<CCScriptHandlePair*>(listeners->objectAtIndex(index));
}

TEST_F(ScriptEventBindings, IdsComeFromOneCounterAcrossNodesAndAreNeverReused) {
  run("a, b = CCNode:create(), CCSprite:create()"
      " first = a:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() end)"
      " second = b:addNodeEventListener(NODE_TOUCH_EVENT, function() end, 7)"
      " a:removeNodeEventListener(first)"
      " third = a:addNodeEventListener(NODE_EVENT, function() end)");
  EXPECT_EQ(eval("second - first"), "1");
  EXPECT_EQ(eval("third - second"), "1") << "a removed id is not given again";

  CCNode* a = nodeNamed(L, "a");
  CCNode* b = nodeNamed(L, "b");
  ASSERT_NE(listenerAt(a, 1), nullptr);
  CCScriptHandlePair* removed = listenerAt(a, 0);
  CCScriptHandlePair* tagged = listenerAt(b, 0);
  EXPECT_TRUE(removed->removed) << "a removed listener stays in the array, marked";
  EXPECT_FALSE(handlerRegistered(L, removed->listener));
  EXPECT_EQ(tagged->event, NODE_TOUCH_EVENT);
  EXPECT_EQ(tagged->tag, 7);
  EXPECT_TRUE(tagged->enabled);
  EXPECT_TRUE(handlerRegistered(L, tagged->listener));
  EXPECT_EQ(listenerAt(a, 1)->tag, 0);

  // An id that matches nothing, and a second removal, change nothing.
  run("a:removeNodeEventListener(first) a:removeNodeEventListener(third + 1000) b:removeNodeEventListener(third)");
  EXPECT_FALSE(listenerAt(a, 1)->removed);
  EXPECT_FALSE(tagged->removed);
}

TEST_F(ScriptEventBindings, RemovalByEventByTagAndAll) {
  run("n = CCNode:create() f = function() end"
      " frame = n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, f)"
      " touch = n:addNodeEventListener(NODE_TOUCH_EVENT, f, 3)"
      " untagged = n:addNodeEventListener(NODE_TOUCH_EVENT, f)"
      " capture = n:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, f, 3)");
  CCNode* n = nodeNamed(L, "n");
  auto removedFlags = [&] {
    std::string flags;
    for (unsigned int i = 0; i < 4; ++i) flags += listenerAt(n, i)->removed ? '1' : '0';
    return flags;
  };
  const int touchHandler = listenerAt(n, 1)->listener;

  run("n:removeNodeEventListenersByEvent(NODE_ENTER_FRAME_EVENT)");
  EXPECT_EQ(removedFlags(), "1000");
  run("n:removeNodeEventListenersByTag(0)");
  EXPECT_EQ(removedFlags(), "1010") << "a listener added without a tag has tag 0";
  EXPECT_TRUE(handlerRegistered(L, touchHandler));
  run("n:removeNodeEventListenersByTag(3)");
  EXPECT_EQ(removedFlags(), "1111");
  EXPECT_FALSE(handlerRegistered(L, touchHandler));

  run("n:addNodeEventListener(KEYPAD_EVENT, f) n:addNodeEventListener(ACCELERATE_EVENT, f, 9)"
      " n:removeAllNodeEventListeners()");
  EXPECT_TRUE(listenerAt(n, 4)->removed);
  EXPECT_TRUE(listenerAt(n, 5)->removed);

  // A node that never had a listener ignores every removal.
  run("m = CCNode:create() m:removeNodeEventListener(1) m:removeNodeEventListenersByEvent(0)"
      " m:removeNodeEventListenersByTag(0) m:removeAllNodeEventListeners()");
  EXPECT_EQ(nodeNamed(L, "m")->getAllScriptEventListeners(), nullptr);
}

TEST_F(ScriptEventBindings, ArgumentErrorsNameTheLuaFunctionSelfErrorsTheEngineOperation) {
  run("n = CCNode:create()");
  struct Case {
    const char* code;
    std::string expected;
  };
  const Case cases[] = {
      {"n:addNodeEventListener('x', function() end)", argumentError("addNodeEventListener", 2, "string", "number")},
      {"n:addNodeEventListener(NODE_EVENT)", argumentError("addNodeEventListener", 3, "[no object]", "[not function]")},
      {"n:addNodeEventListener(NODE_EVENT, nil, 1)", argumentError("addNodeEventListener", 3, "nil", "value")},
      {"n:addNodeEventListener(NODE_EVENT, 5)", argumentError("addNodeEventListener", 3, "number", "[not function]")},
      {"n:addNodeEventListener(NODE_EVENT, function() end, 'tag')",
       argumentError("addNodeEventListener", 4, "string", "number")},
      {"n:addNodeEventListener(NODE_EVENT, function() end, 1, 2)",
       argumentError("addNodeEventListener", 5, "number", "[no object]")},
      {"CCNode.addNodeEventListener(ccp(0, 0), 0, function() end)",
       argumentError("addNodeEventListener", 1, "CCPoint", "CCScriptEventDispatcher")},
      {"n:removeNodeEventListener()", argumentError("removeNodeEventListener", 2, "[no object]", "number")},
      {"n:removeNodeEventListenersByEvent('x')",
       argumentError("removeNodeEventListenersByEvent", 2, "string", "number")},
      {"n:removeNodeEventListenersByTag({})", argumentError("removeNodeEventListenersByTag", 2, "table", "number")},
      {"n:removeAllNodeEventListeners(1)", argumentError("removeAllNodeEventListeners", 2, "number", "[no object]")},
      {"CCNode.addNodeEventListener(nil, 0, function() end)", "invalid 'self' in function 'addScriptEventListener'"},
      {"CCNode.removeNodeEventListener(nil, 1)", "invalid 'self' in function 'removeScriptEventListener'"},
      {"CCNode.removeNodeEventListenersByEvent(nil, 1)",
       "invalid 'self' in function 'removeScriptEventListenersByEvent'"},
      {"CCNode.removeNodeEventListenersByTag(nil, 1)", "invalid 'self' in function 'removeScriptEventListenersByTag'"},
      {"CCNode.removeAllNodeEventListeners(nil)", "invalid 'self' in function 'removeAllScriptEventListeners'"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf(c.code), positioned(c.expected)) << c.code;
  EXPECT_EQ(nodeNamed(L, "n")->getAllScriptEventListeners(), nullptr) << "no failed call added a listener";
}

TEST_F(ScriptEventBindings, NumbersAreConvertedToInt32) {
  run("n = CCNode:create() n:addNodeEventListener(2.9, function() end, -4.5)"
      " n:addNodeEventListener(NODE_EVENT, function() end, 2^40)");
  CCNode* n = nodeNamed(L, "n");
  EXPECT_EQ(listenerAt(n, 0)->event, 2);
  EXPECT_EQ(listenerAt(n, 0)->tag, -4);
  run("n:removeNodeEventListenersByTag(-4)");
  EXPECT_TRUE(listenerAt(n, 0)->removed);
  EXPECT_FALSE(listenerAt(n, 1)->removed);
}

// Taps played through the headless view reach listeners a script added.
class ScriptEventTouch : public HeadlessLuaScene {};

TEST_F(ScriptEventTouch, ATapReachesTheListenerUntilItsEventIsRemoved) {
  run("seen = ''"
      " scene = CCScene:create() layer = CCLayer:create() scene:addChild(layer)"
      " layer:setTouchEnabled(true)"
      " layer:addNodeEventListener(NODE_TOUCH_EVENT, function(e)"
      "   seen = seen .. e.name .. '@' .. math.floor(e.x + 0.5) .. ',' .. math.floor(e.y + 0.5) .. ' '"
      "   return true end)"
      " frames = 0 layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() frames = frames + 1 end)"
      " layer:scheduleUpdate()"
      " CCDirector:sharedDirector():runWithScene(scene)");
  RunLoop::main().runFrames(2);

  // The view's y axis points down; the scene's up.
  play("0 began 0 10 20\n1 ended 0 12 20\n");
  EXPECT_EQ(eval("seen"), "began@10,44 ended@12,44 ");
  EXPECT_NE(eval("frames"), "0");

  run("seen = '' layer:removeNodeEventListenersByEvent(NODE_ENTER_FRAME_EVENT) before = frames");
  play("0 began 0 30 30\n1 ended 0 30 30\n");
  EXPECT_EQ(eval("seen"), "began@30,34 ended@30,34 ") << "touch listeners outlive the removal of frame listeners";
  EXPECT_EQ(eval("frames - before"), "0");

  run("seen = '' layer:removeNodeEventListenersByEvent(NODE_TOUCH_EVENT)");
  play("0 began 0 30 30\n1 ended 0 30 30\n");
  EXPECT_EQ(eval("seen"), "");
  run("layer:removeAllNodeEventListeners() layer = nil scene = nil");
}

}  // namespace
}  // namespace cocos2d::testing
