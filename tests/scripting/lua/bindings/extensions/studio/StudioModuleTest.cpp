// The studio unit as scripts find it after start-up: its class tables, its
// constants and the Lua types of the objects it pushes.

#include <string>
#include <typeinfo>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/actions/ActionNode.h"
#include "extensions/studio/actions/ActionObject.h"
#include "extensions/studio/components/CCComAttribute.h"
#include "extensions/studio/components/CCComAudio.h"
#include "extensions/studio/components/CCComController.h"
#include "extensions/studio/components/CCComRender.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/LoadingBar.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/Slider.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "extensions/studio/gui/UIHelper.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/SceneReader.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioBindings.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using StudioModule = StudioBindingTest;

// The two counts and the first and last names pin the shape of the tables. A new type raises 78,
// and 76 as well when it maps an engine name; a new class raises 45. Placing a type at either end
// changes a name checked here.
TEST_F(StudioModule, DeclaresItsTypesAndClassesInTheirOrder) {
  ASSERT_EQ(kLuaStudioTypeCount, 78u);
  int mapped = 0;
  // The comparison adds 1 or 0, so 78 − 76 leaves two types without an engine name, the ones the
  // mangling test skips.
  for (std::size_t i = 0; i < kLuaStudioTypeCount; ++i) mapped += kLuaStudioTypes[i].engineName != nullptr;
  EXPECT_EQ(mapped, 76);
  EXPECT_STREQ(kLuaStudioTypes[0].luaName, "UILayoutParameter");
  EXPECT_STREQ(kLuaStudioTypes[77].luaName, "Slider");
  ASSERT_EQ(kLuaStudioClassCount, 45u);
  for (std::size_t i = 0; i < kLuaStudioClassCount; ++i) {
    // The name is pasted into Lua source, so it has to read there as an expression that gives the
    // class table.
    const std::string name = kLuaStudioClasses[i].name;
    EXPECT_EQ(eval("type(" + name + ")"), "table") << name;
    // rawget passes over metatables, so a mark inherited from a base class's table would not
    // count: the class needs its own.
    EXPECT_EQ(eval("rawget(" + name + ", '.isclass')"), "true") << name;
  }
  // The loop sees just what the class list holds; these four are named by hand, so the check does
  // not depend on that list.
  EXPECT_EQ(eval("Widget ~= nil and UIHelper ~= nil and CCArmature ~= nil and Timeline ~= nil"), "true");
}

