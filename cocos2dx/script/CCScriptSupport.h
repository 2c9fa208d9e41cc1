#pragma once

#include <string>
#include <thread>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d {

class CCSet;
class CCNode;
class CCLayer;
class CCMenuItem;
class CCCallFunc;
class CCTouch;
class CCNotificationCenter;
struct CCAcceleration;

// What getEngineKind answers.
enum ccScriptType {
  kScriptTypeNone = 0,
  kScriptTypeLua = 1,
};

// Kinds of script event listeners (CCScriptHandlePair::event).
enum {
  NODE_EVENT = 0,
  NODE_ENTER_FRAME_EVENT = 1,
  NODE_TOUCH_EVENT = 2,
  NODE_TOUCH_CAPTURE_EVENT = 3,
  MENU_ITEM_CLICKED_EVENT = 4,
  ACCELERATE_EVENT = 5,
  KEYPAD_EVENT = 6,
};

// Lifecycle kinds of dispatchNodeEvent.
enum {
  kCCNodeOnEnter = 0,
  kCCNodeOnExit = 1,
  kCCNodeOnEnterTransitionDidFinish = 2,
  kCCNodeOnExitTransitionDidStart = 3,
  kCCNodeOnCleanup = 4,
};

// Key codes of dispatchKeypadEvent.
enum {
  kCCScriptKeyBack = 1,
  kCCScriptKeyMenu = 2,
};

// Every call from engine code into scripts passes through this interface.
// Script functions that native code keeps are named by handler ids: positive
// integers under which the host stores the function; 0 means "no handler".
// Native code holds each id in a ScriptHandler, which releases it.
class CCScriptEngineProtocol {
 public:
  virtual ~CCScriptEngineProtocol() {}

  virtual int getEngineKind() = 0;

  // The object is being destroyed: the script side drops its handle.
  virtual void forgetObject(CCObject* object) = 0;
  virtual void releaseHandler(int handler) = 0;
  // Answers -1 when the id names no function.
  virtual int duplicateHandler(int handler) = 0;
  // What names the function a handler id names for the whole run: the same
  // for every id of one script function, and another for each other
  // function, closures of one piece of source among them and one made after
  // it was collected, at its address or elsewhere; null when the id names
  // none. With the object it listens to, it is a listener of
  // ScriptListenerRun.
  virtual const void* listenerOf(int handler) = 0;
  // Where the function a listenerOf key names was written, for the log
  // ("main.lua:12"); empty when the engine cannot tell.
  virtual std::string whereListenerIs(const void* /*listener*/) { return std::string(); }
  // Whether the script calls running now nest near the limit the script
  // language sets them, with room left for a few listener calls.
  virtual bool nestedCallsNearTheLimit() { return false; }

  // 0 on success.
  virtual int runString(const char* code) = 0;
  virtual int runFile(const char* path) = 0;
  virtual int callGlobalFunction(const char* functionName) = 0;

  virtual int dispatchNodeEvent(CCNode* node, int kind) = 0;
  virtual int dispatchEnterFrame(CCNode* node, float dt) = 0;
  virtual int dispatchMenuItemEvent(CCMenuItem* item) = 0;
  // object may be null.
  virtual int dispatchNotification(CCNotificationCenter* center, const char* name, CCObject* object) = 0;
  // target is null for CCCallFunc, the action's target for CCCallFuncN.
  virtual int dispatchCallFuncAction(CCCallFunc* action, CCNode* target) = 0;
  // node is null from the engine's own timers.
  virtual int dispatchSchedule(int handler, float dt, CCNode* node) = 0;
  // event 0-5, phase 0 capturing / 1 targeting; 1, or 0 when a listener declined.
  virtual int dispatchNodeTouches(CCNode* node, int event, CCSet* touches, int phase) = 0;
  // event 0-3, phase 0 capturing / 1 targeting; 1, or 0 when a listener declined.
  virtual int dispatchNodeTouch(CCNode* node, int event, CCTouch* touch, int phase) = 0;
  virtual int dispatchKeypadEvent(CCLayer* layer, int keyCode) = 0;
  virtual int dispatchAccelerometerEvent(CCLayer* layer, CCAcceleration* sample) = 0;
  // source and sourceClassName may be null.
  virtual int dispatchEvent(int handler, const char* eventName, CCObject* source, const char* sourceClassName) = 0;
  virtual int dispatchEventWithArgs(int handler, CCArray* args) = 0;

  virtual bool reportAssert(const char* message) = 0;
  // Whether the script accepted the text.
  virtual bool parseConfigText(int configType, const char* text) = 0;

  // Where the script's call that runs now was made, "source:line" of the
  // innermost script function running; "" when none runs.
  virtual std::string scriptCallPlace() { return std::string(); }
};

// Holds the one installed script engine of the process.
class CCScriptEngineHolder {
 public:
  // Made on first call, with no engine; never freed.
  static CCScriptEngineHolder* sharedManager();

