// Every bound function that hands an object a node, or something that can
// hold one (any object, an array, a dictionary, a set), made to hold the node
// that then holds its result: the loop test sees every part, whichever class
// keeps it, a class bound later included.

#include <set>
#include <sstream>
#include <string>

#include "support/CapturedStdout.h"
#include "support/SchedulerScope.h"
#include "tests/scripting/lua/bindings/every_function/BoundCallsTest.h"

namespace cocos2d::testing {
namespace {

class EveryHeldPart : public BoundCallsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BoundCallsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(runChunk("HeldParts.lua", "held"));
  }

  // Whether H outlives everything the test held, once the objects only
  // scripts held are collected and the pool is drained.
  bool lives() {
    run("collectgarbage('collect')");
    SchedulerScope::drainPool();
    return eval("held.lives()") == "true";
  }
};

size_t linesOf(const std::string& text) {
  size_t lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  return lines;
}

// Each case both ways round: the function called, then what holds its result
// (its object, or a node whose user object that is) hung below H; or that
// node hung below H first, then the function called on its object. Either
// the loop is refused (at addChild with one line) or nothing of it outlives
// the test's own references. A case whose H outlives them without any loop
// (the director keeps the scene it runs) is the engine's own sharing, not a
// part.
TEST_F(EveryHeldPart, AnObjectGivenANodeThatHoldsItRefusesItOrLeaksNothing) {
  const int count = static_cast<int>(number("#held.cases"));
  ASSERT_GT(count, 200);
  std::set<std::string> made;
  for (int i = 1; i <= count; ++i) {
    const std::string item = "held.cases[" + std::to_string(i) + "]";
    const std::string title = eval("held.title(" + item + ")");
    {
      CapturedStdout quiet;
      if (!eval("held.prepare(" + item + ", 'hold first')").empty()) continue;
      run("held.close(" + item + ", 'hold first', false)");
    }
    if (lives()) continue;
    for (const char* order : {"hold first", "hang first"}) {
      const std::string where = title + ", " + order;
      std::string why;
      {
        CapturedStdout quiet;
        why = eval("held.prepare(" + item + ", '" + order + "')");
      }
      if (!why.empty()) continue;
      bool refused = false;
      std::string said;
      {
        CapturedStdout closing;
        refused = eval("held.close(" + item + ", '" + order + "', true)") == "refused";
        said = closing.text();
      }
      made.insert(title);
      EXPECT_FALSE(lives()) << where << ": a loop neither refused nor freed\n" << said;
      if (refused) EXPECT_EQ(linesOf(said), 1u) << where << "\n" << said;
    }
  }
  // The careless back-references a game makes are among the cases made.
  for (const char* careless :
       {"CCNode:setUserObject (userObject, form of 1)", "CCClippingNode:create (stencil, form of 1)",
        "CCProgressTimer:create (sp, form of 1)", "CCPhysicsBody:bind (node, form of 1)",
        "CCBone:addDisplay (display, form of 2)", "CCTransitionFade:create (scene, form of 2)",
        "CCArmatureAnimation:setUserObject (userObject, form of 1)"})
    EXPECT_EQ(made.count(careless), 1u) << careless;
}

}  // namespace
}  // namespace cocos2d::testing
