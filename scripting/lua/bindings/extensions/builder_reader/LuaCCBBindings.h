#pragma once

// The builder-reader unit: its registration (declared with the others of the
// opening order in LuaPendingBindings.h) and the forms its package binds that
// the engine classes lack.

#include <string>

#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {
namespace extension {
class CCBAnimationManager;
}  // namespace extension

namespace lua_ccb {

// Sets the name and gives it back, so that a script sees what was set.
std::string setDocumentControllerName(extension::CCBAnimationManager* manager, const std::string& name);

}  // namespace lua_ccb
}  // namespace cocos2d
