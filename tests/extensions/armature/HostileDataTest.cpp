#include "RuntimeFixture.h"
#include "extensions/armature/display/CCDisplayManager.h"

namespace cocostudio::testing {
namespace {

class HostileData : public RuntimeTest {};

TEST_F(HostileData, CyclesAndMissingParentsMakeTopBones) {
  decodeJson(armatureJson("hero", "1.0",
                          {boneJson("a", "b"), boneJson("b", "a"), boneJson("c", "c"), boneJson("d", "ghost")},
                          {movementJson("m", R"("dr":5)", {{"a", R"({"fi":0},{"fi":4,"x":4})"}})}));
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  cocos2d::CCArray* top = armature->getTopBoneList();
  EXPECT_EQ(armature->getBoneDic()->count(), 4u);
  EXPECT_EQ(armature->getBone("a")->getParentBone(), armature->getBone("b"));
  for (const char* name : {"b", "c", "d"}) {
    EXPECT_TRUE(top->containsObject(armature->getBone(name))) << name;
    EXPECT_EQ(armature->getBone(name)->getParentBone(), nullptr) << name;
  }
  armature->getAnimation()->play("m");
  step(armature, 10);
  drawCalls(armature);
}

TEST_F(HostileData, OddFramesAndMovementsPlay) {
  solidFrame("a.png", kRed);
  decodeJson(armatureJson(
      "hero", "1.0", {boneJson("a", "", spriteDisplay("a.png"))},
      {movementJson("m", R"("dr":5)", {{"a", R"({"fi":0,"dI":99,"twE":-1,"twEP":[0,1,0]},{"fi":4,"x":4,"dI":0})"}}),
       movementJson("back", R"("dr":5)", {{"a", R"({"fi":4},{"fi":0,"evt":"e"},{"fi":2})"}})}));
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  CCDisplayManager* displays = armature->getBone("a")->getDisplayManager();
  EXPECT_EQ(displays->getCurrentDisplayIndex(), -1) << "display index 99 hides";
  armature->getAnimation()->play("m", 0);
  step(armature, 4);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
  step(armature);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), 0) << "the last key frame";
  armature->setPosition(16, 16);
  drawCalls(armature);

  armature->getAnimation()->play("back", 0);
  step(armature, 20);
}

TEST_F(HostileData, DataWithoutMovementsBuildsUnposedBones) {
  decodeJson(R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"a"}]}],)"
             R"("animation_data":[{"name":"hero","mov_data":[]}]})");
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  EXPECT_NE(armature->getBone("a"), nullptr);
  armature->getAnimation()->play("m");
  armature->getAnimation()->playWithIndex(0);
  armature->getAnimation()->playMovementIndexes({0, 3}, 0, true);
  armature->getAnimation()->gotoAndPlay(0);
  step(armature, 3);
  EXPECT_EQ(armature->getAnimation()->getMovementCount(), 0);

  decodeJson(R"({"armature_data":[{"name":"lone","bone_data":[{"name":"a"}]}]})");
  EXPECT_NE(CCArmature::create("lone"), nullptr) << "no animation data at all";
}

TEST_F(HostileData, AnArmatureShownInsideItselfStops) {
  decodeJson(armatureJson("loop", "1.0", {boneJson("a", "", R"({"name":"loop","displayType":1})")},
                          {movementJson("m", R"("dr":2)", {{"a", R"({"fi":0,"dI":0})"}})}));
  CCArmature* armature = CCArmature::create("loop");
  ASSERT_NE(armature, nullptr);
  EXPECT_EQ(armature->getBone("a")->getDisplayRenderNode(), nullptr);
  step(armature, 2);
}

}  // namespace
}  // namespace cocostudio::testing
