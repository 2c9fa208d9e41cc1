// The widget base as scripts drive it: sizes and points by reference, number
// conversions, children and their errors, widgets never initialised.

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/studio/gui/Widget.h"
#include "support/CapturedStdout.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using WidgetBinding = StudioBindingTest;

// The Lua globals set by one `run` are read by the later `eval` calls, so each step builds on the
// one before. A value the binding returns by reference shows later changes to the widget, while a
// value returned by copy keeps what it had.
TEST_F(WidgetBinding, ReferenceResultsFollowTheWidgetAndCopiesDoNot) {
  // `s` is fetched before `setSize`. Reading 10,20 from it afterwards proves it refers to the
  // widget's own size; fetched after, a plain copy would pass as well.
  run("w = Widget:create() w:ignoreContentAdaptWithSize(false) s = w:getCustomSize() w:setSize(CCSize(10, 20))");
  EXPECT_EQ(eval("s.width .. ',' .. s.height"), "10,20");
  EXPECT_EQ(eval("tolua.type(s)"), "const CCSize");
  // The widget has no parent, so its world position is its own 3,4. Writing 99 into `a` must leave
  // `b` alone, which shows that each call returns a separate point.
  run("w:setPosition(CCPoint(3, 4)) a = w:getWorldPosition() b = w:getWorldPosition() a.x = 99");
  EXPECT_EQ(eval("b.x .. ',' .. b.y"), "3,4");
  EXPECT_EQ(eval("rawequal(a, b)"), "false");
  EXPECT_EQ(eval("tolua.type(a)"), "CCPoint");
  // As with the size, the colour is taken before it is changed, so 1,2,3 can only come through a
  // reference.
  run("c = w:getColor() w:setColor(ccc3(1, 2, 3))");
  EXPECT_EQ(eval("c.r .. ',' .. c.g .. ',' .. c.b"), "1,2,3");
}

TEST_F(WidgetBinding, NumbersAreConvertedAsTheEngineTakesThem) {
  run("w = Widget:create()");
  struct Case {
    const char* call;
    int opacity;
  };
  // Opacity wraps modulo 256: 256 becomes 0 and -1 becomes 255. A fraction is cut off, so 12.9
  // gives 12, and a numeric string counts as its number, as is usual in Lua.
  for (const auto& [call, opacity] : {Case{"w:setOpacity(256)", 0},
                                      {"w:setOpacity(-1)", 255},
                                      {"w:setOpacity(12.9)", 12},
                                      {"w:setOpacity('7')", 7}}) {
    run(call);
    EXPECT_EQ(number("w:getOpacity()"), opacity) << call;
  }
  // 1.9 is cut to 1 rather than rounded to 2, which selects the highlight style.
  run("w:setBrightStyle(1.9)");
  EXPECT_EQ(object<ui::Widget>("w")->getBrightStyle(), ui::BRIGHT_HIGHLIGHT);
  run("w:setBrightStyle(BRIGHT_NONE)");
  EXPECT_EQ(object<ui::Widget>("w")->getBrightStyle(), ui::BRIGHT_NONE);
  run("w:setSizeType(SIZE_PERCENT) w:setPositionType(POSITION_PERCENT)");
  // Lua's `..` joins the three numbers as text: size type 1, position type 1, widget type 0.
  EXPECT_EQ(eval("w:getSizeType() .. w:getPositionType() .. w:getWidgetType()"), "110");
}

