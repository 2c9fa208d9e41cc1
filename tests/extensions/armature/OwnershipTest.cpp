// Links between armatures, bones, their parts and batch nodes that scripts
// can make or keep: none reaches an object after it dies, and the links a
// script makes to objects that would not hold them are refused.

#include <functional>

#include "RuntimeFixture.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"

namespace cocostudio::testing {
namespace {

using cocos2d::CCNode;
using cocos2d::testing::SchedulerScope;

// Gives the cases two armatures to create: "hero", with the bones body and arm, and "holder",
// whose bone slot shows a hero. What create() returns belongs to the autorelease pool, so draining
// the pool destroys everything that nothing else retains. The cases use this to choose exactly
// which side of a link dies.
class Ownership : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    solidFrame("red.png", kRed, 4, 4);
    // "hero": a body showing a square, an arm below it, a looping movement.
    decodeJson(armatureJson(
        "hero", "1.0",
        {boneJson("body", "", spriteDisplay("red.png"), R"("x":2)"), boneJson("arm", "body", spriteDisplay("red.png"))},
        {movementJson("run", R"("dr":10,"lp":true)",
                      {{"body", R"({"fi":0,"dI":0},{"fi":9,"x":9,"dI":0})"}, {"arm", R"({"fi":0,"dI":0})"}})}));
    // The display has type 1 where the sprite displays have 0, which gives slot a child armature.
    // Its x of 3 shifts that child, and the pixel check on the inner armature depends on it.
    decodeJson(armatureJson("holder", "1.0", {boneJson("slot", "", R"({"name":"hero","displayType":1})", R"("x":3)")},
                            {movementJson("m", R"("dr":2)", {{"slot", R"({"fi":0,"dI":0})"}})}));
  }

  static CCArmature* hero() {
    // Held only by the pool: a caller that needs the armature after a drain must retain it first.
    CCArmature* armature = CCArmature::create("hero");
    EXPECT_NE(armature, nullptr);
    // Leaves a movement running, so the cases start with tweens in use.
    armature->getAnimation()->play("run");
    return armature;
  }

  // A frame of the armature's own: its update and a draw.
  void frameOf(CCArmature* armature) {
    // This overload hides the frameOf of RuntimeTest that takes a texture, so tests of this
    // fixture can reach that one only by its qualified name.
    step(armature, 2);
    drawCalls(armature);
  }
};

// Each case keeps something past the death of what it pointed at (the pool
// drained), then uses it as a script could.
TEST_F(Ownership, PartsOutliveTheirOwners) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a bone added while it has another parent",
       [&] {
         CCNode* holder = CCNode::create();
         CCBone* stray = CCBone::create("stray");
         holder->addChild(stray);
         // The second hero-side owner is a temporary: nothing retains this armature, so it dies at
         // the drain. The bone lives on because holder, which is retained, has it as a child.
         hero()->addBone(stray, "");
         holder->retain();
         SchedulerScope::drainPool();
         EXPECT_EQ(stray->getArmature(), nullptr);
         stray->nodeToWorldTransform();
         stray->update(1.0f / 60);
         // Frees holder and with it the bone, so the bone must not be used after this.
         holder->release();
       }},
      {"a removed bone whose tween the animation still runs",
       [&] {
         CCArmature* armature = hero();
         armature->retain();
         // The movement started in hero() is still running when the bone leaves. The bone dies at
         // the drain, and the frame after it updates the animation without it.
         armature->removeBone(armature->getBone("body"), false);
         SchedulerScope::drainPool();
         frameOf(armature);
         armature->release();
       }},
      {"a skin kept past its armature",
       [&] {
         auto* skin = static_cast<CCSkin*>(hero()->getBone("body")->getDisplayRenderNode());
         // Only the skin is retained. Its bone and armature die at the drain, so the transform
         // calls below run with no bone, armature or atlas behind them.
         skin->retain();
         SchedulerScope::drainPool();
         EXPECT_EQ(skin->getBone(), nullptr);
         EXPECT_EQ(skin->getArmature(), nullptr);
         EXPECT_EQ(skin->getTextureAtlas(), nullptr);
         skin->nodeToWorldTransform();
         skin->updateArmatureTransform();
         skin->updateTransform();
         skin->release();
       }},
      {"a display manager handed to a bone of another armature",
       [&] {
         CCArmature* keeper = hero();
         keeper->retain();
         // The display manager comes from a second hero that nothing retains. After the drain its
         // owner is gone, and changing the display of arm must still work.
         keeper->getBone("arm")->setDisplayManager(hero()->getBone("body")->getDisplayManager());
         SchedulerScope::drainPool();
         keeper->getBone("arm")->changeDisplayWithIndex(0, true);
         frameOf(keeper);
         keeper->release();
       }},
      {"an animation taken by another armature",
       [&] {
         CCArmature* keeper = hero();
         keeper->retain();
         // Same pattern as the display manager: the hero that supplied the animation dies at the
         // drain, while keeper goes on to play, change speed and draw.
         keeper->setAnimation(hero()->getAnimation());
         SchedulerScope::drainPool();
         keeper->getAnimation()->play("run");
         keeper->getAnimation()->setSpeedScale(2);
         frameOf(keeper);
         keeper->release();
       }},
      {"an armature shown on a bone, kept past the armature it is shown in",
       [&] {
         CCArmature* outer = CCArmature::create("holder");
         CCArmature* inner = outer->getBone("slot")->getChildArmature();
         // A failure here returns from this lambda only; the loop below still goes on to the next
         // case.
         ASSERT_NE(inner, nullptr);
         // Outer is not retained, so it dies at the drain and this reference alone keeps inner.
         inner->retain();
         SchedulerScope::drainPool();
         EXPECT_EQ(inner->getParentBone(), nullptr);
         inner->setPosition(16, 16);
         step(inner);
         // Its bones keep the place the slot gave them until they move again.
         EXPECT_EQ(drawCalls(inner), 1u) << "drawn alone, from its own atlas";
         // Position 16, plus 3 from slot and 2 from body, puts the centre at x 21. The square is 4
         // wide and covers 19 to 23, so x 22 is red; without the 3 from slot it would end at 20.
         EXPECT_TRUE(near(pixel(22, 16), kRed));
         inner->release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // Destroys what a case leaves in the pool while its name is still in the trace, so that
    // nothing carries over into the next case.
    SchedulerScope::drainPool();
  }
}

