// The Lua API of edit boxes, through the real host.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCEditBox.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessLuaScene.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using extension::CCEditBox;

// Drives edit boxes from Lua statements and checks both what scripts read back and what the native
// object holds. The fixture brings up a headless GL view with a director, then the Lua state, then
// one box in the Lua global `box`, which the tests change, type into and read. Typing goes in
// through the view as host text while the box is being edited, so the listener events and the text
// limit are reached the way a keyboard reaches them. The second fixture, near the end, plays taps
// and text into a running scene instead, for boxes that are removed during their own events.
class EditBoxBinding : public BindingTest {
 protected:
  // The view must be up before any script creates a box. If it is not ok, the assertion leaves
  // SetUp early and the global `box` is never made.
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(320, 480, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    run("box = CCEditBox:create(CCSize(200, 40), CCScale9Sprite:create()) box:setPosition(160, 100)");
  }

  // The global is cleared first, while the Lua state still runs statements; the base class is torn
  // down last.
  void TearDown() override {
    run("box = nil");
    gl_.reset();
    BindingTest::TearDown();
  }

  // Keeps the first line of an error message. When there is no line break, `find` answers npos and
  // `substr` returns the whole message.
  std::string errorHead(const std::string& code) {
    const std::string message = errorOf(code);
    return message.substr(0, message.find('\n'));
  }

  // Looks the global up on each call, so it follows a test that assigns a new box to `box`. The
  // pointer is borrowed, not retained, and the cast is unchecked: the global must hold an edit
  // box. The pop leaves the Lua stack as it was.
  CCEditBox* box() {
    lua_getglobal(L, "box");
    auto* made = static_cast<CCEditBox*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return made;
  }

  // Opens the keyboard of the box and types the text, then returns.
  void edit(const char* text) {
    // The control event is handed straight to the box, so no tap position or scene is needed to
    // start the editing.
    box()->touchDownAction(nullptr, extension::CCControlEventTouchUpInside);
    gl_->view()->hostTextInput(text);
    // A line break typed on its own acts as the return key and ends the editing.
    gl_->view()->hostTextInput("\n");
  }

  std::unique_ptr<HeadlessGL> gl_;
};

TEST_F(EditBoxBinding, ConstantsAndClassTree) {
  // The three values are joined as text: 4 for Go, 6 for the single line mode and 4 for the
  // capitals flag.
  EXPECT_EQ(eval("kKeyboardReturnTypeGo .. kEditBoxInputModeSingleLine .. kEditBoxInputFlagInitialCapsAllCharacters"),
            "464");
  // The metatable of a class's metatable is that of its base class, so this proves that CCEditBox
  // derives directly from CCControlButton in Lua.
  EXPECT_EQ(eval("getmetatable(getmetatable(CCEditBox)) == getmetatable(CCControlButton)"), "true");
  EXPECT_EQ(eval("tolua.type(box)"), "CCEditBox");
}

TEST_F(EditBoxBinding, NumbersAreTruncated) {
  // The fractions tell truncation from rounding: 17.8, 10.9 and 3.7 must come back as 17, 10 and
  // 3, where rounding would give 18, 11 and 4.
  run("box:setFontName('Arial') box:setFontSize(17.8) box:setMaxLength(10.9) box:setReturnType(3.7)");
  EXPECT_EQ(box()->getFontSize(), 17);
  EXPECT_EQ(eval("box:getMaxLength()"), "10");
  EXPECT_EQ(eval("box:getReturnType()"), "3");
  run("box:setInputMode(kEditBoxInputModeNumeric) box:setInputFlag(kEditBoxInputFlagPassword)");
  EXPECT_EQ(box()->getInputMode(), extension::kEditBoxInputModeNumeric);
  EXPECT_EQ(box()->getInputFlag(), extension::kEditBoxInputFlagPassword);
  run("box:setFontColor(ccc3(1, 2, 3)) box:setPlaceHolder('who') box:setPlaceholderFont('Arial', 12)");
  EXPECT_EQ(box()->getFontColor().b, 3);
  EXPECT_EQ(eval("box:getPlaceHolder()"), "who");
  EXPECT_EQ(errorHead("box:setFontColor(nil)"), positioned("error in function 'setFontColor'."));
}