// The failing calls run first, while the widget is empty. The counts of 1 checked later therefore
// also show that no rejected call left a child or node behind.
TEST_F(WidgetBinding, ChildrenNodesAndTheirErrors) {
  run("w = Widget:create() c = Widget:create() c:setName('c') n = CCNode:create()");
  struct Case {
    const char* code;
    std::string error;
  };
  // Argument positions count `self` as 1, so the third value passed to `addChild` is reported as
  // 4. A missing argument is named "[no object]". Calling with a dot and nil fails on `self`
  // instead. Only the first entry needs to spell out `Case`; it gives the braced list its element
  // type.
  for (const auto& [code, error] : {
           Case{"w:addChild(c, 1, 'x')", positioned(argumentError("addChild", 4, "string", "number"))},
           {"w:addChild(nil)", positioned(argumentError("addChild", 2, "nil", "value"))},
           {"w:addNode(nil, 1)", positioned(argumentError("addNode", 2, "nil", "value"))},
           {"w:getChildByName(nil)", positioned(argumentError("getChildByName", 2, "nil", "value"))},
           {"w:setName(nil)", positioned(argumentError("setName", 2, "nil", "value"))},
           {"w:onTouchBegan(nil, nil)", positioned(argumentError("onTouchBegan", 2, "nil", "value"))},
           {"w:updateSizeAndPosition(nil)", positioned(argumentError("updateSizeAndPosition", 2, "nil", "value"))},
           {"w:removeChildByTag(1)", positioned(argumentError("removeChildByTag", 3, "[no object]", "boolean"))},
           {"Widget.getName(nil)", positioned("invalid 'self' in function 'getName'")},
       }) {
    EXPECT_EQ(errorOf(code), error) << code;
  }
  // The last argument is the tag the lookups below use: 7 for the child, 8 for the node. Children
  // and nodes are counted apart, so each list holds one.
  run("w:addChild(c, 2, 7) w:addNode(n, 1, 8)");
  EXPECT_EQ(eval("w:getChildByTag(7) == c and w:getChildByName('c') == c and w:getNodeByTag(8) == n"), "true");
  EXPECT_EQ(eval("w:getChildrenCount() .. ',' .. w:getChildren():count() .. ',' .. w:getNodes():count()"), "1,1,1");
  // A lookup that finds nothing returns nil without raising an error. `tostring` is needed because
  // Lua cannot concatenate nil.
  EXPECT_EQ(eval("tostring(w:getChildByTag(9)) .. tostring(w:getChildByName('d')) .. tostring(w:getNodeByTag(9))"),
            "nilnilnil");
  run("w:removeChild(c) w:removeNodeByTag(8)");
  EXPECT_EQ(eval("w:getChildrenCount() .. ',' .. w:getNodes():count()"), "0,0");
}

TEST_F(WidgetBinding, DescriptionsAndVirtualOperationsFollowTheObjectsClass) {
  struct Case {
    const char* creation;
    const char* description;
  };
  for (const auto& [creation, description] : {Case{"Widget:create()", "Widget"},
                                              {"Button:create()", "Button"},
                                              {"CheckBox:create()", "CheckBox"},
                                              {"ImageView:create()", "ImageView"},
                                              {"Label:create()", "Label"},
                                              {"LabelAtlas:create()", "LabelAtlas"},
                                              {"LabelBMFont:create()", "LabelBMFont"},
                                              {"Layout:create()", "Layout"},
                                              {"ScrollView:create()", "ScrollView"},
                                              {"ListView:create()", "ListView"},
                                              {"PageView:create()", "PageView"}}) {
    run(std::string("x = ") + creation);
    // Calling through the `Widget` table with a derived object reaches the base binding, so
    // getting the derived name shows that the call is dispatched virtually.
    EXPECT_EQ(eval("Widget.getDescription(x)"), description) << creation;
    EXPECT_EQ(eval("tolua.type(x)"), description) << creation;
    // The clone must also arrive in Lua under its own class, or the script could not call that
    // class's methods on it.
    EXPECT_EQ(eval("tolua.type(x:clone())"), description) << creation;
  }
  // A plain widget has no separate renderer and returns itself.
  run("w = Widget:create()");
  EXPECT_EQ(eval("w:getVirtualRenderer() == w"), "true");
}

