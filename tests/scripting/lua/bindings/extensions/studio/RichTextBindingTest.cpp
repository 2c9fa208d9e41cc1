// Rich text and its elements as scripts build them: the element arguments,
// the element list, the reported size, and the pixels drawn from Lua.

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/studio/gui/RichElement.h"
#include "extensions/studio/gui/RichText.h"
#include "support/ScratchFolder.h"
#include "tests/extensions/studio/WidgetImages.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

// Runs Lua snippets that build rich texts and their elements, then checks the outcome from both
// sides: as text that Lua returns or raises, and through the native object a Lua global holds.
// Globals set by one snippet are read by later ones, so the snippets of a test depend on their
// order. Changes to the element list are read back after a layout, which a test asks for with
// formatText or leaves to visit. Widths and pixel positions are chosen so that the result tells
// which elements took part.
class RichTextBinding : public StudioBindingTest {
 protected:
  // The purge has to come before the base teardown, which resets the GL view, because deleting a
  // texture needs its context. Collecting first lets go of what unreachable script values still
  // hold.
  void TearDown() override {
    run("collectgarbage('collect')");
    CCTextureCache::purgeSharedTextureCache();
    StudioBindingTest::TearDown();
  }

  // The number of renderers the last layout of the rich text `name` made.
  unsigned int renderersOf(const char* name) {
    // The global must hold a live RichText, as the pointer is used at once.
    return object<ui::RichText>(name)->getElementRenderersContainer()->getChildrenCount();
  }

  // Lives as long as the fixture, so an image written into it is still there when a script loads
  // it by path.
  ScratchFolder folder_;
};

TEST_F(RichTextBinding, ElementsKeepTagColourAndTheLowBitsOfTheOpacity) {
  struct Case {
    const char* opacity;
    int expected;
  };
  // The opacity is cut to a whole number and then to its low eight bits: 256 gives 0, 300 gives
  // 300 - 256 = 44, and 20.9 gives 20. A string that reads as a number, such as '7', passes for
  // one.
  for (auto [opacity, expected] : {Case{"255", 255}, {"256", 0}, {"300", 44}, {"20.9", 20}, {"'7'", 7}}) {
    run(std::string("e = RichElementText:create(1, ccc3(1, 2, 3), ") + opacity + ", 'text', 'font', 20)");
    auto* element = object<ui::RichElementText>("e");
    // Stops the test here, since the checks below go through the pointer.
    ASSERT_NE(element, nullptr) << opacity;
    EXPECT_EQ(element->getOpacity(), expected) << opacity;
    EXPECT_EQ(element->getType(), ui::RICH_TEXT);
    EXPECT_EQ(element->getTag(), 1);
    EXPECT_EQ(element->getColor().b, 3);
    EXPECT_EQ(element->getFontSize(), 20.0f);
  }
  // The tag 2.7 loses its fraction on the way to an integer, so 2 is expected below.
  run("i = RichElementImage:create(2.7, ccc3(0, 0, 0), 10, 'a.png') "
      "n = RichElementCustomNode:create(3, ccc3(0, 0, 0), 10, CCNode:create())");
  EXPECT_EQ(object<ui::RichElementImage>("i")->getTag(), 2);
  EXPECT_EQ(object<ui::RichElementImage>("i")->getFilePath(), "a.png");
  EXPECT_EQ(eval("tolua.type(e) .. ' ' .. tolua.type(i) .. ' ' .. tolua.type(n)"),
            "RichElementText RichElementImage RichElementCustomNode");
  EXPECT_EQ(eval("RichElementCustomNode:create(3, ccc3(0, 0, 0), 10, nil)"), "nil") << "no node, no element";

  struct Failure {
    const char* code;
    std::string expected;
  };
  // Positions in the errors count the class or object before the colon as argument 1, so a bad
  // colour, the second value in the parentheses, is argument 3. Called with a dot, create finds
  // the tag 1 where the class belongs. An error from new_local carries the name new, and init
  // refuses the class table because it wants an instance.
  for (const auto& [code, expected] :
       {Failure{"RichElementText:create(1, nil, 255, 't', 'f', 20)", argumentError("create", 3, "nil", "value")},
        {"RichElementImage:create(1, ccc3(0, 0, 0), 255)", argumentError("create", 5, "[no object]", "string")},
        {"RichElementCustomNode:create(1, ccc3(0, 0, 0), 255, ccc3(0, 0, 0))",
         argumentError("create", 5, "ccColor3B", "CCNode")},
        {"RichElementText.create(1, ccc3(0, 0, 0), 255, 't', 'f', 20)",
         argumentError("create", 1, "number", "RichElementText")},
        {"RichElementText:new_local(1)", argumentError("new", 2, "number", "[no object]")},
        {"RichElement:init(1, ccc3(0, 0, 0), 255)", argumentError("init", 1, "table", "RichElement")}})
    EXPECT_EQ(errorOf(code), positioned(expected)) << code;
}

