/*
 * Carries engine events into Lua and brings the handlers' answers back, through one process-wide
 * engine that holds one Lua stack object. The dispatch methods for nodes, layers, menu items and
 * call actions look up the listener list or handler id and pass it to the execute methods; those
 * given a handler id push the arguments and call it themselves. Events described by a table keep
 * it at stack index 1 while the listeners run in turn, and the rest push their arguments again
 * before each call. A result is always saved before the stack is cleaned.
 */
#include "scripting/lua/engine/CCLuaEngine.h"

#include <atomic>
#include <cstdio>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "extensions/controls/CCScrollView.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaEngineSceneBridge.h"
#include "scripting/lua/engine/CZHelperFunc.h"
#include "scripting/lua/engine/LuaScriptPlace.h"

namespace cocos2d {

namespace {

// Atomic: the texture loader thread asks for it through the resource reader.
std::atomic<CCLuaEngine*> instance{nullptr};

// Kinds 0 to 5 index the table, so 2 gives "ended"; -1 or 6 gives null, which
// executeMultiTouchEvent takes as its sign to reject the event. Single touches stop at 3, so
// "added" and "removed" reach scripts through the multi-touch path alone.
const char* touchKindName(int kind) {
  static const char* const names[] = {"began", "moved", "ended", "cancelled", "added", "removed"};
  return kind >= 0 && kind < 6 ? names[kind] : nullptr;
}

// A phase other than 0 or 1 is still delivered: its event says "unknown" and goes to the target
// listeners.
const char* phaseName(int phase) { return phase == 0 ? "capturing" : phase == 1 ? "targeting" : "unknown"; }

// Capture-phase listeners serve phase 0; every other phase goes to targets.
int touchListenerEvent(int phase) { return phase == 0 ? NODE_TOUCH_CAPTURE_EVENT : NODE_TOUCH_EVENT; }

// The fields serve both touch forms: a single touch event is built on top of this table, while a
// multi-touch event holds one such table per touch. A touch that moved from x 100 to x 112 gives x
// = 112 and prevX = 100, so a script gets the step by subtraction.
CCLuaScriptValueDict touchPoint(CCTouch* touch) {
  const CCPoint location = touch->getLocation();
  const CCPoint previous = touch->getPreviousLocation();
  CCLuaScriptValueDict point;
  point["x"] = CCLuaScriptValue::floatValue(location.x);
  point["y"] = CCLuaScriptValue::floatValue(location.y);
  point["prevX"] = CCLuaScriptValue::floatValue(previous.x);
  point["prevY"] = CCLuaScriptValue::floatValue(previous.y);
  return point;
}

}  // namespace

// Builds the engine on the first call and returns the same one until it is destroyed.
CCLuaEngine* CCLuaEngine::defaultEngine() {
  if (instance == nullptr) {
    // Set first: opening the modules may already ask for the engine.
    auto* engine = new CCLuaEngine();
    // From here until m_stack is set below, callers can get an engine that has no stack yet;
    // forgetObject and releaseHandler allow for that by testing m_stack.
    instance = engine;
    CCLuaStack* stack = CCLuaStack::create();
    // Paired with the release in the destructor, so the stack lives as long as the engine.
    stack->retain();
    engine->m_stack = stack;
    // Property lists, images and XML files are read through the cipher too.
    CCFileUtils::setResourceDataReader(CZHelperFunc::loadFileData);
  }
  return instance;
}

// Unlike defaultEngine, this never creates an engine: it answers null before the first
// defaultEngine call and again after the engine is destroyed.
CCLuaEngine* CCLuaEngine::existingEngine() { return instance; }

// m_stack is cleared before the release, so a forgetObject or releaseHandler call that comes back
// while the stack is being torn down finds null and does nothing. The instance stays registered
// until the stack has been released, and only the registered engine takes the resource reader
// away.
CCLuaEngine::~CCLuaEngine() {
  CCLuaStack* stack = m_stack;
  m_stack = nullptr;
  if (stack != nullptr) stack->release();
  if (instance == this) {
    CCFileUtils::setResourceDataReader(nullptr);
    instance = nullptr;
  }
}

int CCLuaEngine::getEngineKind() { return kScriptTypeLua; }

void CCLuaEngine::forgetObject(CCObject* object) {
  if (m_stack != nullptr) m_stack->removeScriptObject(object);
}

void CCLuaEngine::releaseHandler(int handler) {
  if (m_stack != nullptr) m_stack->removeScriptHandler(handler);
}

// The new id is kept in a local because the stack is cleaned before returning.
int CCLuaEngine::duplicateHandler(int handler) {
  const int duplicate = m_stack->duplicateScriptHandler(handler);
  m_stack->clean();
  return duplicate;
}

const void* CCLuaEngine::listenerOf(int handler) {
  // Not the function's address: the rule remembers a listener past its
  // function's collection, and the next closure may be made at that address.
  return handler > 0 ? m_stack->keyOfHandlerFunction(handler) : nullptr;
}

std::string CCLuaEngine::scriptCallPlace() { return luaRunningLine(m_stack->getLuaState()); }

std::string CCLuaEngine::whereListenerIs(const void* listener) { return m_stack->whereHandlerFunctionIs(listener); }

bool CCLuaEngine::nestedCallsNearTheLimit() { return m_stack->nestedCallsNearTheLimit(); }

int CCLuaEngine::runString(const char* code) {
  const int result = m_stack->executeString(code);
  m_stack->clean();
  return result;
}

int CCLuaEngine::runFile(const char* path) {
  const int result = m_stack->executeScriptFile(path);
  m_stack->clean();
  return result;
}

// Calls the function with no arguments and returns its integer result.
int CCLuaEngine::callGlobalFunction(const char* functionName) {
  const int result = m_stack->executeGlobalFunction(functionName, 0);
  m_stack->clean();
  return result;
}

// Expects the event table at stack index 1 with nothing above it. Each handler is given a copy as
// its one argument, and cutting the stack back to 1 drops whatever the call left while keeping the
// event for the next listener. The handlers' results are ignored, so a caller that needs them,
// such as executeSingleTouchEvent, has to run its own loop.
void CCLuaEngine::callListeners(CCScriptEventDispatcher* node, int event) {
  CCScriptListenerWalk walk(node);
  while (CCScriptHandlePair* pair = walk.next(event)) {
    m_stack->pushCopy(1);
    m_stack->executeHandler(pair->listener.id(), 1);
    m_stack->setTop(1);
  }
}

// The kind indexes the names, so 2 arrives in Lua as an event whose name is
// "enterTransitionFinish". A null node or a kind outside 0 to 4 returns before the stack is
// touched.
int CCLuaEngine::executeNodeEvent(CCScriptEventDispatcher* node, int kind) {
  static const char* const names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
  if (node == nullptr || kind < 0 || kind > 4) return 0;
  // Emptied first so that the table pushed next lands at index 1, where callListeners looks for
  // it.
  m_stack->clean();
  CCLuaScriptValueDict event;
  event["name"] = CCLuaScriptValue::stringValue(names[kind]);
  m_stack->pushScriptValueDict(event);
  callListeners(node, NODE_EVENT);
  m_stack->clean();
  return 0;
}

int CCLuaEngine::executeEnterFrameEvent(CCScriptEventDispatcher* node, float dt) {
  CCScriptListenerWalk walk(node);
  while (CCScriptHandlePair* pair = walk.next(NODE_ENTER_FRAME_EVENT)) {
    // Pushed inside the loop because the clean after each call leaves nothing to reuse. Listeners
    // get the bare number, with no event table.
    m_stack->pushFloat(dt);
    m_stack->executeHandler(pair->listener.id(), 1);
    m_stack->clean();
  }
  return 0;
}

// Each listener is called with the tag first and the item second; both are pushed again for every
// listener, since the stack is cleaned between calls.
int CCLuaEngine::executeMenuItemEvent(CCScriptEventDispatcher* item, int tag) {
  CCScriptListenerWalk walk(item);
  while (CCScriptHandlePair* pair = walk.next(MENU_ITEM_CLICKED_EVENT)) {
    m_stack->pushInt(tag);
    m_stack->pushObject(item, "CCMenuItem");
    m_stack->executeHandler(pair->listener.id(), 2);
    m_stack->clean();
  }
  return 0;
}

// Returns false when any listener that counts declines with 0, though the remaining listeners are
// still called. In the capturing phase 0 for "began" or "moved" counts; in the targeting phase
// only 0 for "began" does. "ended" and "cancelled" can't be declined, and a node without listeners
// for the phase answers true. If two targets answer 1 and 0 to "began", the result is false, and a
// later "moved" reaches just the first.
bool CCLuaEngine::executeSingleTouchEvent(CCScriptEventDispatcher* node, int kind, CCTouch* touch, int phase) {
  m_stack->clean();
  if (kind < 0 || kind > 3 || node == nullptr || touch == nullptr) return false;

  CCLuaScriptValueDict event = touchPoint(touch);
  event["name"] = CCLuaScriptValue::stringValue(touchKindName(kind));
  event["mode"] = CCLuaScriptValue::intValue(1);
  event["phase"] = CCLuaScriptValue::stringValue(phaseName(phase));
  m_stack->pushScriptValueDict(event);

  const bool began = kind == 0;
  bool accepted = true;
  CCScriptListenerWalk walk(node);
  while (CCScriptHandlePair* pair = walk.next(touchListenerEvent(phase))) {
    // The flag stays in the listener's entry between events: "began" switches every listener it
    // reaches back on, including one that declined an earlier touch, and the later kinds skip
    // those still off.
    if (began)
      pair->enabled = true;
    else if (!pair->enabled)
      continue;
    m_stack->pushCopy(1);
    const int result = m_stack->executeHandler(pair->listener.id(), 1);
    // Keeps the event table at index 1 for the next listener.
    m_stack->setTop(1);
    if (result != 0) continue;
    if (phase == 0 && (kind == 0 || kind == 1)) accepted = false;
    if (phase == 1 && began) {
      accepted = false;
      // A target that declines began gets nothing more of this touch.
      pair->enabled = false;
      // Asked before the next listener runs, because it concerns the last call. It separates a
      // handler that returned nothing, which earns a message, from one that declined on purpose.
      if (m_stack->lastCallAnsweredNothing()) sayBeganTookNoTouch(node, pair->listener.id());
    }
  }
  m_stack->clean();
  return accepted;
}

// The handler's place goes into the message in brackets, which are left out when no place is
// known.
void CCLuaEngine::sayBeganTookNoTouch(CCScriptEventDispatcher* node, int listener) {
  ccSayOnce(node, "touch began answered nothing", [&] {
    const std::string written = m_stack->placeOfHandler(listener);
    return ccNameOf(node) + ": its touch listener" + (written.empty() ? "" : " (" + written + ")") +
           " answered nothing to \"began\", which takes no touch: it hears no \"moved\" or \"ended\" of that touch "
           "(return true from \"began\" to hear them; said once per node)";
  });
}

// Sends all touches in one event, with mode 0 where a single touch has mode 1. True means that the
// event was valid and was sent, not that a listener accepted it. A null or empty set still calls
// the listeners, with an empty points table.
bool CCLuaEngine::executeMultiTouchEvent(CCScriptEventDispatcher* node, int kind, CCSet* touches, int phase) {
  m_stack->clean();
  const char* name = touchKindName(kind);
  if (name == nullptr || node == nullptr) return false;

  CCLuaScriptValueDict points;
  if (touches != nullptr) {
    for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
      auto* touch = dynamic_cast<CCTouch*>(*it);
      if (touch == nullptr) continue;
      // Points are keyed by the id as decimal text: touch 3 is found at points["3"], and its own
      // id field is "3" as well. Sixteen characters are enough for any 32-bit id, as "-2147483648"
      // takes 12 with its terminator.
      char id[16];
      std::snprintf(id, sizeof id, "%d", touch->getID());
      CCLuaScriptValueDict point = touchPoint(touch);
      point["id"] = CCLuaScriptValue::stringValue(id);
      points[id] = CCLuaScriptValue::dictValue(point);
    }
  }
  CCLuaScriptValueDict event;
  event["name"] = CCLuaScriptValue::stringValue(name);
  event["mode"] = CCLuaScriptValue::intValue(0);
  event["phase"] = CCLuaScriptValue::stringValue(phaseName(phase));
  event["points"] = CCLuaScriptValue::dictValue(points);
  m_stack->pushScriptValueDict(event);
  callListeners(node, touchListenerEvent(phase));
  m_stack->clean();
  return true;
}