TEST_F(EditBoxBinding, HandlersGetEveryEditingEvent) {
  // The listener adds a question mark when the sender is not the very object in `box`, so the one
  // expected string checks the names, their order and the sender.
  run("heard = {} box:setReturnType(kKeyboardReturnTypeSearch) "
      "box:registerScriptEditBoxHandler(function(name, sender) "
      "  heard[#heard + 1] = name .. (sender == box and '' or '?') end)");
  // Both letters arrive as one insertion, hence a single `changed` between `began` and the return
  // event.
  edit("ab");
  EXPECT_EQ(eval("table.concat(heard, ' ')"), "began changed returnSearch ended");
  EXPECT_EQ(eval("box:getText()"), "ab");

  // Return type 7 is reported as a plain `return`, unlike the `returnSearch` above. The second
  // registration replaces the first, whose counter must stay at 0.
  run("first = 0 second = 0 box:setReturnType(7) "
      "box:registerScriptEditBoxHandler(function() first = first + 1 end) "
      "box:addEditBoxEventListener(function(name) second = second .. name end)");
  // Starts the record from an empty string; otherwise the names would be appended to the initial
  // 0.
  run("second = ''");
  // Typing an empty string changes nothing, so no `changed` is expected.
  edit("");
  EXPECT_EQ(eval("first .. ' ' .. second"), "0 beganreturnended");
  // The second removal finds no listener left and must pass without an error.
  run("box:removeEditBoxEventListener() box:removeEditBoxEventListener() second = ''");
  edit("c");
  EXPECT_EQ(eval("second"), "");
  EXPECT_EQ(box()->getScriptEditBoxHandler(), 0);
}

// The labels that show the idle box's text are its children, which the node
// calls let a script take away; the box holds them, so its later changes and
// editing work on detached labels rather than freed ones.
TEST_F(EditBoxBinding, LabelsTakenOutOfTheBoxStayAliveForIt) {
  // The labels are removed all at once, then one at a time through the child list, as a script
  // could do either.
  for (const char* removal : {"box:removeAllChildrenWithCleanup(true)",
                              "for i = 1, 2 do box:getChildren():lastObject():removeFromParentAndCleanup(true) end"}) {
    SCOPED_TRACE(removal);
    // This box has no parent, so the script's own retain is what carries it past the pool drained
    // below.
    run("box = CCEditBox:create(CCSize(200, 40), CCScale9Sprite:create()) box:retain()");
    run(removal);
    // Popping the pool releases all that was waiting in it, so a label with no other holder would
    // be freed here. The push puts a fresh pool in place for the calls that follow.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    run("collectgarbage('collect')");
    // These setters between them touch the size, text, placeholder, colours and font, so that both
    // detached labels are used again.
    EXPECT_EQ(errorOf("box:setContentSize(CCSize(120, 30)) box:setText('abc') box:setPlaceHolder('who') "
                      "box:setFontColor(ccc3(1, 2, 3)) box:setPlaceholderFontColor(ccc3(4, 5, 6)) "
                      "box:setFont('Arial', 12)"),
              "<no error>");
    // Editing goes on from the text already set: `de` is added after `abc`.
    edit("de");
    EXPECT_EQ(eval("box:getText()"), "abcde");
    run("box:release()");
  }
}

// A text the box cannot draw (its font a file that is no font) is kept and
// answered; the box shows none of it, and says so once, naming the box, as
// the library's page shows.
TEST_F(EditBoxBinding, ATextItsFontCannotDrawIsKeptAndTheBoxNamed) {
  const std::string page = readText(fromEnvironment("VARNOWE_CONTROLS_PAGE"));
  // The expected log text is taken from the page itself, so a change to either the message or the
  // page alone fails the test.
  const std::string shown = blockHolding(page, "What the log says", "console", "CCEditBox at");
  const ScratchFolder folder;
  std::filesystem::create_directories(folder.path("fonts"));
  folder.write("fonts/broken.ttf", bytesOf("not a font at all"));
  // The file utilities are shared by the whole process, so the search paths are saved here and put
  // back once the broken font has been used.
  const std::vector<std::string> searchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
  CCFileUtils::sharedFileUtils()->addSearchPath(folder.path("").c_str());
  CapturedStdout log;
  // Two different long texts are set so that drawing fails more than once, while the counts below
  // allow a single report.
  run("box:setTag(7) box:setPlaceHolder('Your answer') box:setFont('fonts/broken.ttf', 20) "
      "box:setText(string.rep('a', 10000)) box:setText(string.rep('b', 10000))");
  CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths);
  const std::string said = withoutPlaces(asTheGuideShowsIt(log.text()));
  EXPECT_EQ(occurrences(said, shown), 1) << said;
  // Counts the box's name apart from the full block, so a second report in other words would be
  // caught too.
  EXPECT_EQ(occurrences(said, "CCEditBox at"), 1) << said;
  EXPECT_EQ(eval("#box:getText()"), "10000");
  const std::string row = referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "CCEditBox", "setText");
  EXPECT_NE(row.find("kept as given, however long: `getText` answers it. The box draws one line of it cut to its "
                     "width, idle or edited (edited, the end of a text too wide, where the typing goes), at a cost "
                     "that does not grow with the text; a text it cannot draw at all (its font a file that is no "
                     "font) leaves the box blank, said once per box in the log, naming the box"),
            std::string::npos)
      << row;
}

