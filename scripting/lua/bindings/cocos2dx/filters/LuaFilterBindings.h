#pragma once

// The sprite-filter unit: its open function (declared with the others of the
// opening order in LuaPendingBindings.h) and the forms its package binds that
// the filters lack.

#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {

class CCDropShadowFilter;
class CCMaskFilter;

// Registers the unit's types and classes; returns 1.
int registerFilterLuaBindings(lua_State* L);

namespace lua_filters {

// The number scripts may pass is ignored: the shadow takes no parameters.
CCDropShadowFilter* createDropShadowFilter(float ignored);
void setDropShadowParameter(CCDropShadowFilter* filter, float ignored);
// A mask filter without a name; it masks nothing until setParameter names one.
CCMaskFilter* createMaskFilter();

}  // namespace lua_filters
}  // namespace cocos2d
