#pragma once

// What the generated studio units need beyond the common binding support:
// the ranges of the widget enumerations their functions take, so that a
// number outside an enumeration is refused rather than handed to a widget.

#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d {

#define VARNOWE_LUA_STUDIO_ENUM_RANGE(E, first, last) \
  template <>                                         \
  struct LuaEnumRange<ui::E> {                        \
    static constexpr int kFirst = first;              \
    static constexpr int kLast = last;                \
    static constexpr const char* kName = #E;          \
  }

VARNOWE_LUA_STUDIO_ENUM_RANGE(BrightStyle, ui::BRIGHT_NONE, ui::BRIGHT_HIGHLIGHT);
VARNOWE_LUA_STUDIO_ENUM_RANGE(TextureResType, ui::UI_TEX_TYPE_LOCAL, ui::UI_TEX_TYPE_PLIST);
VARNOWE_LUA_STUDIO_ENUM_RANGE(SizeType, ui::SIZE_ABSOLUTE, ui::SIZE_PERCENT);
VARNOWE_LUA_STUDIO_ENUM_RANGE(PositionType, ui::POSITION_ABSOLUTE, ui::POSITION_PERCENT);
VARNOWE_LUA_STUDIO_ENUM_RANGE(LayoutBackGroundColorType, ui::LAYOUT_COLOR_NONE, ui::LAYOUT_COLOR_GRADIENT);
VARNOWE_LUA_STUDIO_ENUM_RANGE(LayoutType, ui::LAYOUT_ABSOLUTE, ui::LAYOUT_RELATIVE);
VARNOWE_LUA_STUDIO_ENUM_RANGE(LayoutClippingType, ui::LAYOUT_CLIPPING_STENCIL, ui::LAYOUT_CLIPPING_SCISSOR);
VARNOWE_LUA_STUDIO_ENUM_RANGE(SCROLLVIEW_DIR, ui::SCROLLVIEW_DIR_NONE, ui::SCROLLVIEW_DIR_BOTH);
VARNOWE_LUA_STUDIO_ENUM_RANGE(ListViewGravity, ui::LISTVIEW_GRAVITY_LEFT, ui::LISTVIEW_GRAVITY_CENTER_VERTICAL);
VARNOWE_LUA_STUDIO_ENUM_RANGE(LinearGravity, ui::LINEAR_GRAVITY_NONE, ui::LINEAR_GRAVITY_CENTER_HORIZONTAL);
VARNOWE_LUA_STUDIO_ENUM_RANGE(LoadingBarType, ui::LoadingBarTypeLeft, ui::LoadingBarTypeRight);
VARNOWE_LUA_STUDIO_ENUM_RANGE(RelativeAlign, ui::RELATIVE_ALIGN_NONE, ui::RELATIVE_LOCATION_BELOW_RIGHTALIGN);

#undef VARNOWE_LUA_STUDIO_ENUM_RANGE

}  // namespace cocos2d
