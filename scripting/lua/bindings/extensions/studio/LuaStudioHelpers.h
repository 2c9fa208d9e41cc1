#pragma once

// What the generated studio units need beyond the common binding support:
// the widget headers declaring the enumerations their functions take (each
// fixed to int, so luaEnumArgument passes any int: a widget stores a number it
// does not know and acts on it as on its documented default).

#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/ScrollView.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
