// Every function with several forms, given a wrong argument where a form
// takes an object: its error names what the forms take there.

#include <string>

#include "support/CapturedStdout.h"
#include "tests/scripting/lua/bindings/every_function/BoundCallsTest.h"

namespace cocos2d::testing {
namespace {

class EveryOverload : public BoundCallsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BoundCallsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(runChunk("OverloadedCalls.lua", "overloads"));
  }
};

// Each place where a form takes an object (OverloadedCalls.lua), given a
// thread after what that form takes before it: the error names that place
// and a type that includes the form's class, never the end of the arguments,
// which the first form declared named where it takes no more.
TEST_F(EveryOverload, AWrongArgumentWhereAFormTakesAnObjectNamesWhatTheFormsTake) {
  const int count = static_cast<int>(number("#overloads.cases"));
  ASSERT_GT(count, 0);
  bool pivotJoint = false;
  for (int i = 1; i <= count; ++i) {
    const std::string index = std::to_string(i);
    const std::string title = eval("overloads.title(" + index + ")");
    std::string message;
    {
      CapturedStdout quiet;
      if (!eval("overloads.prepare(" + index + ")").empty()) continue;
      message = eval("overloads.call(" + index + ")");
    }
    const std::string at = "argument #" + eval("overloads.argument(" + index + ")") + " is 'thread'; '";
    const auto expected = message.find(at);
    EXPECT_NE(expected, std::string::npos) << title << ": " << message;
    EXPECT_EQ(message.find("[no object]"), std::string::npos) << title << ": " << message;
    const std::string named = message.substr(expected == std::string::npos ? 0 : expected + at.size());
    EXPECT_NE(named.find(eval("overloads.cases[" + index + "].class")), std::string::npos) << title << ": " << message;
    pivotJoint = pivotJoint || title == "CCPhysicsBody:pivotJoint #2";
  }
  EXPECT_TRUE(pivotJoint) << "the sweep reaches CCPhysicsBody:pivotJoint";
}

}  // namespace
}  // namespace cocos2d::testing