// An enumeration number a widget does not know is stored and read back
// unchanged; where the widget chooses by it, it does what its documented
// default is for other values (nothing drawn differently, nothing loaded).
TEST_F(WidgetBinding, NumbersOutsideAnEnumerationAreOnlyStored) {
  run("w = Widget:create() b = Button:create() l = Layout:create() s = ScrollView:create() lv = ListView:create()");
  run("bar = LoadingBar:create() label = Label:create() field = TextField:create()");
  run("lin = LinearLayoutParameter:create() rel = UIRelativeLayoutParameter:create() i = ImageView:create()");
  struct Case {
    const char* set;
    const char* read;
    const char* value;
  };
  // Where an entry does not read back the number it set, it checks an effect instead: a button
  // with style 7 has no renderer to return, and the list view's gravity is followed by a count of
  // its items.
  for (const auto& [set, read, value] :
       {Case{"b:setBrightStyle(7)", "b:getVirtualRenderer()", "nil"},
        {"w:setSizeType(-3)", "w:getSizeType()", "-3"},
        {"w:setPositionType(9)", "w:getPositionType()", "9"},
        {"l:setBackGroundColorType(5)", "l:getBackGroundColorType()", "5"},
        {"l:setLayoutType(4)", "l:getLayoutType()", "4"},
        {"l:setClippingType(2)", "l:getClippingType()", "2"},
        {"s:setDirection(8)", "s:getDirection()", "8"},
        {"s:setLayoutType(-1)", "s:getLayoutType()", "-1"},
        {"lv:setGravity(6)", "lv:getItems():count()", "0"},
        {"bar:setDirection(2)", "bar:getDirection()", "2"},
        {"lin:setGravity(12)", "lin:getGravity()", "12"},
        {"rel:setAlign(22)", "rel:getAlign()", "22"},
        {"label:setTextHorizontalAlignment(3)", "label:getTextHorizontalAlignment()", "3"},
        {"label:setTextVerticalAlignment(-1)", "label:getTextVerticalAlignment()", "-1"},
        {"field:setTextHorizontalAlignment(9) field:setTextVerticalAlignment(9)", "field:getStringValue()", ""},
        {"i:loadTexture('x.png', 2) b:loadTextures('x.png', 'y.png', 'z.png', 5)", "i:getContentSize().width", "0"}}) {
    // `errorOf` is what runs the setter, so the getter below reads the state it left.
    EXPECT_EQ(errorOf(set), "<no error>") << set;
    EXPECT_EQ(eval(read), value) << set;
  }
  // The table saw only the missing renderer, so the stored 7 is read here from the C++ object.
  EXPECT_EQ(object<ui::Widget>("b")->getBrightStyle(), 7);
  // The vertical alignment is still -1 from the table, and the clone must carry it over. The
  // expected "2-1" is 2 followed by -1, not a subtraction.
  run("label:setTextHorizontalAlignment(kCCTextAlignmentRight) copy = label:clone()");
  EXPECT_EQ(eval("label:getTextHorizontalAlignment() .. copy:getTextVerticalAlignment()"), "2-1");
  // The layout and scroll view still hold their unknown clipping type and direction, so these
  // calls make the widgets work with them.
  run("l:setClippingEnabled(true) l:setSize(CCSize(8, 8)) l:visit() s:setSize(CCSize(8, 8)) s:jumpToBottom() "
      "s:visit()");
  // The item gives the list view something to arrange under its unknown gravity of 6.
  run("lv:pushBackCustomItem(Widget:create()) lv:refreshView() lv:visit()");
}