// Keys other than back and menu return before the stack is touched, so scripts hear nothing of
// them.
int CCLuaEngine::executeKeypadEvent(CCScriptEventDispatcher* layer, int key) {
  if (key != kCCScriptKeyBack && key != kCCScriptKeyMenu) return 0;
  m_stack->clean();
  CCLuaScriptValueDict event;
  event["name"] = CCLuaScriptValue::stringValue("clicked");
  event["key"] = CCLuaScriptValue::stringValue(key == kCCScriptKeyBack ? "back" : "menu");
  m_stack->pushScriptValueDict(event);
  callListeners(layer, KEYPAD_EVENT);
  m_stack->clean();
  return 0;
}

int CCLuaEngine::executeAccelerometerEvent(CCScriptEventDispatcher* layer, float x, float y, float z, float timestamp) {
  m_stack->clean();
  CCLuaScriptValueDict event;
  event["name"] = CCLuaScriptValue::stringValue("changed");
  event["x"] = CCLuaScriptValue::floatValue(x);
  event["y"] = CCLuaScriptValue::floatValue(y);
  event["z"] = CCLuaScriptValue::floatValue(z);
  event["timestamp"] = CCLuaScriptValue::floatValue(timestamp);
  m_stack->pushScriptValueDict(event);
  callListeners(layer, ACCELERATE_EVENT);
  m_stack->clean();
  return 0;
}

