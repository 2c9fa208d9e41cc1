#pragma once

#include "cocos2dx/script/CCScriptSupport.h"
#include "scripting/lua/engine/CCLuaStack.h"

namespace cocos2d {

class CCScriptEventDispatcher;

// Table-view script events, the constants of the Lua class CCTableView.
enum {
  kTableViewScroll = 0,
  kTableViewZoom = 1,
  kTableCellTouched = 2,
  kTableCellHighLight = 3,
  kTableCellUnhighLight = 4,
  kTableCellWillRecycle = 5,
  kTableCellSizeForIndex = 6,
  kTableCellSizeAtIndex = 7,
  kNumberOfCellsInTableView = 8,
};

// The script engine: turns every engine-to-script call into pushes and
// protected calls on its Lua stack. Handlers of an object's listeners are
// called from the last added to the first; removed listeners are skipped.
// Handler errors reach the scripts' "__G__TRACKBACK__" and count as 0.
class CCLuaEngine : public CCScriptEngineProtocol {
 public:
  // Created on the first call, with a stack that opens the whole environment.
  static CCLuaEngine* defaultEngine();
  // The instance when it exists; never creates it, so any thread may ask.
  static CCLuaEngine* existingEngine();

  ~CCLuaEngine() override;

  CCLuaStack* getLuaStack() const { return m_stack; }

  int getEngineKind() override;
  void forgetObject(CCObject* object) override;
  void releaseHandler(int handler) override;
  int duplicateHandler(int handler) override;
  const void* listenerOf(int handler) override;
  std::string whereListenerIs(const void* listener) override;
  bool nestedCallsNearTheLimit() override;
  int runString(const char* code) override;
  int runFile(const char* path) override;
  int callGlobalFunction(const char* functionName) override;

  int dispatchNodeEvent(CCNode* node, int kind) override;
  int dispatchEnterFrame(CCNode* node, float dt) override;
  int dispatchMenuItemEvent(CCMenuItem* item) override;
  int dispatchNotification(CCNotificationCenter* center, const char* name, CCObject* object) override;
  int dispatchCallFuncAction(CCCallFunc* action, CCNode* target) override;
  int dispatchSchedule(int handler, float dt, CCNode* node) override;
  int dispatchNodeTouches(CCNode* node, int event, CCSet* touches, int phase) override;
  int dispatchNodeTouch(CCNode* node, int event, CCTouch* touch, int phase) override;
  int dispatchKeypadEvent(CCLayer* layer, int keyCode) override;
  int dispatchAccelerometerEvent(CCLayer* layer, CCAcceleration* sample) override;
  int dispatchEvent(int handler, const char* eventName, CCObject* source, const char* sourceClassName) override;
  int dispatchEventWithArgs(int handler, CCArray* args) override;
  bool reportAssert(const char* message) override;
  bool parseConfigText(int configType, const char* text) override;
  std::string scriptCallPlace() override;

  void addSearchPath(const char* path);
  void addLoader(lua_CFunction func);

  // The Lua side of the node events, on the object's listener records.
  // { name = "enter" | "exit" | "enterTransitionFinish" | "exitTransitionStart" | "cleanup" }
  int executeNodeEvent(CCScriptEventDispatcher* node, int kind);
  int executeEnterFrameEvent(CCScriptEventDispatcher* node, float dt);
  // Handlers get (tag, item as "CCMenuItem").
  int executeMenuItemEvent(CCScriptEventDispatcher* item, int tag);
  // Kinds 0 began, 1 moved, 2 ended, 3 cancelled. False when a capture
  // handler declined began/moved or a target handler declined began; a
  // declined target listener gets no later phase of that touch.
  bool executeSingleTouchEvent(CCScriptEventDispatcher* node, int kind, CCTouch* touch, int phase);
  // Kinds 0-3 and 4 added, 5 removed; always true for known kinds.
  bool executeMultiTouchEvent(CCScriptEventDispatcher* node, int kind, CCSet* touches, int phase);
  // Key 1 back, 2 menu.
  int executeKeypadEvent(CCScriptEventDispatcher* layer, int key);
  int executeAccelerometerEvent(CCScriptEventDispatcher* layer, float x, float y, float z, float timestamp);
  // Handler gets the target as "CCNode", or nothing when target is null.
  int executeCallFuncEvent(int handler, CCObject* target);
  // Calls the handler that the scroll view holds for the kind (nothing for
  // another object or no handler). view is pushed as "CCTableView"; value is
  // the cell (kinds 2-5) or an int index (kinds 6, 7). Kinds 6-8 append the
  // handler's results to results.
  int executeTableViewEvent(int kind, CCObject* view, void* value, CCArray* results);
  // Kinds 6-8 as above, with the index for kinds 6 and 7; read is handed the
  // handler's results where it left them (CCLuaStack::executeHandlerReadingResults).
  int askTableView(int kind, CCObject* view, int index, CCLuaStack::ResultReader read, void* data);

 private:
  CCLuaEngine() = default;

  // A one-by-one touch listener whose "began" answered nothing, said once per node.
  void sayBeganTookNoTouch(CCScriptEventDispatcher* node, int listener);
  // Calls each live listener of the event with a copy of the value at stack
  // position 1.
  void callListeners(CCScriptEventDispatcher* node, int event);

  CCLuaStack* m_stack = nullptr;
};

}  // namespace cocos2d
