#pragma once

// Edit-box settings whose engine parameters are enumerations: scripts pass
// plain numbers, which every value of the int-based enumerations can hold.

#include "extensions/controls/CCEditBox.h"

namespace cocos2d::lua_edit_box {

inline void setInputMode(extension::CCEditBox* self, int mode) {
  self->setInputMode(extension::EditBoxInputMode(mode));
}
inline void setInputFlag(extension::CCEditBox* self, int flag) {
  self->setInputFlag(extension::EditBoxInputFlag(flag));
}
inline void setReturnType(extension::CCEditBox* self, int type) {
  self->setReturnType(extension::KeyboardReturnType(type));
}
inline unsigned int getReturnType(extension::CCEditBox* self) { return unsigned(self->getReturnType()); }

}  // namespace cocos2d::lua_edit_box
