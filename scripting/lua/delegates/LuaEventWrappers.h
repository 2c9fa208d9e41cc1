#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d {

// Callback objects that the studio bindings attach to widgets, armatures and
// timelines: each turns the native callback into a call of its Lua handler.
// A wrapper owns its handler id: it releases the stored function when it
// dies, so a replaced or dropped listener leaves nothing in the registry.
// A handler of 0 calls nothing.
//
// The on* templates have the exact parameter types of the native callback
// types (enumerations, armature, bone, frame), so a binding hands the native
// owner a member pointer of the type it calls rather than a reinterpreted one.

class LuaCocoStudioEventListener : public CCObject {
 public:
  // Autoreleased, without a handler.
  static LuaCocoStudioEventListener* create();

  void setHandler(int handler) { m_handler.reset(handler); }
  int getHandler() const { return m_handler.id(); }

  // The handler gets (sender as "CCObject", type).
  virtual void eventCallback(CCObject* sender, int type);

  template <typename EventType>
  void onWidgetEvent(CCObject* sender, EventType type) {
    eventCallback(sender, static_cast<int>(type));
  }

 private:
  ScriptHandler m_handler;
};

// The listener of a studio scroll view's, list view's or page view's events,
// under the rule of ScriptListenerRun.
class LuaScrollViewEventListener : public LuaCocoStudioEventListener {
 public:
  void eventCallback(CCObject* sender, int type) override;
};

class LuaArmatureWrapper : public CCObject {
 public:
  // Autoreleased, without a handler.
  static LuaArmatureWrapper* create();

  void setHandler(int handler) { m_handler.reset(handler); }
  int getHandler() const { return m_handler.id(); }

  // The handler gets (armature as "CCArmature", movement type, movement id).
  virtual void movementEventCallback(CCObject* armature, int movementType, const char* movementId);
  // The handler gets (bone as "CCBone", event name, origin frame, current frame).
  virtual void frameEventCallback(CCObject* bone, const char* eventName, int originFrameIndex, int currentFrameIndex);
  // The handler gets the loaded share, 0 to 1.
  virtual void asyncLoadCallback(float percent);

  template <typename Armature, typename MovementType>
  void onMovementEvent(Armature* armature, MovementType movementType, const char* movementId) {
    movementEventCallback(armature, static_cast<int>(movementType), movementId);
  }
  template <typename Bone>
  void onFrameEvent(Bone* bone, const char* eventName, int originFrameIndex, int currentFrameIndex) {
    frameEventCallback(bone, eventName, originFrameIndex, currentFrameIndex);
  }

 private:
  ScriptHandler m_handler;
};

class LuaActionTimelineWrapper : public CCObject {
 public:
  // Autoreleased, without a handler.
  static LuaActionTimelineWrapper* create();

  void setHandler(int handler) { m_handler.reset(handler); }
  int getHandler() const { return m_handler.id(); }

  // The handler gets the frame as "Frame", under the rule of
  // ScriptListenerRun; the frame's timeline action raises the event.
  virtual void frameEventCallback(CCObject* frame);

  template <typename Frame>
  void onFrameEvent(Frame* frame) {
    frameEventCallback(frame);
  }

 private:
  ScriptHandler m_handler;
};

}  // namespace cocos2d
