// Every bound function that takes a Lua function, swept by one rule
// (RegisteredFunctions.lua): whatever keeps a script function lets it go when
// it is replaced, unregistered or its holder ends, a binding added later too.

#include <chrono>
#include <string>
#include <thread>

#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/CapturedStdout.h"
#include "support/SchedulerScope.h"
#include "tests/scripting/lua/bindings/every_function/BoundCallsTest.h"

namespace cocos2d::testing {
namespace {

class EveryRegisteredFunction : public BoundCallsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BoundCallsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(runChunk("RegisteredFunctions.lua", "registering"));
    run("function case(i) return registering.cases[i] end");
  }

  // Runs frames, as the director does, until the condition (a Lua
  // expression) holds: the pool drained and the collector run before each
  // look, a second of frames between looks, each with the loads decoded (a
  // frame delivers one) and the threads' events. False when it does not
  // hold within the bound (frames are cheap: the bound is for the sockets'
  // and requests' threads).
  bool settle(const std::string& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      SchedulerScope::drainPool();
      run("collectgarbage('collect') collectgarbage('collect')");
      if (eval(condition) == "true") return true;
      if (std::chrono::steady_clock::now() > end) return false;
      for (int frame = 0; frame < 60; ++frame) {
        CCTextureCache::sharedTextureCache()->waitForAsyncDecoding();
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
      }
      std::this_thread::yield();
    }
  }

  // One row: prepared with nil at nilPosition (0 for none), registered,
  // unregistered and dropped. What it left behind, or why it could not run.
  std::string sweep(const std::string& item, int nilPosition) {
    CapturedStdout quiet;
    settle("true");
    const std::string position = nilPosition > 0 ? std::to_string(nilPosition) : "nil";
    const std::string why = eval("registering.prepare(" + item + ", " + position + ")");
    if (!why.empty()) return "the sweep cannot drive it (" + why + "): give it a recipe";
    const std::string raised = eval("registering.register()");
    if (!raised.empty()) return raised + "; give it a recipe";
    const std::string unregistering = eval("registering.unregister()");
    if (!unregistering.empty()) return unregistering;
    settle("registering.settled()");
    run("registering.afterUnregistering() registering.drop()");
    settle("registering.settled() and registering.released()");
    return eval("registering.report()");
  }
};

// Each row registers 1,000 functions on one holder, each replacing the one
// before, unregisters them where the holder's class can, and drops the
// holder: the registry is back to as many functions as it had, and none of
// the 1,000 is reachable. A recipe names what a row does otherwise.
TEST_F(EveryRegisteredFunction, EachRegisteredFunctionIsLetGo) {
  const int count = static_cast<int>(number("#registering.cases"));
  ASSERT_GT(count, 30);
  EXPECT_EQ(eval("registering.unusedRecipes()"), "") << "recipes of no bound function";
  for (int i = 1; i <= count; ++i) {
    const std::string item = "case(" + std::to_string(i) + ")";
    EXPECT_EQ(sweep(item, 0), "") << eval("registering.title(" + item + ")");
  }
}

// Where a call given nil for a file, a name or an object does not run, the
// function given beside it is not kept either.
TEST_F(EveryRegisteredFunction, ACallThatDoesNotRunKeepsNoFunction) {
  const int count = static_cast<int>(number("#registering.nilCases"));
  ASSERT_GT(count, 3);
  for (int i = 1; i <= count; ++i) {
    const std::string item = "registering.nilCases[" + std::to_string(i) + "]";
    const std::string title = eval("registering.title(" + item + ".case)") + ", nil for " + eval(item + ".name");
    EXPECT_EQ(sweep(item + ".case", static_cast<int>(number(item + ".position"))), "") << title;
  }
}

}  // namespace
}  // namespace cocos2d::testing
