/*
 * Builds small armatures from generated JSON and checks what their bones show: sprite skins,
 * particle systems and nested armatures, along with the colliders that move with them. Most tests
 * register a sprite frame, decode a skeleton, create the armature and then change a bone's display
 * by index, reading the result from the node, the log or drawn pixels. Sprite frames have to be
 * registered before the armature is created, since a display whose frame is absent then has no
 * node.
 */
#include "RuntimeFixture.h"
#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "extensions/armature/display/CCDecorativeDisplay.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"
#include "extensions/armature/physics/CCColliderDetector.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocostudio::testing {
namespace {

using cocos2d::CCAffineTransformMake;

class Display : public RuntimeTest {
 protected:
  // One bone per display name, each shown from the first frame.
  CCArmature* make(const std::vector<std::string>& names, const std::string& frameKeys = "",
                   const std::string& boneKeys = "") {
    std::vector<std::string> bones;
    std::vector<std::pair<std::string, std::string>> tracks;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string bone = "b" + std::to_string(i);
      bones.push_back(boneJson(bone, "", spriteDisplay(names[i]), boneKeys));
      // The extra keys land inside the key frame object right after "dI", so a caller's text has
      // to begin with a comma. Bone keys go through boneJson instead and are passed without one.
      tracks.push_back({bone, R"({"fi":0,"dI":0)" + frameKeys + "}"});
    }
    decodeJson(armatureJson("hero", "1.1", bones, {movementJson("m", R"("dr":2)", tracks)}));
    CCArmature* armature = CCArmature::create("hero");
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // pointer. After a failure here the caller still receives null.
    EXPECT_NE(armature, nullptr);
    return armature;
  }

  static CCSkin* skinOf(CCArmature* armature, const char* bone) {
    // The cast gives null when the bone shows nothing and also when it shows a node that is not a
    // skin, so tests assert the result before using it.
    return dynamic_cast<CCSkin*>(armature->getBone(bone)->getDisplayRenderNode());
  }
};

TEST_F(Display, SpriteFramesAreNamedAfterTheDisplayName) {
  cocos2d::CCTexture2D* texture = solidFrame("a.png", kRed);
  frameOf(texture, "x.y.png");
  // The last extension is swapped for ".png": "a" becomes "a.png" and "x.y.z" becomes "x.y.png",
  // while "a.png" stays as it is. An empty name still gives a skin, with no frame name and a width
  // of 0.
  CCArmature* armature = make({"a", "x.y.z", "", "a.png"});
  ASSERT_NE(skinOf(armature, "b0"), nullptr);
  EXPECT_EQ(skinOf(armature, "b0")->getDisplayName(), "a.png");
  ASSERT_NE(skinOf(armature, "b1"), nullptr);
  EXPECT_EQ(skinOf(armature, "b1")->getDisplayName(), "x.y.png");
  ASSERT_NE(skinOf(armature, "b2"), nullptr);
  EXPECT_EQ(skinOf(armature, "b2")->getDisplayName(), "");
  EXPECT_FLOAT_EQ(skinOf(armature, "b2")->getTextureRect().size.width, 0);
  ASSERT_NE(skinOf(armature, "b3"), nullptr);
  EXPECT_EQ(skinOf(armature, "b3")->getDisplayName(), "a.png");
  armature->setPosition(16, 16);
  drawCalls(armature);
  EXPECT_TRUE(near(pixel(16, 16), kRed));
}

TEST_F(Display, AMissingFrameShowsNothing) {
  ::CapturedStdout log;
  CCArmature* armature = make({"missing"});
  CCBone* bone = armature->getBone("b0");
  EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
  // The index stays at 0 although there is no node, so a missing frame differs from a hidden bone,
  // whose index is -1.
  EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 0);
  armature->setPosition(16, 16);
  EXPECT_EQ(drawCalls(armature), 0u);
  EXPECT_NE(log.text().find("CCArmature \"hero\": bone \"b0\" shows nothing for its display \"missing\": no sprite "
                            "frame named \"missing.png\""),
            std::string::npos);
}

