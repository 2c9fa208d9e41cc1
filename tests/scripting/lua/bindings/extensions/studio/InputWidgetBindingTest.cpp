// Loading bars, sliders and text fields as scripts drive them: percentages,
// the names written as the engine spells them, texts that come back.

#include <cstring>
#include <string>

#include "cocos2dx/input/CCIMEDispatcher.h"
#include "extensions/studio/gui/TextField.h"
#include "support/GuideBlocks.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/extensions/studio/WidgetImages.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using InputWidgetBinding = StudioBindingTest;

// The tests set values from Lua, type text through the input dispatcher or send touches, then
// check what the getters and the listeners report. Numbers given as fractions are cut toward zero
// where the widget keeps an int, and each widget has its own answer to values outside its range.
// Where a test loops over cases, the widgets are shared by the rows, so what one row leaves behind
// is the starting point of the next.
TEST_F(InputWidgetBinding, PercentagesAreTruncatedAndKeptInRange) {
  // A bar takes percentages once it has an image to cut.
  ScratchFolder folder;
  run("bar = LoadingBar:create() bar:loadTexture('" + writeSolidImage(folder, "bar.png", 20, 4) +
      "') slider = Slider:create()");
  struct Case {
    const char* call;
    const char* read;
    int percent;
  };
  // The bar refuses 150 and -5 and so still reads 99 from the first row, while the slider clamps
  // the same kind of value to 100 or 0. -0.5 is not below the range once cut: it becomes 0.
  for (const auto& [call, read, percent] : {Case{"bar:setPercent(99.9)", "bar:getPercent()", 99},
                                            {"bar:setPercent(150)", "bar:getPercent()", 99},
                                            {"bar:setPercent(-5)", "bar:getPercent()", 99},
                                            {"slider:setPercent(42.9)", "slider:getPercent()", 42},
                                            {"slider:setPercent(-0.5)", "slider:getPercent()", 0},
                                            {"slider:setPercent(150)", "slider:getPercent()", 100},
                                            {"slider:setPercent(-3)", "slider:getPercent()", 0}}) {
    run(call);
    EXPECT_EQ(number(read), percent) << call;
  }
  run("bar:setDirection(LoadingBarTypeRight)");
  EXPECT_EQ(number("bar:getDirection()"), 1);
  EXPECT_EQ(eval("bar:getDescription() .. ' ' .. slider:getDescription()"), "LoadingBar Slider");
}

// A slider and a check box tell their listeners of touches only: their
// setters send nothing, as the reference's rows say.
TEST_F(InputWidgetBinding, ASlidersAndACheckBoxsSettersSendNoEvent) {
  // The wording of the reference is part of the test: changing one of these sentences there means
  // changing it here too. The environment variable has to name the document.
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  EXPECT_NE(referenceRow(reference, "Slider", "setPercent")
                .find("sends no `SLIDER_PERCENTCHANGED`, which only a touch sends"),
            std::string::npos);
  EXPECT_NE(referenceRow(reference, "CheckBox", "setSelectedState")
                .find("sends no `CHECKBOX_STATE_EVENT_SELECTED` or `CHECKBOX_STATE_EVENT_UNSELECTED`, which only a "
                      "tap sends"),
            std::string::npos);
  EXPECT_NE(reference.find("a studio slider's `setPercent` and a check box's `setSelectedState` send none"),
            std::string::npos);
  ScratchFolder folder;
  const std::string image = writeSolidImage(folder, "part.png", 20, 20);
  // Both listeners append to the one table heard, so a single concat shows the events of either
  // widget in the order they came. The setters are tried with a new value, the same value again
  // and, for the slider, one past the range.
  run("heard = {} "
      "slider = Slider:create() slider:loadBarTexture('" +
      image +
      "') slider:setTouchEnabled(true) "
      "slider:setPosition(ccp(16, 16)) "
      "slider:addEventListenerSlider(function(sender, kind) heard[#heard + 1] = 'slider ' .. kind end) "
      "box = CheckBox:create() box:loadTextureBackGround('" +
      image +
      "') box:setTouchEnabled(true) "
      "box:setPosition(ccp(16, 16)) "
      "box:addEventListenerCheckBox(function(sender, kind) heard[#heard + 1] = 'box ' .. kind end) "
      "slider:setPercent(40) slider:setPercent(40) slider:setPercent(150) "
      "box:setSelectedState(true) box:setSelectedState(true) box:setSelectedState(false)");
  EXPECT_EQ(eval("table.concat(heard, ', ')"), "");
  // The values did change, so the silence above does not come from setters that did nothing.
  EXPECT_EQ(eval("slider:getPercent() .. ' ' .. tostring(box:getSelectedState())"), "100 false");
  // The same listeners now hear a touch, which shows that they were connected all along. The
  // slider gets only the start of a touch, and that is enough for its event.
  setTouch("touch", 16, 16);
  run("slider:onTouchBegan(touch, nil) box:onTouchBegan(touch, nil) box:onTouchEnded(touch, nil)");
  EXPECT_EQ(eval("table.concat(heard, ', ')"), "slider 0, box 0") << "a touch sends";
}

