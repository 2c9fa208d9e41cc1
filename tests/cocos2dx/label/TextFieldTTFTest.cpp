/*
 * Drives text fields through the shared IME dispatcher and compares the typed string with the text
 * the label underneath draws. Typed text and backspaces go to the dispatcher, not to the field, so
 * a test has to attach its field before they have an effect. Attaching and detaching also open and
 * close the keyboard of the view, and a delegate can refuse each change. The last test renders the
 * field instead and counts coloured pixels.
 */
#include <string>
#include <vector>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/label/CCTextFieldTTF.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/sprite/SpriteFixture.h"

namespace cocos2d::testing {
namespace {

const char* const kFont = "DejaVu Sans";
const char* const kEAcute = "\xc3\xa9";
const char* const kBullet = "\xe2\x80\xa2";

// Returning true from a callback refuses the change. The text is recorded before the answer is
// given, so the lists hold refused attempts as well as accepted ones.
class Veto : public CCTextFieldDelegate {
 public:
  bool refuseInsert = false;
  bool refuseLineFeed = false;
  bool refuseDelete = false;
  std::vector<std::string> inserted;
  std::vector<std::string> deleted;

  bool onTextFieldInsertText(CCTextFieldTTF*, const char* text, int length) override {
    std::string s(text, length);
    inserted.push_back(s);
    // A line feed arrives in a call of its own, so comparing the whole string is enough: "ab\n"
    // comes in as "ab" and then "\n".
    return s == "\n" ? refuseLineFeed : refuseInsert;
  }
  bool onTextFieldDeleteBackward(CCTextFieldTTF*, const char* text, int length) override {
    deleted.emplace_back(text, length);
    return refuseDelete;
  }
};

class TextFieldTTFTest : public SpriteTest {
 protected:
  void SetUp() override { setUpView(32); }

  CCTextFieldTTF* field(const char* placeholder = "name") {
    CCTextFieldTTF* made = CCTextFieldTTF::textFieldWithPlaceHolder(placeholder, kFont, 20);
    EXPECT_NE(made, nullptr);
    return made;
  }
  // The qualified call picks the label's string, which is what gets drawn: the placeholder when
  // there is no input, bullets in secure mode. The field's own getString returns the input itself.
  static std::string shown(CCTextFieldTTF* f) { return f->CCLabelTTF::getString(); }
  void type(const std::string& text) {
    // The length is in bytes, so the accented character counts as two here.
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), int(text.size()));
  }
  void backspace() { CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
};

TEST_F(TextFieldTTFTest, TypedTextReachesOnlyTheAttachedField) {
  CCTextFieldTTF* a = field();
  CCTextFieldTTF* b = field();
  // No field is attached yet, so this text reaches neither of them and the placeholder stays.
  type("lost");
  EXPECT_STREQ(a->getString(), "");
  EXPECT_EQ(shown(a), "name");
  ASSERT_TRUE(a->attachWithIME());
  EXPECT_TRUE(gl_->view()->isFirstResponder()) << "attaching opens the keyboard";
  type("Jo");
  type(kEAcute);
  EXPECT_EQ(std::string(a->getString()), std::string("Jo") + kEAcute);
  // Three characters but four bytes: "J", "o" and one two-byte character.
  EXPECT_EQ(a->getCharCount(), 3);
  EXPECT_STREQ(b->getString(), "");
  backspace();
  EXPECT_STREQ(a->getString(), "Jo") << "the whole two-byte character goes";
  EXPECT_EQ(a->getCharCount(), 2);
  EXPECT_TRUE(a->detachWithIME());
  EXPECT_FALSE(gl_->view()->isFirstResponder());
}

TEST_F(TextFieldTTFTest, LineFeedAppendsTheTextBeforeItThenDetaches) {
  CCTextFieldTTF* f = field();
  ASSERT_TRUE(f->attachWithIME());
  // The line feed detaches the field, so "cd" behind it is dropped along with the line feed
  // itself.
  type("ab\ncd");
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), nullptr);
  EXPECT_FALSE(gl_->view()->isFirstResponder());
}

TEST_F(TextFieldTTFTest, TouchWhileTheKeyboardIsShownIsOnlyDropped) {
  CCTextFieldTTF* f = field();
  ASSERT_TRUE(f->attachWithIME());
  EAGLView* view = gl_->view();
  const HostRect keyboard{0, 32, 32, 0};
  view->hostKeyboard(HostKeyboardPhase::DidShow, keyboard, keyboard, 0);
  ASSERT_TRUE(view->isKeyboardShown());
  const HostTouch touch{7, 4, 4};
  // With the keyboard marked as shown, a complete touch must neither close it nor detach the
  // field. The text sent afterwards proves that input still arrives.
  view->hostTouches(HostTouchPhase::Began, &touch, 1);
  view->hostTouches(HostTouchPhase::Ended, &touch, 1);
  EXPECT_TRUE(view->isFirstResponder()) << "the keyboard stays with the attached field";
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), f);
  view->hostTextInput("ok");
  EXPECT_STREQ(f->getString(), "ok");
  EXPECT_TRUE(f->detachWithIME());
  EXPECT_FALSE(view->isFirstResponder());
  view->hostKeyboard(HostKeyboardPhase::DidHide, keyboard, keyboard, 0);
}

