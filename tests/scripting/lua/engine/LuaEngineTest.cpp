/*
 * Fires the script engine's events at real Lua handlers and checks what the scripts receive and
 * what native code gets back. Listeners made by listen() note their label in the global calls and
 * keep their arguments in lastEvent and lastArgs; a test triggers an engine call and then reads
 * those globals back as text through eval(). Many tests end by checking the height of the Lua
 * stack, since a value left behind would shift the indexes of whatever runs next.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "extensions/controls/CCTableView.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

// The core bindings map every engine class to its script type; a class of the
// test's own is not mapped, so objects reach Lua as their declared type.
class UnmappedDispatcher : public CCScriptEventDispatcher {};

// Adds to the Lua host an empty calls table and one dispatcher for the listeners to hang on. Both
// are made anew for each test, so labels and listeners do not carry over.
class LuaEvents : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    registerPlainClasses({"CCObject", "CCNode", "CCMenuItem", "CCTableView", "CCTableViewCell"});
    // The fixture owns this one reference until TearDown; nothing autoreleases it.
    node = new UnmappedDispatcher();
    run("calls = {}");
  }

  void TearDown() override {
    // The node goes while the Lua state still stands, because its listeners hold handlers that
    // live in that state.
    node->release();
    LuaHostTest::TearDown();
  }

  // A listener that appends "<label>" to the global calls and answers `answer`
  // (a Lua expression evaluated in the call, with the event table as e).
  int listen(int event, const std::string& label, const std::string& answer = "nil") {
    // Label and answer are pasted into Lua source, so a label must not hold a single quote. The
    // answer is evaluated after the label is appended, so a listener that raises is still
    // recorded. lastArgs starts after e, so lastArgs[1] is the second argument of the call. The
    // result is the listener's id, as removeScriptEventListener takes it.
    return node->addScriptEventListener(
        event, handler("function(e, ...) lastEvent = e lastArgs = {...} calls[#calls + 1] = '" + label + "' return " +
                       answer + " end"));
  }

  std::string calls() { return eval("table.concat(calls, ',')"); }
  void resetCalls() { run("calls = {}"); }

  CCScriptEventDispatcher* node = nullptr;
};

TEST_F(LuaEvents, NodeEventsCallTheLastAddedListenerFirstWithOneSharedTable) {
  // Each assignment sits in a function called on the spot, because the answer has to be an
  // expression. B runs first and marks the table, so seenByA can be true only if A got the very
  // same table.
  listen(NODE_EVENT, "A", "(function() seenByA = e.markedByB end)()");
  listen(NODE_EVENT, "B", "(function() e.markedByB = true end)()");
  listen(NODE_ENTER_FRAME_EVENT, "frame");
  // Removed before the event fires, so its label must be missing from the calls; the frame
  // listener stays, but waits for another event.
  const int removed = listen(NODE_EVENT, "removed");
  node->removeScriptEventListener(removed);

  EXPECT_EQ(engine->executeNodeEvent(node, kCCNodeOnEnter), 0);
  EXPECT_EQ(calls(), "B,A");
  EXPECT_EQ(eval("seenByA"), "true");
  EXPECT_EQ(lua_gettop(L), 0);

  const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
  // The names stand in the order of the kinds, so names[kind] is the text that each kind from 0 to
  // 4 must give.
  for (int kind = 0; kind < 5; ++kind) {
    engine->executeNodeEvent(node, kind);
    EXPECT_EQ(eval("lastEvent.name"), names[kind]);
  }

  resetCalls();
  // The 77 tells a stack left alone from one that was cleared: clearing it would give a height of
  // 0 below, not 1.
  stack->pushInt(77);
  EXPECT_EQ(engine->executeNodeEvent(node, 5), 0);
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(lua_gettop(L), 1) << "an unknown kind leaves the stack as it was";
  stack->clean();
}

TEST_F(LuaEvents, EnterFrameAndMenuEventsPassTheirValues) {
  listen(NODE_ENTER_FRAME_EVENT, "frame");
  listen(MENU_ITEM_CLICKED_EVENT, "menu");
  // 0.25 is exact in binary, so it prints the same after the step from float to Lua number.
  engine->executeEnterFrameEvent(node, 0.25f);
  EXPECT_EQ(calls(), "frame");
  EXPECT_EQ(eval("lastEvent"), "0.25");

  resetCalls();
  engine->executeMenuItemEvent(node, 12);
  EXPECT_EQ(calls(), "menu");
  EXPECT_EQ(eval("lastEvent"), "12");
  // The clicked value arrives first and the sender second, hence lastArgs[1]. CCMenuItem is the
  // type the engine declares for the sender, not the class of the node.
  EXPECT_EQ(eval("tolua.type(lastArgs[1])"), "CCMenuItem");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Keeps one touch for the length of a scope. The destructor lets go of the reference that new
// gave, also when a fatal assertion leaves the test early.
struct TouchFixture {
  CCTouch* touch = new CCTouch();
  TouchFixture(int id, float x, float y) { touch->setTouchInfo(id, x, y); }
  ~TouchFixture() { touch->release(); }
};

TEST_F(LuaEvents, SingleTouchTableCarriesNameModePhaseAndGlPoints) {
  listen(NODE_TOUCH_EVENT, "target", "true");
  TouchFixture finger(2, 10.0f, 20.0f);
  // The second call moves the touch on from its first point, so that the current and the previous
  // location differ and x cannot pass for prevX.
  finger.touch->setTouchInfo(2, 12.0f, 24.0f);
  // The last argument chooses the phase: 1 calls the target listeners, 0 the capture listeners.
  EXPECT_TRUE(engine->executeSingleTouchEvent(node, 0, finger.touch, 1));
  const CCPoint now = finger.touch->getLocation();
  const CCPoint before = finger.touch->getPreviousLocation();
  EXPECT_EQ(eval("lastEvent.name .. ' ' .. lastEvent.mode .. ' ' .. lastEvent.phase"), "began 1 targeting");
  // The expected number goes through eval too, so Lua formats both sides; std::to_string alone
  // would give 12.000000 where Lua prints 12.
  EXPECT_EQ(eval("lastEvent.x"), eval(std::to_string(now.x)));
  EXPECT_EQ(eval("lastEvent.y"), eval(std::to_string(now.y)));
  EXPECT_EQ(eval("lastEvent.prevX"), eval(std::to_string(before.x)));
  EXPECT_EQ(eval("lastEvent.prevY"), eval(std::to_string(before.y)));
  EXPECT_FALSE(engine->executeSingleTouchEvent(node, 4, finger.touch, 1)) << "unknown kind";
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEvents, ATargetThatDeclinesBeganGetsNoLaterPhase) {
  // The claimer is added last and so runs first. The capture listener must stay silent, because
  // every call here is made in the target phase.
  listen(NODE_TOUCH_EVENT, "decliner", "nil");
  listen(NODE_TOUCH_EVENT, "claimer", "true");
  listen(NODE_TOUCH_CAPTURE_EVENT, "capture", "true");
  TouchFixture finger(0, 5.0f, 5.0f);

  // False although the claimer answered true: one declining listener is enough to decline began.
  EXPECT_FALSE(engine->executeSingleTouchEvent(node, 0, finger.touch, 1));
  EXPECT_EQ(calls(), "claimer,decliner");
  resetCalls();
  // Having declined began, the decliner is passed over for kinds 1 and 2, so only the claimer's
  // true counts and both calls succeed.
  EXPECT_TRUE(engine->executeSingleTouchEvent(node, 1, finger.touch, 1));
  EXPECT_TRUE(engine->executeSingleTouchEvent(node, 2, finger.touch, 1));
  EXPECT_EQ(calls(), "claimer,claimer");

  // The next began re-enables every listener.
  resetCalls();
  engine->executeSingleTouchEvent(node, 0, finger.touch, 1);
  EXPECT_EQ(calls(), "claimer,decliner");
}

TEST_F(LuaEvents, CaptureHandlersDecideOnBeganAndMovedOnly) {
  // The listener declines moved and ended and accepts the rest. Kind 1 comes back false, while
  // kind 2 comes back true in spite of the listener's false, since the answer to ended decides
  // nothing.
  listen(NODE_TOUCH_CAPTURE_EVENT, "capture", "e.name ~= 'moved' and e.name ~= 'ended'");
  TouchFixture finger(0, 1.0f, 1.0f);
  struct Case {
    int kind;
    bool expected;
  };
  for (auto [kind, expected] : {Case{0, true}, {1, false}, {2, true}, {3, true}}) {
    EXPECT_EQ(engine->executeSingleTouchEvent(node, kind, finger.touch, 0), expected) << kind;
    EXPECT_EQ(eval("lastEvent.phase"), "capturing");
  }
  // A failing capture handler counts as declining.
  resetCalls();
  // The first capture listener would accept began, so it is taken away: the false below then comes
  // from the failing one alone.
  node->removeAllScriptEventListeners();
  listen(NODE_TOUCH_CAPTURE_EVENT, "error", "error('no')");
  EXPECT_FALSE(engine->executeSingleTouchEvent(node, 0, finger.touch, 0));
  // An unknown phase goes to targets and declines nothing.
  listen(NODE_TOUCH_EVENT, "target", "false");
  // A target that does not accept began makes phase 1 answer false; the true here shows that phase
  // 7 ignores the listener's answer.
  EXPECT_TRUE(engine->executeSingleTouchEvent(node, 0, finger.touch, 7));
  EXPECT_EQ(eval("lastEvent.phase"), "unknown");
}

TEST_F(LuaEvents, MultiTouchPointsAreKeyedByTheTouchIdAsText) {
  // The listener answers false and the call below is still true: with several touches the answer
  // does not decide.
  listen(NODE_TOUCH_EVENT, "all", "false");
  TouchFixture first(0, 1.0f, 2.0f);
  TouchFixture second(3, 30.0f, 40.0f);
  // The set is autoreleased and retains what it is given, so it may outlive the two fixtures
  // without holding dead touches.
  CCSet* touches = CCSet::create();
  touches->addObject(first.touch);
  touches->addObject(second.touch);
  // Kind 4 is unknown for a single touch but means added here, and mode is 0 where a single touch
  // gives 1.
  EXPECT_TRUE(engine->executeMultiTouchEvent(node, 4, touches, 1));
  EXPECT_EQ(eval("lastEvent.name .. ' ' .. lastEvent.mode .. ' ' .. lastEvent.phase"), "added 0 targeting");
  // Lua keeps the text '0' and the number 0 as different keys. Scripts must index points by text;
  // the third probe shows that the number finds nothing.
  EXPECT_EQ(eval("type(lastEvent.points['0']) .. type(lastEvent.points['3']) .. type(lastEvent.points[0])"),
            "tabletablenil");
  EXPECT_EQ(eval("lastEvent.points['3'].id"), "3");
  EXPECT_EQ(eval("type(lastEvent.points['3'].id)"), "string");
  EXPECT_EQ(eval("lastEvent.points['3'].x"), eval(std::to_string(second.touch->getLocation().x)));
  EXPECT_FALSE(engine->executeMultiTouchEvent(node, 6, touches, 1));
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEvents, KeypadAndAccelerometerTables) {
  listen(KEYPAD_EVENT, "key");
  listen(ACCELERATE_EVENT, "accel");
  engine->executeKeypadEvent(node, 1);
  EXPECT_EQ(eval("lastEvent.name .. ' ' .. lastEvent.key"), "clicked back");
  engine->executeKeypadEvent(node, 2);
  EXPECT_EQ(eval("lastEvent.key"), "menu");
  resetCalls();
  // Keys 1 and 2 are named back and menu; 3 has no name and must reach no listener, which shows
  // only because calls was emptied first.
  engine->executeKeypadEvent(node, 3);
  EXPECT_EQ(calls(), "");

  // These values are exact in binary and print back as written; 0.1f would show its rounding error
  // once widened to a Lua number.
  engine->executeAccelerometerEvent(node, 0.5f, -0.25f, 1.0f, 3.0f);
  EXPECT_EQ(calls(), "accel");
  EXPECT_EQ(eval("table.concat({lastEvent.name, lastEvent.x, lastEvent.y, lastEvent.z, lastEvent.timestamp}, ' ')"),
            "changed 0.5 -0.25 1 3");
}

TEST_F(LuaEvents, NotificationsCallTheFirstObserverOfTheName) {
  CCNotificationCenter* center = CCNotificationCenter::sharedNotificationCenter();
  const int id = handler("function(name, object) got = name .. ':' .. tostring(object) return 4 end");
  center->registerScriptObserver(node, id, "game.over");
  // The handler's own 4 comes back as the result, while a name that nobody observes gives 0
  // further down.
  EXPECT_EQ(engine->dispatchNotification(center, "game.over", nullptr), 4);
  EXPECT_EQ(eval("got"), "game.over:nil");
  // Emptied so that the nil read after the next call proves the handler did not run for a foreign
  // name.
  run("got = nil");
  EXPECT_EQ(engine->dispatchNotification(center, "nobody.listens", nullptr), 0);
  EXPECT_EQ(eval("got"), "nil");

  center->postNotification("game.over", node);
  // The text after userdata holds an address that changes from run to run, so only the start is
  // compared. The last argument turns pattern matching off, which keeps the dot a plain dot.
  EXPECT_EQ(eval("string.find(got, 'game.over:userdata', 1, true)"), "1") << "posted through the centre";
  // The centre is shared by the whole process. Unregistering and purging it here keeps a handler
  // of this test's Lua state from staying behind in it.
  center->unregisterScriptObserver(node, "game.over");
  CCNotificationCenter::purgeNotificationCenter();
}

TEST_F(LuaEvents, HandlerEventsPassTheirArguments) {
  const int schedule = handler("function(dt) got = dt return 3 end");
  EXPECT_EQ(engine->dispatchSchedule(schedule, 0.5f, nullptr), 3);
  EXPECT_EQ(eval("got"), "0.5");
  // Id 0 stands for no handler: the call answers 0 instead of the handler's 3.
  EXPECT_EQ(engine->dispatchSchedule(0, 0.5f, nullptr), 0);

  // select('#') counts nil arguments as well, so it can tell a missing sender from a nil one. The
  // inner parentheses in tostring((...)) cut the list to its first value.
  const int event = handler(
      "function(...) got = select('#', ...) .. ' ' .. tostring((...)) .. ' ' .. "
      "tolua.type(select(2, ...)) return true end");
  EXPECT_EQ(engine->dispatchEvent(event, "addImageAsync", node, "CCNode"), 1);
  EXPECT_EQ(eval("got"), "2 addImageAsync CCNode");
  // A null sender is left out, so the count is 1. Only the first ten characters are compared
  // below, which leaves the type of the absent argument out of it.
  EXPECT_EQ(engine->dispatchEvent(event, "clicked", nullptr, nullptr), 1);
  EXPECT_EQ(eval("string.sub(got, 1, 10)"), "1 clicked ");

  const int callFunc = handler("function(...) got = select('#', ...) return 1 end");
  EXPECT_EQ(engine->executeCallFuncEvent(callFunc, node), 1);
  EXPECT_EQ(eval("got"), "1");
  // As with dispatchEvent, a null sender gives no argument at all; passing nil would make the
  // count 1.
  EXPECT_EQ(engine->executeCallFuncEvent(callFunc, nullptr), 1);
  EXPECT_EQ(eval("got"), "0");
  EXPECT_EQ(engine->executeCallFuncEvent(0, node), 0);

  CCArray* args = CCArray::create();
  // Each box arrives as the plain Lua value inside it, in the order of the array: 3, s, 1.5 and
  // true. The bare CCObject after them arrives as an object with its type name.
  args->addObject(CCInteger::create(3));
  args->addObject(CCString::create(std::string("s")));
  args->addObject(CCDouble::create(1.5));
  args->addObject(CCBool::create(true));
  // Pushed for the first time here, so its type is the one this event gives.
  CCObject* plain = new CCObject();
  args->addObject(plain);
  // The array holds its own reference by now, so the one from new can go.
  plain->release();
  const int withArgs = handler(
      "function(...) got = table.concat({tostring(select(1, ...)), select(2, ...), "
      "tostring(select(3, ...)), tostring(select(4, ...)), tolua.type(select(5, ...))}, ' ') "
      "return 8 end");
  EXPECT_EQ(engine->dispatchEventWithArgs(withArgs, args), 8);
  EXPECT_EQ(eval("got"), "3 s 1.5 true CCObject");
  EXPECT_EQ(engine->dispatchEventWithArgs(withArgs, nullptr), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEvents, ConfigTextGoesToTheScriptsParser) {
  // No script has defined __onParseConfig yet, and that counts as a refusal rather than an error.
  EXPECT_FALSE(engine->parseConfigText(1, "{}"));
  // Accepts kind 1 alone, so the true and the false below are both the script's own answers.
  run("function __onParseConfig(kind, text) parsed = kind .. text return kind == 1 end");
  EXPECT_TRUE(engine->parseConfigText(1, "{\"a\":1}"));
  EXPECT_EQ(eval("parsed"), "1{\"a\":1}");
  EXPECT_FALSE(engine->parseConfigText(2, "x"));
  EXPECT_EQ(lua_gettop(L), 0);
}

// Script-callable functions that reach the engine's calls into Lua, as bound
// calls do (adding a node to the running scene sends it "enter"; reading a
// scene file hands its triggers to the config parser).
int dispatchNodeEnter(lua_State* L) {
  // The node travels as a light userdata in the closure's first upvalue. That holds no reference,
  // so the node has to outlive the closure.
  auto* node = static_cast<CCScriptEventDispatcher*>(lua_touserdata(L, lua_upvalueindex(1)));
  CCLuaEngine::existingEngine()->executeNodeEvent(node, kCCNodeOnEnter);
  return 0;
}

int parseConfig(lua_State* L) {
  lua_pushboolean(L, CCLuaEngine::existingEngine()->parseConfigText(1, "{}"));
  return 1;
}

// The engine reads the globals the scripts define for it raw. Under a
// strict-globals metatable that raises for any name never set, a call into
// Lua reached from a script still runs, and the native code below it ends as
// it should: the dispatch lets go of the listener list it retained.
TEST_F(LuaEvents, StrictGlobalsNeverRaiseFromTheEnginesOwnLookUps) {
  listen(NODE_EVENT, "enter");
  lua_pushlightuserdata(L, node);
  lua_pushcclosure(L, dispatchNodeEnter, 1);
  lua_setglobal(L, "dispatchNodeEnter");
  lua_register(L, "parseConfig", parseConfig);
  // Turns a raise into text: the first word tells whether the call came back without an error, the
  // second what it answered.
  run("function outcome(f) local ok, answer = pcall(f) return tostring(ok) .. ' ' .. tostring(answer) end");
  // From here on a plain read of an unset global raises, and __onParseConfig is still unset when
  // parseConfig is first called.
  run("setmetatable(_G, {__index = function(_, key) error('undeclared ' .. key, 2) end})");

  CCArray* listeners = node->getAllScriptEventListeners();
  // Taken before the call for comparison. An error that jumped over the engine's native code would
  // skip its release and leave the count one higher.
  const unsigned int held = listeners->retainCount();
  EXPECT_EQ(eval("outcome(dispatchNodeEnter)"), "true nil");
  EXPECT_EQ(calls(), "enter");
  EXPECT_EQ(listeners->retainCount(), held);

  EXPECT_EQ(eval("outcome(parseConfig)"), "true false");
  run("rawset(_G, '__onParseConfig', function() return true end)");
  EXPECT_EQ(eval("outcome(parseConfig)"), "true true");
  // Lets later reads of unset globals give nil again.
  run("setmetatable(_G, nil)");
}

TEST_F(LuaEvents, TableViewEventsCallTheHandlerTheViewHolds) {
  auto* table = new extension::CCTableView();
  table->autorelease();
  CCArray* results = CCArray::create();
  // The data argument has no type of its own: for kTableCellSizeForIndex it points to an int, for
  // kTableCellTouched it is the cell itself.
  int index = 5;
  EXPECT_EQ(engine->executeTableViewEvent(kTableCellSizeForIndex, table, &index, results), 0) << "no handler";
  table->registerScriptHandler(handler("function(view, index) got = tolua.type(view) .. index return 40, 320 end"),
                               kTableCellSizeForIndex);
  EXPECT_EQ(engine->executeTableViewEvent(kTableCellSizeForIndex, table, &index, results), 1);
  EXPECT_EQ(eval("got"), "CCTableView5");
  ASSERT_EQ(results->count(), 2u);
  // The handler returns 40, 320 and the results are stored last first, so 320 stands at index 0
  // and 40 at index 1.
  EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(0))->getValue(), 320.0);
  EXPECT_DOUBLE_EQ(dynamic_cast<CCDouble*>(results->objectAtIndex(1))->getValue(), 40.0);

  const int cell = handler("function(view, cell) got = tolua.type(cell) return 1 end");
  table->registerScriptHandler(cell, kTableCellTouched);
  // Event 9 gets a handler as well, so the 0 it gives below comes from the event being unknown,
  // not from a missing handler.
  table->registerScriptHandler(cell, 9);
  EXPECT_EQ(engine->executeTableViewEvent(kTableCellTouched, table, node, results), 1);
  EXPECT_EQ(eval("got"), "CCTableViewCell");
  EXPECT_EQ(engine->executeTableViewEvent(9, table, nullptr, results), 0);
  EXPECT_EQ(engine->executeTableViewEvent(kTableViewScroll, table, nullptr, results), 0);
  EXPECT_EQ(engine->executeTableViewEvent(kTableCellTouched, node, node, results), 0) << "a node holds no handlers";
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEvents, RunsAndGlobalCallsLeaveTheStackEmpty) {
  EXPECT_EQ(engine->getEngineKind(), kScriptTypeLua);
  EXPECT_EQ(engine->runString("return 12"), 12);
  run("function answer() return 42 end");
  EXPECT_EQ(engine->callGlobalFunction("answer"), 42);
  EXPECT_EQ(engine->callGlobalFunction("missing"), 0);
  const int id = handler("function() return 2 end");
  const int copy = engine->duplicateHandler(id);
  EXPECT_NE(copy, id);
  // A failed copy gives -1, whereas calling a missing function gives 0, so the two cannot be
  // tested alike.
  EXPECT_EQ(engine->duplicateHandler(987654), -1);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_FALSE(engine->reportAssert("outside any call"));
  EXPECT_EQ(CCLuaEngine::existingEngine(), engine);
}

TEST_F(LuaEvents, RemovingAListenerReleasesItsHandler) {
  const int listener = listen(NODE_EVENT, "gone");
  auto* pair = static_cast<CCScriptHandlePair*>(node->getAllScriptEventListeners()->objectAtIndex(0));
  // This id names the Lua function, while the one from listen() names the entry on the node. It is
  // copied out now because the pair may be gone after the removal.
  const int id = pair->listener.id();
  ASSERT_TRUE(stack->pushHandlerFunction(id));
  // A successful push leaves the function on the stack, so it has to be dropped here.
  stack->clean();
  node->removeScriptEventListener(listener);
  EXPECT_FALSE(stack->pushHandlerFunction(id));
}

}  // namespace
}  // namespace cocos2d
