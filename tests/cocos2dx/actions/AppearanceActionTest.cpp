/*
 * Runs fades, tints and blinks on nodes and compares the opacity, colour or visibility they leave
 * after fixed time steps. Most checks go through the fixture: a node made with runningNode() is
 * given an action, frames() steps the fixture's action manager, and the node is read back. The
 * first step of an interval action only starts its clock at elapsed 0, so an action lasting n
 * frames needs n + 1 of them to finish. The remaining checks drive an action by hand, or look at
 * the type, duration and parameters of copies and reverses.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/CCActionAppearance.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;

namespace {

using AppearanceAction = ActionFixture;

using Channels = std::array<int, 3>;

// Widens the byte channels to int, so failures print as numbers and expected values can be written
// as plain integers.
Channels colorOf(CCNode* node) {
  const ccColor3B& c = node->getColor();
  return {c.r, c.g, c.b};
}

// A one-second action sampled after each 0.25 s frame (progress 0, 0.25,
// 0.5, 0.75, 1); opacity is read into the first channel.
struct LookCase {
  const char* name;
  // Runs before the action starts, so it sets the look that relative actions such as a tint-by
  // build on.
  std::function<void(CCNode*)> prepare;
  std::function<CCFiniteTimeAction*()> action;
  // When true all three channels are compared with the node's colour; when false only the first is
  // used, against the opacity.
  bool colour;
  // One entry per frame; its size also decides how many frames are run.
  std::vector<Channels> expected;
};

TEST_F(AppearanceAction, FadesAndTintsAtFixedSteps) {
  // The inner lambda captures by value because it is called long after the parameter is gone.
  auto opaque = [](GLubyte opacity) { return [opacity](CCNode* n) { n->setOpacity(opacity); }; };
  auto coloured = [](GLubyte r, GLubyte g, GLubyte b) { return [=](CCNode* n) { n->setColor(ccc3(r, g, b)); }; };
  // Fractions are cut off, not rounded: a fade-in at 0.25 gives 255 × 0.25 = 63.75 → 63. The fades
  // in and out ignore the prepared opacity of 30 and start from 0 or 255. In the wrapping tint-by,
  // red at 0.75 is 200 + 75 = 275 → 19, and blue is 30 − 37.5 = −7.5 → −7 → 249.
  const LookCase cases[] = {
      {"fade-in truncates", opaque(30), [] { return CCFadeIn::create(1); }, false, {{0}, {63}, {127}, {191}, {255}}},
      {"fade-out truncates", opaque(30), [] { return CCFadeOut::create(1); }, false, {{255}, {191}, {127}, {63}, {0}}},
      {"fade-in reversed fades out",
       opaque(30),
       [] { return CCFadeIn::create(1)->reverse(); },
       false,
       {{255}, {191}, {127}, {63}, {0}}},
      {"fade-out reversed fades in",
       opaque(30),
       [] { return CCFadeOut::create(1)->reverse(); },
       false,
       {{0}, {63}, {127}, {191}, {255}}},
      {"fade-to down", opaque(255), [] { return CCFadeTo::create(1, 0); }, false, {{255}, {191}, {127}, {63}, {0}}},
      {"fade-to up from the start opacity",
       opaque(100),
       [] { return CCFadeTo::create(1, 200); },
       false,
       {{100}, {125}, {150}, {175}, {200}}},
      {"tint-to",
       coloured(255, 0, 100),
       [] { return CCTintTo::create(1, 0, 128, 255); },
       true,
       {{255, 0, 100}, {191, 32, 138}, {127, 64, 177}, {63, 96, 216}, {0, 128, 255}}},
      {"tint-by wraps in eight bits",
       coloured(200, 10, 30),
       [] { return CCTintBy::create(1, 100, 0, -50); },
       true,
       {{200, 10, 30}, {225, 10, 17}, {250, 10, 5}, {19, 10, 249}, {44, 10, 236}}},
      {"tint-by reversed",
       coloured(200, 10, 30),
       [] { return CCTintBy::create(1, 100, 0, -50)->reverse(); },
       true,
       {{200, 10, 30}, {175, 10, 42}, {150, 10, 55}, {125, 10, 67}, {100, 10, 80}}},
      {"fade-in overshooting under a back ease wraps",
       opaque(0),
       [] { return CCEaseBackOut::create(CCFadeIn::create(1)); },
       false,
       // 255 × 1.087697 = 277.4 → 277 & 255 = 21; 255 × 1.064137 = 271.4 → 15.
       {{0}, {208}, {21}, {15}, {255}}},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.name);
    CCNode* target = runningNode();
    c.prepare(target);
    CCFiniteTimeAction* action = c.action();
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), 1.0f);
    target->runAction(action);
    for (size_t frame = 0; frame < c.expected.size(); ++frame) {
      // Stepping comes before reading, so frame 0 sees progress 0 and frame 4 sees progress 1.
      frames(1, 0.25f);
      if (c.colour) {
        EXPECT_EQ(colorOf(target), c.expected[frame]) << "frame " << frame;
      } else {
        EXPECT_EQ(int(target->getOpacity()), c.expected[frame][0]) << "frame " << frame;
      }
    }
    // The fifth frame reaches the full second, and the manager drops the finished action.
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
  }
}

// Three blinks in three seconds make each blink one second long, which four 0.25 s frames cover.
TEST_F(AppearanceAction, BlinkShowsTheSecondHalfOfEachBlinkAndPutsVisibilityBack) {
  for (bool visibleBefore : {true, false}) {
    SCOPED_TRACE(visibleBefore ? "visible before" : "hidden before");
    CCNode* target = runningNode();
    target->setVisible(visibleBefore);
    target->runAction(CCBlink::create(3, 3));
    frames(1, 0.25f);  // elapsed 0
    std::vector<bool> seen;
    for (int frame = 1; frame < 12; ++frame) {
      frames(1, 0.25f);
      seen.push_back(target->isVisible());
    }
    // Elapsed 0.25, 0.5, … 2.75 s: hidden in the first half of each second.
    const std::vector<bool> expected = {false, false, true, false, false, false, true, false, false, false, true};
    // Only the even indices are compared: they fall at 0.25, 0.75, 1.25 and so on, in the middle
    // of a hidden or shown half. The odd ones lie exactly on a switch, where float rounding could
    // decide the result.
    for (size_t i : {0u, 2u, 4u, 6u, 8u, 10u}) EXPECT_EQ(seen[i], expected[i]) << "elapsed " << (i + 1) * 0.25;
    frames(1, 0.25f);
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
    EXPECT_EQ(target->isVisible(), visibleBefore);
  }

  // Stopped half-way, a blink also leaves the node as it found it.
  CCNode* target = node();
  CCBlink* blink = CCBlink::create(1, 2);
  blink->startWithTarget(target);
  // The first step sets elapsed to 0, so the next one lands at 0.1 s, inside the hidden first 0.25
  // s of a half-second blink.
  blink->step(0);
  blink->step(0.1f);
  EXPECT_FALSE(target->isVisible());
  blink->stop();
  EXPECT_TRUE(target->isVisible());
}

TEST_F(AppearanceAction, CopiesAndReversesKeepTheirParameters) {
  CCTintBy* darken = CCTintBy::create(2, -40, -20, -10);
  darken->setTag(4);
  CCTintBy* copy = static_cast<CCTintBy*>(darken->copy());
  // copy() hands over an owned reference; the fixture's pool takes it on.
  copy->autorelease();
  EXPECT_EQ(copy->getTag(), 4);
  for (CCActionInterval* action : {static_cast<CCActionInterval*>(darken), static_cast<CCActionInterval*>(copy)}) {
    CCNode* target = runningNode();
    target->setColor(ccc3(100, 100, 100));
    target->runAction(action);
    // Elapsed goes 0, 1, 2 s, so the tint is complete: 100 − 40 = 60, 100 − 20 = 80, 100 − 10 =
    // 90.
    frames(3, 1.0f);
    EXPECT_EQ(colorOf(target), (Channels{60, 80, 90}));
  }

  struct Case {
    const char* name;
    CCActionInterval* action;
    const std::type_info& reversed;
  };
  const Case cases[] = {
      {"blink", CCBlink::create(2, 5), typeid(CCBlink)},
      {"fade-in", CCFadeIn::create(2), typeid(CCFadeOut)},
      {"fade-out", CCFadeOut::create(2), typeid(CCFadeIn)},
      {"tint-by", CCTintBy::create(2, 1, 2, 3), typeid(CCTintBy)},
  };
  for (const Case& c : cases) {
    CCActionInterval* reversed = c.action->reverse();
    ASSERT_NE(reversed, nullptr) << c.name;
    // typeid on the dereferenced pointer gives the dynamic type, so a fade-in must really turn
    // into a fade-out.
    EXPECT_EQ(typeid(*reversed), c.reversed) << c.name;
    EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f) << c.name;
    CCObject* copied = c.action->copy();
    EXPECT_EQ(typeid(*copied), typeid(*c.action)) << c.name;
    // Balances the reference from copy(), which is not autoreleased here.
    copied->release();
  }
  // An action that heads for an absolute value has no reverse and returns null.
  EXPECT_EQ(CCFadeTo::create(1, 10)->reverse(), nullptr);
  EXPECT_EQ(CCTintTo::create(1, 1, 2, 3)->reverse(), nullptr);

  // A copy of a fade-to or tint-to heads for the same value.
  CCNode* target = runningNode();
  CCFadeTo* fade = CCFadeTo::create(1, 40);
  CCTintTo* tint = CCTintTo::create(1, 9, 8, 7);
  CCAction* fadeCopy = static_cast<CCAction*>(fade->copy());
  fadeCopy->autorelease();
  target->runAction(fadeCopy);
  frames(3, 1.0f);
  EXPECT_EQ(int(target->getOpacity()), 40);
  CCAction* tintCopy = static_cast<CCAction*>(tint->copy());
  tintCopy->autorelease();
  target->runAction(tintCopy);
  frames(3, 1.0f);
  EXPECT_EQ(colorOf(target), (Channels{9, 8, 7}));
}

TEST_F(AppearanceAction, InsideASequenceAndWithoutATarget) {
  CCNode* target = runningNode();
  target->setOpacity(255);
  target->runAction(CCSequence::createWithTwoActions(CCFadeOut::create(1), CCFadeIn::create(1)));
  // Elapsed 0, 0.5 and 1 s: the fade-out has just ended at opacity 0. The next frame is halfway
  // through the fade-in, 127.5 → 127.
  frames(3, 0.5f);
  EXPECT_EQ(int(target->getOpacity()), 0);
  frames(1, 0.5f);
  EXPECT_EQ(int(target->getOpacity()), 127);
  frames(1, 0.5f);
  EXPECT_EQ(int(target->getOpacity()), 255);

  const std::function<CCActionInterval*()> unstarted[] = {
      [] { return CCBlink::create(1, 2); },        [] { return CCFadeIn::create(1); },
      [] { return CCFadeOut::create(1); },         [] { return CCFadeTo::create(1, 3); },
      [] { return CCTintTo::create(1, 1, 2, 3); }, [] { return CCTintBy::create(1, 1, 2, 3); },
  };
  // None of these actions has been given a node, so update, step and stop must cope with a null
  // target.
  for (const auto& make : unstarted) {
    CCActionInterval* action = make();
    action->update(0.5f);
    action->step(0.5f);
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
  }
}

}  // namespace
