/*
 * Feeds the runtime skeletons and movements that no sound export would hold, such as parent
 * cycles, frames out of order, an armature inside itself, and numbers at the ends of the int
 * range. Each test decodes the data, creates the armature, then plays, steps and often draws it.
 * Some checks have an expected value; for other calls it is enough that they return. Armatures are
 * created after decoding, because they are built from the registered records.
 */
#include "RuntimeFixture.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/display/CCDisplayManager.h"

namespace cocostudio::testing {
namespace {

class HostileData : public RuntimeTest {};

TEST_F(HostileData, CyclesAndMissingParentsMakeTopBones) {
  // "a" and "b" name each other, "c" names itself, and "d" names a bone that does not exist. The
  // two-bone cycle is cut at one link: "a" stays below "b", and "b" becomes a top bone.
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
  // Four steps stay on the first key, which hides the bone. The fifth reaches the key at frame 4,
  // whose index 0 shows the sprite.
  step(armature, 4);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
  step(armature);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), 0) << "the last key frame";
  armature->setPosition(16, 16);
  drawCalls(armature);

  armature->getAnimation()->play("back", 0);
  // Nothing is compared here; playing the unordered keys to their end and beyond only has to
  // return.
  step(armature, 20);
}

TEST_F(HostileData, DataWithoutMovementsBuildsUnposedBones) {
  decodeJson(R"({"armature_data":[{"name":"hero","version":1.0,"bone_data":[{"name":"a"}]}],)"
             R"("animation_data":[{"name":"hero","mov_data":[]}]})");
  CCArmature* armature = CCArmature::create("hero");
  ASSERT_NE(armature, nullptr);
  EXPECT_NE(armature->getBone("a"), nullptr);
  // There is no movement to find by name, by index or in a list, and no current one to seek in, so
  // these calls have nothing to start.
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
  // The inner "loop" is not built, which leaves the bone without a node instead of nesting without
  // end.
  EXPECT_EQ(armature->getBone("a")->getDisplayRenderNode(), nullptr);
  step(armature, 2);
}

// A chain of bones far deeper than any skeleton: built, updated and drawn
// without recursion through it; links past the depth limit are cut into
// further top bones, with a log line each.
TEST_F(HostileData, AHundredThousandBoneChainIsCutIntoBoundedPieces) {
  constexpr int kBones = 100000;
  std::string bones = boneJson("b0");
  for (int i = 1; i < kBones; ++i) bones += "," + boneJson("b" + std::to_string(i), "b" + std::to_string(i - 1));
  decodeJson(R"({"armature_data":[{"name":"chain","version":1.0,"bone_data":[)" + bones +
             R"(]}],"animation_data":[{"name":"chain","mov_data":[{"name":"m","dr":2,"mov_bone_data":[]}]}]})");
  CCArmature* armature = CCArmature::create("chain");
  ASSERT_NE(armature, nullptr);
  ASSERT_EQ(armature->getBoneDic()->count(), static_cast<unsigned int>(kBones));

  // Climbs the parent links in a loop, so the length of the chain costs no stack. A top bone has
  // depth 0.
  auto depthOf = [&](int index) {
    int depth = 0;
    for (CCBone* bone = armature->getBone(("b" + std::to_string(index)).c_str()); bone->getParentBone() != nullptr;
         bone = bone->getParentBone())
      ++depth;
    return depth;
  };
  // Depth counts from 0, so a piece holds one bone more than the greatest depth.
  constexpr int kPiece = CCBone::kMaxDepth + 1;
  EXPECT_EQ(depthOf(kPiece - 1), CCBone::kMaxDepth);
  EXPECT_EQ(depthOf(kPiece), 0);
  EXPECT_EQ(depthOf(kBones - 1), (kBones - 1) % kPiece);
  // Rounds the division up, so that a shorter last piece is counted. Ten bones in pieces of four
  // would give (10 + 3) / 4 = 3 top bones, and the last bone would have depth 9 % 4 = 1.
  EXPECT_EQ(armature->getTopBoneList()->count(), static_cast<unsigned int>((kBones + kPiece - 1) / kPiece));
  armature->getBone("b0")->setPosition(1, 1);
  armature->getBone("b0")->setTransformDirty(true);
  step(armature, 2);
  EXPECT_FLOAT_EQ(armature->getBone("b256")->getWorldInfo()->x, 1) << "the piece follows its top bone";
  drawCalls(armature);
}

