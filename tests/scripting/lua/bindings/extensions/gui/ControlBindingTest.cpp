// The Lua API of controls, buttons and nine-slice sprites, through the real host.

#include <memory>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCControlButton.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessLuaScene.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using extension::CCControlButton;

// Runs Lua snippets against the bound control, button and nine-slice sprite classes and compares
// what they evaluate to, as text, with the expected values. State passes between snippets through
// Lua globals, so a value set in one run can be read by a later eval. Calls with wrong arguments
// are checked by the first line of their error. The last test goes further and sends a played
// touch through a running scene to a Lua handler.
std::string fixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_CONTROL_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

// Gives each test a headless GL context made before the base set-up, and a Lua global, image,
// holding the path of the nine-slice picture.
class ControlBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    run("image = '" + fixture("nine.png") + "'");
  }

  void TearDown() override {
    // Released here because the member's own destructor would run only after
    // BindingTest::TearDown.
    gl_.reset();
    BindingTest::TearDown();
  }

  // The error text without tolua's argument line.
  std::string errorHead(const std::string& code) {
    const std::string message = errorOf(code);
    // For a message of one line, find returns npos and substr keeps the whole text.
    return message.substr(0, message.find('\n'));
  }

  std::unique_ptr<HeadlessGL> gl_;
};

TEST_F(ControlBinding, ConstantsAndClassTree) {
  EXPECT_EQ(eval("CCControlEventTouchDown .. ' ' .. CCControlEventTouchUpInside .. ' ' .. CCControlEventValueChanged"),
            "1 32 256");
  EXPECT_EQ(eval("CCControlStateNormal .. ' ' .. CCControlStateSelected"), "1 8");
  // A bound class's metatable has its base's metatable as its own metatable, so going up two steps
  // from a class must land on its direct parent. By this test CCScale9Sprite hangs from CCNode,
  // not from CCControl.
  EXPECT_EQ(eval("getmetatable(getmetatable(CCControl)) == getmetatable(CCNode)"), "true");
  EXPECT_EQ(eval("getmetatable(getmetatable(CCControlButton)) == getmetatable(CCControl)"), "true");
  EXPECT_EQ(eval("getmetatable(getmetatable(CCScale9Sprite)) == getmetatable(CCNode)"), "true");
}

TEST_F(ControlBinding, ButtonCreateOverloads) {
  // The label is made in C++ and published as a global so that the snippet can pass it to the
  // overload taking a label and a sprite.
  luaPushEngineObject(L, CCLabelTTF::create("L", "Arial", 12), "CCLabelTTF");
  lua_setglobal(L, "label");
  run("plain = CCControlButton:create() "
      "back = CCControlButton:create(CCScale9Sprite:create(image)) "
      "pair = CCControlButton:create(label, CCScale9Sprite:create()) "
      "titled = CCControlButton:create('OK', 'Arial', 24) "
      "untitled = CCControlButton:create(nil, 'Arial', 24)");
  EXPECT_EQ(eval("tolua.type(plain) .. ' ' .. tolua.type(titled)"), "CCControlButton CCControlButton");
  EXPECT_EQ(eval("back:getBackgroundSprite():getOriginalSize().width"), "30");
  EXPECT_EQ(eval("pair:getCurrentTitle():getCString()"), "L");
  // The title was given at creation without naming a state, and the highlighted state answers it
  // too.
  EXPECT_EQ(eval("titled:getTitleForState(CCControlStateHighlighted):getCString()"), "OK");
  // A nil title still selects the overload with font name and size, and reads back as an empty
  // string rather than nil.
  EXPECT_EQ(eval("untitled:getCurrentTitle():getCString()"), "");
  EXPECT_EQ(eval("titled:getTitleTTFForState(CCControlStateNormal)"), "Arial");
  EXPECT_EQ(eval("tolua.type(titled:getTitleLabel())"), "CCLabelTTF");
  // A title and a font without a size fit none of the overloads, so the call raises an error
  // instead of assuming a size.
  EXPECT_EQ(errorHead("CCControlButton:create('OK', 'Arial')"), positioned("error in function 'create'."));
}