// An armature says which of its displays lack a frame, once however many
// such armatures are made; displays whose frames are there, and empty ones,
// say nothing.
TEST_F(Display, TheFramesAnArmatureLacksAreNamedOnce) {
  solidFrame("a.png", kRed);
  ::CapturedStdout log;
  make({"a.png", "", "gone.png"});
  // A second armature from the same decoded data meets the same missing frame, and must not log it
  // again.
  ASSERT_NE(CCArmature::create("hero"), nullptr);
  const std::string text = log.text();
  EXPECT_EQ(cocos2d::testing::occurrences(text, "no sprite frame named \"gone.png\""), 1) << text;
  // The wider search also counts lines about the other two displays, so a total of 1 proves that
  // neither the found frame nor the empty name was reported.
  EXPECT_EQ(cocos2d::testing::occurrences(text, "no sprite frame"), 1) << text;

  // A display a script adds to a bone of no armature names the bone alone.
  ::CapturedStdout added;
  CCBone* bone = CCBone::create("loose");
  CCSpriteDisplayData* data = new CCSpriteDisplayData();
  data->displayName = "gone.png";
  // The bone is given a record without any armature around it, so the message starts with the bone
  // rather than with an armature's name.
  bone->addDisplay(data, 0);
  data->release();
  EXPECT_NE(added.text().find("CCBone \"loose\" shows nothing for its display \"gone.png\""), std::string::npos);
}

TEST_F(Display, IndexesPastTheListHide) {
  solidFrame("a.png", kRed);
  CCArmature* armature = make({"a"});
  CCDisplayManager* displays = armature->getBone("b0")->getDisplayManager();
  ASSERT_NE(displays->getDisplayRenderNode(), nullptr);
  // An index past the end is not clamped to the last display: 99 is stored as -1 and the node goes
  // away. The list itself stays whole, so index 0 can be shown again below.
  displays->changeDisplayWithIndex(99, false);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
  EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
  EXPECT_EQ(displays->getDecorativeDisplayByIndex(99), nullptr);
  EXPECT_EQ(displays->getDecorativeDisplayByIndex(-1), nullptr);
  EXPECT_FALSE(displays->containPoint(0, 0));

  displays->changeDisplayWithIndex(0, true);
  EXPECT_TRUE(displays->getForceChangeDisplay());
  ASSERT_NE(displays->getDisplayRenderNode(), nullptr);
}

TEST_F(Display, TweenColourReachesTheDisplay) {
  solidFrame("a.png", kRed);
  // The colour belongs to the key frame, not to the bone, so it has to travel through the played
  // movement to reach the skin.
  CCArmature* armature = make({"a"}, R"(,"color":{"a":255,"r":255,"g":128,"b":0})");
  armature->getAnimation()->play("m");
  CCSkin* skin = skinOf(armature, "b0");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->getColor().r, 255);
  EXPECT_EQ(skin->getColor().g, 128);
  EXPECT_EQ(skin->getColor().b, 0);
  EXPECT_EQ(skin->getOpacity(), 255);
}

TEST_F(Display, AddedDisplaysReplaceOrAppend) {
  cocos2d::CCTexture2D* texture = solidFrame("a.png", kRed);
  frameOf(texture, "b.png");
  CCArmature* armature = make({"a"});
  CCBone* bone = armature->getBone("b0");
  CCDisplayManager* displays = bone->getDisplayManager();

  CCSkin* skin = CCSkin::createWithSpriteFrameName("b.png");
  // Index 0 is already taken and is the one on show, so this replaces the visible node without any
  // call to change the display.
  bone->addDisplay(skin, 0);
  EXPECT_EQ(bone->getDisplayRenderNode(), skin) << "the shown index is refreshed at once";

  CCSpriteDisplayData data;
  data.displayName = "a.png";
  // Index 7 lies past a list of one, so the display is appended as the second entry and the list
  // is not padded up to 7.
  bone->addDisplay(&data, 7);
  EXPECT_EQ(displays->getDecorativeDisplayList()->count(), 2u);
  // Removing the shown entry hides the bone; the remaining display does not move into view,
  // although it is now the first in the list.
  bone->removeDisplay(0);
  EXPECT_EQ(bone->getDisplayRenderNode(), nullptr);
  EXPECT_EQ(displays->getCurrentDisplayIndex(), -1);
}