// getChildren and getNodes hand out the widget's own arrays: the children
// array refuses a script's changes, and what a script puts among the nodes
// that is no child of the widget (the widget itself, an ancestor, another
// object) is passed over by every walk, so none loops or misreads.
TEST_F(WidgetBinding, StrangersInTheChildAndNodeArraysArePassedOver) {
  setTouch("touch", 1, 1);
  run("root = Layout:create() a = Widget:create() a:setName('a') a:setTag(5) root:addChild(a)");
  run("root:addNode(CCNode:create(), 0, 6) g = TouchGroup:create() g:addWidget(root)");
  // `root` among its own nodes would make a naive walk endless, the `CCArray` is not a node at
  // all, and the new widget is a node with another parentage. `a` is also offered itself and its
  // ancestor `root`.
  run("for _, list in ipairs({root:getChildren(), root:getNodes(), a:getChildren()}) do "
      "list:addObject(root) list:addObject(CCArray:create()) list:addObject(Widget:create()) end "
      "a:getChildren():addObject(a)");
  run("root:setSize(CCSize(20, 20)) root:setEnabled(true) root:setLayoutType(LAYOUT_LINEAR_VERTICAL)");
  run("root:sortAllChildren() copy = root:clone() g:ccTouchBegan(touch, nil)");
  EXPECT_EQ(eval("root:getChildByTag(5) == a and root:getChildByName('a') == a and root:getNodeByTag(6) ~= nil"),
            "true");
  // No widget has tag 99, so this search cannot stop early and has to walk the whole tree.
  EXPECT_EQ(eval("UIHelper:seekWidgetByTag(root, 99) == nil and UIHelper:seekWidgetByName(root, 'a') == a"), "true");
  // In Lua, `and` yields its second operand when the first is true, so the result is the clone's
  // child count: only the real child `a` was copied.
  EXPECT_EQ(eval("g:getWidgetByName('none') == nil and copy:getChildrenCount()"), "1");
  run("root:removeAllChildren() root:removeAllNodes() a:getChildren():removeAllObjects()");
}

// Two children sharing one relative parameter are counted twice but the
// parameter is placed once: the placement ends rather than waiting for ever.
TEST_F(WidgetBinding, ARelativeParameterSharedByTwoChildrenIsPlacedOnce) {
  run("l = Layout:create() l:setSize(CCSize(20, 20)) l:setLayoutType(LAYOUT_RELATIVE)");
  run("p = UIRelativeLayoutParameter:create() p:setAlign(RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM)");
  run("a = Widget:create() b = Widget:create() a:setLayoutParameter(p) b:setLayoutParameter(p)");
  run("l:addChild(a) l:addChild(b) l:sortAllChildren()");
  // `a` was given no size, so aligning it to the right edge of a layout 20 wide puts its x at 20.
  EXPECT_EQ(number("a:getPositionX()"), 20);
}

// What getVirtualRenderer or getInnerContainer hands out, a script may take
// out of the widget; the widget holds it, so using the widget afterwards
// works on a detached node, never on a freed one.
TEST_F(WidgetBinding, NodesTakenOutOfAWidgetByAScriptStayAliveForIt) {
  struct Case {
    const char* make;
    const char* use;
  };
  const Case cases[] = {
      {"Button:create()",
       "w:setBright(false) w:setScale9Enabled(true) w:loadTextureNormal('x.png') w:setTitleText('t')"},
      {"CheckBox:create()", "w:setSelectedState(true) w:setBright(false) w:loadTextureBackGround('x.png')"},
      {"ImageView:create()", "w:setScale9Enabled(true) w:loadTexture('x.png') w:setFlipX(true)"},
      {"Label:create()", "w:setText('abc') w:setFontSize(20) w:setTextAreaSize(CCSize(5, 5))"},
      {"LabelAtlas:create()", "w:setStringValue('12') w:setAnchorPoint(CCPoint(0, 0))"},
      {"LabelBMFont:create()", "w:setText('12') w:setAnchorPoint(CCPoint(0, 0))"},
      {"LoadingBar:create()", "w:setScale9Enabled(true) w:setPercent(50) w:setDirection(1)"},
      {"Slider:create()", "w:setScale9Enabled(true) w:setPercent(50) w:loadBarTexture('x.png')"},
      {"TextField:create()", "w:setText('abc') w:setPlaceHolder('p') w:setFontSize(9)"},
      {"ScrollView:create()", "w:setInnerContainerSize(CCSize(50, 50)) w:jumpToBottom() w:addChild(Widget:create())"},
      {"ListView:create()", "w:pushBackCustomItem(Widget:create()) w:refreshView() w:jumpToTop()"},
  };
  for (const Case& c : cases) {
    // The inner pool takes the autoreleased objects made below. Popping it before the widget is
    // used drops those references, which would otherwise hide a node freed too early.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    // `retain` keeps the widget itself alive past the pop; the `release` at the end of the loop
    // balances it.
    run(std::string("w = ") + c.make + " w:retain() w:setSize(CCSize(20, 20))");
    // Classes without `getInnerContainer` give nil for that field, so the expression falls back to
    // the renderer.
    run("taken = w.getInnerContainer and w:getInnerContainer() or w:getVirtualRenderer() taken:removeFromParent()");
    run("taken = nil");
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    // With the parent's, the pool's and the script's references gone, only the widget's own hold
    // can keep the node alive for the calls that follow.
    run("collectgarbage('collect')");
    EXPECT_EQ(errorOf(std::string(c.use) + " w:setColor(ccc3(1, 2, 3)) w:setOpacity(9) w:visit()"), "<no error>")
        << c.make;
    run("w:release()");
  }
}