// A handler of 0 means there is none. With a null target the function is called with no arguments
// at all.
int CCLuaEngine::executeCallFuncEvent(int handler, CCObject* target) {
  if (handler == 0) return 0;
  int result;
  if (target != nullptr) {
    m_stack->pushObject(target, "CCNode");
    result = m_stack->executeHandler(handler, 1);
  } else {
    result = m_stack->executeHandler(handler, 0);
  }
  m_stack->clean();
  return result;
}

namespace {

// The view's handler of the kind, the view pushed as its first argument; 0,
// with nothing pushed, for another object or no handler.
int pushViewForHandler(CCLuaStack* stack, CCObject* view, int kind) {
  auto* scrollView = dynamic_cast<extension::CCScrollView*>(view);
  const int handler = scrollView != nullptr ? scrollView->getScriptHandler(kind) : 0;
  if (handler != 0) stack->pushObject(view, "CCTableView");
  return handler;
}

}  // namespace

// Splits the kinds in two. Those that ask the script for a size or a count go to askTableView,
// which appends the answers to the results array; the others only notify. What value points to
// depends on the kind: an int index for the size kinds, a CCObject for the cell kinds, and it is
// unused for scroll, zoom and the cell count. The casts check nothing, so the caller must pass the
// matching type.
int CCLuaEngine::executeTableViewEvent(int kind, CCObject* view, void* value, CCArray* results) {
  switch (kind) {
    case kTableCellSizeForIndex:
    case kTableCellSizeAtIndex:
      if (value == nullptr || results == nullptr) return 0;
      return askTableView(kind, view, *static_cast<int*>(value), CCLuaStack::appendResults, results);
    case kNumberOfCellsInTableView:
      if (results == nullptr) return 0;
      return askTableView(kind, view, 0, CCLuaStack::appendResults, results);
    default:
      break;
  }
  const int handler = pushViewForHandler(m_stack, view, kind);
  // Nothing was pushed in this case, so there is nothing to clean.
  if (handler == 0) return 0;
  int result = 0;
  switch (kind) {
    case kTableViewScroll:
    case kTableViewZoom:
      result = m_stack->executeHandler(handler, 1);
      break;
    case kTableCellTouched:
    case kTableCellHighLight:
    case kTableCellUnhighLight:
    case kTableCellWillRecycle:
      m_stack->pushObject(static_cast<CCObject*>(value), "CCTableViewCell");
      result = m_stack->executeHandler(handler, 2);
      break;
    // For a kind not listed the handler isn't called; the clean below drops the view already
    // pushed and the result is 0.
    default:
      break;
  }
  m_stack->clean();
  return result;
}

