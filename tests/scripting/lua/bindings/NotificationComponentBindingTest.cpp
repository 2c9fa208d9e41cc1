// Notification observers, the keypad and touch dispatchers and node
// components from Lua, with the director running a scene.

#include "cocos2dx/platform/host/RunLoop.h"
#include "support/HeadlessLuaScene.h"

namespace cocos2d::testing {
namespace {

// Drives the notification centre, the keypad dispatcher and node components from Lua, on a fixture
// that supplies a director without a window. Handlers append to a global table, and the tests then
// join that table into one string, which checks both who was called and in what order. The
// notification centre is shared by the process, so the test that uses it purges it at the end.
struct Case {
  const char* expression;
  const char* expected;
};

class NotificationBindings : public HeadlessLuaScene {
 protected:
  // The error text of a chunk without the caller's position; "<no error>"
  // when it runs through.
  std::string errorOf(const std::string& code) {
    // On failure pcall returns false and the message, and select picks the message. On success it
    // returns only true, so select yields nothing and the fallback text is used.
    std::string text = eval("select(2, pcall(function() " + code + " end)) or '<no error>'");
    const std::size_t position = text.find("]:1: ");
    return position == std::string::npos ? text : text.substr(position + 5);
  }
};

// Every script observer calls its own handler, once per posting.
TEST_F(NotificationBindings, ObserversEachCallTheirOwnHandler) {
  run("centre = CCNotificationCenter:sharedNotificationCenter() seen = {} "
      "first = CCNode:create() second = CCNode:create() first:retain() second:retain() "
      "centre:registerScriptObserver(first, function(name, object) seen[#seen + 1] = 'first ' .. name end, 'go') "
      "centre:registerScriptObserver(second, function(name, object) seen[#seen + 1] = 'second ' .. name end, 'go') "
      "centre:registerScriptObserver(first, function() seen[#seen + 1] = 'again' end, 'go') "
      "centre:postNotification('go')");
  // The third registration repeats the target and name of the first. It neither runs nor replaces
  // the first handler, so 'again' is absent.
  EXPECT_EQ(eval("table.concat(seen, ',')"), "first go,second go");
  run("seen = {} payload = CCString:create('p') "
      "centre:registerScriptObserver(first, function(name, object) seen[#seen + 1] = object:getCString() end, 'with') "
      "centre:postNotification('with', payload)");
  EXPECT_EQ(eval("table.concat(seen, ',')"), "p");
  run("seen = {} centre:unregisterScriptObserver(second, 'go') centre:postNotification('go')");
  EXPECT_EQ(eval("table.concat(seen, ',')"), "first go");
  // The count is 2 because first observes 'go' and 'with'; the repeated registration adds nothing.
  EXPECT_EQ(eval("centre:removeAllObservers(first)"), "2");
  run("seen = {} centre:postNotification('go') centre:removeObserver(second, 'go')");
  EXPECT_EQ(eval("#seen"), "0");
  EXPECT_EQ(errorOf("centre:postNotification({})"),
            "error in function 'postNotification'.\n     argument #2 is 'table'; 'string' expected.\n");
  EXPECT_EQ(errorOf("centre:registerScriptObserver(first, 5, 'x')"),
            "error in function 'registerScriptObserver'.\n     argument #3 is 'number'; '[not function]' expected.\n");
  run("first:release() second:release() CCNotificationCenter:purgeNotificationCenter()");
}

TEST_F(NotificationBindings, KeypadMessagesReachTheEnabledLayers) {
  run("scene = CCScene:create() on = CCLayer:create() off = CCLayer:create() keys = {} "
      "scene:addChild(on) scene:addChild(off) "
      "on:addNodeEventListener(KEYPAD_EVENT, function(event) keys[#keys + 1] = 'on ' .. event.key end) "
      "off:addNodeEventListener(KEYPAD_EVENT, function(event) keys[#keys + 1] = 'off ' .. event.key end) "
      "CCDirector:sharedDirector():runWithScene(scene)");
  // The scene has to be running before the layer's keypad is switched on, and the director takes
  // up a new scene in its frame loop.
  RunLoop::main().runFrames(2);
  run("on:setKeypadEnabled(true) keypad = CCDirector:sharedDirector():getKeypadDispatcher()");
  for (auto [expression, want] : {
           Case{"keypad:dispatchKeypadMSG(kTypeBackClicked)", "true"},
           {"keypad:dispatchKeypadMSG(kTypeMenuClicked)", "true"},
           {"keypad:dispatchKeypadMSG(7)", "true"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The dispatcher answers true even for the unknown message 7, yet no handler hears of it. The
  // layer called off has a listener too, but its keypad was never enabled.
  EXPECT_EQ(eval("table.concat(keys, ',')"), "on back,on menu");
  run("CCDirector:sharedDirector():getTouchDispatcher():removeAllDelegates()");
}

TEST_F(NotificationBindings, ComponentsOfANode) {
  run("owner = CCNode:create() c = CCComponent:create()");
  for (auto [expression, want] : {
           Case{"tolua.type(c)", "CCComponent"},
           {"c:isEnabled()", "true"},
           {"c:getName()", ""},
           {"c:getOwner()", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The owner is the node that holds the component; it is not held, so no other is taken.
  run("c:setEnabled(false) c:setOwner(owner)");
  // The component has not been added to owner yet, so setOwner leaves the owner nil.
  EXPECT_EQ(eval("tostring(c:isEnabled()) .. ' ' .. tostring(c:getOwner())"), "false nil");
  run("owner:addComponent(c) c:setOwner(nil) nobody = c:getOwner() c:setOwner(owner)");
  // Once added, the component can have its owner cleared with nil and then set again to the node
  // that holds it.
  EXPECT_EQ(eval("tostring(nobody) .. ' ' .. tostring(c:getOwner() == owner)"), "nil true");
  EXPECT_EQ(errorOf("CCComponent.setEnabled(nil, true)"), "invalid 'self' in function 'setEnabled'");
}

}  // namespace
}  // namespace cocos2d::testing
