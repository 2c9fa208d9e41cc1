#include "scripting/lua/engine/CCLuaEngineSceneBridge.h"

#include "cocos2dx/scene/CCNode.h"

namespace cocos2d {

CCScriptEventDispatcher* scriptListenersOf(CCNode* node) { return node; }

// The layer, menu-item, call-func and accelerometer classes are not part of
// the engine yet, so no object of these types can reach the Lua engine; the
// answers are neutral until those classes are defined here.

CCScriptEventDispatcher* scriptListenersOf(CCLayer* layer) {
  (void)layer;
  return nullptr;
}

CCScriptEventDispatcher* scriptListenersOf(CCMenuItem* item) {
  (void)item;
  return nullptr;
}

int tagOfMenuItem(CCMenuItem* item) {
  (void)item;
  return 0;
}

int scriptHandlerOf(CCCallFunc* action) {
  (void)action;
  return 0;
}

bool readAcceleration(const CCAcceleration* sample, float* x, float* y, float* z, float* timestamp) {
  (void)sample;
  *x = *y = *z = *timestamp = 0.0f;
  return false;
}

}  // namespace cocos2d