// A custom element's node is placed in the rich text's own container, which a
// script reaches as the node's parent and may take out: the rich text holds
// it, so its next layout works on the detached container, never a freed one.
TEST_F(RichTextBinding, ContainerTakenOutByAScriptStaysAliveForTheText) {
  // The retain keeps the text alive when the pool is popped below; the release at the end of the
  // test pairs with it.
  run("rt = RichText:create() rt:retain() node = CCNode:create() node:setContentSize(CCSize(4, 4)) "
      "rt:pushBackElement(RichElementCustomNode:create(1, ccc3(0, 0, 0), 255, node)) rt:formatText()");
  run("node:getParent():removeFromParentAndCleanup(true) node = nil");
  // Popping the pool carries out the releases still pending from the create calls, so that only
  // real holds keep an object alive. The push gives the create calls that follow a pool again.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("collectgarbage('collect')");
  EXPECT_EQ(errorOf("rt:pushBackElement(RichElementCustomNode:create(2, ccc3(0, 0, 0), 255, CCNode:create())) "
                    "rt:formatText() rt:visit()"),
            "<no error>");
  // One renderer for the first element's node and one for the new element's: the layout starts
  // again from the whole list and does not add to the earlier result.
  EXPECT_EQ(renderersOf("rt"), 2u);
  run("rt:release() rt = nil");
}

TEST_F(RichTextBinding, ElementsMadeWithNewTakeTheirOwnClassesInit) {
  // Covers both ways to construct without create: the new function and calling the class itself.
  run("t = RichElementText:new() img = RichElementImage() bare = RichElement:new()");
  // The kind is set by construction, before any init has run.
  EXPECT_EQ(object<ui::RichElementText>("t")->getType(), ui::RICH_TEXT);
  EXPECT_EQ(object<ui::RichElementImage>("img")->getType(), ui::RICH_IMAGE);
  EXPECT_EQ(object<ui::RichElementText>("t")->getText(), "");
  // Three arguments would satisfy the plain element's init, but the text element's own goes on to
  // want a string in position 5.
  EXPECT_EQ(errorOf("t:init(1, ccc3(0, 0, 0), 255)"), positioned(argumentError("init", 5, "[no object]", "string")))
      << "the text element's init hides the element's";
  EXPECT_EQ(eval("t:init(4, ccc3(0, 0, 0), 255, 'hello', 'font', 9)"), "true");
  EXPECT_EQ(object<ui::RichElementText>("t")->getText(), "hello");
  EXPECT_EQ(eval("img:init(5, ccc3(0, 0, 0), 1, 'b.png')"), "true");
  EXPECT_EQ(object<ui::RichElementImage>("img")->getFilePath(), "b.png");
  EXPECT_EQ(eval("bare:init(6, ccc3(9, 9, 9), 1)"), "true");
  // A plain element has a kind outside the three that the subclasses use.
  const int kind = object<ui::RichElement>("bare")->getType();
  EXPECT_TRUE(kind != ui::RICH_TEXT && kind != ui::RICH_IMAGE && kind != ui::RICH_CUSTOM) << kind;
  // A nil self gets past the type check and is refused afterwards, hence a different message from
  // the one for a self of the wrong type.
  EXPECT_EQ(errorOf("RichElementText.init(nil, 1, ccc3(0, 0, 0), 255, 'a', 'b', 1)"),
            positioned("invalid 'self' in function 'init'"));
  // What new makes is the script's to delete. With tolua, an object made by calling the class, as
  // img was, belongs to the collector, so it is not deleted here.
  run("t:delete() bare:delete()");
}

