/*
 * Drives text fields through the input-method dispatcher as a keyboard would, and checks length
 * limits, the password mask, events, the touch area and cloning. A test takes a field from
 * entered(), attaches it, types with type(), and calls frame() to let the field's waiting events
 * reach the journal. The dispatcher and the director's scheduler are shared by the tests, so
 * TearDown detaches the fields and takes them off the stage before the base fixture goes down.
 */
#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/studio/gui/TextField.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::testing {
namespace {

using ui::TextField;

const char* const kTwoByte = "\xC3\xA9";  // é

// Writes each event as its number and a space. In the tests below 0 follows attaching, 1 closing
// the keyboard and 2 an insertion.
class EventJournal : public CCObject {
 public:
  std::string seen;
  void onEvent(CCObject*, ui::TextFieldEventType type) { seen += std::to_string(type) + " "; }
};

// Text fields entered as in a running scene, typed into through the
// input-method dispatcher; frames are scheduler updates.
class TextFields : public SpriteTest {
 protected:
  // Each field gives up the keyboard, leaves the stage and only then loses the reference entered()
  // took, since release() may destroy it.
  void TearDown() override {
    for (TextField* field : entered_) {
      field->didNotSelectSelf();
      field->onExit();
      field->release();
    }
    SpriteTest::TearDown();
  }

  // The extra reference keeps the field alive beyond any autorelease pool. TearDown gives it back,
  // so a test must not release the field itself.
  TextField* entered() {
    TextField* field = TextField::create();
    field->retain();
    field->onEnter();
    field->addEventListenerTextField(&journal_, textfieldeventselector(EventJournal::onEvent));
    entered_.push_back(field);
    return field;
  }

  // Passes the length in bytes, not characters, and reaches whichever field is attached at that
  // moment.
  static void type(const std::string& text) {
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), static_cast<int>(text.size()));
  }
  static void frame() { CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }
  // Reads the string actually drawn, mask or placeholder included, by naming the base class and so
  // skipping any override.
  static std::string shown(TextField* field) { return field->getTextFieldRenderer()->CCLabelTTF::getString(); }

  EventJournal journal_;
  std::vector<TextField*> entered_;
};

TEST_F(TextFields, NewFieldShowsThePlaceholderAndTakesItsSize) {
  TextField* field = TextField::create();
  EXPECT_TRUE(field->isTouchEnabled());
  EXPECT_STREQ(field->getPlaceHolder(), "input words here");
  EXPECT_STREQ(field->getFontName(), "Thonburi");
  EXPECT_EQ(field->getFontSize(), 20);
  EXPECT_EQ(shown(field), "input words here");
  EXPECT_GT(field->getSize().width, 0.0f);
  EXPECT_TRUE(field->getSize().equals(field->getTextFieldRenderer()->getContentSize()));
  EXPECT_STREQ(field->getPasswordStyleText(), "");
  EXPECT_NE(dynamic_cast<TextField*>(cocostudio::ObjectFactory::shared()->create("TextField")), nullptr);
}

TEST_F(TextFields, MaxLengthCutsOnWholeCharacters) {
  TextField* field = entered();
  field->setMaxLengthEnabled(true);
  field->setMaxLength(5);
  field->setText("hello world");
  EXPECT_STREQ(field->getStringValue(), "hello");

  // Three characters leave room for two more, so "defg" adds only "de"; the field is then full and
  // "x" is dropped.
  field->setText("abc");
  field->attachWithIME();
  type("defg");
  EXPECT_STREQ(field->getStringValue(), "abcde");
  type("x");
  EXPECT_STREQ(field->getStringValue(), "abcde");

  TextField* wide = entered();
  wide->setMaxLengthEnabled(true);
  wide->setMaxLength(3);
  // Attaching the second field moves the keyboard from the first, so the next text goes here.
  wide->attachWithIME();
  // The limit counts characters, not bytes: of four two-byte characters three stay, which makes 6
  // bytes.
  type(std::string(kTwoByte) + kTwoByte + kTwoByte + kTwoByte);
  EXPECT_EQ(std::string(wide->getStringValue()), std::string(kTwoByte) + kTwoByte + kTwoByte);
  EXPECT_EQ(std::string(wide->getStringValue()).size(), 6u);
}