// The zoom of a highlighted button may hold the last reference to it:
// changing the highlight stops that zoom, and the button lives on.
TEST_F(ControlBinding, ButtonHeldOnlyByItsZoomOutlivesItsStop) {
  run("button = CCControlButton:create('OK', 'Arial', 24) button:setHighlighted(true)");
  // Popping the pool releases the autoreleased reference left by create; the push puts a pool back
  // for objects autoreleased later in the test.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("button:setHighlighted(false)");
  EXPECT_EQ(eval("tolua.isnull(button)"), "false");
  // A running action retains its target, so the actions are stopped before the last Lua name for
  // the button goes.
  run("button:stopAllActions() button = nil");
}

TEST_F(ControlBinding, ButtonNumbersAreNarrowed) {
  run("b = CCControlButton:create('OK', 'Arial', 24) "
      "b:setMargins(10.7, -3.9) "
      "b:setTitleTTFSizeForState(0.1, CCControlStateNormal)");
  // Margins are cut toward zero: 10.7 becomes 10 and -3.9 becomes -3, where rounding down would
  // give -4.
  EXPECT_EQ(eval("b:getHorizontalOrigin() .. ' ' .. b:getVerticalMargin()"), "10 -3");
  // The size is stored as a float, and 0.1 as a float widens back to 0.10000000149011612;
  // seventeen digits are needed to see the difference.
  EXPECT_EQ(eval("string.format('%.17g', b:getTitleTTFSizeForState(CCControlStateNormal))"), "0.10000000149011612");
  EXPECT_EQ(eval("string.format('%.17g', b:getTitleTTFSizeForState(CCControlStateDisabled + 0.9))"),
            "0.10000000149011612")
      << "a state without a label falls back to the normal one";

  // Changing a field of the returned colour must leave the button's own colour alone.
  run("c = b:getCurrentTitleColor() c.r = 7");
  EXPECT_EQ(eval("b:getCurrentTitleColor().r"), "255") << "a copy";
  EXPECT_EQ(errorHead("b:setPreferredSize(nil)"), positioned("error in function 'setPreferredSize'."));
  EXPECT_EQ(errorHead("b:setTitleColorForState(nil, 1)"), positioned("error in function 'setTitleColorForState'."));
  EXPECT_EQ(errorHead("b:setMargins('x', 1)"), positioned("error in function 'setMargins'."));
  run("b:setPreferredSize(CCSize(90, 30))");
  // Setting an explicit size leaves the adjust flag false. It goes through tostring because Lua
  // cannot concatenate a boolean.
  EXPECT_EQ(eval("b:getPreferredSize().width .. ' ' .. tostring(b:doesAdjustBackgroundImage())"), "90 false");
}

TEST_F(ControlBinding, SecondHandlerForAnEventReplacesTheFirst) {
  run("seen = '' b = CCControlButton:create('OK', 'Arial', 24) "
      "b:addHandleOfControlEvent(function() seen = seen .. 'first ' end, CCControlEventTouchUpInside) "
      "b:addHandleOfControlEvent(function(name, sender) "
      "  seen = seen .. 'second[' .. name .. ']' .. tostring(sender == b) .. ' ' end, CCControlEventTouchUpInside) "
      "b:sendActionsForControlEvents(CCControlEventTouchUpInside)");
  // The handlers run inside sendActionsForControlEvents, so seen is complete at once. The word
  // first is absent because the second registration took its place.
  EXPECT_EQ(eval("seen"), "second[]true ");
  // 32 is the value of CCControlEventTouchUpInside, so the second removal finds no handler left
  // and must do nothing. The send that follows leaves seen unchanged.
  run("b:removeHandleOfControlEvent(CCControlEventTouchUpInside) b:removeHandleOfControlEvent(32) "
      "b:sendActionsForControlEvents(CCControlEventTouchUpInside)");
  EXPECT_EQ(eval("seen"), "second[]true ");
  EXPECT_EQ(errorHead("b:addHandleOfControlEvent(1, 32)"), positioned("error in function 'addHandleOfControlEvent'."));
}

