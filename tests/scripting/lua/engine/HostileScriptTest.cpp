// Scripts that attack the engine through ordinary bound calls: each runs to
// its end, logs what it refused, and leaves nothing dangling (ASan watches).

#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessLuaScene.h"

namespace cocos2d::testing {
namespace {

class HostileScript : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    director_->runWithScene(CCScene::create());
    frames(1);
  }

  static void frames(int count) { RunLoop::main().runFrames(count); }
};

TEST_F(HostileScript, SetParentRefusesItselfAndParentsThatDoNotHoldTheNode) {
  CapturedStdout log;
  run("n = CCNode:create() n:setParent(n) p = n:convertToWorldSpace(ccp(2, 3))");
  EXPECT_EQ(eval("p.x .. ',' .. p.y .. ' ' .. tostring(n:getParent())"), "2,3 nil");

  // A parent set by hand would dangle once the parent is gone.
  run("n = CCNode:create() n:retain() do local p = CCNode:create() n:setParent(p) end");
  frames(2);
  run("collectgarbage('collect')");
  EXPECT_EQ(eval("n:getParent()"), "nil");

  // The link addChild made is still the one setParent keeps.
  run("p = CCNode:create() p:addChild(n) n:setParent(p) same = n:getParent() == p");
  EXPECT_EQ(eval("same"), "true");
  run("p:removeChild(n) n:release()");
  EXPECT_NE(log.text().find("CCNode::setParent: the node is not among the new parent's children"), std::string::npos);
}

TEST_F(HostileScript, TheSchedulerIsNotItsOwnTarget) {
  CapturedStdout log;
  run("s = CCDirector:sharedDirector():getScheduler() s:scheduleUpdateForTarget(s, 0, false)");
  frames(3);
  EXPECT_NE(log.text().find("the scheduler cannot be its own target"), std::string::npos);
}

TEST_F(HostileScript, UserObjectsThatHoldTheirNodeLetItGo) {
  run("n = CCNode:create() n:setUserObject(n) "
      "a = CCNode:create() b = CCNode:create() a:setUserObject(b) b:setUserObject(a)");
  frames(2);
  // Each setter may free its own node: the field is set before the old object goes.
  run("n:setUserObject(nil) n = nil b:setUserObject(nil) a:setUserObject(nil) a = nil b = nil");
  frames(1);
  run("collectgarbage('collect')");
}

TEST_F(HostileScript, DeepChainsStopAtTheDepthLimitAndEnterAndFreeWithoutOverflow) {
  CapturedStdout log;
  run("root = CCNode:create() root:retain() local top = root "
      "for i = 1, 3000 do local n = CCNode:create() top:addChild(n) if n:getParent() == top then top = n end end "
      "depth = 1 while top:getParent() do depth = depth + 1 top = top:getParent() end");
  EXPECT_EQ(eval("depth"), std::to_string(CCNode::kMaxTreeDepth));
  run("CCDirector:sharedDirector():getRunningScene():addChild(root)");
  EXPECT_EQ(eval("root:isRunning()"), "false");  // one level too many under the scene
  run("local scene = CCDirector:sharedDirector():getRunningScene() "
      "local leaf = root while leaf:getChildrenCount() > 0 do leaf = leaf:getChildren():objectAtIndex(0) end "
      "leaf:getParent():removeChild(leaf, true) scene:addChild(root) running = root:isRunning()");
  EXPECT_EQ(eval("running"), "true");
  run("root:removeFromParentAndCleanup(true) root:release() root = nil");
  frames(2);
  EXPECT_NE(log.text().find("deeper than 1024 levels"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
