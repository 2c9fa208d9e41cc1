/*
 * Checks that a Lua handler can read an animation event while it is being dispatched, and that a
 * copy of the reference kept in a global is refused with a Lua error afterwards.
 */
#include "DragonBonesTestSupport.h"
#include "extensions/dragonbones/manager/CCDragonBones.h"
#include "scripting/lua/LuaTestSupport.h"

namespace dragonBones::testing {
namespace {

const char* const kSkeleton = R"(<dragonBones name="hero" version="2.3" frameRate="30">
<armature name="body"><bone name="root"/>
  <animation name="idle" fadeInTime="0" duration="30" scale="1" loop="0">
    <timeline name="root" scale="1" offset="0"><frame duration="15"/><frame duration="15"/></timeline>
  </animation>
</armature></dragonBones>)";

class ArmatureNodeInLua : public cocos2d::testing::LuaHostTest {};

TEST_F(ArmatureNodeInLua, AnEventKeptByAScriptIsInvalidAfterItsDispatch) {
  TestFactory factory;
  factory.addSkeletonData(parseSkeleton(kSkeleton).release());
  CCDragonBones* node = CCDragonBones::create(factory.buildArmature("body", "", "hero"));
  ASSERT_NE(node, nullptr);
  run("kept = nil; calls = 0");
  // The handler calls getType itself, so the same call is made once during the dispatch and once
  // after it.
  const int id = handler("function(event) kept = event; calls = calls + 1; return event:getType() end");
  node->registerScriptHandler(id, AnimationEvent::START);
  node->gotoAndPlay("idle", 0);
  node->update(0.01f);
  EXPECT_EQ(eval("calls"), "1");
  // select(2, ...) skips the success flag of pcall and leaves the error message.
  EXPECT_EQ(eval("select(2, pcall(kept.getType, kept))"), "invalid 'self' in function 'getType'");
  node->unregisterAllScriptHandler();
}

}  // namespace
}  // namespace dragonBones::testing
