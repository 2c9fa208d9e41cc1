// The studio unit: its declared types, its class tables in their fixed order,
// and the registrations generated from the packages beside this file.

#include "scripting/lua/bindings/extensions/studio/LuaStudioBindings.h"

#include <iterator>
#include <string>
#include <string_view>

#include "cocos2dx/base/ccTypeNameHash.h"
#include "extensions/studio/gui/Widget.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/bindings/extensions/studio/LuaArmatureHelpers.h"
#include "scripting/lua/environment/LuaPendingBindings.h"
#include "scripting/lua/tolua/tolua_fix.h"

extern "C" {
#include <lauxlib.h>
}

// Declares the studio type names, creates the class tables, lets the generated units fill them and
// then reworks some of the entries. A name with an engine type behind it is also mapped from the
// hash of its run-time type name, which is built from text so that the class itself need not be
// visible here. Creation functions of some classes are wrapped so that new objects are prepared
// before the script gets them, and some getters are given a setter that raises an error. This
// rework acts on what the tables hold at that moment, so it comes after the generated units.
TOLUA_API int tolua_extensions_studio_widget_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_layout_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_image_widgets_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_text_widgets_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_input_widgets_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_scroll_views_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_layout_parameters_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_component_constants_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_components_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_readers_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_rich_text_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_timelines_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_armature_data_open(lua_State* tolua_S);
TOLUA_API int tolua_extensions_studio_armature_open(lua_State* tolua_S);

