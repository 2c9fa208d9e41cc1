// Layouts and the scrolling containers as scripts drive them: overloads and
// their errors, items and pages by index, views never initialised.

#include <string>

#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using ContainerBinding = StudioBindingTest;

// Drives layouts, scroll views, lists and page views from Lua and reads the results back as text,
// numbers or error messages. Children added to a scroll view land in its inner container, while
// lists and page views also keep an array of items or pages, and much of the checking is about
// keeping those two in step. Bad indexes, nil, foreign objects and views nested in themselves must
// leave the containers as they were. The last test uses views made with new, which have no inner
// container to work on.
TEST_F(ContainerBinding, LayoutBackgroundsAndTheirOverloads) {
  // s and v are fetched once, before the changes. Later reads through them show the layout's
  // current values, so they refer to its own fields and are not copies.
  run("l = Layout:create() s = l:getBackGroundStartColor() v = l:getBackGroundColorVector()");
  run("l:setBackGroundColor(ccc3(1, 2, 3))");
  EXPECT_EQ(eval("l:getBackGroundColor().b .. ',' .. s.r"), "3,255") << "one colour: the solid form";
  run("l:setBackGroundColor(ccc3(4, 5, 6), ccc3(7, 8, 9))");
  // The two-colour form sets start and end but leaves the solid colour alone: blue is still 3 from
  // the call before, the start's red is now 4 and the end's green is 8.
  EXPECT_EQ(eval("l:getBackGroundColor().b .. ',' .. s.r .. ',' .. l:getBackGroundEndColor().g"), "3,4,8");
  EXPECT_EQ(errorOf("l:setBackGroundColor(ccc3(1, 2, 3), 1)"),
            positioned(argumentError("setBackGroundColor", 3, "number", "const ccColor3B")));
  // The opacity is kept in one byte, so 256 wraps round to 0.
  run("l:setBackGroundColorOpacity(256) l:setBackGroundColorVector(CCPoint(1, 0))");
  EXPECT_EQ(eval("l:getBackGroundColorOpacity() .. ',' .. v.x"), "0,1");
  run("l:setLayoutType(LAYOUT_RELATIVE) l:setClippingType(LAYOUT_CLIPPING_SCISSOR)");
  // Two numbers written side by side: layout type 3 and clipping type 1.
  EXPECT_EQ(eval("l:getLayoutType() .. l:getClippingType()"), "31");
  run("l:setBackGroundImage(nil) l:setBackGroundImage('')");
  EXPECT_EQ(eval("l:getBackGroundImageTextureSize().width"), "0");
}

TEST_F(ContainerBinding, ScrollViewChildrenGoToTheInnerContainer) {
  run("s = ScrollView:create() a = Widget:create() b = Widget:create() c = Widget:create()");
  run("s:addChild(a) s:addChild(b, 2) s:addChild(c, 3, 33)");
  // The scroll view reports its inner container's children as its own, so both counts are 3.
  EXPECT_EQ(eval("s:getChildrenCount() .. ',' .. s:getInnerContainer():getChildrenCount()"), "3,3");
  EXPECT_EQ(eval("s:getChildByTag(33) == c and a:getParent() == s:getInnerContainer()"), "true");
  // self is argument 1 and the longest form ends with the tag at 4, so the extra number is
  // argument 5.
  EXPECT_EQ(errorOf("s:addChild(a, 1, 2, 3)"), positioned(argumentError("addChild", 5, "number", "[no object]")));
  run("s:removeChild(c)");
  EXPECT_EQ(number("s:getChildrenCount()"), 2);
  run("l = ListView:create() x = Widget:create() l:addChild(x)");
  // addChild on a list puts the widget in the container without entering it in the item array;
  // pushBackCustomItem and insertCustomItem are what make items.
  EXPECT_EQ(eval("l:getItems():count() .. ',' .. l:getChildrenCount()"), "0,1") << "added, not an item";
  // Calling the base class's function on a list still gives the list's own answer.
  EXPECT_EQ(eval("ScrollView.getDescription(l)"), "ListView");
  run("s:setDirection(SCROLLVIEW_DIR_VERTICAL) s:scrollToTopLeft(0.5, true)");
  EXPECT_EQ(errorOf("s:scrollToPercentBothDirection(nil, 1, true)"),
            positioned(argumentError("scrollToPercentBothDirection", 2, "nil", "value")));
  EXPECT_EQ(eval("tolua.type(s:getInnerContainerSize())"), "const CCSize");
}