// The argument counts include the view that pushViewForHandler pushed: 2 is the view and the
// index, 1 the view alone. kTableCellSizeForIndex asks for two results and the other kinds for
// one; the reader passes them on to data. The index isn't used for the cell count, so that caller
// gives 0.
int CCLuaEngine::askTableView(int kind, CCObject* view, int index, CCLuaStack::ResultReader read, void* data) {
  const int handler = pushViewForHandler(m_stack, view, kind);
  if (handler == 0) return 0;
  int result = 0;
  switch (kind) {
    case kTableCellSizeForIndex:
      m_stack->pushInt(index);
      result = m_stack->executeHandlerReadingResults(handler, 2, 2, read, data, "the kTableCellSizeForIndex function");
      break;
    case kTableCellSizeAtIndex:
      m_stack->pushInt(index);
      result = m_stack->executeHandlerReadingResults(handler, 2, 1, read, data, "the kTableCellSizeAtIndex function");
      break;
    case kNumberOfCellsInTableView:
      result =
          m_stack->executeHandlerReadingResults(handler, 1, 1, read, data, "the kNumberOfCellsInTableView function");
      break;
    default:
      break;
  }
  m_stack->clean();
  return result;
}

int CCLuaEngine::dispatchNodeEvent(CCNode* node, int kind) { return executeNodeEvent(scriptListenersOf(node), kind); }

