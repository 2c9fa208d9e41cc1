/*
 * Raises node, layer and call-func events from C++ and checks what the Lua functions registered
 * for them receive. The handlers store what they were given in Lua globals, and eval reads those
 * back as text for the comparison. Every test also ends by requiring an empty Lua stack, so a
 * dispatch that leaves a value behind fails even when its handler ran correctly.
 */
#include <gtest/gtest.h>

#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/CCTouch.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using NodeEvents = testing::LuaHostTest;

TEST_F(NodeEvents, ANodeReachesItsListenersThroughTheInstalledEngine) {
  CCNode* node = CCNode::create();
  node->addScriptEventListener(NODE_EVENT, handler("function(e) names = (names or '') .. e.name .. ' ' end"));
  node->addScriptEventListener(NODE_ENTER_FRAME_EVENT, handler("function(dt) frame = dt end"));
  node->addScriptEventListener(NODE_TOUCH_EVENT, handler("function(e) touched = e.name return e.name == 'began' end"));

  for (int kind : {kCCNodeOnEnter, kCCNodeOnExit, kCCNodeOnCleanup}) engine->dispatchNodeEvent(node, kind);
  EXPECT_EQ(eval("names"), "enter exit cleanup ");

  // 0.25 is exact in binary, so it prints unchanged; 0.1f would reach Lua as 0.10000000149012.
  node->update(0.25f);
  EXPECT_EQ(eval("frame"), "0.25");

  CCTouch* touch = new CCTouch();
  touch->setTouchInfo(1, 3.0f, 4.0f);
  EXPECT_EQ(node->executeScriptTouchHandler(0, touch, 1), 1);
  EXPECT_EQ(eval("touched"), "began");
  // The handler returns false for 'ended', yet 1 is expected here too, so this result does not
  // mirror what the handler returned.
  EXPECT_EQ(node->executeScriptTouchHandler(2, touch, 1), 1);
  EXPECT_EQ(eval("touched"), "ended");
  touch->release();
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(NodeEvents, ALayerReachesItsKeypadAndAccelerometerListeners) {
  CCLayer* layer = CCLayer::create();
  ASSERT_NE(layer, nullptr);
  layer->addScriptEventListener(KEYPAD_EVENT, handler("function(e) key = e.key end"));
  layer->addScriptEventListener(ACCELERATE_EVENT, handler("function(e) accel = e.x .. ' ' .. e.timestamp end"));
  engine->dispatchKeypadEvent(layer, kCCScriptKeyMenu);
  EXPECT_EQ(eval("key"), "menu");
  CCAcceleration sample;
  sample.x = 0.5;
  sample.timestamp = 2.0;
  engine->dispatchAccelerometerEvent(layer, &sample);
  // Lua 5.1 writes the whole number 2.0 as "2".
  EXPECT_EQ(eval("accel"), "0.5 2");
  EXPECT_EQ(engine->dispatchAccelerometerEvent(layer, nullptr), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(NodeEvents, CallFuncActionsCallTheirScriptHandler) {
  registerPlainClasses({"CCNode"});
  CCNode* target = CCNode::create();
  // select('#', ...) counts nil arguments as well, so "0" means that not even a nil was passed.
  CCCallFunc* plain = CCCallFunc::create(handler("function(...) plainArgs = select('#', ...) end"));
  plain->execute();
  EXPECT_EQ(eval("plainArgs"), "0");
  CCCallFuncN* withTarget = CCCallFuncN::create(handler("function(node) gotNode = tolua.type(node) end"));
  withTarget->startWithTarget(target);
  withTarget->execute();
  EXPECT_EQ(eval("gotNode"), "CCNode");
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace cocos2d
