/*
 * Checks that particle systems in one batch node share a texture atlas correctly. Each child owns
 * a run of consecutive quads, as long as its particle total and starting at its atlas index; the
 * runs lie in child order without gaps. Adding, removing, reordering or resizing a child therefore
 * shifts the runs behind it, and the tests follow this through atlas indexes, quad totals and
 * marked vertices. Others cover ownership during removal, drawing in one call and refused
 * requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParticleFixture.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

class ParticleBatch : public ParticleTest {
 protected:
  void SetUp() override {
    ParticleTest::SetUp();
    texture_ = whiteTexture();
    // The capacity of 16 is smaller than what several tests add, so the atlas has to grow on the
    // way.
    batch_ = CCParticleBatchNode::createWithTexture(texture_, 16);
    ASSERT_NE(batch_, nullptr);
  }

  // Texture and z order are set before the system joins, because addChild with one argument sorts
  // by the z order the child already has.
  CCParticleSystemQuad* system(unsigned int count, int z = 0) {
    CCParticleSystemQuad* result = still(count);
    result->setTexture(texture_);
    result->setZOrder(z);
    return result;
  }

  // The children in order, with their atlas indexes.
  std::vector<unsigned int> atlasIndexes() const {
    std::vector<unsigned int> result;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(batch_->getChildren(), object) {
      // The cast holds because the batch refuses children of other types.
      result.push_back(static_cast<CCParticleSystem*>(object)->getAtlasIndex());
    }
    return result;
  }

  CCTexture2D* texture_ = nullptr;
  CCParticleBatchNode* batch_ = nullptr;
};

TEST_F(ParticleBatch, RunsFollowTheZOrder) {
  CCParticleSystemQuad* a = system(10, 0);
  CCParticleSystemQuad* b = system(20, 1);
  CCParticleSystemQuad* c = system(30, 2);
  batch_->addChild(c);
  batch_->addChild(a);
  // c starts at 0, a pushes it to 10, and b goes in at 10 and pushes c on to 10 + 20 = 30.
  batch_->addChild(b);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 10, 30}));
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 60u);
  EXPECT_GE(batch_->getTextureAtlas()->getCapacity(), 60u);

  // Removing b closes its gap of 20 quads, so c falls back from 30 to 10.
  batch_->removeChild(b, true);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 10}));
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 40u);
}

TEST_F(ParticleBatch, ReorderingMovesARunBehindEqualZ) {
  CCParticleSystemQuad* a = system(10, 0);
  CCParticleSystemQuad* b = system(20, 1);
  CCParticleSystemQuad* c = system(30, 2);
  batch_->addChild(a);
  batch_->addChild(b);
  batch_->addChild(c);
  // Mark the first quad of a's run: it must travel with the run.
  batch_->getTextureAtlas()->getQuads()[0].tl.vertices.z = 7;
  // c already has z 2, and a goes behind it: b starts at 0, c at 20 and a at 20 + 30 = 50.
  batch_->reorderChild(a, 2);
  EXPECT_EQ(batch_->getChildren()->lastObject(), a);
  EXPECT_EQ(a->getAtlasIndex(), 50u);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 20, 50}));
  EXPECT_EQ(batch_->getTextureAtlas()->getQuads()[50].tl.vertices.z, 7.0f);
  EXPECT_EQ(a->getZOrder(), 2);

  // The same z order changes nothing.
  batch_->reorderChild(b, 1);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 20, 50}));
}

TEST_F(ParticleBatch, AChildsOwnZOrderReordersTheRuns) {
  CCParticleSystemQuad* a = system(10, 0);
  CCParticleSystemQuad* b = system(20, 1);
  batch_->addChild(a);
  batch_->addChild(b);
  // Set on the child, the new z order must still reach the batch, or the runs would no longer
  // match the order of the children.
  a->setZOrder(5);
  EXPECT_EQ(a->getZOrder(), 5);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 20}));
  EXPECT_EQ(a->getAtlasIndex(), 20u);
  EXPECT_EQ(b->getAtlasIndex(), 0u);
}

TEST_F(ParticleBatch, TheFirstChildSetsTheBlendFunction) {
  CCParticleSystemQuad* a = system(2);
  a->setBlendAdditive(true);
  CCParticleSystemQuad* b = system(2);
  batch_->addChild(a);
  // b is not additive, yet the batch keeps the function it took from a.
  batch_->addChild(b);
  EXPECT_EQ(batch_->getBlendFunc().src, unsigned(GL_SRC_ALPHA));
  EXPECT_EQ(batch_->getBlendFunc().dst, unsigned(GL_ONE));
}

TEST_F(ParticleBatch, RemovalKeepsTheChildAliveUntilTheAtlasIsDone) {
  batch_->retain();
  // The inner pool takes the reference left by creation; popping it, after unscheduling, leaves
  // the batch as the only owner.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCParticleSystemQuad* only = system(5);
  batch_->addChild(only);
  only->unscheduleUpdate();  // the scheduler's reference
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // With one reference left, removeChild drops the last one, so the batch must finish reading the
  // child's run before letting go.
  ASSERT_EQ(only->retainCount(), 1u);
  // Under the sanitizer a use after free in the bookkeeping fails here.
  batch_->removeChild(only, true);
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 0u);
  batch_->release();
}

TEST_F(ParticleBatch, ARemovedChildDrawsItselfWithTheBatchTexture) {
  CCParticleSystemQuad* a = system(1);
  a->setStartSize(6);
  a->setSourcePosition(CCPoint(10, 10));
  batch_->addChild(a);
  a->addParticle();
  a->update(0);
  batch_->removeChild(a, true);
  EXPECT_EQ(a->getBatchNode(), nullptr);
  EXPECT_EQ(a->getTexture(), texture_);
  a->addParticle();
  a->update(0);
  // A size of 6 at (10, 10) covers 7 to 13 on both axes, so the tested square from 8 to 12 lies
  // well inside.
  EXPECT_EQ(draw(a), 1u);
  EXPECT_TRUE(regionIs(8, 8, 4, 4, kRed));
}

TEST_F(ParticleBatch, DrawsTheSamePixelsAsTheSystemsAloneInOneCall) {
  auto make = [this](float x, float y, ccColor4F colour) {
    CCParticleSystemQuad* s = still(2, colour);
    s->setTexture(texture_);
    s->setStartSize(6);
    s->setSourcePosition(CCPoint(x, y));
    s->addParticle();
    return s;
  };
  CCParticleSystemQuad* red = make(8, 8, {1, 0, 0, 1});
  CCParticleSystemQuad* green = make(22, 20, {0, 1, 0, 1});
  // The offset makes the batch account for a system's own position: green is centred at (24, 22),
  // and without the offset the pixels would differ.
  green->setPosition(CCPoint(2, 2));

  CCNode* loose = CCNode::create();
  loose->addChild(red);
  loose->addChild(green);
  red->update(0);
  green->update(0);
  EXPECT_EQ(draw(loose), 2u);
  const std::vector<std::uint8_t> alone = gl_->readPixels(0, 0, kSize, kSize);
  EXPECT_TRUE(regionIs(6, 6, 4, 4, kRed));
  EXPECT_TRUE(regionIs(22, 20, 4, 4, kGreen));

  // The systems leave their first parent before joining the batch, which refuses a child that has
  // one. No cleanup is asked for, as they are used again.
  loose->removeChild(red, false);
  loose->removeChild(green, false);
  batch_->addChild(red);
  batch_->addChild(green);
  // Updating by 0 ages nothing but writes the same particles again, this time into the batch's
  // atlas.
  red->update(0);
  green->update(0);
  EXPECT_EQ(draw(batch_), 1u);
  EXPECT_EQ(gl_->readPixels(0, 0, kSize, kSize), alone);
}

TEST_F(ParticleBatch, ADeadParticlesQuadIsHidden) {
  CCParticleSystemQuad* a = system(3);
  a->setStartSize(4);
  a->setSourcePosition(CCPoint(10, 10));
  batch_->addChild(a);
  for (int i = 0; i < 3; ++i) a->addParticle();
  a->update(0);
  // Only the middle particle runs out in the next step of 0.01. The last particle takes its array
  // slot but keeps quad 2, so quad 1 is free and must be zeroed, or the dead particle would stay
  // visible.
  a->getParticles()[1].timeToLive = 0.001f;
  a->update(0.01f);
  EXPECT_EQ(a->getParticleCount(), 2u);
  const ccV3F_C4B_T2F_Quad& hidden = batch_->getTextureAtlas()->getQuads()[1];
  EXPECT_EQ(hidden.tl.vertices.x, 0.0f);
  EXPECT_EQ(hidden.br.vertices.y, 0.0f);
  // The freed quad goes to the next particle emitted.
  a->addParticle();
  EXPECT_EQ(a->getParticles()[2].atlasIndex, 1u);
}

TEST_F(ParticleBatch, AFinishedBatchedSystemLeavesTheBatch) {
  CCParticleSystemQuad* keep = system(4, 0);
  batch_->addChild(keep);
  batch_->retain();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCParticleSystemQuad* burst = system(3, 1);
  batch_->addChild(burst);
  // Set before emitting, as a particle gets its life when it is added. The update by 0.2 then
  // outlasts all three.
  burst->setLife(0.1f);
  burst->setAutoRemoveOnFinish(true);
  for (int i = 0; i < 3; ++i) burst->addParticle();
  burst->unscheduleUpdate();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Only the batch holds the system now; its own update removes it.
  burst->update(0.2f);
  // burst may already be destroyed here, so only the batch is examined.
  EXPECT_EQ(batch_->getChildrenCount(), 1u);
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 4u);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0}));
  batch_->release();
}

TEST_F(ParticleBatch, ABatchedSystemsPositionMovesItsParticles) {
  CCParticleSystemQuad* a = system(1);
  a->setStartSize(2);
  batch_->addChild(a);
  a->addParticle();
  a->setPosition(CCPoint(5, 6));
  // The rotation must have no effect: a size of 2 around (5, 6) still gives corners at 4, 5 and 6.
  a->setRotation(45);
  a->update(0);
  const ccV3F_C4B_T2F_Quad& quad = batch_->getTextureAtlas()->getQuads()[0];
  EXPECT_FLOAT_EQ(quad.bl.vertices.x, 4);
  EXPECT_FLOAT_EQ(quad.bl.vertices.y, 5);
  EXPECT_FLOAT_EQ(quad.tr.vertices.x, 6);
}

TEST_F(ParticleBatch, ResizingABatchedChildMovesTheLaterRuns) {
  CCParticleSystemQuad* a = system(10, 0);
  CCParticleSystemQuad* b = system(20, 1);
  batch_->addChild(a);
  batch_->addChild(b);
  batch_->getTextureAtlas()->getQuads()[10].tl.vertices.z = 3;  // b's first quad
  // Growing a by 5 moves b's run from 10 to 15; shrinking it to 5 later pulls the run back to 5.
  // The marked z value shows that the quads move along with the index.
  a->setTotalParticles(15);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 15}));
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 35u);
  EXPECT_EQ(batch_->getTextureAtlas()->getQuads()[15].tl.vertices.z, 3.0f);
  a->setTotalParticles(5);
  EXPECT_EQ(atlasIndexes(), (std::vector<unsigned int>{0, 5}));
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 25u);
  EXPECT_EQ(batch_->getTextureAtlas()->getQuads()[5].tl.vertices.z, 3.0f);
  // Every particle of the grown system writes inside its own run.
  a->setTotalParticles(15);
  // A source away from the origin tells written quads from untouched ones: quad 14, a's last, gets
  // a nonzero x, while quad 15 belongs to b, which has no particles, and stays 0.
  a->setSourcePosition(CCPoint(9, 9));
  for (int i = 0; i < 15; ++i) a->addParticle();
  a->update(0);
  EXPECT_EQ(batch_->getTextureAtlas()->getQuads()[15].tl.vertices.z, 3.0f);
  EXPECT_EQ(batch_->getTextureAtlas()->getQuads()[15].tl.vertices.x, 0.0f);
  EXPECT_NE(batch_->getTextureAtlas()->getQuads()[14].tl.vertices.x, 0.0f);
}

TEST_F(ParticleBatch, RemovingEveryChildEmptiesTheAtlas) {
  CCParticleSystemQuad* a = system(3);
  CCParticleSystemQuad* b = system(4);
  batch_->addChild(a);
  batch_->addChild(b);
  batch_->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 0u);
  EXPECT_EQ(a->getBatchNode(), nullptr);
  // Out of the batch, a system needs quads of its own again to draw itself.
  EXPECT_NE(b->getQuads(), nullptr);
  EXPECT_EQ(draw(batch_), 0u);
}

TEST_F(ParticleBatch, BadRequestsAreRefusedWithALogLine) {
  // Capturing starts before the first bad request so that the messages checked at the end are all
  // caught.
  CapturedStdout log;
  batch_->addChild(CCNode::create());
  EXPECT_EQ(batch_->getChildrenCount(), 0u);
  CCNode* other = CCNode::create();
  CCParticleSystemQuad* owned = system(2);
  other->addChild(owned);
  batch_->addChild(owned);
  EXPECT_EQ(owned->getParent(), other);
  batch_->addChild(nullptr);
  batch_->removeChild(nullptr, true);

  CCParticleSystemQuad* a = system(2);
  batch_->addChild(a);
  batch_->insertChild(system(2), 99);
  // Valid indexes end at capacity - 1, so the capacity itself is the first one refused.
  batch_->disableParticle(batch_->getTextureAtlas()->getCapacity());
  EXPECT_EQ(batch_->getTextureAtlas()->getTotalQuads(), 2u);
  EXPECT_EQ(CCParticleBatchNode::createWithTexture(texture_, CCTextureAtlas::kMaxCapacity + 1), nullptr);
  EXPECT_EQ(CCParticleBatchNode::create(spriteFixture("nothere.png").c_str()), nullptr);
  EXPECT_NE(log.text().find("only CCParticleSystemQuads"), std::string::npos);
  EXPECT_NE(log.text().find("insertChild"), std::string::npos);
  EXPECT_NE(log.text().find("disableParticle"), std::string::npos);
}

TEST_F(ParticleBatch, AnEmptyBatchDrawsNothing) {
  EXPECT_EQ(draw(batch_), 0u);
  // A capacity of 0 is accepted and gives a usable, empty batch, unlike one above the maximum.
  EXPECT_EQ(CCParticleBatchNode::createWithTexture(texture_, 0)->getTextureAtlas()->getCapacity(), 0u);
}

}  // namespace
}  // namespace cocos2d::testing