// luaMangledTypeName has to build, from a readable name, the text that typeid gives for the class.
// Under the Itanium C++ ABI a name in namespaces is N, then the parts with their lengths in front,
// then E: cocos2d::ui::Widget becomes N7cocos2d2ui6WidgetE. The expected text comes from the
// compiler, so no mangled name is written out here.
TEST_F(StudioModule, EngineNamesAreTheCompilersOwn) {
  struct Case {
    const char* qualified;
    // A pointer, since type_info can't be copied; the object typeid refers to lasts to the end of
    // the program.
    const std::type_info* type;
  };
  // The first row spells out Case so that the list's element type can be deduced; the rest can
  // then be plain braces. The colour and blend rows carry struct tags such as _ccColor3B, because
  // typeid looks through the typedef ccColor3B to the struct itself.
  for (const auto& [qualified, type] : {
           Case{"cocos2d::ui::Widget", &typeid(ui::Widget)},
           {"cocos2d::ui::RelativeLayoutParameter", &typeid(ui::RelativeLayoutParameter)},
           {"cocos2d::ui::UIScrollInterface", &typeid(ui::UIScrollInterface)},
           {"cocos2d::ui::RelativeAlign", &typeid(ui::RelativeAlign)},
           {"cocos2d::ui::UIHelper", &typeid(ui::UIHelper)},
           {"cocos2d::ui::TouchGroup", &typeid(ui::TouchGroup)},
           {"cocos2d::_ccColor3B", &typeid(ccColor3B)},
           {"cocos2d::_ccColor4B", &typeid(ccColor4B)},
           {"cocos2d::_ccBlendFunc", &typeid(ccBlendFunc)},
           {"cocos2d::CCPoint", &typeid(CCPoint)},
           {"cocos2d::CCAffineTransform", &typeid(CCAffineTransform)},
           {"cocostudio::CCArmatureDataManager", &typeid(cocostudio::CCArmatureDataManager)},
           {"cocostudio::CCMovementBoneData", &typeid(cocostudio::CCMovementBoneData)},
           {"cocostudio::ActionManager", &typeid(cocostudio::ActionManager)},
           {"cocostudio::ActionNode", &typeid(cocostudio::ActionNode)},
           {"cocostudio::GUIReader", &typeid(cocostudio::GUIReader)},
           {"cocostudio::CCArmature", &typeid(cocostudio::CCArmature)},
           {"cocostudio::CCArmatureAnimation", &typeid(cocostudio::CCArmatureAnimation)},
           {"cocostudio::CCBone", &typeid(cocostudio::CCBone)},
           {"cocostudio::CCTween", &typeid(cocostudio::CCTween)},
           {"cocostudio::CCProcessBase", &typeid(cocostudio::CCProcessBase)},
           {"cocostudio::CCSkin", &typeid(cocostudio::CCSkin)},
           {"cocostudio::CCBatchNode", &typeid(cocostudio::CCBatchNode)},
           {"cocostudio::CCDisplayManager", &typeid(cocostudio::CCDisplayManager)},
           {"cocostudio::CCDisplayType", &typeid(cocostudio::CCDisplayType)},
           {"cocos2d::ui::Slider", &typeid(ui::Slider)},
           {"cocos2d::ui::LoadingBar", &typeid(ui::LoadingBar)},
           {"cocos2d::ui::TextField", &typeid(ui::TextField)},
           {"cocos2d::extension::CCComController", &typeid(extension::CCComController)},
           {"cocos2d::extension::CCInputDelegate", &typeid(extension::CCInputDelegate)},
           {"cocos2d::extension::CCComAudio", &typeid(extension::CCComAudio)},
           {"cocos2d::extension::CCComAttribute", &typeid(extension::CCComAttribute)},
           {"cocos2d::extension::CCComRender", &typeid(extension::CCComRender)},
           {"cocos2d::extension::SceneReader", &typeid(extension::SceneReader)},
       }) {
    EXPECT_EQ(luaMangledTypeName(qualified), type->name()) << qualified;
  }
  // Every name the table maps is written in that form.
  for (std::size_t i = 0; i < kLuaStudioTypeCount; ++i) {
    if (kLuaStudioTypes[i].engineName == nullptr) continue;
    const std::string mangled = luaMangledTypeName(kLuaStudioTypes[i].engineName);
    // This checks the form alone, not that such a type exists. The ABI writes a class outside any
    // namespace without the N and E, Widget as 6Widget, so the two letters show that the entry
    // names its namespace.
    EXPECT_EQ(mangled.front(), 'N') << kLuaStudioTypes[i].luaName;
    EXPECT_EQ(mangled.back(), 'E') << kLuaStudioTypes[i].luaName;
  }
}