TEST_F(ControlBinding, Scale9SpriteApi) {
  run("s = CCScale9Sprite:create(image) "
      "r = CCScale9Sprite:create(image, CCRect(0, 0, 20, 20)) "
      "i = CCScale9Sprite:create(image, CCRect(0, 0, 30, 30), CCRect(5, 5, 20, 20)) "
      "w = CCScale9Sprite:createWithInsets(CCRect(4, 4, 2, 2), image) "
      "e = CCScale9Sprite:create()");
  // Without a rectangle the sprite takes the whole picture, 30 wide; with one it takes the
  // rectangle's width, 20.
  EXPECT_EQ(eval("s:getOriginalSize().width .. ' ' .. r:getOriginalSize().width"), "30 20");
  EXPECT_EQ(eval("i:getCapInsets().origin.x .. ' ' .. w:getCapInsets().size.width"), "5 2");
  EXPECT_EQ(eval("e:getOriginalSize().width"), "0");
  // Only createWithInsets takes the rectangle ahead of the file name; create rejects that order.
  EXPECT_EQ(errorHead("CCScale9Sprite:create(CCRect(0, 0, 1, 1), image)"), positioned("error in function 'create'."));

  run("s:setInsetLeft(2.5)");
  // 2.5 is exact in a float and comes back unchanged, unlike 0.1 below.
  EXPECT_EQ(eval("s:getInsetLeft()"), "2.5");
  run("s:setInsetLeft(0.1)");
  EXPECT_EQ(eval("string.format('%.17g', s:getInsetLeft())"), "0.10000000149011612");
  run("s:setOpacity(127.9)");
  // The opacity drops its fraction, so 127.9 gives 127 and not 128.
  EXPECT_EQ(eval("s:getOpacity()"), "127");
  // The colour and the blend function are handed out as copies: the edits show on the sprite only
  // after the setters below pass them back.
  run("c = s:getColor() c.g = 3 f = s:getBlendFunc() f.src = 0");
  EXPECT_EQ(eval("s:getColor().g .. ' ' .. s:getBlendFunc().src"), "255 1");
  run("s:setColor(c) s:setBlendFunc(f)");
  EXPECT_EQ(eval("s:getColor().g .. ' ' .. s:getBlendFunc().src"), "3 0");

  run("s:setContentSize(CCSize(100, 50))");
  EXPECT_EQ(eval("s:getContentSize().width"), "100");
  // The size must be one CCSize; two plain numbers are refused.
  EXPECT_EQ(errorHead("s:setContentSize(100, 50)"), positioned("error in function 'setContentSize'."));
  // Each of these setters takes a struct, and nil must raise an error naming the method called,
  // not stand for a zero value.
  for (const char* call : {"setPreferredSize", "setCapInsets", "setContentSize", "setColor", "setBlendFunc"})
    EXPECT_EQ(errorHead(std::string("s:") + call + "(nil)"),
              positioned(std::string("error in function '") + call + "'."));
}

TEST_F(ControlBinding, MissingFrameNameGivesNilAndLogsOnlyWithoutInsets) {
  {
    // The inner scope ends this capture before the next one begins, so each check sees the output
    // of its own call alone.
    CapturedStdout log;
    EXPECT_EQ(eval("CCScale9Sprite:createWithSpriteFrameName('nope', CCRect(1, 1, 1, 1))"), "nil");
    EXPECT_EQ(log.text().find("Could not allocate CCScale9Sprite()"), std::string::npos);
  }
  CapturedStdout log;
  // The same missing name without a rectangle also gives nil, but this form does write the
  // message.
  EXPECT_EQ(eval("CCScale9Sprite:createWithSpriteFrameName('nope')"), "nil");
  EXPECT_NE(log.text().find("Could not allocate CCScale9Sprite()"), std::string::npos);
}

// A button made from Lua, tapped by an input script played through the view.
class ControlBindingTap : public HeadlessLuaScene {};

TEST_F(ControlBindingTap, TapReachesTheLuaHandlerWithTheButton) {
  CCScene* scene = CCScene::create();
  director_->runWithScene(scene);
  luaPushEngineObject(L_, scene, "CCScene");
  lua_setglobal(L_, "scene");
  run("seen = '' b = CCControlButton:create('OK', 'Arial', 24) b:setPosition(32, 32) scene:addChild(b) "
      "b:addHandleOfControlEvent(function(name, sender) "
      "  seen = seen .. '[' .. name .. '] ' .. tolua.type(sender) .. ' ' .. tostring(sender == b) end, "
      "  CCControlEventTouchUpInside)");
  // The director switches to a new scene when it next draws, so one frame must pass before the
  // button is in the running scene and can be touched.
  RunLoop::main().runFrames(1);
  play("0 began 0 32 32\n2 ended 0 32 32\n");
  // The handler adds no separator, yet a second call would still lengthen the text and fail the
  // comparison.
  EXPECT_EQ(eval("seen"), "[] CCControlButton true");
  // Drops the Lua globals that refer to the button and the scene before the fixture is torn down.
  run("b = nil scene = nil");
}

}  // namespace
}  // namespace cocos2d::testing
