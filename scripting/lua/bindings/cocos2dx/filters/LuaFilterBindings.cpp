// The sprite-filter unit: its declared types, the registrations generated
// from filters.pkg, and getFilter, whose result is pushed as a "CCFilter".

#include "scripting/lua/bindings/cocos2dx/filters/LuaFilterBindings.h"

#include <cstdio>
#include <typeinfo>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/filters/CCBlurFilters.h"
#include "cocos2dx/filters/CCColorFilters.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/CCMaskFilter.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

TOLUA_API int tolua_cocos2dx_filters_filters_open(lua_State* tolua_S);

namespace cocos2d {

namespace lua_filters {

CCDropShadowFilter* createDropShadowFilter(float) { return CCDropShadowFilter::create(); }

void setDropShadowParameter(CCDropShadowFilter* filter, float) { filter->setParameter(); }

CCMaskFilter* createMaskFilter() { return CCMaskFilter::create(nullptr); }

}  // namespace lua_filters

namespace {

void declareTypes(lua_State* L) {
  const LuaBindingType types[] = {
      {"CCHBlurFilter", typeid(CCHBlurFilter).name()},
      {"CCTexture2D", typeid(CCTexture2D).name()},
      {"CCString", typeid(CCString).name()},
      {"CCSharpenFilter", typeid(CCSharpenFilter).name()},
      {"CCContrastFilter", typeid(CCContrastFilter).name()},
      {"CCMotionBlurFilter", typeid(CCMotionBlurFilter).name()},
      {"CCFilteredSprite", typeid(CCFilteredSprite).name()},
      {"CCBrightnessFilter", typeid(CCBrightnessFilter).name()},
      {"CCObject", typeid(CCObject).name()},
      {"CCDropShadowFilter", typeid(CCDropShadowFilter).name()},
      {"CCFilteredSpriteWithOne", typeid(CCFilteredSpriteWithOne).name()},
      {"CCRGBFilter", typeid(CCRGBFilter).name()},
      {"CCZoomBlurFilter", typeid(CCZoomBlurFilter).name()},
      {"CCVBlurFilter", typeid(CCVBlurFilter).name()},
      {"CCArray", typeid(CCArray).name()},
      {"CCMaskFilter", typeid(CCMaskFilter).name()},
      {"CCExposureFilter", typeid(CCExposureFilter).name()},
      {"CCSaturationFilter", typeid(CCSaturationFilter).name()},
      {"CCGrayFilter", typeid(CCGrayFilter).name()},
      {"CCBlurBaseFilter", typeid(CCBlurBaseFilter).name()},
      {"CCFilteredSpriteWithMulti", typeid(CCFilteredSpriteWithMulti).name()},
      {"CCGammaFilter", typeid(CCGammaFilter).name()},
      {"CCHueFilter", typeid(CCHueFilter).name()},
      {"CCGaussianVBlurFilter", typeid(CCGaussianVBlurFilter).name()},
      {"CCGaussianHBlurFilter", typeid(CCGaussianHBlurFilter).name()},
      {"CCSprite", typeid(CCSprite).name()},
      {"CCFilter", typeid(CCFilter).name()},
      {"CCSingleFloatParamFilter", typeid(CCSingleFloatParamFilter).name()},
      {"CCRect", typeid(CCRect).name()},
      {"CCHazeFilter", typeid(CCHazeFilter).name()},
      {"CCSpriteFrame", typeid(CCSpriteFrame).name()},
  };
  luaRegisterBindingTypes(L, types, std::size(types));
}

// tolua_error jumps: nothing with a destructor may be alive here.
int raise(lua_State* L, const char* format, tolua_Error* error) {
  char text[96];
  std::snprintf(text, sizeof text, format, "getFilter");
  tolua_error(L, text, error);
  return 0;
}

// (index = 0): the index as an unsigned integer, negatives giving 0. The
// filter comes back as a "CCFilter", or as the userdata it already has; it
// is tracked like every engine object, so a userdata outliving its filter
// raises the self error instead of reaching freed memory.
int filteredSpriteGetFilter(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCFilteredSprite", 0, &tolua_err) || !tolua_isnumber(L, 2, 1, &tolua_err) ||
      !tolua_isnoobj(L, 3, &tolua_err))
    return raise(L, "#ferror in function '%s'.", &tolua_err);
  auto* sprite = dynamic_cast<CCFilteredSprite*>(static_cast<CCObject*>(tolua_tousertype(L, 1, nullptr)));
  if (sprite == nullptr) return raise(L, "invalid 'self' in function '%s'", nullptr);
  const unsigned int index = luaNumberTo<unsigned int>(tolua_tonumber(L, 2, 0));
  // The engine's index is signed: one past its range is past every filter.
  CCFilter* filter = index > 0x7fffffffu ? nullptr : sprite->getFilter(static_cast<int>(index));
  if (filter == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  toluafix_push_ccobject_as(L, filter->objectId, &filter->luaId, filter, "CCFilter");
  return 1;
}

void replaceGetFilter(lua_State* L, const char* className) {
  luaL_getmetatable(L, className);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "getFilter");
    lua_pushcfunction(L, luaGuarded<filteredSpriteGetFilter>);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

}  // namespace

int registerFilterLuaBindings(lua_State* L) {
  const int top = lua_gettop(L);
  declareTypes(L);
  tolua_cocos2dx_filters_filters_open(L);
  replaceGetFilter(L, "CCFilteredSprite");
  replaceGetFilter(L, "CCFilteredSpriteWithOne");
  lua_settop(L, top);
  return 1;
}

int openFilterLuaBindings(lua_State* L) {
  registerFilterLuaBindings(L);
  return 1;
}

}  // namespace cocos2d