TEST_F(StudioModule, ConstantsHaveTheirValues) {
  struct Case {
    const char* name;
    int value;
  };
  // Listeners receive these as bare numbers: the 4@-60 of the scroll view timing test is
  // SCROLLVIEW_EVENT_SCROLLING at y −60, and its 6 is SCROLLVIEW_EVENT_BOUNCE_BOTTOM. A script
  // that compares with a literal number breaks when a value changes, so the values are fixed here.
  const Case cases[] = {
      {"BRIGHT_NONE", -1},
      {"BRIGHT_NORMAL", 0},
      {"BRIGHT_HIGHLIGHT", 1},
      {"WidgetTypeWidget", 0},
      {"WidgetTypeContainer", 1},
      {"UI_TEX_TYPE_LOCAL", 0},
      {"UI_TEX_TYPE_PLIST", 1},
      {"TOUCH_EVENT_BEGAN", 0},
      {"TOUCH_EVENT_MOVED", 1},
      {"TOUCH_EVENT_ENDED", 2},
      {"TOUCH_EVENT_CANCELED", 3},
      {"SIZE_ABSOLUTE", 0},
      {"SIZE_PERCENT", 1},
      {"POSITION_ABSOLUTE", 0},
      {"POSITION_PERCENT", 1},
      {"LAYOUT_COLOR_NONE", 0},
      {"LAYOUT_COLOR_SOLID", 1},
      {"LAYOUT_COLOR_GRADIENT", 2},
      {"LAYOUT_ABSOLUTE", 0},
      {"LAYOUT_LINEAR_VERTICAL", 1},
      {"LAYOUT_LINEAR_HORIZONTAL", 2},
      {"LAYOUT_RELATIVE", 3},
      {"LAYOUT_CLIPPING_STENCIL", 0},
      {"LAYOUT_CLIPPING_SCISSOR", 1},
      {"CHECKBOX_STATE_EVENT_SELECTED", 0},
      {"CHECKBOX_STATE_EVENT_UNSELECTED", 1},
      {"LoadingBarTypeLeft", 0},
      {"LoadingBarTypeRight", 1},
      {"SLIDER_PERCENTCHANGED", 0},
      {"TEXTFIELD_EVENT_ATTACH_WITH_IME", 0},
      {"TEXTFIELD_EVENT_DETACH_WITH_IME", 1},
      {"TEXTFIELD_EVENT_INSERT_TEXT", 2},
      {"TEXTFIELD_EVENT_DELETE_BACKWARD", 3},
      {"SCROLLVIEW_DIR_NONE", 0},
      {"SCROLLVIEW_DIR_VERTICAL", 1},
      {"SCROLLVIEW_DIR_HORIZONTAL", 2},
      {"SCROLLVIEW_DIR_BOTH", 3},
      {"SCROLLVIEW_EVENT_SCROLL_TO_TOP", 0},
      {"SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM", 1},
      {"SCROLLVIEW_EVENT_SCROLL_TO_LEFT", 2},
      {"SCROLLVIEW_EVENT_SCROLL_TO_RIGHT", 3},
      {"SCROLLVIEW_EVENT_SCROLLING", 4},
      {"SCROLLVIEW_EVENT_BOUNCE_TOP", 5},
      {"SCROLLVIEW_EVENT_BOUNCE_BOTTOM", 6},
      {"SCROLLVIEW_EVENT_BOUNCE_LEFT", 7},
      {"SCROLLVIEW_EVENT_BOUNCE_RIGHT", 8},
      {"PAGEVIEW_EVENT_TURNING", 0},
      {"PAGEVIEW_TOUCHLEFT", 0},
      {"PAGEVIEW_TOUCHRIGHT", 1},
      {"LISTVIEW_GRAVITY_LEFT", 0},
      {"LISTVIEW_GRAVITY_RIGHT", 1},
      {"LISTVIEW_GRAVITY_CENTER_HORIZONTAL", 2},
      {"LISTVIEW_GRAVITY_TOP", 3},
      {"LISTVIEW_GRAVITY_BOTTOM", 4},
      {"LISTVIEW_GRAVITY_CENTER_VERTICAL", 5},
      {"LISTVIEW_ONSELECTEDITEM_START", 0},
      {"LISTVIEW_ONSELECTEDITEM_END", 1},
      {"LINEAR_GRAVITY_NONE", 0},
      {"LINEAR_GRAVITY_LEFT", 1},
      {"LINEAR_GRAVITY_TOP", 2},
      {"LINEAR_GRAVITY_RIGHT", 3},
      {"LINEAR_GRAVITY_BOTTOM", 4},
      {"LINEAR_GRAVITY_CENTER_VERTICAL", 5},
      {"LINEAR_GRAVITY_CENTER_HORIZONTAL", 6},
      {"RELATIVE_ALIGN_NONE", 0},
      {"RELATIVE_ALIGN_PARENT_TOP_LEFT", 1},
      {"RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL", 2},
      {"RELATIVE_ALIGN_PARENT_TOP_RIGHT", 3},
      {"RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL", 4},
      {"RELATIVE_CENTER_IN_PARENT", 5},
      {"RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL", 6},
      {"RELATIVE_ALIGN_PARENT_LEFT_BOTTOM", 7},
      {"RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL", 8},
      {"RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM", 9},
      {"RELATIVE_LOCATION_ABOVE_LEFTALIGN", 10},
      {"RELATIVE_LOCATION_ABOVE_CENTER", 11},
      {"RELATIVE_LOCATION_ABOVE_RIGHTALIGN", 12},
      {"RELATIVE_LOCATION_LEFT_OF_TOPALIGN", 13},
      {"RELATIVE_LOCATION_LEFT_OF_CENTER", 14},
      {"RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN", 15},
      {"RELATIVE_LOCATION_RIGHT_OF_TOPALIGN", 16},
      {"RELATIVE_LOCATION_RIGHT_OF_CENTER", 17},
      {"RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN", 18},
      {"RELATIVE_LOCATION_BELOW_LEFTALIGN", 19},
      {"RELATIVE_LOCATION_BELOW_CENTER", 20},
      {"RELATIVE_LOCATION_BELOW_RIGHTALIGN", 21},
      {"LAYOUT_PARAMETER_NONE", 0},
      {"LAYOUT_PARAMETER_LINEAR", 1},
      {"LAYOUT_PARAMETER_RELATIVE", 2},
      {"ATTACH_EMPTY_NODE", 0},
      {"ATTACH_RENDER_NODE", 1},
      {"DEFAULT", 0},
      {"RICH_TEXT", 0},
      {"RICH_IMAGE", 1},
      {"RICH_CUSTOM", 2},
  };
  // Guards the list itself: a row dropped by mistake would otherwise pass unnoticed. Adding a
  // constant means raising 95.
  EXPECT_EQ(std::size(cases), 95u);
  for (const auto& [name, value] : cases) EXPECT_EQ(number(name), value) << name;
  // These three names start at 0. Writing 7 to one leaves the sum of the other two at 0 + 0. It
  // comes after the loop because nothing puts PAGEVIEW_EVENT_TURNING back, and its row expects 0.
  run("PAGEVIEW_EVENT_TURNING = 7");
  EXPECT_EQ(number("LISTVIEW_GRAVITY_LEFT") + number("DEFAULT"), 0) << "independent globals";
}

