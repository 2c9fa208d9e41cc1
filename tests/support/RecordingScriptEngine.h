#pragma once

// A script engine for tests: it records every call the engine code makes into
// scripts and answers with neutral values, or with what the test's reply hook
// says. Install it with ScopedRecordingScriptEngine.

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/script/CCScriptSupport.h"

struct RecordedScriptCall {
  std::string operation;  // the protocol operation's name, e.g. "dispatchNodeEvent"
  // The first object argument: the object, node, menu item, centre, action or layer.
  const void* subject = nullptr;
  // The second object argument: the posted object, target node, touch set, touch,
  // acceleration sample, event source or argument array.
  const void* argument = nullptr;
  int handler = 0;        // handler ids (releaseHandler, dispatchSchedule, dispatchEvent ...)
  int number = 0;         // the node event kind, touch event, key code or configuration type
  int phase = 0;          // touch phase
  float dt = 0.0f;        // time steps
  std::string text;       // notification/event name, code, path, function name or message
  bool hasText = false;   // false when the text argument was null
  std::string className;  // dispatchEvent's source class name, "" when null
};

class RecordingScriptEngine : public cocos2d::CCScriptEngineProtocol {
 public:
  using Reply = std::function<int(const RecordedScriptCall&)>;

  std::vector<RecordedScriptCall> calls;

  // Runs after each call is recorded (also from inside nested calls) and
  // answers its result; the void operations ignore the answer.
  Reply reply;

  // Set to true by the destructor, so tests can see who destroyed the engine.
  bool* destroyed = nullptr;

  // What duplicateHandler answers next when there is no reply hook.
  int nextDuplicateHandler = 100000;

  // What scriptCallPlace answers: the script's place the test pretends runs.
  std::string place;

  ~RecordingScriptEngine() override {
    if (destroyed != nullptr) *destroyed = true;
  }

  std::vector<RecordedScriptCall> callsOf(const std::string& operation) const {
    std::vector<RecordedScriptCall> matching;
    for (const RecordedScriptCall& call : calls) {
      if (call.operation == operation) matching.push_back(call);
    }
    return matching;
  }

  size_t countOf(const std::string& operation) const { return callsOf(operation).size(); }

  // Handler ids passed to releaseHandler, in call order.
  std::vector<int> releasedHandlers() const {
    std::vector<int> handlers;
    for (const RecordedScriptCall& call : callsOf("releaseHandler")) handlers.push_back(call.handler);
    return handlers;
  }

  int getEngineKind() override { return record(named("getEngineKind"), cocos2d::kScriptTypeNone); }

  void forgetObject(cocos2d::CCObject* object) override {
    RecordedScriptCall call = named("forgetObject");
    call.subject = object;
    record(call, 0);
  }

  void releaseHandler(int handler) override {
    RecordedScriptCall call = named("releaseHandler");
    call.handler = handler;
    record(call, 0);
  }

  int duplicateHandler(int handler) override {
    RecordedScriptCall call = named("duplicateHandler");
    call.handler = handler;
    return record(call, handler == 0 ? -1 : nextDuplicateHandler++);
  }

  std::string scriptCallPlace() override { return place; }

  // Not recorded: it only tells listeners apart. Each id is its own function.
  const void* listenerOf(int handler) override {
    return handler == 0 ? nullptr : reinterpret_cast<const void*>(static_cast<intptr_t>(handler));
  }

  int runString(const char* code) override { return record(withText(named("runString"), code), 0); }
  int runFile(const char* path) override { return record(withText(named("runFile"), path), 0); }
  int callGlobalFunction(const char* name) override { return record(withText(named("callGlobalFunction"), name), 0); }

  int dispatchNodeEvent(cocos2d::CCNode* node, int kind) override {
    RecordedScriptCall call = named("dispatchNodeEvent");
    call.subject = node;
    call.number = kind;
    return record(call, 0);
  }

  int dispatchEnterFrame(cocos2d::CCNode* node, float dt) override {
    RecordedScriptCall call = named("dispatchEnterFrame");
    call.subject = node;
    call.dt = dt;
    return record(call, 0);
  }

  int dispatchMenuItemEvent(cocos2d::CCMenuItem* item) override {
    RecordedScriptCall call = named("dispatchMenuItemEvent");
    call.subject = item;
    return record(call, 0);
  }

