#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/node/CCNode.h"
#include "scripting/lua/delegates/LuaEventWrappers.h"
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
  widget.touch(2);
  EXPECT_EQ(eval("#calls"), "0") << "no handler, no call";

  listener->setHandler(handler("onWidget"));
  widget.touch(0);
  widget.touch(3);
  EXPECT_EQ(eval("table.concat(calls, ' ')"), "CCNode:0 CCNode:3");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, ArmatureWrappersPassMovementFrameAndLoadEvents) {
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
  timeline.frameEventCallback(armature.bone);
  timeline.setHandler(handler("onFrame"));
  timeline.frameEventCallback(armature.bone);
  EXPECT_EQ(eval("frames"), "1");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, TableDataSourceReadsTheHandlersResults) {
  CCNode* table = CCNode::create();
  const CCSize size = luaTableCellSizeForIndex(table, handler("function(view, index) return 40, 320 end"), 2);
  EXPECT_FLOAT_EQ(size.width, 320);
  EXPECT_FLOAT_EQ(size.height, 40);
  const CCSize bad = luaTableCellSizeForIndex(table, handler("function() return 'wide', 40 end"), 0);
  EXPECT_FLOAT_EQ(bad.width, 0);
  EXPECT_FLOAT_EQ(bad.height, 0);
  const CCSize failing = luaTableCellSizeForIndex(table, handler("function() error('no size') end"), 0);
  EXPECT_FLOAT_EQ(failing.width, 0);

  run("seenIndex = nil");
  struct Case {
    const char* returns;
    unsigned int cells;
  };
  for (auto [returns, cells] :
       {Case{"3.7", 3}, {"'3'", 0}, {"'many'", 0}, {"nil", 0}, {"-2", 0}, {"0/0", 0}, {"1e20", 4294967295u}}) {
    const int id = handler(std::string("function(view) return ") + returns + " end");
    EXPECT_EQ(luaNumberOfCellsInTableView(table, id), cells) << returns;
  }
  EXPECT_EQ(luaNumberOfCellsInTableView(nullptr, handler("function() return 3 end")), 0u);
  EXPECT_EQ(luaNumberOfCellsInTableView(table, 0), 0u);

  CCNode* cell = CCNode::create();
  cell->retain();
  run("cellFor = nil");
  stack->pushObject(cell, "CCNode");
  lua_setglobal(L, "madeCell");
  EXPECT_EQ(luaTableCellAtIndex(table, handler("function(view, index) seenIndex = index return madeCell end"), 5),
            cell);
  EXPECT_EQ(eval("seenIndex"), "5");
  EXPECT_EQ(luaTableCellAtIndex(table, handler("function() return nil end"), 0), nullptr);
  EXPECT_EQ(luaTableCellAtIndex(table, handler("function() return 7 end"), 0), nullptr);
  run("madeCell = nil");
  cell->release();
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, TableAndScrollEventsReachTheirHandlers) {
  CCNode* table = CCNode::create();
  CCNode* cell = CCNode::create();
  run("events = {}\n"
      "function onTable(view, cell) events[#events + 1] = (view and 'view' or 'none') .. (cell and '+cell' or '') end\n"
      "function onScroll(name) events[#events + 1] = 'scroll[' .. name .. ']' end");
  const int onTable = handler("onTable");
  luaTableViewEvent(table, onTable, kTableViewScroll, nullptr);
  luaTableViewEvent(table, onTable, kTableCellTouched, cell);
  luaTableViewEvent(table, onTable, kTableCellWillRecycle, nullptr);
  luaTableViewEvent(nullptr, onTable, kTableCellTouched, cell);
  luaTableViewEvent(table, 0, kTableCellTouched, cell);
  luaScrollViewEvent(table, handler("onScroll"));
  luaScrollViewEvent(nullptr, handler("onScroll"));
  EXPECT_EQ(eval("table.concat(events, ' ')"), "view view+cell scroll[]");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaDelegates, WebSocketEventsCallTheHandlerOfTheirKind) {
  run("heard = {}\n"
      "function onOpen(text) heard[#heard + 1] = 'open[' .. text .. ']' end\n"
      "function onMessage(data, length) heard[#heard + 1] = 'message[' .. data:gsub('%z', '0') .. ']' .. "
      "tostring(length) end\n"
      "function onClose(text) heard[#heard + 1] = 'close[' .. text .. ']' end\n"
      "function onError(text) heard[#heard + 1] = 'error[' .. text .. ']' end");
  LuaWebSocketHandlers socket;
  socket.onOpen();
  socket.registerScriptHandler(handler("onOpen"), kWebSocketScriptHandlerOpen);
  socket.registerScriptHandler(handler("onMessage"), kWebSocketScriptHandlerMessage);
  socket.registerScriptHandler(handler("onClose"), kWebSocketScriptHandlerClose);
  socket.registerScriptHandler(handler("onError"), kWebSocketScriptHandlerError);
  socket.onOpen();
  const char text[] = {'h', 'i', '!'};
  socket.onMessage(text, 2, false);
  const char bytes[] = {'a', '\0', 'b'};
  socket.onMessage(bytes, 3, true);
  socket.onError(0);
  socket.onError(1);
  socket.onError(7);
  socket.unregisterScriptHandler(kWebSocketScriptHandlerError);
  socket.onError(1);
  socket.onClose();
  lua_settop(L, 0);
  EXPECT_EQ(eval("table.concat(heard, ' ')"),
            "open[] message[hi]nil message[a0b]3 error[timeout] error[connection] error[unknown] close[]");
  EXPECT_EQ(socket.getScriptHandler(kWebSocketScriptHandlerError), 0);
}

}  // namespace
}  // namespace cocos2d
