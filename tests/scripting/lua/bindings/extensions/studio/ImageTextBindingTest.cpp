// Buttons, check boxes, image views and the three labels as scripts drive
// them: texts that come back, fractional and truncated sizes, references.

#include <string>

#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/LabelAtlas.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using ImageTextBinding = StudioBindingTest;

// The tests drive widgets through short Lua chunks and compare what Lua sees with expected text:
// run executes statements, eval and number read an expression, and errorOf gives the raised
// message, or "<no error>". Globals such as b and c stay between calls, so each line builds on the
// state left by the ones before it.
TEST_F(ImageTextBinding, ButtonTitles) {
  run("b = Button:create()");
  // select('#', ...) counts results: the 1 shows that the setter answers exactly one value, the
  // text itself.
  EXPECT_EQ(eval("select('#', b:setTitleText('Play')) .. b:setTitleText('Play')"), "1Play");
  EXPECT_EQ(eval("'[' .. b:setTitleText(nil) .. ']' .. '[' .. b:getTitleText() .. ']'"), "[][]");
  EXPECT_EQ(eval("b:setTitleText(12)"), "12") << "a number comes back as its text";
  run("b:setTitleFontSize(12.5)");
  EXPECT_EQ(number("b:getTitleFontSize()"), 12.5);
  // c is fetched before the new colour is set, yet reads 9, 8, 7 afterwards, so the getter hands
  // out the button's own colour and not a copy.
  run("b:setTitleFontName('Arial') c = b:getTitleColor() b:setTitleColor(ccc3(9, 8, 7))");
  EXPECT_EQ(eval("b:getTitleFontName() .. ' ' .. c.r .. c.g .. c.b"), "Arial 987");
  // nil names no font: the title keeps its own.
  EXPECT_EQ(errorOf("b:setTitleFontName(nil)"), "<no error>");
  EXPECT_EQ(eval("b:getTitleFontName()"), "Arial");
  // self is argument 1, so the two names are 2 and 3 and the absent third one is reported as 4.
  EXPECT_EQ(errorOf("b:loadTextures('a.png', 'b.png')"),
            positioned(argumentError("loadTextures", 4, "[no object]", "string")));
  EXPECT_EQ(errorOf("b:setCapInsets(nil)"), positioned(argumentError("setCapInsets", 2, "nil", "value")));
  run("r = b:getCapInsetNormalRenderer() b:setCapInsetsNormalRenderer(CCRect(1, 2, 3, 4))");
  EXPECT_EQ(eval("r.origin.x .. r.size.height"), "14") << "a reference follows the button";
  run("b:setBrightStyle(BRIGHT_NONE)");
  EXPECT_EQ(eval("b:getVirtualRenderer()"), "nil");
}

TEST_F(ImageTextBinding, LabelTextsAndSizes) {
  run("l = Label:create()");
  EXPECT_EQ(eval("'[' .. l:setText(nil) .. '][' .. l:getStringValue() .. ']'"), "[][]");
  // The Lua escapes 195 and 169 are the two UTF-8 bytes of one accented letter. The expected
  // literal is split because a hex escape would take the following 'a' as another digit.
  EXPECT_EQ(eval("l:setText('\\195\\169a')"),
            "\xc3\xa9"
            "a");
  // Bytes are counted, not characters: 2 + 1.
  EXPECT_EQ(number("l:getStringLength()"), 3);
  run("l:setFontSize(20.7)");
  EXPECT_EQ(number("l:getFontSize()"), 20);
  EXPECT_EQ(eval("l:setFontName('Courier') .. l:getFontName()"), "CourierCourier");
  // Two calls give two separate sizes: writing a.width leaves b.width at 0.
  run("a = l:getTextAreaSize() b = l:getTextAreaSize() a.width = 5");
  EXPECT_EQ(eval("b.width .. ',' .. tolua.type(a)"), "0,CCSize");
  run("l:setTextHorizontalAlignment(1.7) l:setTextVerticalAlignment(kCCVerticalTextAlignmentBottom)");
  EXPECT_EQ(eval("l:getTextHorizontalAlignment() .. l:getTextVerticalAlignment()"), "12");
  EXPECT_EQ(eval("tolua.type(l:getVirtualRenderer())"), "CCLabelTTF");
}

TEST_F(ImageTextBinding, AtlasAndBitmapLabels) {
  run("a = LabelAtlas:create()");
  // The three texts come back but the two sizes do not; those are cut to int, so 10.9 is stored as
  // 10.
  EXPECT_EQ(eval("table.concat({a:setProperty('123', 'digits.png', 10.9, 12, '0')}, '|')"), "123|digits.png|0");
  EXPECT_EQ(object<ui::LabelAtlas>("a")->getItemWidth(), 10);
  EXPECT_EQ(object<ui::LabelAtlas>("a")->getItemHeight(), 12);
  EXPECT_EQ(errorOf("a:setProperty('1', 'd.png', 10, 12)"),
            positioned(argumentError("setProperty", 6, "[no object]", "string")));
  EXPECT_EQ(eval("a:setStringValue('45') .. a:getStringValue()"), "4545");

  run("f = LabelBMFont:create() g = LabelBMFont:new()");
  EXPECT_EQ(eval("tolua.type(f) .. ' ' .. tolua.type(g)"), "LabelBMFont LabelBMFont");
  EXPECT_EQ(eval("select('#', f:setText('x'))"), "0");
  EXPECT_EQ(eval("f:getStringValue()"), "x");
  run("g:delete()");
}

TEST_F(ImageTextBinding, CheckBoxesAndImageViews) {
  setTouch("touch", 0, 0);
  // Ending a touch while focused toggles the box, here from clear to selected.
  run("c = CheckBox:create() c:setFocused(true) c:onTouchEnded(touch, nil)");
  EXPECT_EQ(eval("c:getSelectedState()"), "true");
  EXPECT_EQ(errorOf("c:loadTextures('a', 'b', 'c', 'd')"),
            positioned(argumentError("loadTextures", 6, "[no object]", "string")));
  run("i = ImageView:create() i:setFlipX(true)");
  EXPECT_EQ(eval("i:isFlipX() and Widget.isFlipX(i)"), "true");
  EXPECT_EQ(errorOf("i:setTextureRect(nil)"), positioned(argumentError("setTextureRect", 2, "nil", "value")));
}

TEST_F(ImageTextBinding, WidgetsMadeWithNewHaveTheirRenderers) {
  // None of these snippets goes through create, so a method that needs a renderer raises no error
  // only if plain construction is enough for it.
  for (const char* code :
       {"Button:new_local():setTitleText('a')", "CheckBox:new_local():setSelectedState(true)",
        "ImageView:new_local():setTextureRect(CCRect(0, 0, 1, 1))", "Label:new_local():setText('a')",
        "LabelAtlas:new_local():setStringValue('1')", "LabelBMFont:new_local():setAnchorPoint(CCPoint(0, 0))",
        "Label():getStringLength()", "local b = Button:new() b:getTitleText() b:delete()"}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
  EXPECT_EQ(eval("tolua.type(Label())"), "Label");
}

}  // namespace
}  // namespace cocos2d::testing
