// The hand-written studio functions: Lua functions as the event listeners of
// widgets and node timelines, a layout parameter's margin as a plain table,
// and the registration of these with the armature ones.

#include "scripting/lua/bindings/extensions/studio/LuaStudioManualBindings.h"

#include <utility>

#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioListenerSupport.h"
#include "scripting/lua/delegates/LuaEventWrappers.h"

namespace cocos2d {

namespace {

using cocostudio::timeline::ActionTimeline;
using namespace lua_studio_listeners;

// One row of the widget listener functions: its Lua class and name, its key
// in the widget's listener table, the widget's registration operation and the
// kind of listener object.
template <typename WidgetClass, typename Selector, typename EventType, void (WidgetClass::*Add)(CCObject*, Selector),
          typename Listener = LuaCocoStudioEventListener>
struct WidgetListener {
  // The Lua class name is checked by tolua and the engine class by the dynamic_cast in self, so a
  // row must name the same class in both forms. Nothing is created until both have passed.
  static int add(lua_State* L, const char* luaClass, const char* name, const char* key) {
    tolua_Error tolua_err;
    if (!listenerArguments(L, luaClass, &tolua_err)) return luaRaiseArgumentError(L, name, &tolua_err);
    auto* widget = self<WidgetClass>(L);
    if (widget == nullptr) return luaRaiseInvalidSelf(L, name);
    auto* listener = new Listener();
    listener->setHandler(toluafix_store_function(L, 2, 0));
    // Owner is named because it cannot be deduced: for a check box the first argument says
    // CheckBox while the setter belongs to Widget. All listeners of a widget share this one table,
    // so each kind needs its own key; two kinds under one key would destroy each other's listener.
    keepListener<ui::Widget>(widget, widget->getListenerTable(), &ui::Widget::setListenerTable, listener, key);
    (widget->*Add)(listener, static_cast<Selector>(&LuaCocoStudioEventListener::onWidgetEvent<EventType>));
    // Leaves the table's reference as the one that keeps the listener: 1 after new, 2 once stored,
    // 1 after this.
    listener->release();
    return 0;
  }
};

// Bound on Widget, so the classes derived from it in Lua have it too. The key differs from those
// of the functions below, which lets a check box keep a touch listener beside its own event
// listener.
int widgetAddTouchEventListener(lua_State* L) {
  return WidgetListener<ui::Widget, ui::SEL_TouchEvent, ui::TouchEventType, &ui::Widget::addTouchEventListener>::add(
      L, "Widget", "addTouchEventListener", "widgetTouchEvent");
}

int checkBoxAddEventListener(lua_State* L) {
  return WidgetListener<ui::CheckBox, ui::SEL_SelectedStateEvent, ui::CheckBoxEventType,
                        &ui::CheckBox::addEventListenerCheckBox>::add(L, "CheckBox", "addEventListenerCheckBox",
                                                                      "checkBoxEventListener");
}

int sliderAddEventListener(lua_State* L) {
  return WidgetListener<ui::Slider, ui::SEL_SlidPercentChangedEvent, ui::SliderEventType,
                        &ui::Slider::addEventListenerSlider>::add(L, "Slider", "addEventListenerSlider",
                                                                  "sliderEventListener");
}

// The key only has to be the same at each call, so that a second listener replaces the first; its
// spelling matters to nothing else here.
int textFieldAddEventListener(lua_State* L) {
  return WidgetListener<ui::TextField, ui::SEL_TextFieldEvent, ui::TextFieldEventType,
                        &ui::TextField::addEventListenerTextField>::add(L, "TextField", "addEventListenerTextField",
                                                                        "textfieldEventListener");
}

// Creates a LuaScrollViewEventListener instead of the default, but the selector is still taken
// from LuaCocoStudioEventListener. Whatever class is passed as Listener therefore has to derive
// from that one.
int pageViewAddEventListener(lua_State* L) {
  return WidgetListener<ui::PageView, ui::SEL_PageViewEvent, ui::PageViewEventType,
                        &ui::PageView::addEventListenerPageView,
                        LuaScrollViewEventListener>::add(L, "PageView", "addEventListenerPageView",
                                                         "pageViewEventListener");
}

int scrollViewAddEventListener(lua_State* L) {
  return WidgetListener<ui::ScrollView, ui::SEL_ScrollViewEvent, ui::ScrollviewEventType,
                        &ui::ScrollView::addEventListenerScrollView,
                        LuaScrollViewEventListener>::add(L, "ScrollView", "addEventListenerScrollView",
                                                         "scrollViewEventListener");
}

// Unlike the scroll view and the page view it uses the default listener class. In Lua a ListView
// is also a ScrollView, and as the two keys differ, one list can hold a listener of each kind.
int listViewAddEventListener(lua_State* L) {
  return WidgetListener<ui::ListView, ui::SEL_ListViewEvent, ui::ListViewEventType,
                        &ui::ListView::addEventListenerListView>::add(L, "ListView", "addEventListenerListView",
                                                                      "listViewEventListener");
}

// A nil edge is 0; anything else as lua_tonumber reads it (0 for a text that
// is no number). lua_gettable, so that an __index metamethod answers too.
float marginEdge(lua_State* L, const char* edge) {
  // The margin table is expected at index 2 of the stack. lua_gettable replaces the key with the
  // value, and the pop below levels the stack for the next edge.
  lua_pushstring(L, edge);
  lua_gettable(L, 2);
  const float value = lua_isnil(L, -1) ? 0.0f : luaNumberTo<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return value;
}

// Sets all four edges at once: an edge missing from the table becomes 0 and does not keep its
// former value, so {left = 5} gives 5, 0, 0, 0.
int layoutParameterSetMargin(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "LayoutParameter", 0, &tolua_err) || !tolua_istable(L, 2, 0, &tolua_err) ||
      !tolua_isnoobj(L, 3, &tolua_err))
    return luaRaiseArgumentError(L, "setMargin", &tolua_err);
  auto* parameter = self<ui::LayoutParameter>(L);
  if (parameter == nullptr) return luaRaiseInvalidSelf(L, "setMargin");
  ui::Margin margin;
  // All edges are read before the parameter is touched, so an error raised by an __index
  // metamethod leaves its margin as it was.
  margin.left = marginEdge(L, "left");
  margin.top = marginEdge(L, "top");
  margin.right = marginEdge(L, "right");
  margin.bottom = marginEdge(L, "bottom");
  parameter->setMargin(margin);
  return 0;
}