TEST_F(TextFieldTTFTest, DelegateVetoesLineFeedInsertAndDelete) {
  CCTextFieldTTF* f = field();
  Veto veto;
  f->setDelegate(&veto);
  ASSERT_TRUE(f->attachWithIME());

  veto.refuseLineFeed = true;
  type("ab\n");
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(veto.inserted, (std::vector<std::string>{"ab", "\n"}));
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), f) << "a refused line feed keeps the field";

  veto.refuseInsert = true;
  veto.refuseLineFeed = false;
  // The line feed would be allowed this time, but "x" in front of it is refused, and that alone
  // keeps the field attached.
  type("x\n");
  EXPECT_STREQ(f->getString(), "ab");
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), f)
      << "a refused text leaves its line feed unacted on";

  veto.refuseDelete = true;
  backspace();
  EXPECT_STREQ(f->getString(), "ab");
  // The delegate is handed the character that is about to go, and refusing leaves it in the
  // string.
  EXPECT_EQ(veto.deleted.back(), "b");
  veto.refuseDelete = false;
  // Two characters and three backspaces: the last one meets an empty input and must change
  // nothing.
  backspace();
  backspace();
  backspace();
  EXPECT_STREQ(f->getString(), "");
  EXPECT_EQ(shown(f), "name");
  EXPECT_TRUE(f->detachWithIME());
}

TEST_F(TextFieldTTFTest, SecureEntryShowsOneBulletPerByte) {
  auto bullets = [](int n) {
    std::string mask;
    for (int i = 0; i < n; ++i) mask += kBullet;
    return mask;
  };
  CCTextFieldTTF* f = field();
  ASSERT_TRUE(f->attachWithIME());
  f->setSecureTextEntry(true);
  type(kEAcute);
  EXPECT_EQ(shown(f), bullets(2)) << "one two-byte character, two bullets";
  EXPECT_EQ(f->getCharCount(), 1);
  type("a");
  EXPECT_EQ(shown(f), bullets(3));
  // The first backspace takes "a", the second takes both bytes of the accented character, so the
  // mask drops from three bullets to two and then to none.
  backspace();
  backspace();
  EXPECT_STREQ(f->getString(), "");
  EXPECT_EQ(shown(f), "name");
  EXPECT_TRUE(f->detachWithIME());

  // One, two and three bytes: the mask counts six.
  const std::string mixed = std::string("a") + kEAcute + "\xe2\x82\xac";
  f->setSecureTextEntry(false);
  f->setString(mixed.c_str());
  EXPECT_EQ(shown(f), mixed);
  // Switching secure mode redraws the label from the stored input. The input itself stays readable
  // through getString, so turning the mode off brings the plain text back.
  f->setSecureTextEntry(true);
  EXPECT_EQ(shown(f), bullets(6));
  EXPECT_EQ(f->getString(), mixed);
  EXPECT_EQ(f->getCharCount(), 3);
  f->setSecureTextEntry(false);
  EXPECT_EQ(shown(f), mixed);
  // A null string clears the input just as an empty one would, and the placeholder returns.
  f->setString(nullptr);
  EXPECT_EQ(shown(f), "name");
  EXPECT_EQ(f->getCharCount(), 0);
}

TEST_F(TextFieldTTFTest, BackspaceOverStrayContinuationBytesEmptiesTheInput) {
  CCTextFieldTTF* f = field();
  ASSERT_TRUE(f->attachWithIME());
  // Both bytes have the form of UTF-8 continuation bytes with no lead byte before them, so they
  // count as zero characters. A backspace that looks backwards for a lead byte finds none and has
  // to stop at the start of the string, taking both bytes at once.
  f->setString("\x80\x80");
  EXPECT_EQ(f->getCharCount(), 0);
  backspace();
  EXPECT_STREQ(f->getString(), "");
  EXPECT_EQ(shown(f), "name");
  EXPECT_TRUE(f->detachWithIME());
}

TEST_F(TextFieldTTFTest, PlaceholderDrawsInItsOwnColour) {
  CCTextFieldTTF* f = CCTextFieldTTF::textFieldWithPlaceHolder("\xe2\x96\x88", kFont, 24);
  ASSERT_NE(f, nullptr);
  f->setColorSpaceHolder(ccc3(255, 0, 0));
  f->setColor(ccc3(0, 0, 255));
  f->setAnchorPoint(ccp(0, 0));
  f->setPosition(ccp(0, 0));
  // Each call draws the field afresh before reading, so a count reflects the current string. The
  // pixels are four bytes each, hence the step of 4.
  auto countWhere = [&](auto accept) {
    draw(f);
    std::vector<std::uint8_t> rgba = gl_->readPixels(0, 0, size_, size_);
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) n += accept(&rgba[i]) ? 1 : 0;
    return n;
  };
  // The two tests exclude each other and demand strong, nearly opaque colour, so blended glyph
  // edges count for neither.
  auto red = [](const std::uint8_t* p) { return p[3] > 200 && p[0] > 200 && p[2] < 50; };
  auto blue = [](const std::uint8_t* p) { return p[3] > 200 && p[2] > 200 && p[0] < 50; };
  EXPECT_GT(countWhere(red), 20);
  EXPECT_EQ(f->getColor().b, 255) << "the node keeps its own colour";
  // The input is the same glyph as the placeholder, so only the colour can tell the two drawings
  // apart.
  f->setString("\xe2\x96\x88");
  EXPECT_GT(countWhere(blue), 20);
  EXPECT_EQ(countWhere(red), 0);
}

}  // namespace
}  // namespace cocos2d::testing