TEST_F(WidgetBinding, AWidgetNeverInitialisedIsSafe) {
  // `new` only constructs the widget, while `create` also initialises it. The calls below must
  // therefore work without anything initialisation would have set up.
  run("w = Widget:new() c = Widget:create() p = LinearLayoutParameter:create()");
  run("w:addChild(c) w:setLayoutParameter(p) w:addNode(CCNode:create()) w:setEnabled(false) w:updateSizeAndPosition()");
  EXPECT_EQ(eval("w:getChildrenCount() .. ',' .. w:getNodes():count()"), "1,1");
  EXPECT_EQ(eval("w:getLayoutParameter(LAYOUT_PARAMETER_LINEAR) == p"), "true");
  run("w:removeAllChildren() w:removeAllNodes() w:delete()");
  // After `delete` the Lua variable still exists but no longer leads to an object, so a call on it
  // raises an error instead of reaching freed memory.
  EXPECT_EQ(errorOf("w:getName()"), positioned("invalid 'self' in function 'getName'"));
}

// The node's walks over a tree (the depth check of addChild among them) read
// a widget's children through getChildren as nodes: the array refuses every
// change a script makes to it, which goes through addChild and removeChild.
TEST_F(WidgetBinding, AWidgetsChildrenChangeOnlyThroughTheWidget) {
  run("w = Widget:create() c = Widget:create() w:addChild(c) children = w:getChildren() own = CCArray:create() "
      "own:addObject(CCString:create('stranger'))");
  CapturedStdout captured;
  for (const char* change : {"addObject(CCString:create('stranger'))", "insertObject(CCArray:create(), 0)",
                             "replaceObjectAtIndex(0, CCString:create('stranger'))", "addObjectsFromArray(own)",
                             "removeObject(c)", "removeAllObjects()", "addObject(w)"}) {
    run(std::string("children:") + change);
    // The count alone would miss a replacement, which leaves it at 1, so the first entry is
    // compared with `c` too.
    EXPECT_EQ(eval("children:count() .. ' ' .. tostring(children:objectAtIndex(0) == c)"), "1 true") << change;
  }
  run("children:addObject(CCString:create('stranger')) parent = CCNode:create() parent:addChild(w)");
  EXPECT_EQ(eval("w:getParent() == parent and c:getParent() == w"), "true");
  EXPECT_NE(captured.text().find("CCArray:addObject: the array holds a widget's children"), std::string::npos)
      << captured.text();
  // `children` was fetched before the removal and now counts 0, so it is the widget's live array
  // and not a snapshot.
  run("w:removeChild(c)");
  EXPECT_EQ(eval("children:count() .. ' ' .. w:getChildrenCount()"), "0 0");
}

}  // namespace
}  // namespace cocos2d::testing
