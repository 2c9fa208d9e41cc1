#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// Callback objects that the studio bindings attach to widgets, armatures and
// timelines: each turns the native callback into a call of its Lua handler.
// The handler id stays stored in the function registry after the wrapper dies;
// the binding that stored it owns it. A handler of 0 calls nothing.

class LuaCocoStudioEventListener : public CCObject {
 public:
  // Autoreleased, without a handler.
  static LuaCocoStudioEventListener* create();

  void setHandler(int handler) { m_handler = handler; }
  int getHandler() const { return m_handler; }

  // The handler gets (sender as "CCObject", type).
  virtual void eventCallback(CCObject* sender, int type);

 private:
  int m_handler = 0;
};

class LuaArmatureWrapper : public CCObject {
 public:
  void setHandler(int handler) { m_handler = handler; }
  int getHandler() const { return m_handler; }

  // The handler gets (armature as "CCArmature", movement type, movement id).
  virtual void movementEventCallback(CCObject* armature, int movementType, const char* movementId);
  // The handler gets (bone as "CCBone", event name, origin frame, current frame).
  virtual void frameEventCallback(CCObject* bone, const char* eventName, int originFrameIndex, int currentFrameIndex);
  // The handler gets the loaded share, 0 to 1.
  virtual void asyncLoadCallback(float percent);

 private:
  int m_handler = 0;
};

class LuaActionTimelineWrapper : public CCObject {
 public:
  void setHandler(int handler) { m_handler = handler; }
  int getHandler() const { return m_handler; }

  // The handler gets the frame as "Frame".
  virtual void frameEventCallback(CCObject* frame);

 private:
  int m_handler = 0;
};

}  // namespace cocos2d