// A text field's limit counts characters, cuts what is typed past it and
// lets no key in at 0, with no event; off, it is not used.
TEST_F(InputWidgetBinding, AMaxLengthOfZeroLetsNoKeyIn) {
  EXPECT_NE(referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "TextField", "setMaxLength")
                .find("the most characters (not bytes) the field holds while `setMaxLengthEnabled(true)`: typed "
                      "text past it is cut to what fits, and `setText` is cut to it too. 0 lets no key in: each is "
                      "dropped, with no `TEXTFIELD_EVENT_INSERT_TEXT`, said once in the log where the limit is on. "
                      "With the limit off the length is kept but not used"),
            std::string::npos);
  // Entered, as in a running scene, where it hears its keys; its events come in its update.
  run("field = TextField:create() field:onEnter() heard = {} "
      "field:addEventListenerTextField(function(sender, kind) heard[#heard + 1] = kind end) "
      "field:attachWithIME() field:update(0)");
  struct Case {
    const char* limit;
    const char* typed;
    const char* text;
    const char* heard;
  };
  // Each typed string gives at most one event, however many characters it has: "abcdef" at a limit
  // of 3 leaves "abc" and a single 2. The third row types three letters of two bytes each; a limit
  // of 2 keeps two letters, four bytes, where a byte count would keep one. The last row has a
  // limit of 0 as well, but switched off, so both letters stay.
  for (const auto& [limit, typed, text, heard] :
       {Case{"field:setMaxLengthEnabled(true) field:setMaxLength(0)", "a", "", ""},
        {"field:setMaxLengthEnabled(true) field:setMaxLength(3)", "abcdef", "abc", "2"},
        {"field:setMaxLengthEnabled(true) field:setMaxLength(2)", "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "2"},
        {"field:setMaxLengthEnabled(false) field:setMaxLength(0)", "ab", "ab", "2"}}) {
    // The old limit goes off before the text is cleared and heard is emptied, so no row depends on
    // the limit of the row before. The new limit is set last, on an empty field.
    run("field:setMaxLengthEnabled(false) field:setText('') heard = {} " + std::string(limit));
    // The length passed is in bytes, unlike the field's own limit: 6 for the three accented
    // letters.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(typed, static_cast<int>(std::strlen(typed)));
    run("field:update(0)");
    EXPECT_EQ(eval("field:getStringValue()"), text) << limit << " " << typed;
    EXPECT_EQ(eval("table.concat(heard, ' ')"), heard) << limit << " " << typed;
  }
  run("field:setMaxLengthEnabled(true) field:setMaxLength(0) field:setText('kept?')");
  EXPECT_EQ(eval("field:getStringValue()"), "") << "setText is cut too";
  // onExit pairs with the onEnter of the setup.
  run("field:didNotSelectSelf() field:onExit()");
}

TEST_F(InputWidgetBinding, SliderNamesAsTheEngineSpellsThem) {
  // r is taken before the new rectangle is set and reads y as 2 afterwards, so it refers to the
  // slider's own rectangle. Its Lua type is marked const.
  run("s = Slider:create() r = s:getCapInsetProgressBarRebderer() s:setCapInsetProgressBarRebderer(CCRect(1, 2, 3, "
      "4))");
  EXPECT_EQ(eval("r.origin.y .. ',' .. tolua.type(r)"), "2,const CCRect");
  run("s:setCapInsetsBarRenderer(CCRect(5, 6, 7, 8))");
  EXPECT_EQ(eval("s:getCapInsetBarRenderer().size.width"), "7");
  // Reading a method that does not exist gives nil without an error, so these two lines pin down
  // that the regular spellings are absent. Scripts depend on the odd names, which must stay as
  // they are.
  EXPECT_EQ(eval("s.setCapInsetProgressBarRenderer"), "nil");
  EXPECT_EQ(eval("s.getCapInsetsBarRenderer"), "nil");
  EXPECT_EQ(errorOf("s:loadSlidBallTextures('a', 'b')"),
            positioned(argumentError("loadSlidBallTextures", 4, "[no object]", "string")));
  EXPECT_EQ(errorOf("s:setCapInsets(nil)"), positioned(argumentError("setCapInsets", 2, "nil", "value")));
}