// The limit refuses a typed insertion whole, counts UTF-16 units, leaves
// setText alone and, over the limit, refuses even a backspace; a new box has
// none, though it answers 0, and a negative one lifts it.
TEST_F(EditBoxBinding, MaxLengthRefusesWholeInsertionsAndNotSetText) {
  // Leaves the editing open, so several insertions can follow one another before `done` presses
  // return and reads the text.
  const auto typed = [&](const char* text) {
    box()->touchDownAction(nullptr, extension::CCControlEventTouchUpInside);
    gl_->view()->hostTextInput(text);
  };
  const auto done = [&] {
    gl_->view()->hostTextInput("\n");
    return eval("box:getText()");
  };
  EXPECT_EQ(eval("box:getMaxLength()"), "0");
  typed("a long answer");
  EXPECT_EQ(done(), "a long answer") << "no limit until setMaxLength";

  // With a limit of 5, `abcd` makes 4; `ef` would make 6 and is refused without letting the `e`
  // in; the single `e` makes 5; the last `f` would again make 6.
  run("box:setText('') box:setMaxLength(5)");
  typed("abcd");
  typed("ef");
  typed("e");
  typed("f");
  EXPECT_EQ(done(), "abcde") << "two letters past the limit are refused whole";
  run("box:setText('abcd')");
  // The emoji is four UTF-8 bytes but two UTF-16 units, so 4 + 2 passes the limit of 5. The
  // accented letter is two bytes but one unit, so 4 + 1 just fits; a count of bytes would refuse
  // it as well.
  typed("\xF0\x9F\x98\x80");
  typed("\xC3\xA9");
  EXPECT_EQ(done(), "abcd\xC3\xA9") << "an emoji counts two, an accented letter one";

  run("box:setText('abcdefgh')");
  EXPECT_EQ(eval("box:getText()"), "abcdefgh") << "setText is not limited";
  box()->touchDownAction(nullptr, extension::CCControlEventTouchUpInside);
  // One deletion would leave 7 letters, still more than 5, so the text stays at 8.
  gl_->view()->hostDeleteBackward();
  EXPECT_EQ(done(), "abcdefgh") << "over the limit not even a backspace goes in";

  // The old text is cleared too, so that the result below is the typed text alone.
  run("box:setMaxLength(-1) box:setText('')");
  typed("no limit again");
  EXPECT_EQ(done(), "no limit again");

  const std::string row = referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "CCEditBox", "setMaxLength");
  EXPECT_NE(row.find("limits what the keyboard puts in: an insertion (a key, a paste, an input script's `text` line) "
                     "that would make the text longer than `length` is refused whole, none of it going in. Lengths "
                     "count UTF-16 units, so most emoji count two. `setText` is not limited; over the limit, which "
                     "only it can pass, the box refuses every key, a backspace too. A new box has no limit, though "
                     "`getMaxLength` answers 0 until this is called; a negative `length` lifts the limit"),
            std::string::npos)
      << row;
}

TEST_F(EditBoxBinding, SecondNamesKeepTheirFirstNamesSelfErrors) {
  EXPECT_EQ(errorHead("box:addEditBoxEventListener(5)"), positioned("error in function 'addEditBoxEventListener'."));
  // Called with a dot, the method takes the nil as its self. That error carries the first name of
  // the function, while a bad argument is reported under the name the script called.
  EXPECT_EQ(errorHead("CCEditBox.addEditBoxEventListener(nil, function() end)"),
            positioned("invalid 'self' in function 'registerScriptEditBoxHandler'"));
  EXPECT_EQ(errorHead("box:removeEditBoxEventListener(1)"),
            positioned("error in function 'removeEditBoxEventListener'."));
  EXPECT_EQ(errorHead("CCEditBox.removeEditBoxEventListener(nil)"),
            positioned("invalid 'self' in function 'unregisterScriptEditBoxHandler'"));
  EXPECT_EQ(errorHead("box:setMaxLength('x')"), positioned("error in function 'setMaxLength'."));
}

