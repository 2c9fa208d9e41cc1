/*
 * Builds armatures whose bones show solid coloured sprites, draws them, and checks the pixels, the
 * number of draw calls and the links between armatures, bones and batch nodes. A test registers
 * its sprite frames, decodes JSON that names them, creates the armature and, where the pose
 * matters, steps it. Drawing goes through drawCalls, which has to run before pixel can read the
 * new picture, so it is sometimes called with its result ignored. Armatures that must outlive a
 * removal or a drained pool are retained first.
 */
#include "RuntimeFixture.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/armature/display/CCSkin.h"

namespace cocostudio::testing {
namespace {

using cocos2d::CCPoint;

class ArmatureNode : public RuntimeTest {
 protected:
  // "hero": one bone per entry of frames (a display of that sprite frame),
  // all shown from the first frame of the movement "idle".
  void decodeBones(const std::vector<std::string>& frames, const std::string& frameKeys = "") {
    std::vector<std::string> bones;
    std::vector<std::pair<std::string, std::string>> tracks;
    for (size_t i = 0; i < frames.size(); ++i) {
      const std::string name = "b" + std::to_string(i);
      // The z is the index, so later entries draw over earlier ones: "b0" gets 0 and "b1" gets 1.
      bones.push_back(boneJson(name, "", spriteDisplay(frames[i]), R"("z":)" + std::to_string(i)));
      // The extra keys go to the second bone only. They are pasted in before the closing brace and
      // so must begin with a comma.
      tracks.push_back({name, R"({"fi":0,"dI":0)" + (i == 1 ? frameKeys : "") + "}"});
    }
    decodeJson(armatureJson("hero", "1.0", bones, {movementJson("idle", R"("dr":2)", tracks)}));
  }
};

TEST_F(ArmatureNode, CreateBuildsBonesThatDrawAndPlayMovesThem) {
  solidFrame("red.png", kRed);
  decodeJson(armatureJson(
      "hero", "1.0", {boneJson("body", "", spriteDisplay("red.png"))},
      {movementJson("walk", R"("dr":11,"lp":false)", {{"body", R"({"fi":0,"dI":0},{"fi":10,"x":8,"dI":0})"}})}));
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  ASSERT_NE(armature->getBone("body"), nullptr);
  armature->setPosition(16, 16);

  // The bone draws its display before any movement has been played.
  EXPECT_EQ(drawCalls(armature), 1u);
  EXPECT_TRUE(near(pixel(16, 16), kRed));
  EXPECT_TRUE(near(pixel(23, 16), kClear));

  armature->getAnimation()->play("walk");
  // Eleven steps finish the movement, which does not loop, so the bone rests at x 8. Its centre is
  // then at 16 + 8 = 24: the pixel at 23 turns red, and the one at 14, on the side it left, is
  // clear.
  step(armature, 11);
  EXPECT_FLOAT_EQ(armature->getBone("body")->getWorldInfo()->x, 8);
  drawCalls(armature);
  EXPECT_TRUE(near(pixel(23, 16), kRed));
  EXPECT_TRUE(near(pixel(14, 16), kClear));
}

TEST_F(ArmatureNode, UnknownNameGivesNull) { EXPECT_EQ(CCArmature::create("nobody"), nullptr); }

TEST_F(ArmatureNode, EmptyNameRegistersEmptyData) {
  CCArmature* armature = CCArmature::create();
  ASSERT_NE(armature, nullptr);
  // An armature created without a name gets this one, and both its armature data and its animation
  // data are registered under it.
  EXPECT_EQ(armature->getName(), "new_armature");
  EXPECT_EQ(armature->getBoneDic()->count(), 0u);
  EXPECT_NE(manager_->getArmatureData("new_armature"), nullptr);
  EXPECT_NE(manager_->getAnimationData("new_armature"), nullptr);

  // A second empty armature leaves the first one's record alive.
  armature->retain();
  ASSERT_NE(CCArmature::create(), nullptr);
  // Releases whatever only the pool still held, so that adding a bone and updating afterwards work
  // on nothing but what the first armature keeps alive itself.
  cocos2d::testing::SchedulerScope::drainPool();
  CCBone* bone = CCBone::create("added");
  armature->addBone(bone, "");
  armature->update(1.0f / 60);
  EXPECT_EQ(armature->getBone("added"), bone);
  armature->release();
}

TEST_F(ArmatureNode, ParentsAreMadeFirstWhateverTheOrder) {
  // The child "hand" is listed before its parent "arm", so the parent has to be made out of turn.
  // Only the parent may end up among the top bones.
  decodeJson(armatureJson("hero", "1.0", {boneJson("hand", "arm"), boneJson("arm")}, {}));
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  CCBone* arm = armature->getBone("arm");
  CCBone* hand = armature->getBone("hand");
  ASSERT_TRUE(arm != nullptr && hand != nullptr);
  EXPECT_EQ(hand->getParentBone(), arm);
  EXPECT_TRUE(armature->getTopBoneList()->containsObject(arm));
  EXPECT_FALSE(armature->getTopBoneList()->containsObject(hand));
}

TEST_F(ArmatureNode, DrawCallsFollowTexturesAndBlending) {
  cocos2d::CCTexture2D* red = solidFrame("red.png", kRed);
  // A second frame name on the same texture, so that a change of frame name alone cannot explain
  // an extra draw call.
  frameOf(red, "red2.png");
  solidFrame("green.png", kGreen);
  struct Case {
    std::vector<std::string> frames;
    std::string secondBoneKeys;
    unsigned int draws;
  };
  // Bones are joined as long as the texture and the blending stay the same. The first case has one
  // texture, the second changes texture once, and in the third all the bones share a texture, so
  // only the blending splits them.
  const Case cases[] = {
      {{"red.png", "red2.png"}, "", 1},
      {{"red.png", "red2.png", "green.png"}, "", 2},
      // Additive on the middle bone: a flush before it and one after.
      {{"red.png", "red2.png", "red.png"}, R"(,"bd_src":1,"bd_dst":1)", 3},
  };
  for (const Case& c : cases) {
    decodeBones(c.frames, c.secondBoneKeys);
    CCArmature* armature = CCArmature::create("hero");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("idle");
    armature->setPosition(16, 16);
    EXPECT_EQ(drawCalls(armature), c.draws) << c.frames.size() << " bones " << c.secondBoneKeys;
  }
}

TEST_F(ArmatureNode, HigherFrameZDrawsOnTop) {
  solidFrame("red.png", kRed);
  solidFrame("green.png", kGreen);
  decodeBones({"red.png", "green.png"});
  CCArmature* armature = CCArmature::create("hero");
  armature->setPosition(16, 16);
  drawCalls(armature);
  EXPECT_TRUE(near(pixel(16, 16), kGreen));
  // The hit test has to agree with the picture: where bones overlap, it returns the one drawn on
  // top.
  EXPECT_EQ(armature->getBoneAtPoint(16, 16), armature->getBone("b1"));

  // Raising "b0" from 0 to 5 puts it above "b1" at 1, which must change both the drawing and the
  // hit test.
  armature->getBone("b0")->setZOrder(5);
  drawCalls(armature);
  EXPECT_TRUE(near(pixel(16, 16), kRed));
  EXPECT_EQ(armature->getBoneAtPoint(16, 16), armature->getBone("b0"));
  EXPECT_EQ(armature->getBoneAtPoint(1, 1), nullptr);
}

TEST_F(ArmatureNode, OffsetPointFollowsTheBoundingBox) {
  solidFrame("wide.png", kRed, 100, 40);
  decodeBones({"wide.png"});
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  EXPECT_FLOAT_EQ(armature->getContentSize().width, 100);
  EXPECT_FLOAT_EQ(armature->getContentSize().height, 40);
  // The sprite is centred on the bone, so its box reaches 50 to the left of the armature's origin
  // and 20 below it. As a share of the size this gives the anchor: 50 / 100 and 20 / 40.
  EXPECT_FLOAT_EQ(armature->getOffsetPoint().x, 50);
  EXPECT_FLOAT_EQ(armature->getOffsetPoint().y, 20);
  EXPECT_FLOAT_EQ(armature->getAnchorPoint().x, 0.5f);
  EXPECT_FLOAT_EQ(armature->getAnchorPoint().y, 0.5f);
}

TEST_F(ArmatureNode, BatchNodeDrawsArmaturesOfOneTextureTogether) {
  cocos2d::CCTexture2D* red = solidFrame("red.png", kRed);
  decodeBones({"red.png"});
  CCBatchNode* batch = CCBatchNode::create();
  CCArmature* left = CCArmature::create("hero");
  CCArmature* right = CCArmature::create("hero");
  left->setPosition(8, 16);
  right->setPosition(24, 16);
  batch->addChild(left);
  batch->addChild(right);
  auto skinOf = [](CCArmature* armature) {
    return static_cast<CCSkin*>(armature->getBone("b0")->getDisplayRenderNode());
  };
  // Joining the batch node moves the skin from its armature's own atlas to the one the batch node
  // keeps for that texture.
  EXPECT_EQ(skinOf(left)->getTextureAtlas(), batch->getTexureAtlasWithTexture(red));
  step(left);
  step(right);

  // The first pass meets armatures that have not drawn yet; from then on the
  // second continues the first one's atlas.
  drawCalls(batch);
  EXPECT_EQ(drawCalls(batch), 1u);
  EXPECT_TRUE(near(pixel(8, 16), kRed));
  EXPECT_TRUE(near(pixel(24, 16), kRed));
  // The point half way between the two armatures stays clear, so the squares are apart and each is
  // drawn in its own place.
  EXPECT_TRUE(near(pixel(16, 16), kClear));

  right->retain();
  batch->removeChild(right, true);
  EXPECT_EQ(right->getBatchNode(), nullptr);
  // After removal the skin must go back to an atlas of its own armature; otherwise it would still
  // add its quads to the batch node's.
  EXPECT_EQ(skinOf(right)->getTextureAtlas(), right->getTexureAtlasWithTexture(red));
  EXPECT_NE(skinOf(right)->getTextureAtlas(), batch->getTexureAtlasWithTexture(red));
  right->release();
}

// Armatures shown on bones draw where they draw without the batch node: the
// whole view is compared, drawn alone and in a batch node, at two places.
TEST_F(ArmatureNode, NestedArmaturesDrawInABatchNodeWhereTheyDrawAlone) {
  solidFrame("red.png", kRed, 4, 4);
  solidFrame("green.png", kGreen, 4, 4);
  solidFrame("blue.png", kBlue, 4, 4);
  // The offsets spread five squares around the outer position: red at (0, 0), the held inner
  // armature's at (7, 0) and (7, 5), and those two levels down at (-7, -6) and (-7, -1). None of
  // them overlap, so a misplaced one shows.
  decodeJson(armatureJson(
      "inner", "1.0",
      {boneJson("core", "", spriteDisplay("green.png")), boneJson("tip", "", spriteDisplay("blue.png"), R"("y":5)")},
      {movementJson("m", R"("dr":2)", {{"core", R"({"fi":0,"dI":0})"}, {"tip", R"({"fi":0,"dI":0})"}})}));
  decodeJson(armatureJson("middle", "1.0", {boneJson("holder", "", R"({"name":"inner","displayType":1})", R"("y":-6)")},
                          {movementJson("m", R"("dr":2)", {{"holder", R"({"fi":0,"dI":0})"}})}));
  decodeJson(armatureJson(
      "outer", "1.0",
      {boneJson("body", "", spriteDisplay("red.png")),
       boneJson("holder", "", R"({"name":"inner","displayType":1})", R"("x":7)"),
       boneJson("deep", "", R"({"name":"middle","displayType":1})", R"("x":-7)")},
      {movementJson(
          "m", R"("dr":2)",
          {{"body", R"({"fi":0,"dI":0})"}, {"holder", R"({"fi":0,"dI":0})"}, {"deep", R"({"fi":0,"dI":0})"}})}));
  CCArmature* outer = CCArmature::create("outer");
  ASSERT_NE(outer, nullptr);
  CCBatchNode* batch = CCBatchNode::create();

  auto view = [&](cocos2d::CCNode* root) {
    std::vector<Pixel> pixels;
    // The picture is read after the second pass, so it does not depend on armatures that had not
    // drawn before.
    for (int pass = 0; pass < 2; ++pass) {
      step(outer);
      drawCalls(root);
    }
    // Pixels are stored row by row, so index i is x = i % kSize and y = i / kSize, as the message
    // below works out.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels.push_back(pixel(x, y));
    return pixels;
  };
  // The second place is a move made in the batch node.
  for (const CCPoint& place : {CCPoint(12, 16), CCPoint(19, 18)}) {
    batch->addChild(outer);
    outer->setPosition(place);
    const std::vector<Pixel> batched = view(batch);
    // Keeps the armature alive while the batch node lets go of it. The autorelease afterwards
    // hands this extra reference to the pool, so the armature can be drawn alone and added again.
    outer->retain();
    batch->removeChild(outer, true);
    outer->autorelease();
    const std::vector<Pixel> alone = view(outer);

    int drawn = 0;
    for (size_t i = 0; i < alone.size(); ++i) {
      // Counts the pixels that are not fully transparent. Without this, two empty pictures would
      // pass as equal.
      drawn += alone[i][3] != 0 ? 1 : 0;
      EXPECT_TRUE(near(batched[i], alone[i])) << "at " << i % kSize << "," << i / kSize << " armature at " << place.x;
    }
    EXPECT_EQ(drawn, 5 * 16) << "five squares of 4 x 4, all in view";
  }

  CCArmature* inner = outer->getBone("holder")->getChildArmature();
  ASSERT_NE(inner, nullptr);
  batch->addChild(outer);
  EXPECT_EQ(inner->getBatchNode(), batch) << "nested armatures draw in the batch node";
  outer->retain();
  batch->removeChild(outer, true);
  outer->autorelease();
  // Leaving the batch node has to reach the nested armatures too, or they would keep pointing at
  // it.
  EXPECT_EQ(inner->getBatchNode(), nullptr);
}

// The data manager's purge drops its own references only: armatures hold
// the records they were built from and play on.
TEST_F(ArmatureNode, APurgeOfTheDataManagerLeavesLiveArmaturesTheirRecords) {
  solidFrame("red.png", kRed);
  decodeJson(armatureJson(
      "hero", "1.0", {boneJson("body", "", spriteDisplay("red.png"))},
      {movementJson("walk", R"("dr":11,"lp":true)", {{"body", R"({"fi":0,"dI":0},{"fi":10,"x":8,"dI":0})"}})}));
  CCArmature* armature = CCArmature::create("hero");
  CCArmature* empty = CCArmature::create();
  ASSERT_NE(armature, nullptr);
  armature->getAnimation()->play("walk");
  step(armature, 3);

  armature->retain();
  empty->retain();
  // Purging first and draining the pool after it removes the manager's references and the pending
  // ones, so the records read below are held by the armatures alone.
  CCArmatureDataManager::purge();
  cocos2d::testing::SchedulerScope::drainPool();
  ASSERT_NE(armature->getArmatureData(), nullptr);
  EXPECT_EQ(armature->getArmatureData()->name, "hero");
  EXPECT_EQ(armature->getArmatureData()->getBoneData("body")->name, "body");
  EXPECT_EQ(empty->getArmatureData()->name, "new_armature");
  armature->getAnimation()->play("walk");
  armature->setPosition(12, 16);
  step(armature, 5);
  drawCalls(armature);
  // Five steps take the bone about half way along its slide from 0 to 8, that is to about x 4 from
  // the armature's position.
  EXPECT_TRUE(near(pixel(12 + 4, 16), kRed));
  armature->release();
  empty->release();
}

}  // namespace
}  // namespace cocostudio::testing