TEST_F(InputWidgetBinding, TextFieldTexts) {
  run("t = TextField:create()");
  EXPECT_EQ(eval("t:setText('hello') .. '|' .. t:getStringValue()"), "hello|hello");
  EXPECT_EQ(eval("t:setPlaceHolder(12) .. '|' .. t:setFontName('Arial')"), "12|Arial");
  EXPECT_EQ(eval("'[' .. t:setText(nil) .. ']'"), "[]");
  // Each call gives a copy: writing a.width changes neither b nor the field, and both still read
  // 10.
  run("t:setTouchSize(CCSize(10, 20)) a = t:getTouchSize() b = t:getTouchSize() a.width = 1");
  EXPECT_EQ(eval("b.width .. ',' .. t:getTouchSize().width .. ',' .. tolua.type(a)"), "10,10,CCSize");
  // Both numbers are cut, not rounded: 3.9 becomes 3 and 20.7 becomes 20.
  run("t:setMaxLengthEnabled(true) t:setMaxLength(3.9) t:setFontSize(20.7)");
  EXPECT_EQ(eval("t:getMaxLength() .. ',' .. t:getFontSize() .. ',' .. tostring(t:isMaxLengthEnabled())"), "3,20,true");
  EXPECT_EQ(errorOf("t:setPasswordStyleText(nil)"),
            positioned(argumentError("setPasswordStyleText", 2, "nil", "value")));
  // The label's own class has no Lua type: it arrives as its declared class.
  EXPECT_EQ(eval("t:getDescription() .. ' ' .. tolua.type(t:getVirtualRenderer())"), "TextField CCNode");
}

// Text sizes at the ends of int's range read back and clone whole; a label's
// own float size past the range clones as the nearest int.
TEST_F(InputWidgetBinding, FontSizesAtTheEndsOfIntReadBackAndClone) {
  // The sizes are kept as text so that the same digits go into the script and into the expected
  // answer. The largest int is the hard one: a 32-bit float cannot hold 2147483647 and rounds it
  // to 2147483648, one past the range, so a size that passes through a float has to be brought
  // back.
  for (const char* widget : {"TextField", "Label"}) {
    for (const char* size : {"2147483647", "-2147483648", "0", "20"}) {
      run(std::string("w = ") + widget + ":create() w:setFontSize(" + size + ")");
      EXPECT_EQ(eval("w:getFontSize() .. ',' .. w:clone():getFontSize()"), std::string(size) + "," + size)
          << widget << " " << size;
    }
  }
  struct Case {
    const char* size;
    const char* cloned;
  };
  // Here the size is set on the renderer, past the widget's own setter, so the clone has to turn a
  // float of any size into an int: 12.9 is cut to 12, and 1e30 ends at the largest int.
  for (const auto& [size, cloned] : {Case{"1e30", "2147483647"}, {"-1e30", "-2147483648"}, {"12.9", "12"}}) {
    run(std::string("l = Label:create() l:getVirtualRenderer():setFontSize(") + size + ")");
    EXPECT_EQ(eval("l:clone():getFontSize()"), cloned) << size;
  }
}

TEST_F(InputWidgetBinding, ATextFieldWithoutItsLabelDoesNothing) {
  // new alone, unlike create, leaves the field without its label, so every call below has to cope
  // with the missing renderer.
  run("t = TextField:new()");
  EXPECT_EQ(eval("t:getVirtualRenderer()"), "nil");
  for (const char* code : {"t:setText('a')", "t:setPlaceHolder('b')", "t:setMaxLength(3)", "t:attachWithIME()",
                           "t:setAnchorPoint(CCPoint(0, 0))", "t:update(0.1)", "t:setPasswordEnabled(true)",
                           "t:setTextAreaSize(CCSize(5, 5))"}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  }
  EXPECT_EQ(eval("t:getStringValue()"), "nil");
  // The 0 for the maximum length shows that setMaxLength(3) in the loop above left nothing behind.
  EXPECT_EQ(eval("t:getContentSize().width .. ',' .. t:getMaxLength()"), "0,0");
  // The expected text is the empty string of the first clone, the comma, and the 0 of the second.
  EXPECT_EQ(eval("t:clone():getStringValue() .. ',' .. TextField:new_local():clone():getMaxLength()"), ",0")
      << "a copy of a field without its label has one of its own, empty";
  // t came from new, so the script ends it with delete; the two made with new_local are left to
  // Lua. The slider keeps its percentage with no image loaded.
  run("t:delete() s = Slider:new_local() s:setPercent(30) b = LoadingBar:new_local() b:loadTexture(nil)");
  EXPECT_EQ(number("s:getPercent()"), 30);
}

}  // namespace
}  // namespace cocos2d::testing
