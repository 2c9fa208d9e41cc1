// Lua functions as the listeners of widgets and node timelines, and margins
// as plain tables.

#include <functional>
#include <string>

#include "cocos2dx/base/CCDictionary.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/TimelineActionData.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/Timeline.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioManualBindings.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioListenerTest.h"

namespace cocos2d::testing {
namespace {

using cocostudio::timeline::ActionTimeline;
using cocostudio::timeline::EventFrame;
using cocostudio::timeline::Timeline;

// Checks Lua functions stored as listeners on widgets and timelines, and margins that cross
// between Lua and native code as tables. A listener sits under a string key in a dictionary of its
// owner, and the tests take its handler number from there to see whether the function is still
// kept. Functions made by logger note their label, the sender's type and any event number;
// heardText gives these notes and empties them, so each reading covers only what happened since
// the last. The registration test works on a bare Lua state instead of the fixture.
class StudioListenerBinding : public StudioListenerTest {
 protected:
  // The global `timeline` holds a timeline with an event frame "hit" at 0,
  // started on a node of its action tag.
  ActionTimeline* makeTimeline() {
    // The objects come from create, so the caller gets the timeline without owning it.
    EventFrame* frame = EventFrame::create();
    frame->setEvent("hit");
    Timeline* track = Timeline::create();
    // Must equal the tag in the TimelineActionData given to the node below, which is how the track
    // is matched to its node. That data has to be on the node before startWithTarget.
    track->setActionTag(1);
    track->addFrame(frame);
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(10);
    action->addTimeline(track);
    CCNode* node = CCNode::create();
    node->setUserObject(cocostudio::TimelineActionData::create(1));
    action->startWithTarget(node);
    pushGlobal("timeline", action, "ActionTimeline");
    return action;
  }
};

TEST_F(StudioListenerBinding, EachWidgetListenerHearsTheEventsOfItsWidget) {
  setTouch("touch", 0, 0);
  struct Case {
    const char* make;
    const char* listen;
    const char* act;
    const char* heard;
  };
  // Each act runs twice, first with no listener, so it must leave the widget ready to do the same
  // again. The check box is tapped two times for this: it ends as it began and gives 0 then 1
  // again. In the first case the first touch end uses up the focus and gives 2, ended; the second
  // finds none and gives 3.
  for (const auto& [make, listen, act, heard] : {
           Case{"w = Widget:create()", "w:addTouchEventListener(logger('t'))",
                "w:setFocused(true) w:onTouchEnded(touch, nil) w:onTouchEnded(touch, nil)", "t:Widget:2 t:Widget:3"},
           {"w = CheckBox:create()", "w:addEventListenerCheckBox(logger('c'))",
            "for i = 1, 2 do w:setFocused(true) w:onTouchEnded(touch, nil) end", "c:CheckBox:0 c:CheckBox:1"},
           {"w = Slider:create()", "w:addEventListenerSlider(logger('s'))", "w:onTouchMoved(touch, nil)", "s:Slider:0"},
           {"w = TextField:create()", "w:addEventListenerTextField(logger('f'))",
            "w:setAttachWithIME(true) w:update(0) w:setInsertText(true) w:update(0)", "f:TextField:0 f:TextField:2"},
           {"w = PageView:create() w:setSize(CCSize(10, 10)) w:addPage(Layout:create()) w:addPage(Layout:create())",
            "w:addEventListenerPageView(logger('p'))", "w:scrollToPage(1) w:update(1)", "p:PageView:0"},
           {"w = ScrollView:create() w:setSize(CCSize(10, 10)) w:setInnerContainerSize(CCSize(10, 40))",
            "w:addEventListenerScrollView(logger('v'))", "w:scrollToTop(0.1, false) w:update(1)",
            "v:ScrollView:4 v:ScrollView:0"},
           {"w = ListView:create() item = Button:create() w:pushBackCustomItem(item)",
            "w:addEventListenerListView(logger('l'))", "w:checkChildInfo(0, item, CCPoint(0, 0))", "l:ListView:0"},
       }) {
    run(make);
    run(act);
    // Also shows that nothing is left over from the case before, as the reading there emptied the
    // notes.
    EXPECT_EQ(eval("heardText()"), "") << "no listener yet: " << make;
    run(listen);
    run(act);
    EXPECT_EQ(eval("heardText()"), heard) << make;
  }
}

TEST_F(StudioListenerBinding, AListViewKeepsItsScrollAndItemListenersApart) {
  // A list view is a scroll view too, so it takes both kinds of listener; separate keys keep one
  // from replacing the other.
  run("list = ListView:create() item = Button:create() list:pushBackCustomItem(item)"
      " list:addEventListenerScrollView(logger('scroll')) list:addEventListenerListView(logger('item'))");
  auto* list = object<ui::Widget>("list");
  // Guards the lookups below, since an owner without listeners may have no table at all.
  ASSERT_NE(list->getListenerTable(), nullptr);
  EXPECT_NE(list->getListenerTable()->objectForKey("scrollViewEventListener"), nullptr);
  EXPECT_NE(list->getListenerTable()->objectForKey("listViewEventListener"), nullptr);
  // The states 0 and 2 come out as the item events 0 and 1.
  run("list:checkChildInfo(0, item, CCPoint(0, 0)) list:checkChildInfo(2, item, CCPoint(0, 0))");
  EXPECT_EQ(eval("heardText()"), "item:ListView:0 item:ListView:1");
  // Contents of 40 in a view of 10 leave room to scroll.
  run("list:setSize(CCSize(10, 10)) list:setInnerContainerSize(CCSize(10, 40))"
      " list:scrollToTop(0.1, false) list:update(1)");
  // The resizing can raise scroll events of its own, so the text is searched for the expected
  // event and not compared whole.
  const std::string scrolls = eval("heardText()");
  EXPECT_NE(scrolls.find("scroll:ListView:0"), std::string::npos) << scrolls;
  EXPECT_EQ(scrolls.find("item"), std::string::npos) << scrolls;
}

TEST_F(StudioListenerBinding, ANewListenerReplacesTheOldOneAndFreesItsHandler) {
  setTouch("touch", 0, 0);
  ActionTimeline* action = makeTimeline();
  run("w = Widget:create()");
  auto* widget = object<ui::Widget>("w");
  struct Case {
    const char* owner;
    const char* add;
    const char* key;
    // A function and not a pointer, because the table need not exist before the first listener is
    // added.
    std::function<CCDictionary*()> table;
    std::function<void()> act;
    const char* heard;
  };
  // The touch ends on a widget without focus, hence event 3. A timeline's listener is given just
  // the frame, so its note has no event number.
  const Case cases[] = {
      {"w", "addTouchEventListener", "widgetTouchEvent", [&] { return widget->getListenerTable(); },
       [&] { run("w:onTouchEnded(touch, nil)"); }, "second:Widget:3"},
      {"timeline", "setFrameEventCallFunc", "frameEvent", [&] { return action->getScriptObjectDict(); },
       [&] { action->gotoFrame(0); }, "second:Frame"},
  };
  for (const Case& c : cases) {
    const std::string owner = c.owner;
    run(owner + ":" + c.add + "(logger('first'))");
    ASSERT_NE(c.table(), nullptr) << c.add;
    // Taken before the replacement, since afterwards the key leads to the new handler.
    const int firstHandler = handlerOf(c.table()->objectForKey(c.key));
    ASSERT_TRUE(handlerKept(firstHandler)) << c.add;
    run(owner + ":" + c.add + "(logger('second'))");
    EXPECT_FALSE(handlerKept(firstHandler)) << c.add << ": the first listener is gone with its handler";
    // Still one entry: the second listener went in under the same key.
    EXPECT_EQ(c.table()->count(), 1u) << c.add;
    EXPECT_TRUE(handlerKept(handlerOf(c.table()->objectForKey(c.key)))) << c.add;
    c.act();
    EXPECT_EQ(eval("heardText()"), c.heard) << c.add;
  }
  // An owner that dies takes its listeners and their handlers along.
  auto* dying = new ui::Widget();
  // Made with a plain new and not autoreleased, so the test owns the one reference and the release
  // below destroys the widget at once.
  dying->init();
  pushGlobal("dying", dying, "Widget");
  run("dying:addTouchEventListener(logger('gone'))");
  const int touchHandler = handlerOf(dying->getListenerTable()->objectForKey("widgetTouchEvent"));
  ASSERT_TRUE(handlerKept(touchHandler));
  dying->release();
  EXPECT_FALSE(handlerKept(touchHandler));
  // The global outlives the widget, but it no longer leads to an object, so the call is refused as
  // having no self.
  EXPECT_EQ(errorOf("dying:addTouchEventListener(logger('late'))"),
            positioned("invalid 'self' in function 'addTouchEventListener'"));
}

TEST_F(StudioListenerBinding, AHandlerMayReplaceOrDropItsOwnListener) {
  setTouch("touch", 0, 0);
  ActionTimeline* action = makeTimeline();
  // Both functions give up their own handler while they are still running, so the call in progress
  // has to finish without it.
  run("w = Widget:create()"
      " w:addTouchEventListener(function(sender, event)"
      "   heard[#heard + 1] = 'old:' .. event w:addTouchEventListener(logger('new'))"
      " end)"
      " timeline:setFrameEventCallFunc(function(frame)"
      "   heard[#heard + 1] = 'frame' timeline:clearFrameEventCallFunc()"
      " end)");
  // The first touch end runs the old function, which puts the new one in its place; the second
  // reaches only the new one. Of the two seeks that follow, only the first is heard, as its
  // function clears itself.
  run("w:onTouchEnded(touch, nil) w:onTouchEnded(touch, nil)");
  action->gotoFrame(0);
  action->gotoFrame(0);
  EXPECT_EQ(eval("heardText()"), "old:3 new:Widget:3 frame");
}

TEST_F(StudioListenerBinding, MarginsGoInAndComeOutAsTables) {
  run("p = LinearLayoutParameter:create()");
  struct Case {
    const char* table;
    const char* margin;
  };
  // Edges are independent: a missing one or one that is not a number becomes 0 without an error,
  // and '3' counts as 3. The last table is empty itself and answers through __index, so the fields
  // are read with metamethods in force.
  for (const auto& [table, margin] : {
           Case{"{left = 1, top = 2, right = 3, bottom = 4}", "1,2,3,4"},
           {"{}", "0,0,0,0"},
           {"{left = '3'}", "3,0,0,0"},
           {"{left = 'wide', top = true, right = {}, bottom = 2.5}", "0,0,0,2.5"},
           {"setmetatable({}, {__index = function(t, edge) return edge == 'right' and 7 or nil end})", "0,0,7,0"},
       }) {
    run(std::string("p:setMargin(") + table + ")");
    EXPECT_EQ(eval("(function(m) return m.left .. ',' .. m.top .. ',' .. m.right .. ',' .. m.bottom end)"
                   "(p:getMargin())"),
              margin)
        << table;
  }
  // Each getMargin builds a new table. Writing 99 into one reaches neither the other nor the
  // parameter, whose bottom is still the 0 of the last case.
  run("a = p:getMargin() b = p:getMargin() a.bottom = 99");
  EXPECT_EQ(eval("rawequal(a, b)"), "false");
  EXPECT_EQ(eval("p:getMargin().bottom"), "0");
}

TEST_F(StudioListenerBinding, WrongArgumentsRaiseTheFunctionsErrorAndStoreNothing) {
  makeTimeline();
  // The widget in gone is deleted up front, so its global stands for an object that no longer
  // exists.
  run("w = Widget:create() p = LayoutParameter:create() f = function() end gone = Widget:new() gone:delete()");
  struct Case {
    const char* code;
    std::string error;
  };
  // Making a handler takes the next number. The second one made, after the refused calls, is
  // therefore before + 1 only if none of those calls made one.
  const int before = handler("f");
  // Besides wrong types, these cover a surplus argument, reported as one where no object was
  // expected, and a self of another class.
  for (const auto& [code, error] : {
           Case{"w:addTouchEventListener(nil)",
                positioned(argumentError("addTouchEventListener", 2, "nil", "[not function]"))},
           {"w:addTouchEventListener(f, 1)",
            positioned(argumentError("addTouchEventListener", 3, "number", "[no object]"))},
           {"Widget.addTouchEventListener(p, f)",
            positioned(argumentError("addTouchEventListener", 1, "LayoutParameter", "Widget"))},
           {"gone:addTouchEventListener(f)", positioned("invalid 'self' in function 'addTouchEventListener'")},
           {"ScrollView:create():addEventListenerScrollView('f')",
            positioned(argumentError("addEventListenerScrollView", 2, "string", "[not function]"))},
           {"p:setMargin(5)", positioned(argumentError("setMargin", 2, "number", "table"))},
           {"p:setMargin({}, {})", positioned(argumentError("setMargin", 3, "table", "[no object]"))},
           {"p:getMargin(1)", positioned(argumentError("getMargin", 2, "number", "[no object]"))},
           {"timeline:setFrameEventCallFunc(1)",
            positioned(argumentError("setFrameEventCallFunc", 2, "number", "[not function]"))},
           {"timeline:clearFrameEventCallFunc(f)",
            positioned(argumentError("clearFrameEventCallFunc", 2, "function", "[no object]"))},
       }) {
    EXPECT_EQ(errorOf(code), error) << code;
  }
  EXPECT_EQ(handler("f"), before + 1) << "a refused call stores no handler";
  // Not even an empty table is left behind: it comes with the first listener accepted.
  EXPECT_EQ(object<ui::Widget>("w")->getListenerTable(), nullptr);
}

TEST_F(StudioListenerBinding, ATimelineFrameEventPassesTheFrameAlone) {
  ActionTimeline* action = makeTimeline();
  // Taking the arguments as ... lets select count them, so an extra one would show, even a nil.
  run("timeline:setFrameEventCallFunc(function(...)"
      "  count = select('#', ...) frame = ... end)");
  action->gotoFrame(0);
  EXPECT_EQ(eval("count"), "1");
  EXPECT_EQ(eval("tolua.type(frame)"), "Frame");
  auto* frame = object<cocostudio::timeline::Frame>("frame");
  // Lua sees the base type Frame, while the native object behind it is the event frame. This check
  // makes the static_cast below valid.
  ASSERT_NE(dynamic_cast<EventFrame*>(frame), nullptr);
  EXPECT_EQ(static_cast<EventFrame*>(frame)->getEvent(), "hit");

  const int kept = handlerOf(action->getScriptObjectDict()->objectForKey("frameEvent"));
  // The second clear finds nothing to remove and must do no harm. Setting count to 0 first makes a
  // later call visible.
  run("count = 0 timeline:clearFrameEventCallFunc() timeline:clearFrameEventCallFunc()");
  action->gotoFrame(0);
  EXPECT_EQ(eval("count"), "0");
  EXPECT_FALSE(handlerKept(kept));
  // Clearing empties the dictionary but does not take it away.
  EXPECT_EQ(action->getScriptObjectDict()->count(), 0u);
}

// Only the registry entries that are tables get functions; the rest are left
// alone and leave the stack as it was.
TEST(StudioManualRegistration, ExtendsOnlyTheClassTablesThatExist) {
  // A new state has no class tables, so the registry holds just what is put there next: a table
  // for one class and a number under the name of another.
  lua_State* L = luaL_newstate();
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, "LayoutParameter");
  lua_pushnumber(L, 5);
  lua_setfield(L, LUA_REGISTRYINDEX, "Widget");
  registerStudioManualLuaBindings(L);
  // Entries that were skipped must have been popped as well.
  EXPECT_EQ(lua_gettop(L), 0);
  struct Case {
    const char* luaClass;
    const char* function;
    int type;
  };
  // The margin functions go to LayoutParameter alone; a widget's listener function must not turn
  // up there.
  for (const auto& [luaClass, function, type] : {Case{"LayoutParameter", "setMargin", LUA_TFUNCTION},
                                                 {"LayoutParameter", "getMargin", LUA_TFUNCTION},
                                                 {"LayoutParameter", "addTouchEventListener", LUA_TNIL}}) {
    lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
    lua_getfield(L, -1, function);
    EXPECT_EQ(lua_type(L, -1), type) << luaClass << "." << function;
    // Takes off both the function and the class table, so each case starts from an empty stack.
    lua_pop(L, 2);
  }
  // The number is still in place, neither replaced by a table nor changed.
  lua_getfield(L, LUA_REGISTRYINDEX, "Widget");
  EXPECT_EQ(lua_tonumber(L, -1), 5);
  // A class that was absent stays absent: registration extends tables and creates none.
  lua_getfield(L, LUA_REGISTRYINDEX, "ActionTimeline");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_close(L);
}

}  // namespace
}  // namespace cocos2d::testing
