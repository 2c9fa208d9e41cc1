// The script-event listener methods every node answers, and a Lua touch
// listener fed by taps through the headless view.

#include <climits>
#include <memory>
#include <set>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "support/HeadlessLuaScene.h"
#include "support/SchedulerScope.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using ScriptEventBindings = BindingTest;

// The node a Lua global names.
CCNode* nodeNamed(lua_State* L, const char* name) {
  // Reads the global and restores the stack. The node is not retained, so the pointer is good only
  // while something else keeps the node alive.
  lua_getglobal(L, name);
  auto* node = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  return node;
}

// Whether the Lua function stored under a handler id is still registered.
bool handlerRegistered(lua_State* L, int handler) {
  // This registry table maps handler ids to functions. An id that was dropped reads as nil, so the
  // test for a function tells the two apart. Two values are popped: the looked-up entry and the
  // table.
  lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
  lua_rawgeti(L, -1, handler);
  const bool registered = lua_isfunction(L, -1);
  lua_pop(L, 2);
  return registered;
}

// Null stands both for a node that has no list yet and for an index past the end, so a loop can
// run until it sees null. Callers that read through the result directly must know that the
// listener exists.
CCScriptHandlePair* listenerAt(CCNode* node, unsigned int index) {
  CCArray* listeners = node->getAllScriptEventListeners();
  if (listeners == nullptr || index >= listeners->count()) return nullptr;
  return static_cast<CCScriptHandlePair*>(listeners->objectAtIndex(index));
}

TEST_F(ScriptEventBindings, IdsComeFromOneCounterAcrossNodesAndAreNeverReused) {
  run("a, b = CCNode:create(), CCSprite:create()"
      " first = a:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() end)"
      " second = b:addNodeEventListener(NODE_TOUCH_EVENT, function() end, 7)");
  CCNode* a = nodeNamed(L, "a");
  CCNode* b = nodeNamed(L, "b");
  // Read before the removal, because afterwards the listener is no longer in the list to ask. The
  // handler id names the stored Lua function and is separate from the listener id that the script
  // receives.
  const int firstHandler = listenerAt(a, 0)->listener.id();
  run("a:removeNodeEventListener(first)"
      " third = a:addNodeEventListener(NODE_EVENT, function() end)");
  // The first listener is on a and the second on b, so a difference of 1 shows that both nodes
  // draw from the same counter.
  EXPECT_EQ(eval("second - first"), "1");
  EXPECT_EQ(eval("third - second"), "1") << "a removed id is not given again";

  EXPECT_EQ(a->getAllScriptEventListeners()->count(), 1u) << "a removed listener leaves the list";
  EXPECT_FALSE(handlerRegistered(L, firstHandler)) << "and its function goes";
  CCScriptHandlePair* tagged = listenerAt(b, 0);
  EXPECT_EQ(tagged->event, NODE_TOUCH_EVENT);
  EXPECT_EQ(tagged->tag, 7);
  EXPECT_TRUE(tagged->enabled);
  EXPECT_TRUE(handlerRegistered(L, tagged->listener.id()));
  // No tag was passed for this one, and it reads as 0.
  EXPECT_EQ(listenerAt(a, 0)->tag, 0);

  // An id that matches nothing, and a second removal, change nothing.
  run("a:removeNodeEventListener(first) a:removeNodeEventListener(third + 1000) b:removeNodeEventListener(third)");
  // The last call above asked b to remove an id that belongs to a. The listener is still there, so
  // a removal looks only at its own node.
  EXPECT_EQ(eval("third"), std::to_string(listenerAt(a, 0)->listenerId));
  EXPECT_FALSE(listenerAt(a, 0)->removed);
  EXPECT_FALSE(tagged->removed);
}

