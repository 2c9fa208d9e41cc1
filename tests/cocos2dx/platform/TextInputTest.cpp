/*
 * Feeds keyboard events into a headless view and checks what reaches the IME delegates. Text,
 * compositions and backspaces go to the attached delegate, while keyboard notifications also reach
 * delegates that never attached. Keyboard rectangles come in with y growing downwards and are
 * delivered in design units with y growing upwards, so the results depend on the design
 * resolution. The last two tests cover the script format that can send the same events from a run
 * loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"

using namespace cocos2d;

namespace {

struct Typist : CCIMEDelegate {
  std::string text;
  int backspaces = 0;
  std::vector<CCIMEKeyboardNotificationInfo> shown;
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  void insertText(const char* t, int length) override { text.append(t, std::size_t(length)); }
  void deleteBackward() override { ++backspaces; }
  void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override { shown.push_back(info); }
};

void expectRect(const CCRect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.origin.x, x);
  EXPECT_FLOAT_EQ(r.origin.y, y);
  EXPECT_FLOAT_EQ(r.size.width, w);
  EXPECT_FLOAT_EQ(r.size.height, h);
}

class TextInput : public ::testing::Test {
 protected:
  HeadlessGL gl{320, 480};
  EAGLView* view() { return gl.view(); }
  // Some tests change the design resolution, so it is put back here; gl still exists at this point
  // because members are destroyed after TearDown.
  void TearDown() override { gl.glView()->setDesignResolutionSize(320, 480, kResolutionExactFit); }
};

TEST_F(TextInput, ViewTakesTheKeyboardOnlyWhenTheEngineAsks) {
  ASSERT_TRUE(gl.ok());
  EXPECT_FALSE(view()->canBecomeFirstResponder());
  gl.glView()->setIMEKeyboardState(true);
  EXPECT_TRUE(view()->isFirstResponder());
  EXPECT_FALSE(view()->isUseUITextField());
  gl.glView()->setIMEKeyboardState(false);
  EXPECT_FALSE(view()->isFirstResponder());
  EXPECT_FALSE(view()->canBecomeFirstResponder());
}

TEST_F(TextInput, ComposedTextIsSentOnceWhenTheCompositionEnds) {
  Typist typist;
  ASSERT_TRUE(typist.attachWithIME());
  view()->hostMarkedText("n");
  view()->hostMarkedText("ni");
  EXPECT_EQ(typist.text, "");
  // Empty marked text ends the composition and commits the last marked string, here "ni"; the
  // earlier "n" was replaced, not sent.
  view()->hostMarkedText("");
  EXPECT_EQ(typist.text, "ni");
  view()->hostMarkedText("");
  EXPECT_EQ(typist.text, "ni") << "nothing left to commit";
  view()->hostMarkedText("x");
  // The backspace discards "x" and is still passed on to the delegate, so no x shows up in the
  // final "niok".
  view()->hostDeleteBackward();
  EXPECT_FALSE(view()->hasMarkedText()) << "a backspace drops the composition";
  EXPECT_EQ(typist.backspaces, 1);
  view()->hostTextInput("ok");
  EXPECT_EQ(typist.text, "niok");
}

TEST_F(TextInput, KeyboardFrameBecomesDesignUnits) {
  Typist typist;
  HostRect begin{0, 480, 320, 216}, end{0, 264, 320, 216};
  view()->hostKeyboard(HostKeyboardPhase::WillShow, begin, end, 0.25f);
  ASSERT_EQ(typist.shown.size(), 1u);
  // The scale is 1 here and y flips as 480 - y - height: 480 - 264 - 216 = 0 for the end, and 480
  // - 480 - 216 = -216 for the begin, just below the bottom edge.
  expectRect(typist.shown[0].end, 0, 0, 320, 216);
  expectRect(typist.shown[0].begin, 0, -216, 320, 216);
  EXPECT_FLOAT_EQ(typist.shown[0].duration, 0.25f);
  EXPECT_FALSE(view()->isKeyboardShown());
  view()->hostKeyboard(HostKeyboardPhase::DidShow, begin, end, 0.25f);
  EXPECT_TRUE(view()->isKeyboardShown());
  EXPECT_FLOAT_EQ(view()->caretRect().origin.y, 480 - (216 + 12));
  view()->doAnimationWhenAnotherEditBeClicked();
  EXPECT_EQ(typist.shown.size(), 2u) << "the stored notification is heard again";
  view()->hostKeyboard(HostKeyboardPhase::DidHide, end, begin, 0.25f);
  EXPECT_FALSE(view()->isKeyboardShown());
  expectRect(view()->caretRect(), 0, 0, 0, 0);
}

TEST_F(TextInput, NegativeViewportOriginStretchesTheKeyboard) {
  Typist typist;
  // NoBorder takes the larger scale, 320 / 300, so 480 units of height need 512 pixels on a
  // 480-pixel surface and the viewport starts below zero. Subtracting that origin makes the
  // keyboard taller: an origin of -16 would give (216 + 16) / 1.0667, or 217.5.
  gl.glView()->setDesignResolutionSize(300, 480, kResolutionNoBorder);
  ASSERT_LT(gl.glView()->getViewPortRect().origin.y, 0);
  float originY = gl.glView()->getViewPortRect().origin.y;
  float scaleY = gl.glView()->getScaleY();
  view()->hostKeyboard(HostKeyboardPhase::WillShow, HostRect{0, 480, 320, 216}, HostRect{0, 264, 320, 216}, 0);
  ASSERT_EQ(typist.shown.size(), 1u);
  EXPECT_NEAR(typist.shown[0].begin.origin.y, (-216 + originY) / scaleY, 1e-3);
  EXPECT_NEAR(typist.shown[0].begin.size.height, (216 - originY) / scaleY, 1e-3);
  EXPECT_NEAR(typist.shown[0].end.size.height, (216 - originY) / scaleY, 1e-3);
}

TEST_F(TextInput, MovingTheViewUsesItsScaleAndReturnsOnZero) {
  struct Case {
    float viewScale, contentScale, distance, up;
  };
  // The rise is distance * viewScale / contentScale, so 50 * 2 / 1 gives 100. The negative case
  // follows a raised view and so shows the frame coming back to 0, where a distance of 0 then
  // leaves it.
  for (auto [viewScale, contentScale, distance, up] :
       {Case{1, 1, 100, 100}, {2, 2, 100, 100}, {2, 1, 50, 100}, {1, 1, -30, 0}, {1, 1, 0, 0}}) {
    gl.glView()->setDesignResolutionSize(320 / viewScale, 480 / viewScale, kResolutionExactFit);
    ASSERT_FLOAT_EQ(gl.glView()->getScaleY(), viewScale);
    view()->setContentScaleFactor(contentScale);
    view()->doAnimationWhenKeyboardMoveWithDuration(0.3f, distance);
    EXPECT_FLOAT_EQ(view()->frame().origin.y, -up) << viewScale << " " << contentScale << " " << distance;
    EXPECT_FLOAT_EQ(view()->lastMoveDuration(), 0.3f);
  }
  // TearDown restores the resolution but not this factor.
  view()->setContentScaleFactor(1);
}

TEST_F(TextInput, ScriptedTypingReachesTheAttachedDelegate) {
  InputScript script;
  // The leading number is the refresh on which a line is played, so four refreshes cover 0 to 3. A
  // '#' inside text is kept, and a backslash followed by n becomes a newline.
  ASSERT_TRUE(
      script.loadText("0 text he#llo\\n\n"
                      "1 backspace\n"
                      "1 marked ab\n"
                      "2 unmark\n"
                      "2 return\n"
                      "3 keyboard will-show 0 480 320 216 0 264 320 216 0.25\n"));
  ASSERT_EQ(script.events().size(), 6u);
  Typist typist, other;
  ASSERT_TRUE(typist.attachWithIME());
  RunLoop loop;
  InputScriptPlayer player(script, view());
  player.start(loop);
  loop.runFrames(4);
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(typist.text, "he#llo\nab\n");
  EXPECT_EQ(typist.backspaces, 1);
  EXPECT_EQ(other.text, "");
  ASSERT_EQ(other.shown.size(), 1u);
  expectRect(other.shown[0].end, 0, 0, 320, 216);
}

TEST_F(TextInput, MalformedKeyLinesAreRefused) {
  // In order: no text to type, an unwanted argument, a missing duration, an unknown phase and a
  // negative duration.
  for (const char* line : {"0 text", "0 backspace 3", "0 keyboard will-show 0 0 1 1 0 0 1 1",
                           "0 keyboard shown 0 0 1 1 0 0 1 1 0", "0 keyboard did-hide 0 0 1 1 0 0 1 1 -1"}) {
    InputScript script;
    CapturedStdout out;
    EXPECT_FALSE(script.loadText(std::string(line) + "\n", "keys.txt")) << line;
    EXPECT_NE(out.text().find("keys.txt:1:"), std::string::npos) << line;
  }
}

}  // namespace
