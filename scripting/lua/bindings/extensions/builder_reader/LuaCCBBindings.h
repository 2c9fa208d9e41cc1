#pragma once

// The builder-reader unit: its registration (declared with the others of the
// opening order in LuaPendingBindings.h) and the forms its package binds that
// the engine classes lack.

#include <string>

#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {
class CCNode;
class CCObject;

namespace extension {
class CCBAnimationManager;
}  // namespace extension

namespace lua_ccb {

// Sets the name and gives it back, so that a script sees what was set.
std::string setDocumentControllerName(extension::CCBAnimationManager* manager, const std::string& name);

// The manager's operations over the texts that scripts give.
void setBaseValue(extension::CCBAnimationManager* manager, CCObject* value, CCNode* node,
                  const std::string& propertyName);
void runAnimationsForSequenceNamedTweenDuration(extension::CCBAnimationManager* manager, const std::string& name,
                                                float tweenDuration);
void runAnimationsForSequenceNamed(extension::CCBAnimationManager* manager, const std::string& name);

}  // namespace lua_ccb
}  // namespace cocos2d