// One Lua function serves four listeners, which differ in event and tag so that each kind of
// removal picks out a different subset. Every step compares the ids that remain, in order.
TEST_F(ScriptEventBindings, RemovalByEventByTagAndAll) {
  run("n = CCNode:create() f = function() end"
      " frame = n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, f)"
      " touch = n:addNodeEventListener(NODE_TOUCH_EVENT, f, 3)"
      " untagged = n:addNodeEventListener(NODE_TOUCH_EVENT, f)"
      " capture = n:addNodeEventListener(NODE_TOUCH_CAPTURE_EVENT, f, 3)");
  CCNode* n = nodeNamed(L, "n");
  // The ids of the listeners left, in the order they were added.
  auto left = [&] {
    // Each id is followed by a space, the last one too, which is why the expected Lua strings
    // below also end in ' '.
    std::string ids;
    for (unsigned int i = 0; listenerAt(n, i) != nullptr; ++i)
      ids += std::to_string(listenerAt(n, i)->listenerId) + " ";
    return ids;
  };
  const int touchHandler = listenerAt(n, 1)->listener.id();

  run("n:removeNodeEventListenersByEvent(NODE_ENTER_FRAME_EVENT)");
  EXPECT_EQ(left(), eval("touch .. ' ' .. untagged .. ' ' .. capture .. ' '"));
  run("n:removeNodeEventListenersByTag(0)");
  EXPECT_EQ(left(), eval("touch .. ' ' .. capture .. ' '")) << "a listener added without a tag has tag 0";
  // Two other listeners with the same function are gone by now, yet this handler remains. Each
  // registration has a handler id of its own, so removing one listener does not silence another
  // that shares its function.
  EXPECT_TRUE(handlerRegistered(L, touchHandler));
  // Tag 3 is on a touch listener and on a capture listener: removal by tag cuts across events.
  run("n:removeNodeEventListenersByTag(3)");
  EXPECT_EQ(left(), "");
  EXPECT_FALSE(handlerRegistered(L, touchHandler));

  run("n:addNodeEventListener(KEYPAD_EVENT, f) n:addNodeEventListener(ACCELERATE_EVENT, f, 9)"
      " n:removeAllNodeEventListeners()");
  EXPECT_EQ(left(), "");

  // A node that never had a listener ignores every removal.
  run("m = CCNode:create() m:removeNodeEventListener(1) m:removeNodeEventListenersByEvent(0)"
      " m:removeNodeEventListenersByTag(0) m:removeAllNodeEventListeners()");
  // The list is still null, so the removals did not create one either.
  EXPECT_EQ(nodeNamed(L, "m")->getAllScriptEventListeners(), nullptr);
}

TEST_F(ScriptEventBindings, ArgumentErrorsNameTheLuaFunctionSelfErrorsTheEngineOperation) {
  run("n = CCNode:create()");
  struct Case {
    const char* code;
    std::string expected;
  };
  // Argument numbers count self as 1. A self of the wrong type fails the argument check and is
  // reported under the Lua name. A nil self passes that check and fails later, under the engine's
  // name: addNodeEventListener becomes addScriptEventListener. A nil handler is also worded
  // differently from a missing one.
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
  // This n is the node from the first line, so a rejected call must leave no trace, not even an
  // empty list.
  EXPECT_EQ(nodeNamed(L, "n")->getAllScriptEventListeners(), nullptr) << "no failed call added a listener";
}

TEST_F(ScriptEventBindings, NumbersAreConvertedToInt32) {
  run("n = CCNode:create() n:addNodeEventListener(2.9, function() end, -4.5)"
      " n:addNodeEventListener(NODE_EVENT, function() end, 2^40)");
  CCNode* n = nodeNamed(L, "n");
  // Fractions are cut toward zero: 2.9 becomes 2 and -4.5 becomes -4, not -5.
  EXPECT_EQ(listenerAt(n, 0)->event, 2);
  EXPECT_EQ(listenerAt(n, 0)->tag, -4);
  // Only the first listener has tag -4, so the NODE_EVENT one moves to index 0. Its own tag, given
  // as 2^40, is beyond int32 and its converted value is not checked.
  run("n:removeNodeEventListenersByTag(-4)");
  ASSERT_EQ(n->getAllScriptEventListeners()->count(), 1u);
  EXPECT_EQ(listenerAt(n, 0)->event, NODE_EVENT);
}