TEST_F(Display, ParticlesFollowPositionAndScaleNotRotation) {
  // No sprite frame is registered, so display 0 has no node. The particle system appended at index
  // 1 is the one that can be seen.
  CCArmature* armature = make({"a"});
  CCBone* bone = armature->getBone("b0");
  cocos2d::CCParticleSystemQuad* particles = cocos2d::CCParticleSystemQuad::createWithTotalParticles(4);
  ASSERT_NE(particles, nullptr);
  bone->addDisplay(particles, 1);
  bone->changeDisplayWithIndex(1, true);
  EXPECT_EQ(bone->getDisplayRenderNodeType(), CS_DISPLAY_PARTICLE);

  bone->setPosition(5, 6);
  bone->setScale(2);
  bone->setRotation(30);
  // The bone is marked dirty before the update so that the new position, scale and rotation are
  // worked out and handed on to the particles.
  bone->setTransformDirty(true);
  armature->update(1.0f / 60);
  EXPECT_NEAR(particles->getPositionX(), 5, 1e-4);
  EXPECT_NEAR(particles->getPositionY(), 6, 1e-4);
  EXPECT_NEAR(particles->getScaleX(), 2, 1e-4);
  EXPECT_NEAR(particles->getScaleY(), 2, 1e-4);
  // The bone is turned by 30 degrees, yet the particle node keeps 0.
  EXPECT_FLOAT_EQ(particles->getRotation(), 0);
  // The point is the particles' own position, so the answer is no because of the display's type
  // and not because the point misses.
  EXPECT_FALSE(bone->getDisplayManager()->containPoint(5, 6));
}

// The armature draws a particle display itself: the display takes it as its
// parent, for free particles to stay where they were emitted in the world,
// without becoming one of its children, and with nothing logged.
TEST_F(Display, AParticleDisplayHangsFromTheArmatureWithoutBeingItsChild) {
  CCArmature* armature = make({"a"});
  CCBone* bone = armature->getBone("b0");
  cocos2d::CCParticleSystemQuad* particles = cocos2d::CCParticleSystemQuad::createWithTotalParticles(4);
  ASSERT_NE(particles, nullptr);
  // The test's own reference keeps the pointer valid while the system is hidden, moved to a second
  // armature and outlives it.
  particles->retain();
  const unsigned int children = armature->getChildrenCount();
  {
    CapturedStdout out;
    bone->addDisplay(particles, 1);
    bone->changeDisplayWithIndex(1, true);
    armature->setPosition(40, 30);
    armature->update(1.0f / 60);
    EXPECT_EQ(out.text(), "");
  }
  EXPECT_EQ(particles->getParent(), armature);
  EXPECT_EQ(armature->getChildrenCount(), children);
  const cocos2d::CCPoint world = particles->convertToWorldSpace(cocos2d::CCPointZero);
  // Both sides describe the same world point: the particles' origin through their parent link, and
  // their position through the armature. They agree only if the link supplies the armature's
  // transform, here its offset of (40, 30).
  const cocos2d::CCPoint expected = armature->convertToWorldSpace(particles->getPosition());
  EXPECT_NEAR(world.x, expected.x, 1e-3);
  EXPECT_NEAR(world.y, expected.y, 1e-3);

  bone->changeDisplayWithIndex(-1, true);
  EXPECT_EQ(particles->getParent(), nullptr) << "hidden, it hangs from nothing";
  bone->changeDisplayWithIndex(1, true);
  EXPECT_EQ(particles->getParent(), armature);
  // The first armature lets go before the second shows the system, as the node has one parent link
  // at a time.
  bone->changeDisplayWithIndex(-1, true);

  // Made with new rather than create, so the release below drops the reference at once and does
  // not wait for the autorelease pool.
  auto* other = new CCArmature();
  ASSERT_TRUE(other->init("hero"));
  other->getBone("b0")->addDisplay(particles, 1);
  other->getBone("b0")->changeDisplayWithIndex(1, true);
  EXPECT_EQ(particles->getParent(), other) << "shown by another armature, it hangs from that one";
  other->release();
  EXPECT_EQ(particles->getParent(), nullptr) << "the armature that goes takes the link with it";
  particles->release();
}

