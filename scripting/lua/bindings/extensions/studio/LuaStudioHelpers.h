#pragma once

// What the generated studio units need beyond the common binding support:
// the ranges of the widget enumerations their functions take. A widget stores
// whatever number it is given for these (one it does not know is only stored
// and read back; what it does with it is the widget's documented default), so
// every int passes, as for an int parameter.

#include <climits>
#include <type_traits>

#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {

// Each of these enumerations has int as its underlying type, so every int is
// one of its values.
#define VARNOWE_LUA_STUDIO_STORED_ENUM(E)                                  \
  template <>                                                              \
  struct LuaEnumRange<ui::E> {                                             \
    static_assert(std::is_same_v<std::underlying_type_t<ui::E>, int>, #E); \
    static constexpr int kFirst = INT_MIN;                                 \
    static constexpr int kLast = INT_MAX;                                  \
    static constexpr const char* kName = #E;                               \
  }

VARNOWE_LUA_STUDIO_STORED_ENUM(BrightStyle);
VARNOWE_LUA_STUDIO_STORED_ENUM(TextureResType);
VARNOWE_LUA_STUDIO_STORED_ENUM(SizeType);
VARNOWE_LUA_STUDIO_STORED_ENUM(PositionType);
VARNOWE_LUA_STUDIO_STORED_ENUM(LayoutBackGroundColorType);
VARNOWE_LUA_STUDIO_STORED_ENUM(LayoutType);
VARNOWE_LUA_STUDIO_STORED_ENUM(LayoutClippingType);
VARNOWE_LUA_STUDIO_STORED_ENUM(SCROLLVIEW_DIR);
VARNOWE_LUA_STUDIO_STORED_ENUM(ListViewGravity);
VARNOWE_LUA_STUDIO_STORED_ENUM(LinearGravity);
VARNOWE_LUA_STUDIO_STORED_ENUM(LoadingBarType);
VARNOWE_LUA_STUDIO_STORED_ENUM(RelativeAlign);

#undef VARNOWE_LUA_STUDIO_STORED_ENUM

}  // namespace cocos2d