// The kind a parameter reports is also the key that finds it again: a LinearLayoutParameter
// reports 1, and getLayoutParameter(1) gives back the same object.
TEST_F(StudioModule, ParametersArriveAsTheirOwnKindAndPassAsTheBase) {
  struct Case {
    const char* creation;
    const char* type;
    int kind;
  };
  for (const auto& [creation, type, kind] : {Case{"LayoutParameter:create()", "LayoutParameter", 0},
                                             {"LinearLayoutParameter:create()", "LinearLayoutParameter", 1},
                                             {"UIRelativeLayoutParameter:create()", "UIRelativeLayoutParameter", 2},
                                             {"LinearLayoutParameter:new_local()", "LinearLayoutParameter", 1}}) {
    // A new widget in each round, so a parameter left from an earlier round can't answer the
    // lookup; the two linear rows would otherwise meet under kind 1.
    run(std::string("w = Widget:create() p = ") + creation + " w:setLayoutParameter(p)");
    EXPECT_EQ(eval("tolua.type(p)"), type) << creation;
    EXPECT_EQ(number("p:getLayoutType()"), kind) << creation;
    EXPECT_EQ(eval("w:getLayoutParameter(" + std::to_string(kind) + ") == p"), "true") << creation;
    // The lookup has to give the object's own Lua type and not the base's, or a script could not
    // call getGravity or setAlign on what it gets back.
    EXPECT_EQ(eval("tolua.type(w:getLayoutParameter(" + std::to_string(kind) + "))"), type) << creation;
  }
  EXPECT_EQ(number("LinearLayoutParameter:new_local():getGravity()"), 0);
  run("r = UIRelativeLayoutParameter:create()");
  EXPECT_EQ(eval("tolua.type(r)"), "UIRelativeLayoutParameter") << "tracked, under its own name";
  // The fraction is cut off, not rounded: 5.9 gives 5, RELATIVE_CENTER_IN_PARENT, where rounding
  // would give 6, another alignment.
  run("r:setAlign(5.9)");
  EXPECT_EQ(number("r:getAlign()"), 5);
  run("r:setAlign(RELATIVE_LOCATION_BELOW_CENTER)");
  EXPECT_EQ(number("r:getAlign()"), 20);
  run("r:setRelativeName('title')");
  // The bars make an empty name visible: setting the one name leaves the other empty.
  EXPECT_EQ(eval("r:getRelativeName() .. '|' .. r:getRelativeToWidgetName() .. '|'"), "title||");
  // Argument numbers count self as 1, so the first argument inside the parentheses is number 2.
  EXPECT_EQ(errorOf("r:setAlign('up')"), positioned(argumentError("setAlign", 2, "string", "number")));
  EXPECT_EQ(errorOf("r:setRelativeName(nil)"), positioned(argumentError("setRelativeName", 2, "nil", "value")));
  // Called with a dot, so nil takes the place of self; that has a message of its own, apart from
  // the wrong-argument ones.
  EXPECT_EQ(errorOf("UIRelativeLayoutParameter.getAlign(nil)"), positioned("invalid 'self' in function 'getAlign'"));
}