// A system whose update was stopped is held by its parent alone: moved onto a
// bone, it leaves that parent before the bone's slot takes it.
TEST_F(Display, AParticleSystemHeldOnlyByItsParentMovesOntoABone) {
  using cocos2d::CCNode;
  using cocos2d::CCParticleSystemQuad;
  struct Case {
    const char* stopped;
    // The lambdas capture nothing, which lets them convert to this plain function pointer. Each
    // one ignores the argument it does not need.
    void (*stop)(CCNode* parent, CCParticleSystemQuad* system);
  };
  const Case cases[] = {
      {"by its own unscheduleUpdate", [](CCNode*, CCParticleSystemQuad* system) { system->unscheduleUpdate(); }},
      {"by its parent's cleanup", [](CCNode* parent, CCParticleSystemQuad*) { parent->cleanup(); }},
  };
  for (const Case& c : cases) {
    CCArmature* armature = make({"a"});
    // The pool is drained while the test still uses the armature and the scene, and both come from
    // create, so each needs a reference held by the test.
    armature->retain();
    CCBone* bone = armature->getBone("b0");
    CCNode* scene = CCNode::create();
    scene->retain();
    scene->onEnter();
    CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(system, nullptr);
    scene->addChild(system);
    c.stop(scene, system);
    // Draining drops the reference left by create. With the update stopped as well, the scene's
    // child list is the last holder of the system.
    cocos2d::testing::SchedulerScope::drainPool();
    cocos2d::WeakNode moved;
    // The weak reference tells whether the node was destroyed without keeping it alive, which a
    // retain would do and so spoil the test.
    moved = system;

    // The system has to leave the scene before the slot takes it. Unless something holds it in
    // between, leaving would destroy it, so this is checked before the raw pointer is used again.
    bone->addDisplay(system, 1);
    ASSERT_FALSE(moved.lost()) << c.stopped;
    EXPECT_EQ(scene->getChildrenCount(), 0u) << c.stopped;
    EXPECT_EQ(bone->getDisplayManager()->getDecorativeDisplayByIndex(1)->getDisplay(), system) << c.stopped;
    bone->changeDisplayWithIndex(1, true);
    EXPECT_EQ(bone->getDisplayRenderNode(), system) << c.stopped;
    EXPECT_EQ(system->getParent(), armature) << c.stopped;

    scene->onExit();
    scene->release();
    armature->release();
    // References still waiting in the pool would keep the system alive, so they go before the last
    // check.
    cocos2d::testing::SchedulerScope::drainPool();
    EXPECT_TRUE(moved.lost()) << c.stopped << ": the armature was its last holder";
  }
}

