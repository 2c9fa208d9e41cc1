/*
 * Checks the bridges that turn native callbacks into calls of Lua functions: widget and armature
 * listeners, table and scroll view delegates, and web socket events. The tests register Lua
 * functions, raise the events from C++ and read back, as text through eval, what the functions
 * noted in Lua globals. Events raised with no function registered must pass silently. Each test
 * ends by finding the Lua stack empty, so a bridge that leaves a value behind fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/node/CCNode.h"
#include "scripting/lua/delegates/LuaEventWrappers.h"
#include "scripting/lua/delegates/LuaScrollViewDelegates.h"
#include "scripting/lua/delegates/LuaViewDelegateCalls.h"
#include "scripting/lua/delegates/LuaWebSocketHandlers.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using LuaDelegates = testing::LuaHostTest;

// Stand-ins for the controls that raise these callbacks: each keeps a target
// and calls it the way its control does.
struct WidgetEmitter {
  LuaCocoStudioEventListener* listener = nullptr;
  CCNode* self = CCNode::create();
  void touch(int type) {
    if (listener != nullptr) listener->eventCallback(self, type);
  }
};

// Unlike the widget emitter, this one does not check its target: wrapper must be set before any of
// its methods is called.
struct ArmatureEmitter {
  LuaArmatureWrapper* wrapper = nullptr;
  CCNode* armature = CCNode::create();
  CCNode* bone = CCNode::create();
  void finishMovement() { wrapper->movementEventCallback(armature, 1, "walk"); }
  void hitFrame() { wrapper->frameEventCallback(bone, "step", 4, 6); }
  void load(float percent) { wrapper->asyncLoadCallback(percent); }
};

TEST_F(LuaDelegates, WidgetListenersCallTheirHandlerWithSenderAndType) {
  run("calls = {} function onWidget(sender, kind) calls[#calls + 1] = tolua.type(sender) .. ':' .. kind end");
  LuaCocoStudioEventListener* listener = LuaCocoStudioEventListener::create();
  WidgetEmitter widget;
  widget.listener = listener;
  // This 2 must not turn up later: the list compared below holds only the touches made after
  // setHandler.
  widget.touch(2);
  EXPECT_EQ(eval("#calls"), "0") << "no handler, no call";

  listener->setHandler(handler("onWidget"));
  widget.touch(0);
  widget.touch(3);
  EXPECT_EQ(eval("table.concat(calls, ' ')"), "CCNode:0 CCNode:3");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, ArmatureWrappersPassMovementFrameAndLoadEvents) {
  // select('#', ...) counts nil arguments too, so the number of parts shows how many values the
  // wrapper passed. Objects are noted as 'object' because their printed form holds an address that
  // changes between runs.
  run("calls = {}\n"
      "function onArmature(...) local parts = {} for i = 1, select('#', ...) do\n"
      "  local v = select(i, ...) parts[i] = type(v) == 'userdata' and 'object' or tostring(v) end\n"
      "  calls[#calls + 1] = table.concat(parts, ',') end");
  LuaArmatureWrapper wrapper;
  ArmatureEmitter armature;
  armature.wrapper = &wrapper;
  armature.finishMovement();
  EXPECT_EQ(eval("#calls"), "0");
  wrapper.setHandler(handler("onArmature"));
  armature.finishMovement();
  armature.hitFrame();
  armature.load(0.5f);
  EXPECT_EQ(eval("table.concat(calls, ' ')"), "object,1,walk object,step,4,6 0.5");

  run("frames = 0 function onFrame(frame) if frame then frames = frames + 1 end end");
  LuaActionTimelineWrapper timeline;
  // Raised before setHandler, so it adds nothing: frames ends at 1, not 2.
  timeline.frameEventCallback(armature.bone);
  timeline.setHandler(handler("onFrame"));
  timeline.frameEventCallback(armature.bone);
  EXPECT_EQ(eval("frames"), "1");
  EXPECT_EQ(lua_gettop(L), 0);
}

// A table view that holds the handlers; it never needs its containers here.
extension::CCTableView* handlerHolder() {
  // autorelease hands the reference made by new to the pool, so no test releases the table.
  auto* table = new extension::CCTableView();
  table->autorelease();
  return table;
}

TEST_F(LuaDelegates, TableDataSourceReadsTheHandlersResults) {
  extension::CCTableView* table = handlerHolder();
  LUA_TableViewDataSource source;
  // The handler answers the height first, then the width: 40, 320 becomes a size 320 wide and 40
  // high.
  table->registerScriptHandler(handler("function(view, index) return 40, 320 end"), kTableCellSizeForIndex);
  const CCSize size = source.tableCellSizeForIndex(table, 2);
  EXPECT_FLOAT_EQ(size.width, 320);
  EXPECT_FLOAT_EQ(size.height, 40);
  // One result that is not a number voids the whole size: the second result, 40, is a valid width,
  // yet both sides come back 0.
  table->registerScriptHandler(handler("function() return 'wide', 40 end"), kTableCellSizeForIndex);
  const CCSize bad = source.tableCellSizeForIndex(table, 0);
  EXPECT_FLOAT_EQ(bad.width, 0);
  EXPECT_FLOAT_EQ(bad.height, 0);
  table->registerScriptHandler(handler("function() error('no size') end"), kTableCellSizeForIndex);
  EXPECT_FLOAT_EQ(source.tableCellSizeForIndex(table, 0).width, 0);
  EXPECT_TRUE(source.defaultCellSize(table).equals(CCSize(0, 0)));

  run("seenIndex = nil");
  struct Case {
    const char* returns;
    unsigned int cells;
  };
  EXPECT_EQ(source.numberOfCellsInTableView(table), 0u) << "no handler";
  // Fractions are cut off, so 3.7 gives 3. A string gives 0 even where Lua itself would convert
  // it, as with '3'. A negative number, a NaN and 1e20 do not fit an unsigned int, and converting
  // them directly is undefined in C++, so they must give 0 as well. 2^24 fits and passes whole.
  for (auto [returns, cells] : {Case{"3.7", 3},
                                {"'3'", 0},
                                {"'many'", 0},
                                {"nil", 0},
                                {"-2", 0},
                                {"0/0", 0},
                                {"1e20", 0},
                                {"2^24", 16777216u}}) {
    table->registerScriptHandler(handler(std::string("function(view) return ") + returns + " end"),
                                 kNumberOfCellsInTableView);
    EXPECT_EQ(source.numberOfCellsInTableView(table), cells) << returns;
  }
  EXPECT_EQ(luaNumberOfCellsInTableView(CCNode::create()), 0u) << "no scroll view, no handler";

  extension::CCTableViewCell* cell = extension::CCTableViewCell::create();
  // The extra reference keeps the cell alive while the Lua global names it. At the end the global
  // is cleared first and the reference given back after.
  cell->retain();
  stack->pushObject(cell, "CCTableViewCell");
  lua_setglobal(L, "madeCell");
  table->registerScriptHandler(handler("function(view, index) seenIndex = index return madeCell end"),
                               kTableCellSizeAtIndex);
  EXPECT_EQ(source.tableCellForIndex(table, 5), cell);
  EXPECT_EQ(eval("seenIndex"), "5");
  // The table view needs a cell for every index below the count: anything
  // else gives an empty cell of its own.
  for (const char* returns : {"CCNode:create()", "7", "nil"}) {
    // The results tried are an object of the wrong class, a value that is no object, and nil.
    table->registerScriptHandler(handler(std::string("function() return ") + returns + " end"), kTableCellSizeAtIndex);
    extension::CCTableViewCell* standIn = source.tableCellForIndex(table, 0);
    ASSERT_NE(standIn, nullptr) << returns;
    EXPECT_NE(standIn, cell) << returns;
    EXPECT_EQ(standIn->getChildrenCount(), 0u) << returns;
  }
  run("madeCell = nil");
  cell->release();
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, TableAndScrollEventsReachTheirHandlers) {
  extension::CCTableView* table = handlerHolder();
  extension::CCTableViewCell* cell = extension::CCTableViewCell::create();
  run("events = {}\n"
      "function onTable(view, cell) events[#events + 1] = (view and 'view' or 'none') .. (cell and '+cell' or '') end\n"
      "function onScroll(name) events[#events + 1] = 'scroll[' .. name .. ']' end");
  LUA_TableViewDelegate delegate;
  delegate.scrollViewDidScroll(table);
  delegate.tableCellTouched(table, cell);
  EXPECT_EQ(eval("#events"), "0") << "no handlers, no calls";
  const int onTable = handler("onTable");
  table->registerScriptHandler(onTable, kTableViewScroll);
  table->registerScriptHandler(onTable, kTableCellTouched);
  table->registerScriptHandler(onTable, kTableCellWillRecycle);
  delegate.scrollViewDidScroll(table);
  delegate.scrollViewDidZoom(table);
  delegate.tableCellTouched(table, cell);
  delegate.tableCellHighLight(table, cell);
  // A handler is registered for this kind, yet the call leaves no entry: an event about a cell is
  // dropped when the cell is null.
  luaTableViewEvent(table, kTableCellWillRecycle, nullptr);

  auto* view = new extension::CCScrollView();
  view->autorelease();
  LuaScrollViewDelegate scrolls;
  view->registerScriptHandler(handler("onScroll"), extension::CCScrollView::kScrollViewZoom);
  scrolls.scrollViewDidScroll(view);
  scrolls.scrollViewDidZoom(view);
  luaScrollViewEvent(nullptr, extension::CCScrollView::kScrollViewZoom);
  // Of the calls above only three leave an entry: the table's scroll ("view"), its touch
  // ("view+cell") and the scroll view's zoom ("scroll[]"). The others had no handler for their
  // kind, a null cell or a null view.
  EXPECT_EQ(eval("table.concat(events, ' ')"), "view view+cell scroll[]");
  EXPECT_EQ(lua_gettop(L), 0);
}

// Each event calls the listener of its kind, found in the socket's userdata;
// once the socket is collected, none. The socket's URL never connects, so only the
// calls made here reach the listeners.
TEST_F(LuaDelegates, WebSocketEventsCallTheListenerOfTheirKind) {
  // gsub turns a NUL byte into a visible 0, and tostring shows a length that was not passed as
  // nil.
  run("heard = {}\n"
      "ws = WebSocket:create('ws://127.0.0.1:0/')\n"
      "function onOpen(text) heard[#heard + 1] = 'open[' .. text .. ']' end\n"
      "function onMessage(data, length) heard[#heard + 1] = 'message[' .. data:gsub('%z', '0') .. ']' .. "
      "tostring(length) end\n"
      "function onClose(text) heard[#heard + 1] = 'close[' .. text .. ']' end\n"
      "function onError(text) heard[#heard + 1] = 'error[' .. text .. ']' end");
  // Popping the userdata does not free the socket: the global ws still refers to it, until the
  // script clears that global below.
  lua_getglobal(L, "ws");
  LuaWebSocketHandlers socket(L, tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  socket.onOpen();
  run("ws:registerScriptHandler(onOpen, kWebSocketScriptHandlerOpen)\n"
      "ws:registerScriptHandler(onMessage, kWebSocketScriptHandlerMessage)\n"
      "ws:registerScriptHandler(onClose, kWebSocketScriptHandlerClose)\n"
      "ws:registerScriptHandler(onError, kWebSocketScriptHandlerError)");
  socket.onOpen();
  // The array has no terminator and the length given is 2, so the '!' shows up if the bridge reads
  // past the length.
  const char text[] = {'h', 'i', '!'};
  socket.onMessage(text, 2, false);
  const char bytes[] = {'a', '\0', 'b'};
  // A binary message keeps its NUL byte and brings its length along: it is heard as message[a0b]3,
  // while the text message has nil there.
  socket.onMessage(bytes, 3, true);
  socket.onError(0);
  socket.onError(1);
  // Codes 0 and 1 have names of their own; 7 stands for the codes without one and is heard as
  // "unknown".
  socket.onError(7);
  run("ws:unregisterScriptHandler(kWebSocketScriptHandlerError)");
  socket.onError(1);
  socket.onClose();
  EXPECT_EQ(eval("table.concat(heard, ' ')"),
            "open[] message[hi]nil message[a0b]3 error[timeout] error[connection] error[unknown] close[]");
  // A peer table a script gives the socket holds none of its listeners.
  run("tolua.setpeer(ws, {})");
  socket.onOpen();
  EXPECT_EQ(eval("#heard"), "7") << "a listener outlived the socket's peer table";
  // Registering again works with the new peer table, so the next open is the eighth entry.
  run("ws:registerScriptHandler(onOpen, kWebSocketScriptHandlerOpen)");
  socket.onOpen();
  // Lua runs a userdata's finalizer in one collection and frees its memory in a later one, hence
  // two calls.
  run("ws = nil collectgarbage() collectgarbage()");
  socket.onOpen();
  EXPECT_EQ(eval("#heard"), "8") << "a socket collected calls no listener";
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
}  // namespace cocos2d