// Links to objects that would not hold them: refused with a log line, or
// cleared when the object dies.
TEST_F(Ownership, ScriptLinksToObjectsNothingHolds) {
  struct Case {
    const char* name;
    std::function<void(CCArmature*)> link;
    std::function<void(CCArmature*)> check;
  };
  const Case cases[] = {
      {"a parent bone that does not list the bone",
       [](CCArmature* armature) { armature->getBone("arm")->setParentBone(CCBone::create()); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBone("arm")->getParentBone(), armature->getBone("body")); }},
      {"a parent bone taken away from the bone that lists it",
       [](CCArmature* armature) { armature->getBone("arm")->setParentBone(nullptr); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBone("arm")->getParentBone(), armature->getBone("body")); }},
      {"a batch node the armature is no child of",
       [](CCArmature* armature) { armature->setBatchNode(CCBatchNode::create()); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBatchNode(), nullptr); }},
      {"a parent bone of a new bone that dies", [](CCArmature* armature) { armature->init("hero", CCBone::create()); },
       [](CCArmature* armature) {
         // init ran on an armature that already existed, with a parent bone that nobody retained.
         // The link has to be gone once that bone is dead, while the armature still has its own
         // bones.
         EXPECT_EQ(armature->getParentBone(), nullptr);
         EXPECT_NE(armature->getBone("body"), nullptr);
       }},
      {"a parent bone of the armature itself",
       [](CCArmature* armature) { armature->setParentBone(armature->getBone("arm")); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getParentBone(), nullptr); }},
      {"a bone of another armature moved in the hierarchy",
       [](CCArmature* armature) { armature->changeBoneParent(hero()->getBone("arm"), ""); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getTopBoneList()->count(), 1u); }},
      {"a bone of another armature removed",
       [](CCArmature* armature) { armature->removeBone(hero()->getBone("body"), true); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBoneDic()->count(), 2u); }},
      {"a node that is not a bone added to a bone",
       [](CCArmature* armature) { armature->getBone("body")->addChild(CCNode::create()); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBone("body")->getChildrenCount(), 1u); }},
      {"a bone added below its own child",
       [](CCArmature* armature) { armature->getBone("arm")->addChildBone(armature->getBone("body")); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBone("body")->getParentBone(), nullptr); }},
      {"an armature shown on a bone it holds",
       [](CCArmature* armature) { armature->getBone("arm")->setChildArmature(armature); },
       [](CCArmature* armature) { EXPECT_EQ(armature->getBone("arm")->getChildArmature(), nullptr); }},
      {"a tween given the animation of another armature",
       [](CCArmature* armature) { armature->getBone("arm")->getTween()->setAnimation(hero()->getAnimation()); },
       [](CCArmature* armature) {
         // The other hero is dead by now, so a tween that had accepted its animation would point
         // at a destroyed object.
         EXPECT_EQ(armature->getBone("arm")->getTween()->getAnimation(), armature->getAnimation());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCArmature* armature = hero();
    // Keeps the armature through the drain that destroys the temporary objects made in link.
    armature->retain();
    c.link(armature);
    // Must come between link and check: a link may be refused at once or cleared when its object
    // dies, and only after the drain do both show the same result.
    SchedulerScope::drainPool();
    c.check(armature);
    // Playing, changing the speed and drawing go through the bones and tweens again, so a link
    // that is wrong but passed the check still gets used.
    armature->getAnimation()->play("run");
    armature->getAnimation()->setSpeedScale(0.5f);
    frameOf(armature);
    armature->release();
  }
}

// An armature that outlives its batch node draws where it drew in it.
TEST_F(Ownership, AnArmatureOutlivingItsBatchNodeDrawsAlone) {
  CCArmature* armature = hero();
  // Stops the movement so that body stays put; the pixels before and after the drain can then be
  // compared.
  armature->getAnimation()->stop();
  // With the x of 2 that body has, the centre of the square is at x 12, y 10, the pixel read
  // below.
  armature->setPosition(10, 10);
  CCBatchNode* batch = CCBatchNode::create();
  batch->addChild(armature);
  // The batch node is not retained, so the drain destroys it and leaves the armature without a
  // parent.
  armature->retain();
  for (int pass = 0; pass < 2; ++pass) {
    step(armature);
    drawCalls(batch);
  }
  // Saved now, because each later drawCalls clears the view.
  const Pixel inBatch = pixel(12, 10);
  EXPECT_TRUE(near(inBatch, kRed));
  SchedulerScope::drainPool();
  EXPECT_EQ(armature->getBatchNode(), nullptr);
  EXPECT_EQ(armature->getParent(), nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    step(armature);
    drawCalls(armature);
  }
  EXPECT_TRUE(near(pixel(12, 10), inBatch));
  armature->release();
}

}  // namespace
}  // namespace cocostudio::testing