// Each call returns a new table. Changing it does not change the parameter until the script passes
// it to setMargin, which reads the same four names.
int layoutParameterGetMargin(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "LayoutParameter", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err))
    return luaRaiseArgumentError(L, "getMargin", &tolua_err);
  auto* parameter = self<ui::LayoutParameter>(L);
  if (parameter == nullptr) return luaRaiseInvalidSelf(L, "getMargin");
  const ui::Margin margin = parameter->getMargin();
  lua_createtable(L, 0, 0);
  // The first pair spells out its type because the list's element type is deduced from it; the
  // bare braces after it could not supply one.
  for (const auto& [edge, value] : {std::pair<const char*, float>{"left", margin.left},
                                    {"top", margin.top},
                                    {"right", margin.right},
                                    {"bottom", margin.bottom}}) {
    lua_pushstring(L, edge);
    lua_pushnumber(L, value);
    // Consumes the name and the number, which leaves the table on top for the next edge and, at
    // the end, as the single result.
    lua_rawset(L, -3);
  }
  return 1;
}

// Follows the same steps as the widget listeners, but keeps the wrapper in the timeline's own
// table of script objects. Setting a second function destroys the first wrapper, and the callback
// is pointed at the new one right after.
int timelineSetFrameEventCallFunc(lua_State* L) {
  tolua_Error tolua_err;
  if (!listenerArguments(L, "ActionTimeline", &tolua_err))
    return luaRaiseArgumentError(L, "setFrameEventCallFunc", &tolua_err);
  auto* timeline = self<ActionTimeline>(L);
  if (timeline == nullptr) return luaRaiseInvalidSelf(L, "setFrameEventCallFunc");
  auto* wrapper = new LuaActionTimelineWrapper();
  wrapper->setHandler(toluafix_store_function(L, 2, 0));
  keepListener(timeline, timeline->getScriptObjectDict(), &ActionTimeline::setScriptObjectDict, wrapper, "frameEvent");
  timeline->setFrameEventCallFunc(wrapper, static_cast<cocostudio::timeline::SEL_FrameEventCallFunc>(
                                               &LuaActionTimelineWrapper::onFrameEvent<cocostudio::timeline::Frame>));
  wrapper->release();
  return 0;
}