TEST_F(RichTextBinding, TheElementListFollowsInsertsAndBothRemoveForms) {
  // The widths 1, 10 and 100 make each sum name its elements: 111 is a, b and c, 101 is a and c,
  // 100 is c alone. The retain on a keeps it alive while it is out of the list, as it is put back
  // later.
  run(R"(
    local function custom(width)
      local node = CCNode:create()
      node:setContentSize(CCSize(width, 2))
      return RichElementCustomNode:create(0, ccc3(255, 255, 255), 255, node)
    end
    rt = RichText:create()
    a, b, c = custom(1), custom(10), custom(100)
    a:retain()
    rt:pushBackElement(a)
    rt:pushBackElement(c)
    rt:insertElement(b, 1)
    bare = RichElement:new()
    rt:pushBackElement(bare)
    size = rt:getContentSize()
  )");
  struct Case {
    const char* code;
    float width;
  };
  // Each case starts from the list the one before left. Removing b gives 101, and removing index 0
  // takes out a, leaving 100. A nil element, an index past the end and an insert at 7 change
  // nothing, so a comes back only with the insert at 0.
  for (auto [code, width] : {Case{"", 111},
                             {"rt:removeElement(b)", 101},
                             {"rt:removeElement(0)", 100},
                             {"rt:removeElement(nil)", 100},
                             {"rt:removeElement(5)", 100},
                             {"rt:insertElement(a, 7)", 100},
                             {"rt:insertElement(a, 0)", 101}}) {
    run(std::string(code) + " rt:formatText()");
    EXPECT_EQ(number("rt:getContentSize().width"), width) << code;
    EXPECT_EQ(number("size.width"), width) << "the size read before follows the layout: " << code;
  }
  EXPECT_EQ(renderersOf("rt"), 2u) << "the bare element is left out";
  EXPECT_EQ(eval("tolua.type(size)"), "const CCSize");
  EXPECT_EQ(eval("tostring(rawequal(size, rt:getContentSize()))"), "false") << "each call gives its own userdata";
  // A view holds the rich text's userdata, not the rich text, which lives as
  // long as the engine holds it.
  const std::string held = eval("rt:retainCount()");
  run("extra = rt:getContentSize()");
  EXPECT_EQ(eval("rt:retainCount()"), held) << "a size read leaves its rich text's count as it was";
  run("extra = nil");
  // The quotes inside the expected type close and reopen the pair that the message puts round it,
  // so that it offers two types.
  EXPECT_EQ(errorOf("rt:removeElement()"),
            positioned(argumentError("removeElement", 2, "[no object]", "number' or 'RichElement")));
  EXPECT_EQ(errorOf("rt:removeElement('x')"),
            positioned(argumentError("removeElement", 2, "string", "number' or 'RichElement")));
  EXPECT_EQ(errorOf("rt:pushBackElement(CCNode:create())"),
            positioned(argumentError("pushBackElement", 2, "CCNode", "RichElement")));
  EXPECT_EQ(errorOf("RichText.pushBackElement(nil, a)"), positioned("invalid 'self' in function 'pushBackElement'"));
  EXPECT_EQ(errorOf("rt:setAnchorPoint(nil)"), positioned(argumentError("setAnchorPoint", 2, "nil", "value")));
  // Pairs with the retain made when the list was built.
  run("a:release() bare:delete()");
}

TEST_F(RichTextBinding, ARichTextMadeWithNewTakesNoElementsAndStaysWhole) {
  run("rt = RichText:new() e = RichElementText:create(0, ccc3(0, 0, 0), 255, 'a', 'f', 8)");
  // The calls run in order on one object that create never set up, and each has to return without
  // an error.
  for (const char* code : {"rt:pushBackElement(e)", "rt:insertElement(e, 0)", "rt:removeElement(e)",
                           "rt:removeElement(0)", "rt:formatText()", "rt:setVerticalSpace(2)",
                           "rt:ignoreContentAdaptWithSize(false)", "rt:setAnchorPoint(CCPoint(0, 0))"})
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  EXPECT_EQ(eval("rt:getContentSize().width"), "0");
  run("rt:delete()");
}

TEST_F(RichTextBinding, ElementsDrawnFromLuaShowInTheirColoursWhileEnabled) {
  const std::string white = writeSolidImage(folder_, "white.png", 8, 8);
  run("path = '" + white + "'");
  run(R"(
    rt = RichText:create()
    rt:setAnchorPoint(CCPoint(0, 0))
    rt:setPosition(CCPoint(4, 4))
    rt:pushBackElement(RichElementImage:create(1, ccc3(255, 0, 0), 255, path))
    rt:pushBackElement(RichElementImage:create(2, ccc3(0, 255, 0), 255, path))
  )");
  struct Case {
    bool enabled;
    HeadlessGL::Pixel left, right;
  };
  const HeadlessGL::Pixel none{0, 0, 0, 0};
  // The text's lower left corner is at (4, 4), so the first image covers x 4 to 12 and the second
  // 12 to 20, both y 4 to 12. The samples at (8, 8) and (16, 8) are their centres; (24, 8) lies to
  // the right of both and (8, 16) above. White pixels multiplied by an element's colour give that
  // colour.
  for (auto [enabled, left, right] : {Case{true, {255, 0, 0, 255}, {0, 255, 0, 255}}, {false, none, none}}) {
    run(std::string("rt:setEnabled(") + (enabled ? "true" : "false") + ")");
    // Without a clear in each round, the pixels of the enabled round would still be there in the
    // disabled one.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    run("rt:visit()");
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(8, 8), left, 2)) << enabled;
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(16, 8), right, 2)) << enabled;
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(24, 8), none, 2)) << enabled;
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(8, 16), none, 2)) << enabled;
  }
  // Read after the disabled round, so disabling leaves the size alone: two images of 8 side by
  // side make 16 by 8.
  EXPECT_EQ(eval("rt:getContentSize().width .. 'x' .. rt:getContentSize().height"), "16x8");
}

}  // namespace
}  // namespace cocos2d::testing