TEST_F(StudioModule, ScrollInterfaceIsASeparateReadOnlyValue) {
  run("s = ScrollView:create() i = s.__UIScrollInterface__");
  EXPECT_EQ(eval("tolua.type(i)"), "UIScrollInterface");
  // rawequal compares the userdata without an __eq, so the interface is a value of its own and not
  // the scroll view under a second name.
  EXPECT_EQ(eval("rawequal(i, s)"), "false");
  EXPECT_EQ(eval("i.handlePress"), "nil") << "no functions";
  EXPECT_EQ(eval("tolua.type(ListView:create().__UIScrollInterface__)"), "UIScrollInterface");
  EXPECT_EQ(eval("tolua.type(PageView:create().__UIScrollInterface__)"), "UIScrollInterface");
  // The expected text is not wrapped in positioned(), unlike that of the argument errors.
  EXPECT_EQ(errorOf("s.__UIScrollInterface__ = i"), "read-only variable '__UIScrollInterface__'");
  EXPECT_EQ(errorOf("ListView:create().__UIScrollInterface__ = 1"), "read-only variable '__UIScrollInterface__'");
  EXPECT_EQ(eval("tolua.type(s.__UIScrollInterface__)"), "UIScrollInterface");
}

// A group takes its touches as a node of its scene: entered outside any
// scene, nothing else holds it, and it goes with the pool that made it.
TEST_F(StudioModule, TouchGroupEnteredOutsideASceneIsHeldByNothing) {
  // A separate pool decides when the group goes: the autoreleased group lands in it, and popping
  // it releases the group while the script's g still names it. Had onEnter kept a reference, the
  // group would outlive the pop and getRootWidget would work.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("g = TouchGroup:create() g:onEnter()");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_NE(errorOf("g:getRootWidget()").find("invalid 'self'"), std::string::npos) << "released by its last holder";
  // new_local gives the group to Lua's collector, so it does not go with a pool. A second init and
  // repeated entering and leaving must still end with a root whose parent is the group.
  run("h = TouchGroup:new_local() h:init() h:init() h:onEnter() h:onExit() h:onEnter() h:onExit()");
  EXPECT_EQ(eval("tolua.type(h:getRootWidget())"), "Widget");
  EXPECT_EQ(eval("h:getRootWidget():getParent() == h"), "true");
}

TEST_F(StudioModule, TouchGroupWithoutInitHasNoRootAndDoesNothing) {
  setTouch("touch", 1, 1);
  // new skips init, which makes the root widget. Until init runs below, lookups give nil, adding
  // and clearing raise no error, and a touch is not claimed.
  run("g = TouchGroup:new()");
  EXPECT_EQ(eval("g:getRootWidget()"), "nil");
  EXPECT_EQ(eval("g:getWidgetByTag(1)"), "nil");
  run("w = Widget:create() w:setName('hero') g:addWidget(w) g:clear()");
  EXPECT_EQ(eval("g:ccTouchBegan(touch, nil)"), "false");
  EXPECT_EQ(eval("g:init()"), "true");
  EXPECT_EQ(eval("tolua.type(g:getRootWidget())"), "Widget");
  // Added again, since the first addWidget found no root to put the widget under.
  run("g:addWidget(w)");
  EXPECT_EQ(eval("g:getWidgetByName('hero') == w"), "true");
  EXPECT_EQ(eval("g:ccTouchBegan(touch, nil)"), "false") << "nothing is hit";
  run("g:clear()");
  EXPECT_EQ(eval("g:getWidgetByName('hero')"), "nil");
  EXPECT_EQ(errorOf("g:addWidget(nil)"), positioned(argumentError("addWidget", 2, "nil", "value")));
  EXPECT_EQ(eval("tolua.type(TouchGroup:create())"), "TouchGroup");
  // new leaves its reference with the script, which has to release it.
  run("g:release()");
}

}  // namespace
}  // namespace cocos2d::testing
