#pragma once

// Label operations whose Lua form the engine does not offer as such. Each is
// named after its Lua function, which the self error names.

#include <memory>

#include "cocos2dx/label/CCLabelTTF.h"

namespace cocos2d::lua_labels {

// The engine hands out a definition for the caller to delete; Lua gets a copy
// it collects, so nothing is left behind.
inline ccFontDefinition getTextDefinition(CCLabelTTF* self) {
  std::unique_ptr<ccFontDefinition> definition(self->getTextDefinition());
  return definition ? *definition : ccFontDefinition();
}

}  // namespace cocos2d::lua_labels