TEST_F(EditBoxBinding, CreateTakesOneToThreeBackgrounds) {
  // The optional third and fourth arguments are the sprites of the highlighted and disabled
  // states, in that order.
  run("plain = CCEditBox:create(CCSize(80, 20), nil) "
      "pressed = CCScale9Sprite:create() disabled = CCScale9Sprite:create() "
      "dressed = CCEditBox:create(CCSize(80, 20), CCScale9Sprite:create(), pressed, disabled)");
  // A nil background still leaves the box with a sprite, one that is fully transparent.
  EXPECT_EQ(eval("plain:getBackgroundSprite():getOpacity()"), "0");
  EXPECT_EQ(eval("plain:getText()"), "") << "never nil";
  EXPECT_EQ(eval("dressed:getBackgroundSpriteForState(CCControlStateHighlighted) == pressed"), "true");
  EXPECT_EQ(eval("dressed:getBackgroundSpriteForState(CCControlStateDisabled) == disabled"), "true");
  // An explicit nil background is accepted above, but leaving the argument out is an error, and so
  // is a nil size.
  EXPECT_EQ(errorHead("CCEditBox:create(CCSize(80, 20))"), positioned("error in function 'create'."));
  EXPECT_EQ(errorHead("CCEditBox:create(nil, nil)"), positioned("error in function 'create'."));
}

// A box whose listener removes it, or its parent, on one of its events (a
// chat box that closes itself on return), tapped and typed into through the
// view: the box lives through the rest of that editing, which ends once, and
// goes with its last holder after it.
class EditBoxBindingTap : public HeadlessLuaScene {};

TEST_F(EditBoxBindingTap, ABoxRemovedInItsOwnEventEndsItsEditingOnce) {
  // The box is at view y 16..32, the other box at 40..56.
  const char* const typeAndReturn = "0 began 0 32 24\n1 ended 0 32 24\n2 text ab\n3 return\n";
  // Here the editing ends because the other box is tapped at its centre, with no return typed; the
  // listener must still hear `return` and `ended`.
  const char* const typeAndTapTheOther =
      "0 began 0 32 24\n1 ended 0 32 24\n2 text ab\n3 began 0 32 48\n"
      "4 ended 0 32 48\n";
  struct Case {
    const char* event;
    const char* removed;
    const char* input;
    const char* heard;
  };
  // Removal on `began` stops the editing before the text arrives, so nothing more is heard.
  // Removal on a later event lets the remaining names through, each a single time.
  const Case cases[] = {
      {"began", "box", typeAndReturn, "began;"},
      {"began", "parent", typeAndReturn, "began;"},
      {"changed", "box", typeAndReturn, "began;changed;return;ended;"},
      {"return", "box", typeAndReturn, "began;changed;return;ended;"},
      {"return", "parent", typeAndReturn, "began;changed;return;ended;"},
      {"ended", "box", typeAndReturn, "began;changed;return;ended;"},
      {"ended", "parent", typeAndReturn, "began;changed;return;ended;"},
      {"ended", "parent", typeAndTapTheOther, "began;changed;return;ended;"},
  };
  CCScene* scene = CCScene::create();
  director_->runWithScene(scene);
  luaPushEngineObject(L_, scene, "CCScene");
  lua_setglobal(L_, "scene");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " removes the " + c.removed + "; " + c.input);
    run(std::string("mode, removed = '") + c.event + "', '" + c.removed + "'");
    // Emptying the scene first drops what the previous case left. The listener looks up `mode` and
    // `removed` when it is called, so the globals set just above choose when it acts and whether
    // the box or its parent goes.
    run("scene:removeAllChildrenWithCleanup(true) heard = '' parent = CCLayer:create() scene:addChild(parent) "
        "box = CCEditBox:create(CCSize(40, 16), nil) box:setPosition(32, 40) parent:addChild(box) "
        "other = CCEditBox:create(CCSize(40, 16), nil) other:setPosition(32, 16) parent:addChild(other) "
        "box:registerScriptEditBoxHandler(function(name, sender) "
        "  heard = heard .. name .. (sender == box and ';' or '?;') "
        "  if name == mode then (removed == 'box' and box or parent):removeFromParentAndCleanup(true) end "
        "end)");
    RunLoop::main().runFrames(1);
    play(c.input);
    RunLoop::main().runFrames(1);
    EXPECT_EQ(eval("heard"), c.heard);
    // The Lua variable still exists, but it does not keep the native box alive; once the last
    // holder has let go it reads as null.
    EXPECT_EQ(eval("tolua.isnull(box)"), "true");
    // No text field may go on receiving the keyboard after its box has gone.
    EXPECT_EQ(gl_->view()->firstResponderTextField(), nullptr);
  }
  run("scene = nil");
}

}  // namespace
}  // namespace cocos2d::testing