int CCLuaEngine::dispatchEnterFrame(CCNode* node, float dt) {
  return executeEnterFrameEvent(scriptListenersOf(node), dt);
}

// The tag is read from the item at the moment of the click.
int CCLuaEngine::dispatchMenuItemEvent(CCMenuItem* item) {
  return executeMenuItemEvent(scriptListenersOf(item), tagOfMenuItem(item));
}

// The handler gets the notification's name and then the object. An id of 0 or less means that no
// script observes this name, and nothing is pushed.
int CCLuaEngine::dispatchNotification(CCNotificationCenter* center, const char* name, CCObject* object) {
  if (center == nullptr) return 0;
  const int handler = center->getObserverHandlerByName(name);
  if (handler <= 0) return 0;
  m_stack->pushString(name);
  m_stack->pushObject(object, "CCObject");
  const int result = m_stack->executeHandler(handler, 2);
  m_stack->clean();
  return result;
}

int CCLuaEngine::dispatchCallFuncAction(CCCallFunc* action, CCNode* target) {
  // The target arrives as its listener base: the same object, pushed by its dynamic class.
  return executeCallFuncEvent(scriptHandlerOf(action), scriptListenersOf(target));
}

// Calls the one handler given with the elapsed time, without going through a node's listener list.
int CCLuaEngine::dispatchSchedule(int handler, float dt, CCNode* node) {
  (void)node;
  if (handler == 0) return 0;
  m_stack->pushFloat(dt);
  const int result = m_stack->executeHandler(handler, 1);
  m_stack->clean();
  return result;
}

// 1 means that the event was sent, whatever the listeners answered; dispatchNodeTouch, in
// contrast, reports whether a listener declined.
int CCLuaEngine::dispatchNodeTouches(CCNode* node, int event, CCSet* touches, int phase) {
  return executeMultiTouchEvent(scriptListenersOf(node), event, touches, phase) ? 1 : 0;
}