namespace cocos2d {

// The engine name must be the one the compiler records, not an alias: ccColor3B is listed under
// its struct tag _ccColor3B, because a typedef name does not appear in a run-time type name. The
// Lua name may differ freely, as UIRelativeLayoutParameter does from RelativeLayoutParameter.
const LuaStudioType kLuaStudioTypes[] = {
    {"UILayoutParameter", nullptr},
    {"ListView", "cocos2d::ui::ListView"},
    {"PageView", "cocos2d::ui::PageView"},
    {"CCComController", "cocos2d::extension::CCComController"},
    {"ActionTimelineCache", "cocostudio::timeline::ActionTimelineCache"},
    {"CheckBox", "cocos2d::ui::CheckBox"},
    {"CCArmatureData", "cocostudio::CCArmatureData"},
    {"ccColor3B", "cocos2d::_ccColor3B"},
    {"RichElementCustomNode", "cocos2d::ui::RichElementCustomNode"},
    {"LayoutParameter", "cocos2d::ui::LayoutParameter"},
    {"LabelBMFont", "cocos2d::ui::LabelBMFont"},
    {"CCComAudio", "cocos2d::extension::CCComAudio"},
    {"CCTextureAtlas", "cocos2d::CCTextureAtlas"},
    {"CCAnimationData", "cocostudio::CCAnimationData"},
    {"ActionTimeline", "cocostudio::timeline::ActionTimeline"},
    {"Button", "cocos2d::ui::Button"},
    {"CCAction", "cocos2d::CCAction"},
    {"LinearLayoutParameter", "cocos2d::ui::LinearLayoutParameter"},
    {"CCAffineTransform", "cocos2d::CCAffineTransform"},
    {"ccBlendFunc", "cocos2d::_ccBlendFunc"},
    {"CCComRender", "cocos2d::extension::CCComRender"},
    {"LoadingBar", "cocos2d::ui::LoadingBar"},
    {"CCComponent", "cocos2d::CCComponent"},
    {"CCSprite", "cocos2d::CCSprite"},
    {"CCMovementBoneData", "cocostudio::CCMovementBoneData"},
    {"CCBatchNode", "cocostudio::CCBatchNode"},
    {"Widget", "cocos2d::ui::Widget"},
    {"CCPoint", "cocos2d::CCPoint"},
    {"CCLayer", "cocos2d::CCLayer"},
    {"Label", "cocos2d::ui::Label"},
    {"UIRelativeLayoutParameter", "cocos2d::ui::RelativeLayoutParameter"},
    {"ActionObject", "cocostudio::ActionObject"},
    {"CCDictionary", "cocos2d::CCDictionary"},
    {"RichText", "cocos2d::ui::RichText"},
    {"TextField", "cocos2d::ui::TextField"},
    {"CCBlendProtocol", "cocos2d::CCBlendProtocol"},
    {"Frame", "cocostudio::timeline::Frame"},
    {"NodeReader", "cocostudio::timeline::NodeReader"},
    {"CCTween", "cocostudio::CCTween"},
    {"CCBaseData", "cocostudio::CCBaseData"},
    {"Timeline", "cocostudio::timeline::Timeline"},
    {"CCArmatureDataManager", "cocostudio::CCArmatureDataManager"},
    {"RichElementImage", "cocos2d::ui::RichElementImage"},
    {"RichElementText", "cocos2d::ui::RichElementText"},
    {"CCObject", "cocos2d::CCObject"},
    {"CCRect", "cocos2d::CCRect"},
    {"DisplayType", "cocostudio::CCDisplayType"},
    {"UIScrollInterface", "cocos2d::ui::UIScrollInterface"},
    {"SceneReader", "cocos2d::extension::SceneReader"},
    {"ActionManager", "cocostudio::ActionManager"},
    {"GUIReader", "cocostudio::GUIReader"},
    {"ActionNode", "cocostudio::ActionNode"},
    {"ccColor4B", "cocos2d::_ccColor4B"},
    {"CCTexture2D", "cocos2d::CCTexture2D"},
    {"CCTouch", "cocos2d::CCTouch"},
    {"CCComAttribute", "cocos2d::extension::CCComAttribute"},
    {"ScrollView", "cocos2d::ui::ScrollView"},
    {"CCSize", "cocos2d::CCSize"},
    {"Layout", "cocos2d::ui::Layout"},
    {"CCBone", "cocostudio::CCBone"},
    {"CCSkin", "cocostudio::CCSkin"},
    {"CCArmature", "cocostudio::CCArmature"},
    {"CCArray", "cocos2d::CCArray"},
    {"LabelAtlas", "cocos2d::ui::LabelAtlas"},
    {"CCNode", "cocos2d::CCNode"},
    {"rapidjson::Value", nullptr},
    {"CCArmatureAnimation", "cocostudio::CCArmatureAnimation"},
    {"UIRelativeAlign", "cocos2d::ui::RelativeAlign"},
    {"CCEvent", "cocos2d::CCEvent"},
    {"CCProcessBase", "cocostudio::CCProcessBase"},
    {"UIHelper", "cocos2d::ui::UIHelper"},
    {"ImageView", "cocos2d::ui::ImageView"},
    {"RichElement", "cocos2d::ui::RichElement"},
    {"TouchGroup", "cocos2d::ui::TouchGroup"},
    {"CCDisplayData", "cocostudio::CCDisplayData"},
    {"CCInputDelegate", "cocos2d::extension::CCInputDelegate"},
    {"CCDisplayManager", "cocostudio::CCDisplayManager"},
    {"Slider", "cocos2d::ui::Slider"},
};
// The header declares the array without a size, so other files cannot work the count out for
// themselves.
const std::size_t kLuaStudioTypeCount = std::size(kLuaStudioTypes);

// A base that is itself listed stands above the classes derived from it: Widget, Layout,
// ScrollView, then ListView. Keep that order when adding a row. Bases such as CCNode or
// CCProcessBase have no row here and appear only among the declared types.
const LuaBindingClass kLuaStudioClasses[] = {
    {"CCArmature", "CCNode"},
    {"CCArmatureAnimation", "CCProcessBase"},
    {"CCSkin", "CCSprite"},
    {"CCBone", "CCNode"},
    {"CCArmatureDataManager", "CCObject"},
    {"CCBatchNode", "CCNode"},
    {"CCTween", "CCProcessBase"},
    {"CCBaseData", "CCObject"},
    {"CCDisplayManager", "CCObject"},
    {"UIHelper", ""},
    {"Widget", "CCNode"},
    {"Layout", "Widget"},
    {"Button", "Widget"},
    {"CheckBox", "Widget"},
    {"ImageView", "Widget"},
    {"Label", "Widget"},
    {"LabelAtlas", "Widget"},
    {"LabelBMFont", "Widget"},
    {"LoadingBar", "Widget"},
    {"Slider", "Widget"},
    {"TextField", "Widget"},
    {"ScrollView", "Layout"},
    {"PageView", "Layout"},
    {"ListView", "ScrollView"},
    {"LayoutParameter", "CCObject"},
    {"LinearLayoutParameter", "LayoutParameter"},
    {"UIRelativeLayoutParameter", "LayoutParameter"},
    {"TouchGroup", "CCLayer"},
    {"CCComController", "CCComponent"},
    {"CCComAudio", "CCComponent"},
    {"CCComAttribute", "CCComponent"},
    {"CCComRender", "CCComponent"},
    {"ActionManager", "CCObject"},
    {"SceneReader", ""},
    {"GUIReader", "CCObject"},
    {"ActionObject", "CCObject"},
    {"RichElement", "CCObject"},
    {"RichElementText", "RichElement"},
    {"RichElementImage", "RichElement"},
    {"RichElementCustomNode", "RichElement"},
    {"RichText", "Widget"},
    {"ActionTimeline", "CCAction"},
    {"ActionTimelineCache", "CCObject"},
    {"NodeReader", "CCObject"},
    {"Timeline", "CCObject"},
};
const std::size_t kLuaStudioClassCount = std::size(kLuaStudioClasses);

namespace {

// The widget a script makes has not run init, but gets the nodes that draw
// it, so that its own functions (a title, a texture, a text) find them. The
// containers and the text field are left without theirs: what needs them logs
// a line and does nothing.
void prepareRenderers(CCObject* object) {
  // An object that is no widget is left as it is.
  if (auto* widget = dynamic_cast<ui::Widget*>(object)) widget->prepareRenderers();
}

// Upvalues: a generated new, new_local or .call, and what prepares its result.
int newThenPrepare(lua_State* L) {
  // Puts the wrapped function below its arguments: with two arguments the stack goes from a, b to
  // function, a, b. The call consumes all three, so the results start at index 1.
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  // A call that returned nothing, or whose first result holds no engine object, passes through
  // unprepared. The cast from void* adjusts no address, so the pointer has to be that of the
  // CCObject part.
  if (void* made = lua_gettop(L) >= 1 ? tolua_toengineobject(L, 1) : nullptr) {
    // Undoes the cast made in luaPrepareCreations, which stored the function pointer as light
    // userdata; the two signatures must stay the same.
    auto prepare = reinterpret_cast<void (*)(CCObject*)>(lua_touserdata(L, lua_upvalueindex(2)));
    prepare(static_cast<CCObject*>(made));
  }
  // Only results are left on the stack, so its height is their number and the script receives all
  // that the wrapped function returned.
  return lua_gettop(L);
}

// The cast getters have no setter: assigning raises an error rather than
// storing a field that would hide the getter.
int refuseReadOnlyAssignment(lua_State* L) {
  // The upvalue is the variable's name, put there by makeReadOnly. luaL_error does not return, so
  // nothing is stored.
  return luaL_error(L, "read-only variable '%s'", lua_tostring(L, lua_upvalueindex(1)));
}

// Puts a raising setter into the class's ".set" table, where tolua looks when a script assigns to
// a variable. The type must already have its metatable, since the raw reads and writes work
// directly on it.
void makeReadOnly(lua_State* L, const char* type, const char* variable) {
  luaL_getmetatable(L, type);
  lua_pushstring(L, ".set");
  lua_rawget(L, -2);
  // A class without a writable variable may have no ".set" table yet. The new one is stored in the
  // metatable, at -4 under the table, the key and the copy, and also stays on the stack for the
  // setter below.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, ".set");
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  // Pushed twice because the closure consumes one copy as its upvalue; the other is the key under
  // which the closure is stored.
  lua_pushstring(L, variable);
  lua_pushstring(L, variable);
  lua_pushcclosure(L, refuseReadOnlyAssignment, 1);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

}  // namespace

// Call it once for a type after its generated functions are registered. A second call would wrap
// the wrapper, and prepare would run twice on each object made.
void luaPrepareCreations(lua_State* L, const char* type, void (*prepare)(CCObject* made)) {
  luaL_getmetatable(L, type);
  for (const char* name : {"new", "new_local", ".call"}) {
    // The first copy of the name waits as the key for the final lua_rawset, while lua_rawget uses
    // up the second.
    lua_pushstring(L, name);
    lua_pushstring(L, name);
    lua_rawget(L, -3);
    // A class may lack some of the three. The read is raw, so a creator inherited from a base
    // class is not wrapped here; the name and the value found are popped to level the stack for
    // the next round.
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 2);
      continue;
    }
    lua_pushlightuserdata(L, reinterpret_cast<void*>(prepare));
    // Takes the original function and the prepare pointer off the stack as upvalues 1 and 2, the
    // order newThenPrepare reads them in, which leaves the name and the closure above the
    // metatable.
    lua_pushcclosure(L, newThenPrepare, 2);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// Builds the nested-name form of the Itanium C++ ABI, each part preceded by its length:
// "cocos2d::CCPoint" gives "N7cocos2d7CCPointE". The text has to match typeid's name exactly or
// the hash will not be found. A name without a namespace must not be passed, as that ABI writes it
// without the N and E.
std::string luaMangledTypeName(const char* qualifiedName) {
  std::string mangled = "N";
  std::string_view rest = qualifiedName;
  while (!rest.empty()) {
    const std::size_t end = rest.find("::");
    const std::string_view part = rest.substr(0, end);
    mangled += std::to_string(part.size());
    mangled += part;
    // Skips the two colons. After the last part find has returned npos, so rest becomes empty and
    // the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
  return mangled + "E";
}

int registerStudioLuaBindings(lua_State* L) {
  const int top = lua_gettop(L);
  // Sets up tolua's registry tables, which the type declarations below need; on a state where that
  // is already done it changes nothing.
  tolua_open(L);
  // Declaring comes before the class tables because tolua_usertype creates the metatables they are
  // built on, one for the name and one for its const form. Types without an engine name get these
  // too, only no mapping.
  for (const LuaStudioType& type : kLuaStudioTypes) {
    tolua_usertype(L, type.luaName);
    if (type.engineName != nullptr)
      toluafix_add_type_mapping(ccHashTypeName(luaMangledTypeName(type.engineName).c_str()), type.luaName);
  }
  // Every class table first, in the unit's order; the generated units then
  // fill the tables of the classes whose functions are bound.
  luaRegisterClassTables(L, kLuaStudioClasses, kLuaStudioClassCount);
  tolua_extensions_studio_widget_open(L);
  tolua_extensions_studio_layout_open(L);
  tolua_extensions_studio_image_widgets_open(L);
  tolua_extensions_studio_text_widgets_open(L);
  tolua_extensions_studio_input_widgets_open(L);
  tolua_extensions_studio_scroll_views_open(L);
  tolua_extensions_studio_layout_parameters_open(L);
  tolua_extensions_studio_component_constants_open(L);
  tolua_extensions_studio_components_open(L);
  tolua_extensions_studio_readers_open(L);
  tolua_extensions_studio_rich_text_open(L);
  tolua_extensions_studio_timelines_open(L);
  // Follows the generated reader unit, because a function written later under the same name
  // replaces the earlier one.
  registerStudioReaderFunctions(L);
  tolua_extensions_studio_armature_data_open(L);
  // Must come after the generated data unit for the same reason: its delete is the one that has to
  // remain in the manager's table.
  registerArmatureDataManualLuaBindings(L);
  tolua_extensions_studio_armature_open(L);
  // The creators are wrapped only now that the widget units have written them. Done earlier, there
  // would be nothing to wrap, and the units would then write their plain functions.
  for (const char* type :
       {"Button", "CheckBox", "ImageView", "Label", "LabelAtlas", "LabelBMFont", "LoadingBar", "Slider"})
    luaPrepareCreations(L, type, prepareRenderers);
  makeReadOnly(L, "ScrollView", "__UIScrollInterface__");
  makeReadOnly(L, "PageView", "__UIScrollInterface__");
  // Needs the creation functions of the armature, its animation and its bones, so it stands after
  // the unit that opens them.
  lua_armature::prepareArmatureClasses(L);
  makeReadOnly(L, "CCArmature", "__CCBlendProtocol__");
  makeReadOnly(L, "CCComController", "__CCInputDelegate__");
  lua_settop(L, top);
  return 1;
}

}  // namespace cocos2d