// A "next frame" helper: ten frame listeners a frame, each removing itself
// as it is heard. A listener removed during a dispatch is not called after,
// one added during it is first called by the next, and the node's list holds
// the live listeners only, so the thousandth frame walks what the first did.
TEST_F(ScriptEventBindings, ListenersAddedAndRemovedEveryFrameLeaveTheListAsItWas) {
  // In nextFrame, id is declared before the call so that the closure captures the local; with
  // "local id = n:add..." the function would see a global id instead. The listener that removes
  // late is added after it and still runs first, so listeners of one event are heard newest first.
  run("n = CCNode:create() heard = 0 skipped = 0"
      " function nextFrame(f)"
      "   local id id = n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() n:removeNodeEventListener(id) f() "
      "end)"
      " end"
      " local late = n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() skipped = skipped + 1 end)"
      " n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function()"
      "   for i = 1, 10 do nextFrame(function() heard = heard + 1 end) end"
      " end)"
      " n:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() n:removeNodeEventListener(late) end)");
  CCNode* n = nodeNamed(L, "n");
  // Fetched once and used until the end, which relies on the node keeping the same array through
  // all the dispatches.
  CCArray* listeners = n->getAllScriptEventListeners();
  engine->dispatchEnterFrame(n, 1 / 60.0f);
  EXPECT_EQ(eval("skipped"), "0") << "removed by a listener called before it";
  EXPECT_EQ(eval("heard"), "0");
  const unsigned int first = listeners->count();
  // Three listeners were added. The first frame removes late and adds ten helpers, which leaves 2
  // + 10 = 12. The helpers have not been heard yet, so heard is still 0.
  EXPECT_EQ(first, 12u) << "two listeners, and the ten of the next frame";
  for (int frame = 2; frame <= 1000; ++frame) engine->dispatchEnterFrame(n, 1 / 60.0f);
  // Frames 2 to 1000 are 999 dispatches. Each hears the ten helpers of the frame before, 9990 in
  // all, and adds ten new ones, so the count stays at 12.
  EXPECT_EQ(eval("heard"), "9990");
  EXPECT_EQ(listeners->count(), first);
}

// Node listeners, observers and scheduled functions registered while the
// counters of handler, listener and entry ids pass INT_MAX: every id stays a
// positive int of its own (a negative one read as "no listener"), every one
// is heard, and every function goes when it is unregistered.
TEST_F(ScriptEventBindings, ListenersRegisteredAsTheCountersPassTheirEndAreHeardAndLetGo) {
  SchedulerScope scope;
  // Has to come before the script, which asks the director for its scheduler, while the updates
  // below are made through scope.scheduler.
  scope.install();
  // Counts with pairs because the ids leave gaps, where the # operator is unreliable. The function
  // is called on the spot, which makes the whole text an expression that number() can evaluate.
  const std::string stored =
      "(function() local n = 0 for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end"
      " return n end)()";
  const double before = number(stored);
  // At most four handler ids and two each of the listener and entry ids remain below the end. The
  // loop asks for eighteen handlers and six of each of the others, so all three counters run out
  // partway through it.
  toluafix_start_handlers_after(INT_MAX - 4);
  CCScriptEventDispatcher::startListenerIdsAfter(INT_MAX - 2);
  CCSchedulerScriptHandle::startEntryIdsAfter(INT_MAX - 2);
  // hear makes a separate function for each name, so a count can be traced to one registration.
  // Every round registers one listener of each kind.
  run("heard = {} node = CCNode:create() center = CCNotificationCenter:sharedNotificationCenter()"
      " scheduler = CCDirector:sharedDirector():getScheduler() listeners, entries = {}, {}"
      " local function hear(what) return function() heard[what] = (heard[what] or 0) + 1 end end"
      " for i = 1, 6 do"
      "   listeners[i] = node:addNodeEventListener(NODE_EVENT, hear('node' .. i))"
      "   center:registerScriptObserver(node, hear('observer' .. i), 'n' .. i)"
      "   entries[i] = scheduler:scheduleScriptFunc(hear('entry' .. i), 0, false)"
      " end");
  std::set<std::string> ids;
  for (int i = 1; i <= 6; ++i) {
    const std::string n = std::to_string(i);
    const int handler = CCNotificationCenter::sharedNotificationCenter()->getObserverHandlerByName(("n" + n).c_str());
    EXPECT_GT(handler, 0) << n;
    // The kind is part of the text because separate counters may give equal numbers: listener and
    // entry ids start from the same value here. Only a repeat within one kind shrinks the set
    // below 6 * 3 = 18.
    ids.insert("handler " + std::to_string(handler));
    for (const char* kind : {"listeners", "entries"}) {
      EXPECT_GT(number(std::string(kind) + "[" + n + "]"), 0) << kind << " " << n;
      ids.insert(std::string(kind) + " " + eval(std::string(kind) + "[" + n + "]"));
    }
  }
  EXPECT_EQ(ids.size(), 18u) << "an id names one listener";

  // Sent straight to the engine, so the listeners hear the event without the node entering a
  // scene.
  engine->dispatchNodeEvent(nodeNamed(L, "node"), kCCNodeOnEnter);
  run("for i = 1, 6 do center:postNotification('n' .. i) end");
  // The first update only starts the entries' clocks.
  scope.scheduler->update(0.1f);
  // An interval of 0 means once per update. The first update made no calls, so each entry stands
  // at 1 after two updates.
  scope.scheduler->update(0.1f);
  // pairs has no fixed order, so the parts are sorted before comparison. One string shows every
  // function that was missed as well as any that was heard twice.
  EXPECT_EQ(eval("(function() local t = {} for k, v in pairs(heard) do t[#t + 1] = k .. '=' .. v end"
                 " table.sort(t) return table.concat(t, ' ') end)()"),
            "entry1=1 entry2=1 entry3=1 entry4=1 entry5=1 entry6=1 node1=1 node2=1 node3=1 node4=1 node5=1 node6=1 "
            "observer1=1 observer2=1 observer3=1 observer4=1 observer5=1 observer6=1");

  // Each kind is let go by its own key: the listener id, the node with the notification name, or
  // the entry id.
  run("for i = 1, 6 do"
      "   node:removeNodeEventListener(listeners[i])"
      "   center:unregisterScriptObserver(node, 'n' .. i)"
      "   scheduler:unscheduleScriptEntry(entries[i])"
      " end");
  // The scheduler drops unscheduled entries at its next update, and the
  // frame's pool lets them go.
  scope.scheduler->update(0.1f);
  // Must come before the count, since functions held by entries waiting in the pool would still be
  // in the table.
  SchedulerScope::drainPool();
  // Equality catches both a function left behind and one removed that belonged to somebody else.
  EXPECT_EQ(number(stored), before);
  scope.uninstall();
}