TEST_F(ContainerBinding, ListItemsByIndex) {
  run("l = ListView:create() a = Widget:create() b = Widget:create() stranger = Widget:create()");
  // Inserting b at 0 moves a to index 1.
  run("l:pushBackCustomItem(a) l:insertCustomItem(b, 0)");
  struct Case {
    const char* expression;
    const char* value;
  };
  // "Not found" is -1 returned as an unsigned 32-bit number, which Lua sees as 4294967295. Indexes
  // outside the list, below or above, give nil.
  for (const auto& [expression, value] : {Case{"l:getIndex(a)", "1"},
                                          {"l:getIndex(stranger)", "4294967295"},
                                          {"l:getIndex(nil)", "4294967295"},
                                          {"l:getItem(0) == b", "true"},
                                          {"l:getItem(-1)", "nil"},
                                          {"l:getItem(2)", "nil"},
                                          {"l:getItems():count()", "2"},
                                          {"l:getCurSelectedIndex()", "0"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // A list scrolls one way, so the second call is refused and the value 2 from the horizontal one
  // stays.
  run("l:setDirection(SCROLLVIEW_DIR_HORIZONTAL) l:setDirection(SCROLLVIEW_DIR_BOTH)");
  EXPECT_EQ(number("l:getDirection()"), 2) << "both directions are refused";
  // Two items plus one made from the model are three; removing index 0 leaves two, and index 9 is
  // out of range and removes nothing.
  run("l:setItemModel(Widget:create()) l:pushBackDefaultItem() l:removeItem(0) l:removeItem(9)");
  EXPECT_EQ(number("l:getItems():count()"), 2);
  EXPECT_EQ(errorOf("l:pushBackCustomItem(nil)"), positioned(argumentError("pushBackCustomItem", 2, "nil", "value")));
}

// The reference's example: a row pushed and jumped to in one chunk shows at
// once, with no refreshView() before the jump.
TEST_F(ContainerBinding, AListJumpsToARowPushedInTheSameCall) {
  // The reference must hold this example word for word; the chunk below then runs the same two
  // calls.
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string example = "`list:pushBackCustomItem(row) list:jumpToBottom()` shows the new row at once.";
  EXPECT_NE(reference.find("with no `refreshView()` first. " + example), std::string::npos);
  // Twenty rows of height 20 make 400 of content in a view of 100. The positions add the
  // container's offset to the row's, so they are measured from the bottom of the view.
  run("list = ListView:create() list:setSize(CCSize(100, 100)) "
      "for i = 1, 19 do local r = Layout:create() r:setSize(CCSize(100, 20)) list:pushBackCustomItem(r) end "
      "row = Layout:create() row:setSize(CCSize(100, 20)) "
      "list:pushBackCustomItem(row) list:jumpToBottom() "
      "bottom = list:getInnerContainer():getPositionY() + row:getBottomInParent() "
      "first = list:getInnerContainer():getPositionY() + list:getItem(0):getBottomInParent()");
  EXPECT_EQ(number("bottom"), 0) << "the new row at the list's bottom edge";
  // The first row lies on top of the other nineteen: 19 * 20 = 380.
  EXPECT_EQ(number("first"), 380) << "the first row far above the view";
}

TEST_F(ContainerBinding, PagesByIndex) {
  run("p = PageView:create() p:setSize(CCSize(40, 40))");
  // scrollToPage only starts the movement; update(1) gives it a whole second to arrive before the
  // index is read.
  run("for i = 1, 3 do p:addPage(Layout:create()) end p:scrollToPage(1) p:update(1)");
  EXPECT_EQ(number("p:getCurPageIndex()"), 1);
  // Page 99 does not exist, so the scroll and the removal change nothing: still page 1 of three.
  run("p:scrollToPage(99) p:update(1) p:removePageAtIndex(99)");
  EXPECT_EQ(eval("p:getCurPageIndex() .. ',' .. p:getPages():count()"), "1,3");
  EXPECT_EQ(eval("p:getPage(-1)"), "nil");
  EXPECT_EQ(eval("tolua.type(p:getPage(2))"), "Layout");
  // Unlike pushBackCustomItem(nil), which raises an error, these calls accept nil and do nothing.
  run("p:addPage(nil) p:insertPage(nil, 0) p:removePage(nil) p:addWidgetToPage(nil, 0, true)");
  EXPECT_EQ(number("p:getPages():count()"), 3);
}

// getItems and getPages hand out the views' own arrays: what a script puts
// there that is no item or page is passed over.
TEST_F(ContainerBinding, StrangersInTheItemAndPageArraysArePassedOver) {
  run("l = ListView:create() l:setSize(CCSize(20, 40)) a = Widget:create() a:setSize(CCSize(10, 10))");
  // One stranger is a node but no widget, the other is not even a node, so the view has to check
  // the type before using an element.
  run("l:pushBackCustomItem(a) l:getItems():addObject(CCNode:create()) l:getItems():addObject(CCArray:create())");
  run("l:refreshView() l:sortAllChildren() copy = l:clone()");
  EXPECT_EQ(eval("l:getItem(0) == a and l:getItem(1) == nil and l:getItem(2) == nil"), "true");
  EXPECT_EQ(number("copy:getItems():count()"), 1);
  // Of the three entries, the last and the one at 1 are strangers and stay. Only a at index 0 is
  // removed, which leaves two.
  run("l:removeLastItem() l:removeItem(1) l:removeItem(0)");
  EXPECT_EQ(number("l:getItems():count()"), 2);

  run("p = PageView:create() p:setSize(CCSize(40, 40)) first = Layout:create() last = Layout:create()");
  // The page view is put into its own page array, so a resize or clone that followed each entry
  // blindly would come back to itself.
  run("p:addPage(first) p:addPage(last) p:getPages():addObject(CCNode:create()) p:getPages():addObject(p)");
  run("p:setSize(CCSize(50, 50)) copy = p:clone()");
  EXPECT_EQ(eval("p:getPage(2) == nil and p:getPage(3) == nil and p:getPage(0) == first"), "true");
  EXPECT_EQ(number("copy:getPages():count()"), 2);
  // The array retains what it holds, so the view would keep itself alive if it stayed in there.
  run("p:getPages():removeObject(p)");  // the script's own cycle
  // A page taken out of the array and then out of the view must not stay the end page.
  run("p:getPages():removeObject(last) last:removeFromParent() last = nil collectgarbage('collect')");
  // With last gone, index 1 holds the plain node, which is no page, so the second scroll must
  // leave the view on page 0.
  run("p:scrollToPage(0) p:update(1) p:scrollToPage(1) p:update(1)");
  EXPECT_EQ(number("p:getCurPageIndex()"), 0);
}

TEST_F(ContainerBinding, AViewIsNoItemOrPageOfItselfOrOfItsOwnContent) {
  run("root = Layout:create() l = ListView:create() p = PageView:create() root:addChild(l) l:pushBackCustomItem(p)");
  CapturedStdout log;
  // Here root is the parent of l, so taking it as an item would close a circle just as l itself
  // would. The model is refused too, so pushBackDefaultItem has nothing to copy and the count
  // stays at 1.
  run("l:pushBackCustomItem(l) l:insertCustomItem(root, 0) l:setItemModel(root) l:pushBackDefaultItem()");
  // For p the circle is longer: root holds l, and l holds p.
  run("q = PageView:create() q:addPage(q) q:insertPage(q, 0) p:addPage(root) l:refreshView() q:setSize(CCSize(8, 8))");
  EXPECT_EQ(eval("l:getItems():count() .. ',' .. p:getPages():count() .. ',' .. q:getPages():count()"), "1,0,0");
  EXPECT_NE(log.text().find("cannot be an item of itself"), std::string::npos);
  EXPECT_NE(log.text().find("cannot be its own item model"), std::string::npos);
  EXPECT_NE(log.text().find("cannot be a page of itself"), std::string::npos);
  // A refused call must not have detached anything on the way; both parents are as they were
  // before.
  EXPECT_EQ(eval("p:getParent() == l:getInnerContainer() and l:getParent() == root"), "true");
}

TEST_F(ContainerBinding, ViewsNeverInitialisedDoNothing) {
  // new skips the set-up that create does, so these views have no inner container.
  run("s = ScrollView:new() l = ListView:new() p = PageView:new() w = Widget:create()");
  for (const char* code :
       {"s:addChild(w)", "s:addNode(CCNode:create())", "s:setInnerContainerSize(CCSize(5, 5))", "s:jumpToTop()",
        "s:scrollToBottom(1, true)", "s:setLayoutType(LAYOUT_RELATIVE)", "s:setSize(CCSize(10, 10))",
        "CCNode.addChild(s, CCNode:create())", "l:pushBackCustomItem(w)", "l:refreshView()",
        "p:addPage(Layout:create())", "p:scrollToPage(0)"}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
  EXPECT_EQ(eval("s:getInnerContainer()"), "nil");
  EXPECT_EQ(eval("s:getChildrenCount() .. ',' .. s:getLayoutType() .. ',' .. s:getInnerContainerSize().width"),
            "0,0,0");
  // Objects made with new belong to the script, so it has to delete them.
  run("s:delete() l:delete() p:delete()");
}

}  // namespace
}  // namespace cocos2d::testing