  int dispatchNotification(cocos2d::CCNotificationCenter* center, const char* name,
                           cocos2d::CCObject* object) override {
    RecordedScriptCall call = withText(named("dispatchNotification"), name);
    call.subject = center;
    call.argument = object;
    return record(call, 0);
  }

  int dispatchCallFuncAction(cocos2d::CCCallFunc* action, cocos2d::CCNode* target) override {
    RecordedScriptCall call = named("dispatchCallFuncAction");
    call.subject = action;
    call.argument = target;
    return record(call, 0);
  }

  int dispatchSchedule(int handler, float dt, cocos2d::CCNode* node) override {
    RecordedScriptCall call = named("dispatchSchedule");
    call.handler = handler;
    call.dt = dt;
    call.subject = node;
    return record(call, 0);
  }

  int dispatchNodeTouches(cocos2d::CCNode* node, int event, cocos2d::CCSet* touches, int phase) override {
    RecordedScriptCall call = named("dispatchNodeTouches");
    call.subject = node;
    call.number = event;
    call.argument = touches;
    call.phase = phase;
    return record(call, 1);
  }

  int dispatchNodeTouch(cocos2d::CCNode* node, int event, cocos2d::CCTouch* touch, int phase) override {
    RecordedScriptCall call = named("dispatchNodeTouch");
    call.subject = node;
    call.number = event;
    call.argument = touch;
    call.phase = phase;
    return record(call, 1);
  }

  int dispatchKeypadEvent(cocos2d::CCLayer* layer, int keyCode) override {
    RecordedScriptCall call = named("dispatchKeypadEvent");
    call.subject = layer;
    call.number = keyCode;
    return record(call, 0);
  }

  int dispatchAccelerometerEvent(cocos2d::CCLayer* layer, cocos2d::CCAcceleration* sample) override {
    RecordedScriptCall call = named("dispatchAccelerometerEvent");
    call.subject = layer;
    call.argument = sample;
    return record(call, 0);
  }

  int dispatchEvent(int handler, const char* eventName, cocos2d::CCObject* source,
                    const char* sourceClassName) override {
    RecordedScriptCall call = withText(named("dispatchEvent"), eventName);
    call.handler = handler;
    call.argument = source;
    if (sourceClassName != nullptr) call.className = sourceClassName;
    return record(call, 0);
  }

  int dispatchEventWithArgs(int handler, cocos2d::CCArray* args) override {
    RecordedScriptCall call = named("dispatchEventWithArgs");
    call.handler = handler;
    call.argument = args;
    return record(call, 0);
  }

  bool reportAssert(const char* message) override { return record(withText(named("reportAssert"), message), 0) != 0; }

  bool parseConfigText(int configType, const char* text) override {
    RecordedScriptCall call = withText(named("parseConfigText"), text);
    call.number = configType;
    return record(call, 0) != 0;
  }

 private:
  static RecordedScriptCall named(const char* operation) {
    RecordedScriptCall call;
    call.operation = operation;
    return call;
  }

  static RecordedScriptCall withText(RecordedScriptCall call, const char* text) {
    call.hasText = text != nullptr;
    if (text != nullptr) call.text = text;
    return call;
  }

  int record(const RecordedScriptCall& call, int neutral) {
    calls.push_back(call);
    // The hook gets its own copy: it may make calls that grow `calls`.
    return reply ? reply(RecordedScriptCall(call)) : neutral;
  }
};

// Installs a fresh RecordingScriptEngine in the holder for the scope's life;
// the holder destroys it when the scope uninstalls it.
class ScopedRecordingScriptEngine {
 public:
  ScopedRecordingScriptEngine() : engine_(new RecordingScriptEngine()) {
    cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(engine_);
  }
  ~ScopedRecordingScriptEngine() { cocos2d::CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr); }
  ScopedRecordingScriptEngine(const ScopedRecordingScriptEngine&) = delete;
  ScopedRecordingScriptEngine& operator=(const ScopedRecordingScriptEngine&) = delete;

  RecordingScriptEngine* operator->() const { return engine_; }
  RecordingScriptEngine& operator*() const { return *engine_; }
  RecordingScriptEngine* get() const { return engine_; }

 private:
  RecordingScriptEngine* engine_;
};