TEST_F(Display, NestedArmaturesDrawInTheirParentsBatch) {
  solidFrame("a.png", kRed);
  decodeJson(armatureJson("inner", "1.0", {boneJson("core", "", spriteDisplay("a.png"))},
                          {movementJson("spin", R"("dr":2)", {{"core", R"({"fi":0,"dI":0})"}})}));
  decodeJson(armatureJson(
      "outer", "1.0",
      {boneJson("body", "", spriteDisplay("a.png")),
       boneJson("holder", "", R"({"name":"inner","displayType":1})", R"("x":8)")},
      {movementJson("m", R"("dr":2)", {{"body", R"({"fi":0,"dI":0})"}, {"holder", R"({"fi":0,"dI":0})"}})}));
  CCArmature* outer = CCArmature::create("outer");
  ASSERT_NE(outer, nullptr);
  CCArmature* inner = outer->getBone("holder")->getChildArmature();
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->getParentBone(), outer->getBone("holder"));
  outer->setPosition(12, 16);
  step(outer);
  // The first pass meets a nested armature that has not drawn yet.
  drawCalls(outer);
  // Two sprites from two armatures take one draw call, because the nested one adds to its parent's
  // batch.
  EXPECT_EQ(drawCalls(outer), 1u);
  EXPECT_TRUE(near(pixel(12, 16), kRed));
  EXPECT_TRUE(near(pixel(20, 16), kRed));
}

TEST_F(Display, CollidersFollowTheirDisplay) {
  solidFrame("a.png", kRed);
  // The contour is found through the texture record "a", the name of the display. Its vertex (1,
  // 2) is shifted by the bone's (10, 20) and should come out at (11, 22).
  decodeJson(R"({"texture_data":[{"name":"a","width":8,"height":8,"pX":0.5,"pY":0.5,)"
             R"("contour_data":[{"vertex":[{"x":1,"y":2}]}]}]})");
  CCArmature* armature = make({"a"}, "", R"("x":10,"y":20)");
  step(armature);
  cocos2d::CCArray* bodies = armature->getBone("b0")->getColliderBodyList();
  ASSERT_NE(bodies, nullptr);
  ASSERT_EQ(bodies->count(), 1u);
  auto* vertex = static_cast<ContourVertex*>(
      static_cast<ColliderBody*>(bodies->objectAtIndex(0))->getCalculatedVertexList()->objectAtIndex(0));
  EXPECT_NEAR(vertex->x, 11, 1e-4);
  EXPECT_NEAR(vertex->y, 22, 1e-4);
}

TEST_F(Display, ColliderDetectorMapsOnlyWhileActive) {
  auto* contour = new CCContourData();
  contour->autorelease();
  contour->init();
  for (auto [x, y] : {std::pair{1.0f, 2.0f}, {3, 4}, {5, 6}, {7, 8}}) contour->addVertex(cocos2d::CCPoint(x, y));
  CCColliderDetector* detector = CCColliderDetector::create(nullptr);
  detector->addContourData(contour);
  cocos2d::CCArray empty;
  // An empty list adds no body, so the count stays at the one contour added before it.
  detector->addContourDataList(&empty);
  ASSERT_EQ(detector->getColliderBodyList()->count(), 1u);
  cocos2d::CCArray* vertices =
      static_cast<ColliderBody*>(detector->getColliderBodyList()->objectAtIndex(0))->getCalculatedVertexList();
  ASSERT_EQ(vertices->count(), 4u);
  // The vertex is fetched again on each call, so every check sees the values left by the latest
  // update.
  auto first = [&] { return static_cast<ContourVertex*>(vertices->objectAtIndex(0)); };

  // The detector has not been switched on yet, so this shift is ignored and the calculated
  // vertices keep their starting value of 0.
  detector->updateTransform(CCAffineTransformMake(1, 0, 0, 1, 10, 20));
  EXPECT_FLOAT_EQ(first()->x, 0) << "inactive";
  detector->setActive(true);
  detector->updateTransform(CCAffineTransformMake(1, 0, 0, 1, 10, 20));
  EXPECT_FLOAT_EQ(first()->x, 11);
  EXPECT_FLOAT_EQ(first()->y, 22);
  detector->setActive(false);
  // An identity transform would bring x back to 1 if it were applied, so an x of 11 shows that the
  // call changed nothing.
  detector->updateTransform(CCAffineTransformMake(1, 0, 0, 1, 0, 0));
  EXPECT_FLOAT_EQ(first()->x, 11) << "an inactive detector keeps its last vertices";
}

}  // namespace
}  // namespace cocostudio::testing