TEST_F(TextFields, PasswordModeMasksWhatIsTyped) {
  TextField* field = entered();
  field->setPasswordEnabled(true);
  field->attachWithIME();
  type("abc");
  EXPECT_EQ(shown(field), "***");
  EXPECT_STREQ(field->getStringValue(), "abc");

  // Strings such as two characters, a space, a control code or a two-byte character do not replace
  // the asterisk, yet the getter still returns what was set.
  for (const char* refused : {"ab", " ", "", "\x7f", kTwoByte}) {
    field->setPasswordStyleText(refused);
    EXPECT_EQ(shown(field), "***") << refused;
    EXPECT_STREQ(field->getPasswordStyleText(), refused);
  }
  field->setPasswordStyleText("#");
  EXPECT_EQ(shown(field), "###");

  // Deleting takes one character from the real text, and the mask shrinks with it from three to
  // two.
  CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
  EXPECT_EQ(shown(field), "##");
  EXPECT_STREQ(field->getStringValue(), "ab");

  field->setPasswordEnabled(false);
  EXPECT_EQ(shown(field), "ab");
}

TEST_F(TextFields, EventsArriveInTheNextFrameInFixedOrder) {
  TextField* field = entered();
  field->attachWithIME();
  // Attaching and inserting only mark their events; the journal stays empty until a frame runs.
  // The second frame adds nothing, so each is reported once.
  type("hi");
  EXPECT_EQ(journal_.seen, "");
  frame();
  EXPECT_EQ(journal_.seen, "0 2 ");
  frame();
  EXPECT_EQ(journal_.seen, "0 2 ");

  // A newline goes in as nothing and closes the keyboard.
  type("\n");
  EXPECT_STREQ(field->getStringValue(), "hi");
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), nullptr);
  frame();
  // Only the detach is added; a further 2 would mean the newline had counted as an insertion.
  EXPECT_EQ(journal_.seen, "0 2 1 ");

  // Only password mode makes setText an insertion.
  journal_.seen.clear();
  field->setText("plain");
  frame();
  EXPECT_EQ(journal_.seen, "");
  // Switching the mask on puts the present text in again, which is why an insertion is reported
  // though nobody typed.
  field->setPasswordEnabled(true);
  frame();
  EXPECT_EQ(journal_.seen, "2 ");
}

TEST_F(TextFields, TouchAreaAroundTheAnchorAndATouchOpensTheKeyboard) {
  TextField* field = entered();
  field->setTouchAreaEnabled(true);
  // Centred on the anchor, the area runs from -50 to 50 and from -20 to 20 in node space, with its
  // edges included. The world point (0, 0) is the corner (-50, -20) and hits; 50.1 is just
  // outside.
  field->setTouchSize(CCSize(100, 40));
  EXPECT_TRUE(field->getTouchSize().equals(CCSize(100, 40)));
  field->setPosition(CCPoint(50, 20));
  // Node space is the world less the position: (50, 20) and (50.1, 0) there.
  EXPECT_TRUE(field->hitTest(CCPoint(100, 40)));
  EXPECT_FALSE(field->hitTest(CCPoint(100.1f, 20)));
  EXPECT_TRUE(field->hitTest(CCPoint(0, 0)));

  CCTouch touch;
  // The y is flipped on the way to the location, -30 giving 30. In node space that is (10, 10),
  // well inside the area.
  touch.setTouchInfo(0, 60, -30);
  ASSERT_TRUE(touch.getLocation().equals(CCPoint(60, 30)));
  EXPECT_TRUE(field->onTouchBegan(&touch, nullptr));
  EXPECT_EQ(CCIMEDispatcher::sharedDispatcher()->attachedDelegate(), field->getTextFieldRenderer());
}

TEST_F(TextFields, CloneCopiesTextLimitsAndMask) {
  TextField* field = TextField::create();
  field->setMaxLengthEnabled(true);
  field->setMaxLength(4);
  field->setPasswordEnabled(true);
  field->setPasswordStyleText("$");
  // The limit is set beforehand, so "secret" is stored as "secr" and the copy draws four mask
  // characters.
  field->setText("secret");
  field->setFontSize(30);
  auto* copy = dynamic_cast<TextField*>(field->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->getStringValue(), "secr");
  EXPECT_EQ(shown(copy), "$$$$");
  EXPECT_EQ(copy->getFontSize(), 30);
  EXPECT_EQ(copy->getMaxLength(), 4);
  EXPECT_STREQ(copy->getPasswordStyleText(), "$");
}

}  // namespace
}  // namespace cocos2d::testing
