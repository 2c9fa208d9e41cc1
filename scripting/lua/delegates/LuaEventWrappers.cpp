#include "scripting/lua/delegates/LuaEventWrappers.h"

#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

namespace {

CCLuaStack* engineStack() { return CCLuaEngine::defaultEngine()->getLuaStack(); }

void callAndClean(CCLuaStack* stack, int handler, int numArgs) {
  stack->executeHandler(handler, numArgs);
  stack->clean();
}

}  // namespace

LuaCocoStudioEventListener* LuaCocoStudioEventListener::create() {
  auto* listener = new LuaCocoStudioEventListener();
  listener->autorelease();
  return listener;
}

void LuaCocoStudioEventListener::eventCallback(CCObject* sender, int type) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(sender, "CCObject");
  stack->pushInt(type);
  callAndClean(stack, m_handler, 2);
}

void LuaArmatureWrapper::movementEventCallback(CCObject* armature, int movementType, const char* movementId) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(armature, "CCArmature");
  stack->pushInt(movementType);
  stack->pushString(movementId);
  callAndClean(stack, m_handler, 3);
}

void LuaArmatureWrapper::frameEventCallback(CCObject* bone, const char* eventName, int originFrameIndex,
                                            int currentFrameIndex) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(bone, "CCBone");
  stack->pushString(eventName);
  stack->pushInt(originFrameIndex);
  stack->pushInt(currentFrameIndex);
  callAndClean(stack, m_handler, 4);
}

void LuaArmatureWrapper::asyncLoadCallback(float percent) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushFloat(percent);
  callAndClean(stack, m_handler, 1);
}

void LuaActionTimelineWrapper::frameEventCallback(CCObject* frame) {
  if (m_handler == 0) return;
  CCLuaStack* stack = engineStack();
  stack->pushObject(frame, "Frame");
  callAndClean(stack, m_handler, 1);
}

}  // namespace cocos2d
