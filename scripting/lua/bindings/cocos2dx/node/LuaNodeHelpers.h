#pragma once

// A node's components from Lua: a component the node does not take is said,
// once per cause, where the engine answers false without a word (its own
// readers add components they made and say what they could not add
// themselves).

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaSaidOnce.h"

namespace cocos2d::lua_node {

inline bool addComponent(CCNode* self, CCComponent* component, lua_State* L) {
  if (component == nullptr) return false;  // the binding said so before the call
  if (self->getComponent(component->getName()) != nullptr) {
    if (luaFirstTimeSaid(L, std::string("addComponent ") + component->getName()))
      ccSayMistake(
          ccFormat("CCNode:addComponent: %s holds a component named %s already; this one is not added (a node "
                   "holds one component of a name)",
                   ccNameOf(self).c_str(), ccQuoted(component->getName()).c_str()));
    return false;
  }
  return self->addComponent(component);
}

}  // namespace cocos2d::lua_node