int timelineClearFrameEventCallFunc(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "ActionTimeline", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err))
    return luaRaiseArgumentError(L, "clearFrameEventCallFunc", &tolua_err);
  auto* timeline = self<ActionTimeline>(L);
  if (timeline == nullptr) return luaRaiseInvalidSelf(L, "clearFrameEventCallFunc");
  // The callback goes first: the listener dies with its entry.
  timeline->clearFrameEventCallFunc();
  // The table exists only once a listener has been stored, so clearing a timeline that never had
  // one stops at this test.
  if (CCDictionary* listeners = timeline->getScriptObjectDict()) listeners->removeObjectForKey("frameEvent");
  return 0;
}

// Adds the functions to the class table only when the studio module made it.
template <typename Add>
void extendClass(lua_State* L, const char* name, Add add) {
  // tolua keeps a class's metatable in the registry under its Lua name. It has to be on top of the
  // stack while add runs, because tolua_function writes into the table there; when the name holds
  // no table, add is skipped without an error.
  lua_pushstring(L, name);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) add();
  lua_pop(L, 1);
}

}  // namespace

// Run this after the studio unit is opened: before that the class tables are missing, and every
// group below would be skipped silently. A generated function of the same name is replaced by the
// one written here.
void registerStudioManualLuaBindings(lua_State* L) {
  extendClass(L, "Widget",
              [L] { tolua_function(L, "addTouchEventListener", luaGuarded<widgetAddTouchEventListener>); });
  extendClass(L, "CheckBox",
              [L] { tolua_function(L, "addEventListenerCheckBox", luaGuarded<checkBoxAddEventListener>); });
  extendClass(L, "Slider", [L] { tolua_function(L, "addEventListenerSlider", luaGuarded<sliderAddEventListener>); });
  extendClass(L, "TextField",
              [L] { tolua_function(L, "addEventListenerTextField", luaGuarded<textFieldAddEventListener>); });
  extendClass(L, "PageView",
              [L] { tolua_function(L, "addEventListenerPageView", luaGuarded<pageViewAddEventListener>); });
  extendClass(L, "ScrollView",
              [L] { tolua_function(L, "addEventListenerScrollView", luaGuarded<scrollViewAddEventListener>); });
  extendClass(L, "ListView",
              [L] { tolua_function(L, "addEventListenerListView", luaGuarded<listViewAddEventListener>); });
  // The two belong together: getMargin produces a table of the form setMargin accepts, so a script
  // can read, change and write back a margin.
  extendClass(L, "LayoutParameter", [L] {
    tolua_function(L, "setMargin", luaGuarded<layoutParameterSetMargin>);
    tolua_function(L, "getMargin", luaGuarded<layoutParameterGetMargin>);
  });
  extendClass(L, "CCArmatureAnimation", [L] {
    tolua_function(L, "setMovementEventCallFunc", luaGuarded<animationSetMovementEventCallFunc>);
    tolua_function(L, "setFrameEventCallFunc", luaGuarded<animationSetFrameEventCallFunc>);
  });
  // One Lua name serves both forms; the function itself chooses between three paths and one by the
  // arguments it gets.
  extendClass(L, "CCArmatureDataManager",
              [L] { tolua_function(L, "addArmatureFileInfoAsync", luaGuarded<dataManagerAddArmatureFileInfoAsync>); });
  // Both work on the "frameEvent" entry of the timeline's table, so a change of that key has to be
  // made in both.
  extendClass(L, "ActionTimeline", [L] {
    tolua_function(L, "setFrameEventCallFunc", luaGuarded<timelineSetFrameEventCallFunc>);
    tolua_function(L, "clearFrameEventCallFunc", luaGuarded<timelineClearFrameEventCallFunc>);
  });
}

}  // namespace cocos2d