  // The installed engine or null; a shortcut for sharedManager()->getScriptEngine().
  static CCScriptEngineProtocol* installedEngine();

  CCScriptEngineProtocol* getScriptEngine() const { return m_pScriptEngine; }

  // The installed engine's scriptCallPlace, asked only on the thread that
  // installed it (scripts run there alone); "" elsewhere and without one.
  std::string scriptCallPlace() const;

  // Destroys the installed engine, then installs the given one (null
  // uninstalls). Installing the engine already installed keeps it.
  void setScriptEngine(CCScriptEngineProtocol* engine);

 private:
  CCScriptEngineHolder() = default;
  CCScriptEngineHolder(const CCScriptEngineHolder&) = delete;
  CCScriptEngineHolder& operator=(const CCScriptEngineHolder&) = delete;

  CCScriptEngineProtocol* m_pScriptEngine = nullptr;
  std::thread::id m_engineThread;
};

// One script listener attached to an object. The Lua engine reads these
// records directly when it dispatches node, menu, touch, keypad and
// accelerometer events.
class CCScriptHandlePair : public CCObject {
 public:
  int listenerId;
  int event;               // NODE_EVENT ... KEYPAD_EVENT
  ScriptHandler listener;  // released as the listener is removed
  int tag;
  // The touch dispatch keeps per-gesture acceptance here.
  bool enabled = true;
  // Goes from false to true once and never back; the record then leaves its
  // list once no walk reads the list.
  bool removed = false;

  CCScriptHandlePair(int listenerId, int event, int listener, int tag)
      : listenerId(listenerId), event(event), listener(listener), tag(tag) {}
  // Its listener id may name another listener from then on.
  ~CCScriptHandlePair() override;

  static CCScriptHandlePair* create(int listenerId, int event, int listener, int tag);
};

// The CCScriptHandlePair records of one object in the order they were
// added. A removed record stays, marked, while a CCScriptListenerWalk reads
// the list, so a walk's places hold, and leaves as the last walk ends: the
// list holds the live records and those removed during the walks in progress.
class CCScriptListenerList : public CCArray {
 private:
  friend class CCScriptEventDispatcher;
  friend class CCScriptListenerWalk;

  void beginWalk() { ++m_nWalks; }
  void endWalk();
  void dropRemovedRecords();

  unsigned int m_nWalks = 0;
  unsigned int m_nRemovedWaiting = 0;
};

// Keeps the script listeners attached to one object; CCNode derives from it.
class CCScriptEventDispatcher : public CCObject {
 public:
  CCScriptEventDispatcher() = default;
  // Releases the handlers of the listeners still active.
  ~CCScriptEventDispatcher() override;

  // Answers the new listener id, taken from a process-wide counter (first 1):
  // a positive int that no other record alive has, past INT_MAX counted
  // again from 1.
  int addScriptEventListener(int event, int listener, int tag = 0);
  void removeScriptEventListener(int listenerId);
  void removeScriptEventListenersByEvent(int event);
  void removeScriptEventListenersByTag(int tag);
  void removeAllScriptEventListeners();

  // Whether a listener of the event is added and not removed.
  bool hasScriptEventListener(int event) const;

  // For tests: the next listener id is the first free one after last.
  static void startListenerIdsAfter(int last);

  // The CCScriptHandlePair records in the order they were added, those
  // removed during the walks in progress included; null until the first
  // listener is added.
  CCScriptListenerList* getAllScriptEventListeners() const { return scriptEventListeners; }

 protected:
  CCScriptListenerList* scriptEventListeners = nullptr;

 private:
  template <typename Predicate>
  void removeListenersWhere(Predicate matches, bool firstOnly);
};

// Visits the live listeners of one event that an object had as the walk
// began, from the last added to the first: one removed meanwhile is passed
// over, one added meanwhile is not visited. It holds the records though a
// listener may destroy the object.
class CCScriptListenerWalk {
 public:
  explicit CCScriptListenerWalk(CCScriptEventDispatcher* object);
  ~CCScriptListenerWalk();
  CCScriptListenerWalk(const CCScriptListenerWalk&) = delete;
  CCScriptListenerWalk& operator=(const CCScriptListenerWalk&) = delete;

  // The next live listener of the event, or null.
  CCScriptHandlePair* next(int event);

 private:
  CCScriptListenerList* m_pListeners;
  unsigned int m_nIndex = 0;
};

// A script function kept by the engine under an entry id; it owns the
// handler, which goes with it.
class CCScriptListenerHandle : public CCObject {
 public:
  int getHandler() const { return handler.id(); }
  int getEntryId() const { return entryId; }

 protected:
  CCScriptListenerHandle(int handler, int entryId) : handler(handler), entryId(entryId) {}

  ScriptHandler handler;
  int entryId;
};

}  // namespace cocos2d