// Taps played through the headless view reach listeners a script added.
class ScriptEventTouch : public HeadlessLuaScene {};

TEST_F(ScriptEventTouch, ATapReachesTheListenerUntilItsEventIsRemoved) {
  // The listener returns true so that the touch that began is kept and its end is delivered too.
  // Adding 0.5 before floor rounds to the nearest whole number, so small float errors do not reach
  // the expected text.
  run("seen = ''"
      " scene = CCScene:create() layer = CCLayer:create() scene:addChild(layer)"
      " layer:setTouchEnabled(true)"
      " layer:addNodeEventListener(NODE_TOUCH_EVENT, function(e)"
      "   seen = seen .. e.name .. '@' .. math.floor(e.x + 0.5) .. ',' .. math.floor(e.y + 0.5) .. ' '"
      "   return true end)"
      " frames = 0 layer:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function() frames = frames + 1 end)"
      " layer:scheduleUpdate()"
      " CCDirector:sharedDirector():runWithScene(scene)");
  // The scene has to be running before touches are played, and runWithScene alone does not draw a
  // frame.
  RunLoop::main().runFrames(2);

  // The view's y axis points down; the scene's up.
  play("0 began 0 10 20\n1 ended 0 12 20\n");
  // The last two numbers of a played line are x and y. A y of 20 arrives as 44 and one of 30 as
  // 34, so the two always add up to 64 here.
  EXPECT_EQ(eval("seen"), "began@10,44 ended@12,44 ");
  EXPECT_NE(eval("frames"), "0");

  // before is read right after the removal, so any later frame call would show as a difference.
  run("seen = '' layer:removeNodeEventListenersByEvent(NODE_ENTER_FRAME_EVENT) before = frames");
  play("0 began 0 30 30\n1 ended 0 30 30\n");
  EXPECT_EQ(eval("seen"), "began@30,34 ended@30,34 ") << "touch listeners outlive the removal of frame listeners";
  EXPECT_EQ(eval("frames - before"), "0");

  // The touch listener was the last one left, and the layer itself still has touch enabled. An
  // empty seen therefore comes from the missing listener.
  run("seen = '' layer:removeNodeEventListenersByEvent(NODE_TOUCH_EVENT)");
  play("0 began 0 30 30\n1 ended 0 30 30\n");
  EXPECT_EQ(eval("seen"), "");
  run("layer:removeAllNodeEventListeners() layer = nil scene = nil");
}

}  // namespace
}  // namespace cocos2d::testing
