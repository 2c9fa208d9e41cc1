/*
 * Checks the vertex data that a particle system writes into its quads, and the pixels that come
 * out when it is drawn. The tests place particles by hand, call update with a step of 0 to write
 * them into the quads without ageing them, and then read getQuads or draw and compare regions of
 * the target. The order matters: a change to the pool shows in the quads only after the next
 * update. The count that draw returns is compared as well, as it tells how many draw calls a
 * system needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ParticleFixture.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

// Adds a one-particle system to the shared fixture, for the tests that look at pixels.
class ParticleQuad : public ParticleTest {
 protected:
  // One particle of the given size at (x, y), written into the quads.
  CCParticleSystemQuad* dot(float x, float y, float size, ccColor4F colour = {1, 0, 0, 1}) {
    CCParticleSystemQuad* system = still(1, colour);
    system->setTexture(whiteTexture());
    system->setStartSize(size);
    system->setSourcePosition(CCPoint(x, y));
    system->addParticle();
    system->update(0);
    return system;
  }
};

TEST_F(ParticleQuad, ASingleParticleDrawsWhereItIs) {
  CCParticleSystemQuad* system = dot(16, 16, 8);
  EXPECT_EQ(draw(system), 1u);
  // A size of 8 around (16, 16) covers 12 to 20 on both axes. The red region begins at 13 and ends
  // at 19, and the clear ones keep a pixel away outside, so rounding at the edges cannot fail the
  // test.
  EXPECT_TRUE(regionIs(13, 13, 6, 6, kRed));
  EXPECT_TRUE(regionIs(0, 0, 32, 11, kClear));
  EXPECT_TRUE(regionIs(0, 21, 32, 11, kClear));
  EXPECT_TRUE(regionIs(21, 11, 11, 10, kClear));

  // The node's transform moves the drawing.
  system->setPosition(CCPoint(-8, 4));
  EXPECT_EQ(draw(system), 1u);
  // The centre moves to (16 - 8, 16 + 4) = (8, 20), so the square now covers 4 to 12 across and 16
  // to 24 up. No update is needed, since the quads are not rewritten for a moved node.
  EXPECT_TRUE(regionIs(5, 17, 6, 6, kRed));
  EXPECT_TRUE(regionIs(13, 0, 19, 32, kClear));
}

TEST_F(ParticleQuad, ASystemWithoutTextureUpdatesButDrawsNothing) {
  CCParticleSystemQuad* system = still(4);
  system->setEmissionRate(100);
  system->setDuration(kCCParticleDurationInfinity);
  // At 100 particles a second, 0.025 seconds is worth 2.5 particles, and only the 2 whole ones are
  // born.
  system->update(0.025f);
  EXPECT_EQ(system->getParticleCount(), 2u);
  EXPECT_EQ(draw(system), 0u);
  EXPECT_TRUE(regionIs(0, 0, 32, 32, kClear));
}

TEST_F(ParticleQuad, PositiveRotationTurnsClockwise) {
  CCParticleSystemQuad* system = still(1);
  system->setStartSize(4);
  system->setStartSpin(90);
  // The end spin equals the start spin, so the angle stays at 90 throughout the particle's life.
  system->setEndSpin(90);
  system->setSourcePosition(CCPoint(10, 20));
  system->addParticle();
  system->update(0);
  const ccV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
  // The bottom-left corner turned a quarter clockwise is the top-left one.
  EXPECT_NEAR(quad.bl.vertices.x, 8, 1e-4);
  EXPECT_NEAR(quad.bl.vertices.y, 22, 1e-4);
  EXPECT_NEAR(quad.tr.vertices.x, 12, 1e-4);
  EXPECT_NEAR(quad.tr.vertices.y, 18, 1e-4);

  CCParticleSystemQuad* straight = still(1);
  straight->setStartSize(4);
  straight->setSourcePosition(CCPoint(10, 20));
  straight->addParticle();
  straight->update(0);
  // Without rotation the corners are the centre minus and plus half the size, 10 - 2 and 20 - 2,
  // so they are compared exactly and not within a tolerance.
  EXPECT_EQ(straight->getQuads()[0].bl.vertices.x, 8.0f);
  EXPECT_EQ(straight->getQuads()[0].bl.vertices.y, 18.0f);
}

TEST_F(ParticleQuad, ColoursArePremultipliedOnlyWhenAsked) {
  struct Case {
    bool premultiply;
    ccColor4B expected;
  };
  // Channels are cut down and not rounded: 0.5 * 255 = 127.5 gives 127. Premultiplied, green is
  // 0.5 * 0.5 * 255 = 63.75, which gives 63. Alpha is the same either way.
  for (auto [premultiply, expected] : {Case{true, {127, 63, 0, 127}}, {false, {255, 127, 0, 127}}}) {
    CCParticleSystemQuad* system = still(1, {1, 0.5f, 0, 0.5f});
    system->setOpacityModifyRGB(premultiply);
    system->addParticle();
    system->update(0);
    const ccColor4B got = system->getQuads()[0].tr.colors;
    EXPECT_EQ(got.r, expected.r) << premultiply;
    EXPECT_EQ(got.g, expected.g) << premultiply;
    EXPECT_EQ(got.b, expected.b) << premultiply;
    EXPECT_EQ(got.a, expected.a) << premultiply;
  }

  // Colours a script can set: NaN gives 0, values past int's range its bound's low byte.
  CCParticleSystemQuad* wild = still(1, {NAN, 1e30f, -1e30f, INFINITY});
  wild->addParticle();
  wild->update(0);
  const ccColor4B got = wild->getQuads()[0].tr.colors;
  EXPECT_EQ(got.r, 0);
  EXPECT_EQ(got.g, 255);
  EXPECT_EQ(got.b, 0);
  EXPECT_EQ(got.a, 255);
}

TEST_F(ParticleQuad, TextureRectanglesMapIntoTheTexture) {
  CCParticleSystemQuad* system = still(2);
  CCTexture2D* texture = whiteTexture(8);
  // The texture is 8 pixels wide and high, so the rectangle runs from 2 / 8 = 0.25 to 6 / 8 = 0.75
  // across and from 0 to 2 / 8 = 0.25 down. Both quads get these coordinates although no particle
  // has been added.
  system->setTextureWithRect(texture, CCRect(2, 0, 4, 2));
  for (int i = 0; i < 2; ++i) {
    const ccV3F_C4B_T2F_Quad& quad = system->getQuads()[i];
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(quad.br.texCoords.v, 0.25f);
  }
  // The same texture again re-maps without touching the blend function.
  system->setBlendFunc({GL_ONE, GL_ONE});
  system->setTextureWithRect(texture, CCRect(0, 0, 8, 8));
  EXPECT_EQ(system->getBlendFunc().dst, unsigned(GL_ONE));
  EXPECT_FLOAT_EQ(system->getQuads()[0].br.texCoords.u, 1.0f);

  // A frame on the current texture changes nothing; one on another texture maps it whole.
  CCSpriteFrame* sameTexture = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 2, 2));
  system->setDisplayFrame(sameTexture);
  EXPECT_FLOAT_EQ(system->getQuads()[0].br.texCoords.u, 1.0f);
  CCTexture2D* other = whiteTexture(4);
  system->setDisplayFrame(CCSpriteFrame::createWithTexture(other, CCRect(0, 0, 2, 2)));
  EXPECT_EQ(system->getTexture(), other);
  // The frame's own rectangle would give 2 / 4 = 0.5 here, so 1 shows that it was not used.
  EXPECT_FLOAT_EQ(system->getQuads()[1].br.texCoords.u, 1.0f);
}

TEST_F(ParticleQuad, GrowingRestartsWithBlankTextureCoordinates) {
  CCParticleSystemQuad* system = still(2);
  system->setTexture(whiteTexture());
  system->addParticle();
  system->setTotalParticles(5);
  EXPECT_EQ(system->getTotalParticles(), 5u);
  EXPECT_EQ(system->getParticleCount(), 0u);
  // New buffers start with blank coordinates, and they stay blank until a texture is set again, as
  // on the next line.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(system->getQuads()[i].br.texCoords.u, 0.0f) << i;
  system->setTexture(whiteTexture(4));
  EXPECT_EQ(system->getQuads()[4].br.texCoords.u, 1.0f);

  // Shrinking keeps the buffers and restarts.
  system->addParticle();
  system->addParticle();
  system->setTotalParticles(3);
  system->update(0.01f);
  EXPECT_EQ(system->getParticleCount(), 0u);
  EXPECT_EQ(system->getTotalParticles(), 3u);
}

TEST_F(ParticleQuad, SystemsPastTheReachOfShortIndicesDrawEveryParticle) {
  // Short indices reach 65536 vertices, which is 16384 quads of four. The extra 1000 have to go
  // into a second draw call.
  const unsigned int count = CCParticleSystemQuad::kQuadsPerDraw + 1000;
  CCParticleSystemQuad* system = still(count);
  system->setTexture(whiteTexture());
  system->setStartSize(4);
  system->setSourcePosition(CCPoint(8, 16));
  for (unsigned int i = 0; i < count; ++i) ASSERT_TRUE(system->addParticle());
  // Only the particles past the first 16384 quads stand on the right.
  for (unsigned int i = CCParticleSystemQuad::kQuadsPerDraw; i < count; ++i)
    system->getParticles()[i].pos = CCPoint(24, 16);
  system->update(0);
  // One call draws the full block on the left and one draws the remaining 1000 on the right. If
  // the second call started from the wrong vertices, the right-hand square would be missing.
  EXPECT_EQ(draw(system), 2u);
  EXPECT_TRUE(regionIs(7, 15, 2, 2, kRed));
  EXPECT_TRUE(regionIs(23, 15, 2, 2, kRed));
  EXPECT_TRUE(regionIs(12, 0, 8, 32, kClear));

  // Again, so a vertex array left pointing at the wrong block would show.
  EXPECT_EQ(draw(system), 2u);
  EXPECT_TRUE(regionIs(7, 15, 2, 2, kRed));
  EXPECT_TRUE(regionIs(23, 15, 2, 2, kRed));
}

TEST_F(ParticleQuad, OnlyTheQuadsFilledInTheLastUpdateAreDrawn) {
  CCParticleSystemQuad* system = dot(8, 8, 4);
  // The life left is shorter than the step below, so the particle dies in that update. Its old
  // quad may still lie in the buffer, and the drawing must go by the count of the last update.
  system->getParticles()[0].timeToLive = 0.001f;
  system->update(0.01f);
  EXPECT_EQ(system->getParticleCount(), 0u);
  draw(system);
  EXPECT_TRUE(regionIs(0, 0, 32, 32, kClear));
}

}  // namespace
}  // namespace cocos2d::testing
