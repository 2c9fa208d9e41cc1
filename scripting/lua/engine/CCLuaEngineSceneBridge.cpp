/*
 * Converts scene-graph pointers to their listener-record base and reads plain values out of scene
 * objects, with the complete class definitions that both need.
 */
#include "scripting/lua/engine/CCLuaEngineSceneBridge.h"

#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// A null node stays null through the upcast, so callers must check the result.
CCScriptEventDispatcher* scriptListenersOf(CCNode* node) { return node; }

CCScriptEventDispatcher* scriptListenersOf(CCLayer* layer) { return layer; }

bool readAcceleration(const CCAcceleration* sample, float* x, float* y, float* z, float* timestamp) {
  // Without a sample the outputs keep their old values.
  if (sample == nullptr) return false;
  *x = static_cast<float>(sample->x);
  *y = static_cast<float>(sample->y);
  *z = static_cast<float>(sample->z);
  *timestamp = static_cast<float>(sample->timestamp);
  return true;
}

int scriptHandlerOf(CCCallFunc* action) { return action != nullptr ? action->getScriptHandler() : 0; }

CCScriptEventDispatcher* scriptListenersOf(CCMenuItem* item) { return item; }

// A null item gives 0, the same as an item tagged 0.
int tagOfMenuItem(CCMenuItem* item) { return item != nullptr ? item->getTag() : 0; }

}  // namespace cocos2d
