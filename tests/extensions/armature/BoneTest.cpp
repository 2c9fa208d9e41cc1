/*
 * Checks how a bone's world transform comes out of its bind pose, its key frame, its own node
 * rotation and its parent, and how the bone tree and the blend flag change. The fixture decodes a
 * skeleton with one movement and creates the armature; the tests then read world values, or change
 * a bone and update the armature to see the result.
 */
#include <cmath>

#include "RuntimeFixture.h"
#include "extensions/armature/display/CCDisplayManager.h"

namespace cocostudio::testing {
namespace {

using cocos2d::CCPoint;

class Bone : public RuntimeTest {
 protected:
  // The movement has a track for "body" only, so a skeleton passed in needs a bone of that name,
  // and other bones have no key frames.
  CCArmature* make(const std::string& version, const std::vector<std::string>& bones, const std::string& frames) {
    decodeJson(armatureJson("hero", version, bones, {movementJson("m", R"("dr":2)", {{"body", frames}})}));
    CCArmature* armature = CCArmature::create("hero");
    EXPECT_NE(armature, nullptr);
    return armature;
  }
};

TEST_F(Bone, FramesAreRelativeToTheBindPoseFromVersion03) {
  struct Case {
    std::string version;
    float x;
    float scaleX;
    int z;
  };
  // With a version of 0.3 or later the frame is added to the bind pose: x 10 + 5 = 15 and z 5 + 2
  // = 7, while the frame's scale of 1 leaves the bind pose's 2. With an empty version the frame's
  // own 5, 1 and 2 stand alone.
  for (const Case& c : {Case{"0.3", 15, 2, 7}, Case{"1.0", 15, 2, 7}, Case{"", 5, 1, 2}}) {
    CCArmature* armature =
        make(c.version, {boneJson("body", "", "", R"("x":10,"cX":2,"z":5)")}, R"({"fi":0,"x":5,"cX":1,"z":2})");
    CCBone* body = armature->getBone("body");
    // Read before play, so creating the armature must already have applied the first key frame.
    EXPECT_FLOAT_EQ(body->getWorldInfo()->x, c.x) << "version " << c.version;
    EXPECT_FLOAT_EQ(body->getWorldInfo()->scaleX, c.scaleX) << "version " << c.version;
    armature->getAnimation()->play("m");
    EXPECT_EQ(body->getZOrder(), c.z) << "version " << c.version;
  }
}

TEST_F(Bone, NodeRotationTurnsTheSkews) {
  CCArmature* armature = make("1.0", {boneJson("body")}, R"({"fi":0})");
  CCBone* body = armature->getBone("body");
  const float skewX = body->getWorldInfo()->skewX;
  const float skewY = body->getWorldInfo()->skewY;
  body->setRotation(90);
  // Marks the transform for recalculation; the update with a delta of zero then recomputes it
  // without moving time on. 90 degrees are 1.5707964 radians, added to one skew and taken from the
  // other.
  body->setTransformDirty(true);
  armature->update(0);
  EXPECT_NEAR(body->getWorldInfo()->skewX, skewX + 1.5707964f, 1e-5);
  EXPECT_NEAR(body->getWorldInfo()->skewY, skewY - 1.5707964f, 1e-5);
}

TEST_F(Bone, ChildrenFollowTheParentTransform) {
  CCArmature* armature = make("1.0",
                              {boneJson("body", "", "", R"("x":10,"y":3,"kX":1.5707964,"kY":1.5707964)"),
                               boneJson("hand", "body", "", R"("x":5,"y":1)")},
                              R"({"fi":0})");
  CCBone* body = armature->getBone("body");
  CCBone* hand = armature->getBone("hand");
  const CCPoint expected = cocos2d::CCPointApplyAffineTransform(CCPoint(5, 1), body->nodeToArmatureTransform());
  EXPECT_NEAR(hand->getWorldInfo()->x, expected.x, 1e-4);
  EXPECT_NEAR(hand->getWorldInfo()->y, expected.y, 1e-4);
  // With both skews at a quarter turn the parent swaps the child's axes: (5, 1) becomes (10 + 1, 3
  // + 5) = (11, 8). The fixed numbers also guard against an error shared by both sides of the
  // comparison above.
  EXPECT_NEAR(hand->getWorldInfo()->x, 11, 1e-4);
  EXPECT_NEAR(hand->getWorldInfo()->y, 8, 1e-4);

  // An undisturbed bone keeps its transform.
  const cocos2d::CCAffineTransform before = hand->nodeToArmatureTransform();
  armature->update(1.0f / 60);
  EXPECT_FLOAT_EQ(hand->nodeToArmatureTransform().tx, before.tx);
}

TEST_F(Bone, ChildBoneListChanges) {
  CCArmature* armature = make("1.0", {boneJson("body"), boneJson("hand", "body"), boneJson("foot")}, R"({"fi":0})");
  CCBone* body = armature->getBone("body");
  CCBone* hand = armature->getBone("hand");
  CCBone* foot = armature->getBone("foot");

  // Neither bone is a child of the one asked to remove it, so both calls must leave the tree as it
  // was.
  foot->removeChildBone(hand, false);
  body->removeChildBone(foot, false);
  EXPECT_EQ(hand->getParentBone(), body);

  armature->changeBoneParent(hand, "foot");
  EXPECT_EQ(hand->getParentBone(), foot);
  EXPECT_EQ(body->getChildBones()->count(), 0u);

  armature->removeBone(foot, true);
  EXPECT_EQ(armature->getBone("foot"), nullptr);
  // Removing a parent clears the link held by its child, so the child does not point at a bone
  // that has left the armature. The update that follows runs on the changed tree.
  EXPECT_EQ(hand->getParentBone(), nullptr);
  armature->update(1.0f / 60);
}

TEST_F(Bone, BlendDirtyOnlyOnChange) {
  CCArmature* armature = make("1.0", {boneJson("body")}, R"({"fi":0})");
  CCBone* body = armature->getBone("body");
  body->setBlendDirty(false);
  // The bone already has this pair, so setting it again must not raise the flag; a different pair
  // must.
  body->setBlendFunc({1, 0x303});
  EXPECT_FALSE(body->isBlendDirty());
  body->setBlendFunc({1, 1});
  EXPECT_TRUE(body->isBlendDirty());
}

}  // namespace
}  // namespace cocostudio::testing