// Frame numbers and lengths at the ends of the int range play, seek and
// report their frame without overflowing.
TEST_F(HostileData, FrameNumbersAtTheIntLimitsPlay) {
  struct Case {
    const char* keys;
    const char* frames;
  };
  // In the first case the keys are 2147483647 - (-2147483648) = 4294967295 frames apart, which an
  // int cannot hold. The others put the limits into the movement's length and its tween times, or
  // give the keys in falling order.
  const Case cases[] = {
      {R"("dr":2147483647,"lp":true)", R"({"fi":-2147483648},{"fi":2147483647,"x":5})"},
      {R"("dr":2147483647,"to":2147483647,"drTW":2147483647)", R"({"fi":0},{"fi":2147483647,"x":5})"},
      {R"("dr":-2147483648,"lp":true)", R"({"fi":2147483647},{"fi":-2147483648,"x":5})"},
      {R"("dr":2,"to":-2147483648,"drTW":-2147483648,"lp":true)", R"({"fi":-2147483648},{"fi":1,"x":5})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    decodeJson(armatureJson("hero", "1.0", {boneJson("body")}, {movementJson("m", c.keys, {{"body", c.frames}})}));
    CCArmature* armature = CCArmature::create("hero");
    ASSERT_NE(armature, nullptr);
    CCArmatureAnimation* animation = armature->getAnimation();
    animation->play("m");
    step(armature, 3);
    for (int frame : {0, 1, 2147483646}) {
      animation->gotoAndPlay(frame);
      step(armature, 2);
      // The result is dropped, here and for the tween below; the call is made for the arithmetic
      // behind it.
      animation->getCurrentFrameIndex();
      auto* tween = armature->getBone("body")->getTween();
      tween->gotoAndPause(frame);
      tween->getCurrentFrameIndex();
    }
    animation->play("m", 0, 0, 1, 0);
    step(armature, 3);
  }
}

// Colour channels at the ends of the int range, as a data file gives them (the
// XML colour transform adds 2.55 times its multiplier), blend and reach the
// display without overflowing: a value past the range is clamped to it, and
// the display keeps the low 8 bits, so the top gives 255 and the bottom 0.
TEST_F(HostileData, ColoursPastTheIntRangeBlendClamped) {
  solidFrame("a.png", kRed);
  struct Case {
    const char* what;
    bool xml;
    std::string data;
  };
  // The JSON case gives the int limits directly. The XML case goes past them: 2.55 times
  // 2000000000 is 5100000000, which has to be clamped before it is stored as an int.
  const Case cases[] = {
      {"json", false,
       armatureJson(
           "hero", "1.1", {boneJson("a", "", spriteDisplay("a.png"))},
           {movementJson("m", R"("dr":5,"lp":false)",
                         {{"a", R"({"fi":0,"dI":0,"color":{"a":-2147483648,"r":2147483647,"g":0,"b":255}},)"
                                R"({"fi":4,"dI":0,"color":{"a":2147483647,"r":-2147483648,"g":0,"b":255}})"}})})},
      {"xml", true,
       "<skeleton version=\"1.5\"><armatures><armature name=\"hero\"><b name=\"a\"><d name=\"a.png\"/></b>"
       "</armature></armatures><animations><animation name=\"hero\"><mov name=\"m\" dr=\"4\"><b name=\"a\">"
       "<f dr=\"2\" dI=\"0\"><colorTransform a=\"0\" aM=\"-2000000000\" r=\"0\" rM=\"2000000000\"/></f>"
       "<f dr=\"2\" dI=\"0\" twE=\"2\"><colorTransform a=\"9\" aM=\"2000000000\" r=\"0\" rM=\"-2000000000\"/></f>"
       "</b></mov></animation></animations></skeleton>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.xml)
      decodeXml(c.data);
    else
      decodeJson(c.data);
    CCArmature* armature = CCArmature::create("hero");
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->play("m", 0);
    // Two steps stop between the keys, where the blend has to cover a difference wider than an
    // int.
    step(armature, 2);
    cocos2d::CCNode* display = armature->getBone("a")->getDisplayRenderNode();
    ASSERT_NE(display, nullptr);
    step(armature, 6);
    // The last key has alpha at the top of the range and red at the bottom. 2147483647 is
    // 0x7FFFFFFF, whose low byte is 255, and -2147483648 is 0x80000000, whose low byte is 0.
    EXPECT_EQ(display->getOpacity(), 255);
    EXPECT_EQ(display->getColor().r, 0);
    drawCalls(armature);
  }
}

}  // namespace
}  // namespace cocostudio::testing