int CCLuaEngine::dispatchNodeTouch(CCNode* node, int event, CCTouch* touch, int phase) {
  return executeSingleTouchEvent(scriptListenersOf(node), event, touch, phase) ? 1 : 0;
}

int CCLuaEngine::dispatchKeypadEvent(CCLayer* layer, int keyCode) {
  return executeKeypadEvent(scriptListenersOf(layer), keyCode);
}

int CCLuaEngine::dispatchAccelerometerEvent(CCLayer* layer, CCAcceleration* sample) {
  float x, y, z, timestamp;
  // When the sample can't be read the four values are unset, so the event is dropped before they
  // are used.
  if (!readAcceleration(sample, &x, &y, &z, &timestamp)) return 0;
  return executeAccelerometerEvent(scriptListenersOf(layer), x, y, z, timestamp);
}

// The event name is the first argument and the source the second. Without a source only the name
// is passed, so a Lua function that declares a second parameter sees nil there.
int CCLuaEngine::dispatchEvent(int handler, const char* eventName, CCObject* source, const char* sourceClassName) {
  m_stack->pushString(eventName);
  int result;
  if (source != nullptr) {
    m_stack->pushObject(source, sourceClassName != nullptr ? sourceClassName : "CCObject");
    result = m_stack->executeHandler(handler, 2);
  } else {
    result = m_stack->executeHandler(handler, 1);
  }
  m_stack->clean();
  return result;
}

// Calls the handler with the array's elements as separate arguments, in array order. An empty
// array still calls it, with none; a null array doesn't.
int CCLuaEngine::dispatchEventWithArgs(int handler, CCArray* args) {
  if (args == nullptr) return 0;
  const unsigned int count = args->count();
  for (unsigned int i = 0; i < count; ++i) {
    CCObject* arg = args->objectAtIndex(i);
    // Boxed values arrive as plain Lua values and everything else as an object. Each element has
    // to push exactly one value, because the array's count is given as the number of arguments. A
    // CCDouble is narrowed to float on the way, so 16777217 reaches the script as 16777216.
    if (auto* integer = dynamic_cast<CCInteger*>(arg))
      m_stack->pushInt(integer->getValue());
    else if (auto* text = dynamic_cast<CCString*>(arg))
      m_stack->pushString(text->getCString());
    else if (auto* number = dynamic_cast<CCDouble*>(arg))
      m_stack->pushFloat(static_cast<float>(number->getValue()));
    else if (auto* single = dynamic_cast<CCFloat*>(arg))
      m_stack->pushFloat(single->getValue());
    else if (auto* flag = dynamic_cast<CCBool*>(arg))
      m_stack->pushBoolean(flag->getValue());
    else
      m_stack->pushObject(arg, "CCObject");
  }
  const int result = m_stack->executeHandler(handler, static_cast<int>(count));
  m_stack->clean();
  return result;
}

bool CCLuaEngine::reportAssert(const char* message) {
  const bool raised = m_stack->raiseScriptAssert(message);
  m_stack->clean();
  return raised;
}

// Hands the text to the script's global __onParseConfig and returns true when that answers
// nonzero. Without such a function it returns false.
bool CCLuaEngine::parseConfigText(int configType, const char* text) {
  lua_State* L = m_stack->getLuaState();
  luaEngineCall(L, 0, 1, [](lua_State* state) { pushRawGlobal(state, "__onParseConfig"); });
  if (!lua_isfunction(L, -1)) {
    // Removes only the value that the lookup left, so the stack is as it was on entry.
    lua_pop(L, 1);
    return false;
  }
  // The arguments go on top of the function found above, in the order type and then text, as a Lua
  // call needs the function below its arguments.
  m_stack->pushInt(configType);
  m_stack->pushString(text);
  const bool accepted = m_stack->executeFunction(2) != 0;
  m_stack->clean();
  return accepted;
}

void CCLuaEngine::addSearchPath(const char* path) { m_stack->addSearchPath(path); }

void CCLuaEngine::addLoader(lua_CFunction func) { m_stack->addLoader(func); }

}  // namespace cocos2d
