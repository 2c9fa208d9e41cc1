/*
 * Checks an edit box from the tap that opens it to the text it draws, with a simulated host view
 * supplying keys, touches and keyboard frames. A tap makes the box's host field first responder;
 * keys sent to the view then change the field's text, and the box updates its labels and tells its
 * delegate and script handler. The first fixture looks at events, settings and keyboard movement
 * without a scene, while the later two run a scene to tap the box or read its pixels. The
 * long-text tests compare the label, its texture and the frame with what a short piece of the same
 * text gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "extensions/controls/CCEditBox.h"
#include "extensions/controls/CCEditBoxImplIOS.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "support/EngineTest.h"
#include "support/HeadlessGL.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;
using namespace cocos2d::extension;

namespace {

const char* const kBullet = "\xe2\x97\x8f";

// Records delegate calls in the order they arrive; the text is kept with a change, so the tests
// can see what the box held at that moment.
struct Journal : CCEditBoxDelegate {
  std::vector<std::string> heard;
  void editBoxEditingDidBegin(CCEditBox*) override { heard.push_back("began"); }
  void editBoxEditingDidEnd(CCEditBox*) override { heard.push_back("ended"); }
  void editBoxTextChanged(CCEditBox*, const std::string& text) override { heard.push_back("changed " + text); }
  void editBoxReturn(CCEditBox*) override { heard.push_back("return"); }
};

class EditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.ok());
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    box = CCEditBox::create(CCSize(200, 40));
    ASSERT_NE(box, nullptr);
    // create returns an autoreleased box. The extra reference is the fixture's own and is given
    // back in TearDown before the pool goes.
    box->retain();
    box->setPosition(CCPoint(160, 100));
    box->setPlaceHolder("name");
  }
  void TearDown() override {
    box->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  // The cast is unchecked and holds only while the box is built with the iOS implementation; the
  // labels and the host field are reached through it.
  CCEditBoxImplIOS* impl() { return static_cast<CCEditBoxImplIOS*>(box->getImpl()); }
  CustomUITextField* field() { return impl()->textField(); }
  std::vector<std::string> scriptEvents() {
    std::vector<std::string> names;
    // Other calls to the engine are recorded in the same list, so the dispatches are picked out,
    // in their order.
    for (const RecordedScriptCall& call : script->calls)
      if (call.operation == "dispatchEvent") names.push_back(call.text);
    return names;
  }

  HeadlessGL gl{320, 480};
  ScopedRecordingScriptEngine script;
  CCEditBox* box = nullptr;
};

TEST_F(EditBoxTest, EditingSendsItsEventsInOrder) {
  Journal journal;
  box->setDelegate(&journal);
  box->registerScriptEditBoxHandler(7);
  box->setReturnType(kKeyboardReturnTypeSearch);
  EXPECT_TRUE(impl()->placeholderLabel()->isVisible());

  // Calling the action directly stands in for a tap: the box opens on a touch released inside it,
  // whatever the method's name says.
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  EXPECT_TRUE(impl()->isEditing());
  EXPECT_TRUE(field()->isFirstResponder());
  EXPECT_TRUE(impl()->placeholderLabel()->isVisible()) << "nothing is typed yet";
  EXPECT_FALSE(impl()->textLabel()->isVisible());
  EXPECT_FALSE(gl.view()->canBecomeFirstResponder()) << "the host field owns the keyboard";
  gl.view()->hostTextInput("ab");
  EXPECT_TRUE(impl()->textLabel()->isVisible()) << "what is typed shows as it is typed";
  EXPECT_FALSE(impl()->placeholderLabel()->isVisible());
  EXPECT_STREQ(impl()->textLabel()->getString(), "ab");
  gl.view()->hostDeleteBackward();
  // A line break is the return key: it ends editing and doesn't become part of the text, which
  // stays "a".
  gl.view()->hostTextInput("\n");

  EXPECT_FALSE(impl()->isEditing());
  EXPECT_STREQ(box->getText(), "a");
  EXPECT_EQ(journal.heard, (std::vector<std::string>{"began", "changed ab", "changed a", "ended", "return"}));
  // The two listeners hear the end in opposite orders. The delegate gets "ended" before "return",
  // the script handler its return event before "ended", and only the script's event names the
  // return type.
  EXPECT_EQ(scriptEvents(), (std::vector<std::string>{"began", "changed", "changed", "returnSearch", "ended"}));
  for (const RecordedScriptCall& call : script->calls)
    if (call.operation == "dispatchEvent") {
      EXPECT_EQ(call.handler, 7);
      EXPECT_EQ(call.argument, box);
    }
  EXPECT_TRUE(impl()->textLabel()->isVisible());
  EXPECT_FALSE(impl()->placeholderLabel()->isVisible());
  EXPECT_STREQ(impl()->textLabel()->getString(), "a");
}

TEST_F(EditBoxTest, ReturnTypesNameTheirScriptEvent) {
  struct Case {
    int type;
    const char* event;
  };
  box->registerScriptEditBoxHandler(3);
  // 9 is no known return type and falls back to the plain event. A line break closes the box in
  // each round, so the next tap opens it afresh and sends "began" again.
  for (auto [type, event] :
       {Case{0, "return"}, {1, "returnDone"}, {2, "returnSend"}, {3, "returnSearch"}, {4, "returnGo"}, {9, "return"}}) {
    box->setReturnType(KeyboardReturnType(type));
    script->calls.clear();
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    gl.view()->hostTextInput("\n");
    EXPECT_EQ(scriptEvents(), (std::vector<std::string>{"began", event, "ended"})) << type;
  }
}

TEST_F(EditBoxTest, MaximumLengthRefusesWhatWouldNotFit) {
  box->setMaxLength(5);
  box->setText("abcd");
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  // An input that goes over the limit is dropped whole, not shortened: 4 + 2 is more than 5, so
  // not even the "x" gets in, though a single "e" still fits.
  gl.view()->hostTextInput("xy");
  EXPECT_STREQ(box->getText(), "abcd") << "pasting two characters is refused";
  gl.view()->hostTextInput("e");
  EXPECT_STREQ(box->getText(), "abcde");
  gl.view()->hostTextInput("f");
  EXPECT_STREQ(box->getText(), "abcde");
  // A negative length lifts the limit, and all three characters are taken at once.
  box->setMaxLength(-1);
  gl.view()->hostTextInput("fgh");
  EXPECT_STREQ(box->getText(), "abcdefgh");
}

TEST_F(EditBoxTest, PasswordShowsOneBulletPerCharacter) {
  box->setInputFlag(kEditBoxInputFlagPassword);
  box->setText("ab");
  EXPECT_EQ(std::string(impl()->textLabel()->getString()), std::string(kBullet) + kBullet);
  // Two bytes but one character, so a single bullet is expected; counting bytes would give two.
  box->setText("\xc3\xa9");
  EXPECT_EQ(std::string(impl()->textLabel()->getString()), kBullet);
  EXPECT_TRUE(impl()->textLabel()->isVisible());
  // The visibility of the two labels swaps on whether there is a text, also when the text is shown
  // as bullets.
  box->setText("");
  EXPECT_FALSE(impl()->textLabel()->isVisible());
  EXPECT_TRUE(impl()->placeholderLabel()->isVisible());
}

TEST_F(EditBoxTest, ModesFlagsAndReturnKeysReachTheHostField) {
  struct Mode {
    int mode;
    UIKeyboardType type;
  };
  for (auto [mode, type] : {Mode{0, UIKeyboardType::Default},
                            {1, UIKeyboardType::EmailAddress},
                            {2, UIKeyboardType::NumbersAndPunctuation},
                            {3, UIKeyboardType::PhonePad},
                            {4, UIKeyboardType::URL},
                            {5, UIKeyboardType::DecimalPad},
                            {6, UIKeyboardType::Default}}) {
    box->setInputMode(EditBoxInputMode(mode));
    EXPECT_EQ(field()->keyboardType, type) << mode;
  }
  // This flag turns correction off without hiding what is typed, unlike the password flag.
  box->setInputFlag(kEditBoxInputFlagSensitive);
  EXPECT_FALSE(field()->autocorrection);
  EXPECT_FALSE(field()->secureTextEntry);
  box->setInputFlag(kEditBoxInputFlagInitialCapsWord);
  EXPECT_EQ(field()->autocapitalization, UITextAutocapitalizationType::Words);
  box->setInputFlag(kEditBoxInputFlagInitialCapsAllCharacters);
  EXPECT_EQ(field()->autocapitalization, UITextAutocapitalizationType::AllCharacters);
  box->setReturnType(kKeyboardReturnTypeGo);
  EXPECT_EQ(field()->returnKeyType, UIReturnKeyType::Go);
  EXPECT_EQ(box->getReturnType(), kKeyboardReturnTypeGo);
}

// The view moves up by the keyboard's height plus the gap less the box's bottom edge, 216 + 4 - 80
// = 140. At y 400 the bottom edge is 380, well above 220, so nothing moves. Scene heights count
// from the bottom while the host's count from the top, where the keyboard starts at 480 - 216 =
// 264.
TEST_F(EditBoxTest, KeyboardMovesTheViewByTheOverlapWhileEditing) {
  // The box spans y 80..120; a keyboard 216 high covers it, with the 4-point gap, by 140.
  HostRect below{0, 480, 320, 216}, up{0, 264, 320, 216};
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, below, up, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, 0) << "an idle box leaves the view";
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, below, up, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, -140);
  EXPECT_FLOAT_EQ(gl.view()->lastMoveDuration(), 0.25f);
  gl.view()->hostKeyboard(HostKeyboardPhase::WillHide, up, below, 0.2f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, 0);
  box->setPosition(CCPoint(160, 400));
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, below, up, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, 0) << "a box above the keyboard stays put";
}

TEST_F(EditBoxTest, TappingASecondBoxRepeatsTheKeyboardFrame) {
  CCEditBox* second = CCEditBox::create(CCSize(200, 40));
  ASSERT_NE(second, nullptr);
  second->setPosition(CCPoint(160, 60));
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, HostRect{0, 480, 320, 216}, HostRect{0, 264, 320, 216}, 0.25f);
  gl.view()->hostKeyboard(HostKeyboardPhase::DidShow, HostRect{0, 480, 320, 216}, HostRect{0, 264, 320, 216}, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, -140);
  // No keyboard event follows this tap in the test. The view has to use the last frame again for
  // the box now being edited, whose bottom edge is at 40: 216 + 4 - 40 = 180.
  second->touchDownAction(nullptr, CCControlEventTouchUpInside);
  EXPECT_FALSE(field()->isFirstResponder());
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, -180) << "the second box, lower, moves the view further";
}

// Idle, a long text shows its start; edited, its end, where the typing goes,
// as the platform's field scrolls to its caret.
TEST_F(EditBoxTest, LongTextIsCutToTheBox) {
  box->setContentSize(CCSize(100, 40));
  box->setText("a rather long name that runs far past the box");
  const CCRect idle = impl()->textLabel()->getTextureRect();
  // The label gets the box's width less 10 points, here 100 - 10.
  EXPECT_FLOAT_EQ(idle.size.width, 90);
  EXPECT_FLOAT_EQ(idle.origin.x, 0);
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  gl.view()->hostTextInput("!");
  const CCRect edited = impl()->textLabel()->getTextureRect();
  EXPECT_FLOAT_EQ(edited.size.width, 90);
  EXPECT_GT(edited.origin.x, 0);
  // The cut reaches the right end of the texture exactly, so the last typed character is in view.
  EXPECT_FLOAT_EQ(edited.getMaxX(), impl()->textLabel()->getTexture()->getContentSize().width)
      << "the end of the text shows";
  gl.view()->hostTextInput("\n");
  EXPECT_FLOAT_EQ(impl()->textLabel()->getTextureRect().origin.x, 0);
}

TEST_F(EditBoxTest, TouchWhileKeyboardShownEndsEditing) {
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  // The touch below closes the box because the keyboard has been reported as shown. It lies at the
  // view's edge, away from the box, and so isn't a tap on it.
  gl.view()->hostKeyboard(HostKeyboardPhase::DidShow, HostRect{0, 480, 320, 216}, HostRect{0, 264, 320, 216}, 0);
  HostTouch touch{1, 10, 10};
  gl.view()->hostTouches(HostTouchPhase::Began, &touch, 1);
  EXPECT_FALSE(impl()->isEditing());
  EXPECT_FALSE(field()->isFirstResponder());
}

TEST_F(EditBoxTest, FontsForwardOnlyOnceNameAndSizeAreKnown) {
  CCEditBox* fresh = CCEditBox::create(CCSize(120, 30));
  auto* freshField = static_cast<CCEditBoxImplIOS*>(fresh->getImpl())->textField();
  // Read from the fresh field rather than written out, so the check doesn't depend on the default
  // font's name.
  const std::string initialName = freshField->fontName;
  fresh->setFontName("Marker Felt");
  EXPECT_EQ(freshField->fontName, initialName) << "no size yet: nothing forwarded";
  EXPECT_EQ(fresh->getFontName(), "Marker Felt");
  // With the size the pair is complete and the name set earlier is sent along; the box has to
  // remember it until then.
  fresh->setFontSize(20);
  EXPECT_EQ(freshField->fontName, "Marker Felt");
  EXPECT_FLOAT_EQ(freshField->fontSize, 20);
  fresh->setPlaceholderFontName("Arial");
  fresh->setPlaceholderFontSize(18);
  EXPECT_EQ(fresh->getPlaceholderFontName(), "Arial");
  EXPECT_EQ(fresh->getPlaceholderFontSize(), 18);
}

// The font follows the height; a height past int's range gives the nearest
// size rather than an undefined one (NaN gives none).
TEST_F(EditBoxTest, FontSizeOfAHeightPastTheRangeIsClamped) {
  auto fontSizeFor = [](float height) {
    CCEditBox* fresh = CCEditBox::create(CCSize(120, height));
    // -1 matches none of the expected sizes, so a creation that fails shows up as a failed case.
    return fresh != nullptr ? static_cast<CCEditBoxImplIOS*>(fresh->getImpl())->textField()->fontSize : -1.0f;
  };
  // The host field's size for a font of one point.
  const float unit = fontSizeFor(30) / 20;
  const struct {
    float height;
    float fontSize;
  } cases[] = {{1e30f, float(INT_MAX)}, {-1e30f, float(INT_MIN)}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_FLOAT_EQ(fontSizeFor(c.height), c.fontSize * unit);
  }
}

TEST_F(EditBoxTest, NullTextsChangeNothingAndTextIsNeverNull) {
  // A fresh box returns an empty string, not null, so callers may pass the result on without a
  // check.
  EXPECT_STREQ(box->getText(), "");
  box->setText("kept");
  box->setText(nullptr);
  EXPECT_STREQ(box->getText(), "kept");
  box->setPlaceHolder(nullptr);
  EXPECT_STREQ(box->getPlaceHolder(), "name");
  // A box that was given no length reports 0 and still accepts typing, as the first test of this
  // fixture shows.
  EXPECT_EQ(box->getMaxLength(), 0);
  EXPECT_EQ(box->getInputMode(), kEditBoxInputModeSingleLine);
  EXPECT_EQ(box->getInputFlag(), kEditBoxInputFlagInitialCapsAllCharacters);
}

TEST_F(EditBoxTest, SecondHandlerReleasesTheFirst) {
  box->registerScriptEditBoxHandler(4);
  box->registerScriptEditBoxHandler(5);
  EXPECT_EQ(script->releasedHandlers(), std::vector<int>{4});
  // 7 is outside the known types and gives the plain "return" below.
  box->setReturnType(KeyboardReturnType(7));
  script->calls.clear();
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  // One input can hold both text and the return key: "x" goes in and is reported, then the line
  // break ends editing.
  gl.view()->hostTextInput("x\n");
  EXPECT_EQ(scriptEvents(), (std::vector<std::string>{"began", "changed", "return", "ended"}));
  box->unregisterScriptEditBoxHandler();
  // The second call finds no handler left and must not release 5 again.
  box->unregisterScriptEditBoxHandler();
  EXPECT_EQ(script->releasedHandlers(), std::vector<int>{5}) << "once";
}

TEST_F(EditBoxTest, KeyboardMoreThanFourPointsBelowMovesNothing) {
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  // The box's bottom edge is at y 80; keyboards reaching up to y 75 and 77.
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, HostRect{0, 480, 320, 75}, HostRect{0, 405, 320, 75}, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, 0);
  // The keyboard counts as reaching 4 points higher than it does. 75 + 4 is 79, short of the box's
  // edge at 80; 77 + 4 is 81 and moves the view by 1.
  gl.view()->hostKeyboard(HostKeyboardPhase::WillShow, HostRect{0, 480, 320, 77}, HostRect{0, 403, 320, 77}, 0.25f);
  EXPECT_FLOAT_EQ(gl.view()->frame().origin.y, -1);
}

TEST_F(EditBoxTest, BackgroundsPerState) {
  // Three separate sprites let the getters be compared by pointer, which would show two states
  // being mixed up.
  CCScale9Sprite* pressed = CCScale9Sprite::create();
  CCScale9Sprite* disabled = CCScale9Sprite::create();
  CCEditBox* dressed = CCEditBox::create(CCSize(100, 30), CCScale9Sprite::create(), pressed, disabled);
  ASSERT_NE(dressed, nullptr);
  EXPECT_EQ(dressed->getBackgroundSpriteForState(CCControlStateHighlighted), pressed);
  EXPECT_EQ(dressed->getBackgroundSpriteForState(CCControlStateDisabled), disabled);
  EXPECT_FALSE(dressed->getZoomOnTouchDown());
  EXPECT_TRUE(dressed->getPreferredSize().equals(CCSize(100, 30)));
}

// A box without a background of its own, tapped through the scene.
class EditBoxTap : public cocos2d::testing::EngineTest {
 protected:
  EditBoxTap() : EngineTest(128, 64) {}
};

TEST_F(EditBoxTap, InvisibleDefaultBackgroundStillOpensTheKeyboard) {
  // With the design size equal to the window, the tap's coordinates, the scene's points and the
  // pixels read back are the same numbers.
  gl_->glView()->setDesignResolutionSize(128, 64, kResolutionExactFit);
  CCScene* scene = CCScene::create();
  director_->runWithScene(scene);
  CCEditBox* plain = CCEditBox::create(CCSize(100, 30));
  ASSERT_NE(plain, nullptr);
  plain->setPosition(CCPoint(64, 32));
  scene->addChild(plain);
  RunLoop::main().runFrames(1);
  CCScale9Sprite* background = plain->getBackgroundSprite();
  ASSERT_NE(background, nullptr);
  // The default background is fully transparent but still stretched from 10 by 10 to the box's
  // size, since it is what gives the box an area to tap.
  EXPECT_EQ(background->getOpacity(), 0);
  EXPECT_TRUE(background->getOriginalSize().equals(CCSize(10, 10)));
  EXPECT_TRUE(background->getContentSize().equals(CCSize(100, 30)));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(64, 32), HeadlessGL::Pixel{0, 0, 0, 255}, 2)) << "never seen";
  play("0 began 0 64 32\n1 ended 0 64 32\n");
  EXPECT_TRUE(plain->getImpl()->isEditing());
}

// Long texts: a box draws a line no wider than itself, whatever the text holds.
class EditBoxLongText : public cocos2d::testing::EngineTest {
 protected:
  // A box of 300 centred in 320 spans x 10 to 310. Its label starts 5 points in and is cut to 290,
  // so text may light columns 15 to 304 and nothing outside them.
  static constexpr int kWidth = 320, kHeight = 60;
  static constexpr float kBoxWidth = 300;
  // The label's texture is cut to the box less 10 points.
  static constexpr float kShownWidth = kBoxWidth - 10;

  EditBoxLongText() : EngineTest(kWidth, kHeight) {}

  void SetUp() override {
    EngineTest::SetUp();
    gl_->glView()->setDesignResolutionSize(kWidth, kHeight, kResolutionExactFit);
    scene_ = CCScene::create();
    director_->runWithScene(scene_);
  }

  CCEditBox* makeBox() {
    // The box is autoreleased; adding it to the scene keeps it alive, and the tests that make
    // several remove each one again so that it doesn't appear in the next frame.
    CCEditBox* box = CCEditBox::create(CCSize(kBoxWidth, 40));
    box->setPosition(CCPoint(kWidth / 2.0f, kHeight / 2.0f));
    scene_->addChild(box);
    return box;
  }
  static CCLabelTTF* labelOf(CCEditBox* box) { return static_cast<CCEditBoxImplIOS*>(box->getImpl())->textLabel(); }
  static float textureWidth(CCEditBox* box) {
    CCTexture2D* texture = labelOf(box)->getTexture();
    // No texture counts as width 0, so a label that failed to draw fails the width checks instead
    // of being dereferenced.
    return texture != nullptr ? texture->getContentSize().width : 0;
  }
  // What the frame shows: RGBA rows, bottom first.
  std::vector<std::uint8_t> frame() {
    // Changes to a label reach the pixels when a frame is drawn, so one is run before reading.
    RunLoop::main().runFrames(1);
    return gl_->readPixels(0, 0, kWidth, kHeight);
  }
  // Pixels lit in columns [from, to).
  static int litInColumns(const std::vector<std::uint8_t>& rgba, int from, int to) {
    // Only the red byte of a pixel is looked at, which is enough for light text on a dark ground;
    // 64 keeps faint edges out of the count. The columns are clamped to the frame, so a range may
    // run past it.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = std::max(from, 0); x < std::min(to, kWidth); ++x) lit += rgba[(size_t(y) * kWidth + x) * 4] > 64;
    return lit;
  }

  CCScene* scene_ = nullptr;
};

// Words of digits, no two alike near each other: "w1 w2 w3 ...", cut to length bytes.
std::string numberedWords(size_t length) {
  std::string text;
  // The loop may overshoot by part of a word, which the resize below cuts off: 5 bytes give "w1
  // w2". The changing numbers keep one stretch of the text from being taken for another.
  for (int i = 1; text.size() < length; ++i) text += "w" + std::to_string(i) + " ";
  text.resize(length);
  return text;
}

// A head longer than the text compares as unequal, so no length check is needed here.
bool startsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }
bool endsWith(const std::string& text, const std::string& tail) {
  // Without the length check the unsigned subtraction would wrap round, and compare would throw
  // for a position past the end.
  return tail.size() <= text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A text of 100,000 characters draws in the box as a box holding only its last
// characters does (its first, idle): the same pixels, inside the box, cut to it.
TEST_F(EditBoxLongText, AHundredThousandCharactersShowTheirEndInsideTheBox) {
  const std::string text = numberedWords(100000);
  for (bool edited : {true, false}) {
    SCOPED_TRACE(edited ? "edited: its end" : "idle: its start");
    // 60 characters run past the box, so the box cuts them too.
    const std::string part = edited ? text.substr(text.size() - 60) : text.substr(0, 60);
    std::vector<std::uint8_t> shown[2];
    // Round 0 draws the whole text and round 1 just its 60 characters, in boxes that are otherwise
    // the same, so the two frames can be compared byte for byte.
    for (int i = 0; i < 2; ++i) {
      CCEditBox* box = makeBox();
      box->setText(i == 0 ? text.c_str() : part.c_str());
      if (edited) box->touchDownAction(nullptr, CCControlEventTouchUpInside);
      shown[i] = frame();
      if (i == 0) {
        const std::string label = labelOf(box)->getString();
        EXPECT_TRUE(edited ? endsWith(text, label) : startsWith(text, label)) << label;
        EXPECT_GE(textureWidth(box), kShownWidth) << "the line covers the box";
        // The line may be up to 40 points wider than what is shown, since it is chosen in whole
        // characters and then cut; more would mean that far too much text is being drawn.
        EXPECT_LE(textureWidth(box), kShownWidth + 40) << "and little more";
        EXPECT_EQ(std::string(box->getText()), text) << "the box keeps the whole text";
      }
      // Editing is ended before the box leaves the scene, so the next box opens on a view that no
      // field is using.
      if (edited) box->getImpl()->closeKeyboard();
      box->removeFromParentAndCleanup(true);
    }
    // Two empty frames would be equal as well, so this makes sure that there is text to compare.
    EXPECT_GT(litInColumns(shown[1], 0, kWidth), 300) << "a box with only part of the text draws it";
    EXPECT_EQ(litInColumns(shown[0], 0, kWidth), litInColumns(shown[1], 0, kWidth));
    EXPECT_TRUE(shown[0] == shown[1]) << "the long text shows what its part shows";
    // The label starts 5 points into the box, which begins at x 10.
    EXPECT_EQ(litInColumns(shown[0], 0, 15), 0);
    EXPECT_EQ(litInColumns(shown[0], 15 + int(kShownWidth), kWidth), 0) << "nothing past the box";
  }
}

// Typed a key at a time onto a long text, the label stays a line the width of
// the box, ending where the typing goes.
TEST_F(EditBoxLongText, TypingOntoALongTextKeepsTheLabelTheBoxsWidth) {
  CCEditBox* box = makeBox();
  box->setText(numberedWords(20000).c_str());
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  // Characters of one, two and three bytes, so the front of the line moves by differing amounts.
  // Each fiftieth step deletes instead, which makes the line grow back at its front.
  const char* keys[] = {"a", "\xc3\xa9", " ", "\xe4\xb8\xad", "7"};
  for (int i = 0; i < 400; ++i) {
    if (i % 50 == 49)
      gl_->view()->hostDeleteBackward();
    else
      gl_->view()->hostTextInput(keys[i % 5]);
    const std::string text = box->getText();
    const std::string label = labelOf(box)->getString();
    // Fatal, as one wrong key would otherwise repeat its failure for the rest of the 400.
    ASSERT_TRUE(endsWith(text, label)) << "key " << i;
    // A bound in bytes, tiny beside the 20,000 of the text, shows that the label isn't handed the
    // whole of it.
    ASSERT_LT(label.size(), 200u) << "key " << i;
    ASSERT_GE(textureWidth(box), kShownWidth) << "key " << i;
    ASSERT_LE(textureWidth(box), kShownWidth + 40) << "key " << i;
  }
  EXPECT_GT(litInColumns(frame(), 0, kWidth), 300);
}

bool isLegalUtf8(const std::string& text) {
  // The check moves the pointer it is given along the text, so it gets a local cursor rather than
  // the string's own data pointer.
  const auto* cursor = reinterpret_cast<const unsigned char*>(text.data());
  return ccIsLegalUtf8String(&cursor, cursor + text.size());
}

// The line a box draws is cut between characters, whatever their length in
// bytes and wherever the cut falls; a password's bullets are one a character.
TEST_F(EditBoxLongText, TheShownLineNeverSplitsACharacter) {
  // Each text is tried plain and as a password, idle and edited, with 0 to 3 single-byte
  // characters in front. For four-byte characters that covers each position a cut could have
  // within one.
  const struct {
    const char* name;
    std::string unit;
  } texts[] = {
      {"ASCII", "ab"},
      {"2-byte", "\xc3\xa9"},
      {"3-byte", "\xe4\xb8\xad"},
      {"4-byte", "\xf0\x9f\x98\x80"},
      {"mixed", "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 "},
      // No character at all: drawn as replacement characters, a few bytes at a time.
      {"continuation bytes", "\x80"},
  };
  for (const auto& t : texts)
    for (bool password : {false, true})
      for (bool edited : {false, true})
        for (int shift = 0; shift < 4; ++shift) {
          SCOPED_TRACE(std::string(t.name) + (password ? ", password" : "") + (edited ? ", edited" : ", idle") +
                       ", shift " + std::to_string(shift));
          // The shift moves the cut across the bytes of the characters.
          std::string text = std::string(size_t(shift), 'x');
          while (text.size() < 30000) text += t.unit;
          // A fresh box each time: no flag takes the password flag back.
          CCEditBox* box = makeBox();
          if (password) box->setInputFlag(kEditBoxInputFlagPassword);
          box->setText(text.c_str());
          if (edited) box->touchDownAction(nullptr, CCControlEventTouchUpInside);
          const std::string label = labelOf(box)->getString();
          ASSERT_FALSE(label.empty());
          // A cut inside a character would make a legal text's label illegal. Stray continuation
          // bytes are illegal to begin with and must come through unchanged, while as a password
          // they turn into bullets, which are legal.
          EXPECT_EQ(isLegalUtf8(label), password || isLegalUtf8(text)) << label;
          EXPECT_LT(ccUtf8CharacterCount(label), 300u);
          // find_first_not_of looks at single bytes, so this shows that the label has no bytes but
          // the bullet's; that they form whole bullets follows from the legality check above.
          if (password)
            EXPECT_EQ(label.find_first_not_of(kBullet), std::string::npos) << label;
          else
            EXPECT_TRUE(edited ? endsWith(text, label) : startsWith(text, label)) << label;
          EXPECT_GE(textureWidth(box), kShownWidth);
          if (edited) box->getImpl()->closeKeyboard();
          box->removeFromParentAndCleanup(true);
        }
}

// A key costs the same at any length of text: the field keeps the text's
// length in UTF-16 units as keys change it, counting only what a key adds or
// takes away, where each key counted the whole text.
TEST_F(EditBoxLongText, AKeyCountsTheSameUnitsAtAnyLengthOfText) {
  // Four bytes in UTF-8 and two units in UTF-16, so a length kept in characters or bytes would
  // drift from the true one.
  const char* const emoji = "\xf0\x9f\x98\x80";
  unsigned long long counted[2] = {0, 0};
  const size_t lengths[2] = {1000, 100000};
  for (int i = 0; i < 2; ++i) {
    CCEditBox* box = makeBox();
    // A most length has every key measured against the text's.
    box->setMaxLength(10000000);
    // The text ends in characters of two units and one, beyond the plain words, so the starting
    // length already depends on counting units.
    box->setText((numberedWords(lengths[i]) + emoji + "\xc3\xa9").c_str());
    box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    // The counter belongs to the class and keeps running, so the difference is taken. Reading it
    // after the tap leaves out what setting the text and opening the box cost.
    const unsigned long long before = CustomUITextField::unitsCounted();
    for (int key = 0; key < 100; ++key) {
      // Ten of the hundred keys delete. Key 19 takes back the emoji typed by key 18, two units at
      // once, while key 9 takes back an "a", one unit.
      if (key % 10 == 9)
        gl_->view()->hostDeleteBackward();
      else
        gl_->view()->hostTextInput(key % 3 == 0 ? emoji : "a");
    }
    counted[i] = CustomUITextField::unitsCounted() - before;
    int units = 0;
    // ccUtf8ToUtf16 returns an array the caller must free; just the count it writes to units is
    // wanted here.
    delete[] ccUtf8ToUtf16(box->getText(), &units);
    EXPECT_EQ(static_cast<CCEditBoxImplIOS*>(box->getImpl())->textField()->length(), units)
        << "the length kept is the text's";
    box->getImpl()->closeKeyboard();
    box->removeFromParentAndCleanup(true);
  }
  EXPECT_EQ(counted[1], counted[0]) << "units counted by 100 keys on " << lengths[1] << " and " << lengths[0]
                                    << " characters";
  // Equal counts could still both include a full pass over some fixed stretch; staying below 1,000
  // shows that the keys together don't cost even one pass over the shorter text.
  EXPECT_LT(counted[0], lengths[0]);
}

// A long placeholder shows its start inside the box, as a box whose
// placeholder is only its first characters shows them: it is cut to the box
// as the text is, where drawn whole it ran past the box (1,000 characters)
// or was wider than a texture and showed nothing (10,000).
TEST_F(EditBoxLongText, ALongPlaceholderShowsItsStartInsideTheBox) {
  for (size_t length : {size_t(1000), size_t(10000)})
    for (bool edited : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (edited ? " characters, edited" : " characters, idle"));
      const std::string placeholder = numberedWords(length);
      std::vector<std::uint8_t> shown[2];
      for (int i = 0; i < 2; ++i) {
        CCEditBox* box = makeBox();
        // The temporary string lives until the call returns, so its c_str is valid for as long as
        // setPlaceHolder runs.
        box->setPlaceHolder((i == 0 ? placeholder : placeholder.substr(0, 60)).c_str());
        if (edited) box->touchDownAction(nullptr, CCControlEventTouchUpInside);
        shown[i] = frame();
        CCLabelTTF* label = static_cast<CCEditBoxImplIOS*>(box->getImpl())->placeholderLabel();
        EXPECT_TRUE(startsWith(placeholder, label->getString())) << label->getString();
        // The cut is the same 290 points whether the box holds the long placeholder or its first
        // 60 characters.
        EXPECT_FLOAT_EQ(label->getTextureRect().size.width, kShownWidth);
        if (i == 0) {
          EXPECT_STREQ(box->getPlaceHolder(), placeholder.c_str()) << "the box keeps the whole placeholder";
          // Done after the frame was read, so narrowing the box doesn't disturb the comparison of
          // pixels; 150 less 10 leaves 140.
          box->setContentSize(CCSize(150, 40));
          EXPECT_FLOAT_EQ(label->getTextureRect().size.width, 140) << "a narrower box cuts it again";
        }
        if (edited) box->getImpl()->closeKeyboard();
        box->removeFromParentAndCleanup(true);
      }
      EXPECT_GT(litInColumns(shown[1], 0, kWidth), 300) << "a box with the placeholder's start draws it";
      EXPECT_TRUE(shown[0] == shown[1]) << "the long placeholder shows what its start shows";
      EXPECT_EQ(litInColumns(shown[0], 0, 15), 0);
      EXPECT_EQ(litInColumns(shown[0], 15 + int(kShownWidth), kWidth), 0) << "nothing past the box";
    }
}

// A one-line box draws one line of a text holding line breaks: edited, the
// last, where the typing goes; idle, the first.
TEST_F(EditBoxLongText, ATextOfManyLinesShowsOneLine) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  // No line break follows, so the last line isn't empty and typing continues it: "last" becomes
  // "lasts".
  text += "last";
  CCEditBox* box = makeBox();
  box->setText(text.c_str());
  EXPECT_STREQ(labelOf(box)->getString(), "line 0");
  box->touchDownAction(nullptr, CCControlEventTouchUpInside);
  EXPECT_STREQ(labelOf(box)->getString(), "last");
  gl_->view()->hostTextInput("s");
  EXPECT_STREQ(labelOf(box)->getString(), "lasts");
  const float lineHeight = labelOf(box)->getContentSize().height;
  EXPECT_GT(lineHeight, 0);
  // The label's height must stay within the box's own 40 points, which 20,001 lines could not.
  EXPECT_LT(lineHeight, 40) << "one line";
}

// A box wider than the largest texture draws as much of its line as a texture
// holds, rather than none of it.
TEST_F(EditBoxLongText, ABoxWiderThanATextureShowsWhatATextureHolds) {
  CCEditBox* box = makeBox();
  box->setContentSize(CCSize(100000, 40));
  // Long enough to fill a box of 100,000 points, so it is the texture's limit and not the end of
  // the text that stops the line.
  const std::string text = numberedWords(100000);
  box->setText(text.c_str());
  const float largest = float(CCConfiguration::sharedConfiguration()->gatheredMaxTextureSize());
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "idle");
    if (edited) box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    const std::string label = labelOf(box)->getString();
    EXPECT_TRUE(edited ? endsWith(text, label) : startsWith(text, label)) << label;
    // The line has to come within 100 points of the limit; giving up and drawing a short piece
    // would pass the upper bound alone.
    EXPECT_GT(textureWidth(box), largest - 100);
    EXPECT_LE(textureWidth(box), largest);
  }
}

// A box made wider, or given a smaller font, shows more of its text: its line
// is chosen and cut again to cover the box.
TEST_F(EditBoxLongText, ANewWidthOrFontCoversTheBoxAgain) {
  const std::string text = numberedWords(5000);
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "idle");
    CCEditBox* box = makeBox();
    box->setContentSize(CCSize(150, 40));
    box->setText(text.c_str());
    if (edited) box->touchDownAction(nullptr, CCControlEventTouchUpInside);
    // The size is taken now because the box replaces the label's string when it is widened.
    const size_t narrow = std::string(labelOf(box)->getString()).size();
    box->setContentSize(CCSize(kBoxWidth, 40));
    EXPECT_GT(std::string(labelOf(box)->getString()).size(), narrow);
    EXPECT_FLOAT_EQ(labelOf(box)->getTextureRect().size.width, kShownWidth);
    // Smaller characters make the same line narrower than 290 points, so the box has to choose a
    // longer one, not just redraw the old.
    box->setFont("", 12);
    const std::string label = labelOf(box)->getString();
    EXPECT_TRUE(edited ? endsWith(text, label) : startsWith(text, label)) << label;
    EXPECT_GE(textureWidth(box), kShownWidth);
    // The line is at least as wide as the space and the cut fills it exactly, so no gap is left at
    // the side.
    EXPECT_FLOAT_EQ(labelOf(box)->getTextureRect().size.width, kShownWidth);
    if (edited) box->getImpl()->closeKeyboard();
    box->removeFromParentAndCleanup(true);
  }
}

}  // namespace
