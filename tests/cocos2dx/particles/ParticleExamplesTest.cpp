/*
 * Checks the ready-made particle effects against one table of expected values. Each table row
 * holds two functions that create the effect, with its default or a given particle total, so the
 * same loops can test every effect. The remaining tests look at single effects: the shared fire
 * texture, colour handling, placement from the window size, the life of an explosion and the
 * pixels of a fire.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ParticleFixture.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/particles/CCParticleExamples.h"
#include "cocos2dx/particles/ParticleEnvironment.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d::testing {
namespace {

// One row of the table. A fixedRate of 0 means that the rate depends on the particle count.
struct Effect {
  const char* name;
  std::function<CCParticleSystemQuad*()> create;
  std::function<CCParticleSystemQuad*(unsigned int)> createWithTotal;
  unsigned int count;
  bool additive;
  float ratePerParticle;  // the rate of n particles is n times this, unless fixedRate
  float fixedRate;
};

// The lambdas turn the static functions of P into one common return type, so effects of different
// classes fit into one vector.
template <class P>
Effect effect(const char* name, unsigned int count, bool additive, float ratePerParticle, float fixedRate = 0) {
  return Effect{name,
                [] { return static_cast<CCParticleSystemQuad*>(P::create()); },
                [](unsigned int n) { return static_cast<CCParticleSystemQuad*>(P::createWithTotalParticles(n)); },
                count,
                additive,
                ratePerParticle,
                fixedRate};
}

std::vector<Effect> effects() {
  // Rates follow from the count: Fire emits 250 / 3, about 83.3 per second, and Explosion 700 /
  // 0.1 = 7000. Snow and Rain give a fixed rate instead.
  return {effect<CCParticleFire>("Fire", 250, true, 1 / 3.0f),
          effect<CCParticleFireworks>("Fireworks", 1500, false, 1 / 3.5f),
          effect<CCParticleSun>("Sun", 350, true, 1),
          effect<CCParticleGalaxy>("Galaxy", 200, true, 1 / 4.0f),
          effect<CCParticleFlower>("Flower", 250, true, 1 / 4.0f),
          effect<CCParticleMeteor>("Meteor", 150, true, 1 / 2.0f),
          effect<CCParticleSpiral>("Spiral", 500, false, 1 / 12.0f),
          effect<CCParticleExplosion>("Explosion", 700, false, 1 / 0.1f),
          effect<CCParticleSmoke>("Smoke", 200, false, 1 / 4.0f),
          effect<CCParticleSnow>("Snow", 700, false, 0, 10),
          effect<CCParticleRain>("Rain", 1000, false, 0, 20)};
}

using ParticleExamples = ParticleTest;

TEST_F(ParticleExamples, DefaultCountsRatesAndBlending) {
  for (const Effect& e : effects()) {
    CCParticleSystemQuad* system = e.create();
    ASSERT_NE(system, nullptr) << e.name;
    EXPECT_EQ(system->getTotalParticles(), e.count) << e.name;
    const float rate = e.fixedRate != 0 ? e.fixedRate : e.count * e.ratePerParticle;
    // The tolerance grows with the rate, since the effects may round their division differently
    // from the table's factor.
    EXPECT_NEAR(system->getEmissionRate(), rate, rate * 1e-5) << e.name;
    EXPECT_EQ(system->isBlendAdditive(), e.additive) << e.name;
    EXPECT_EQ(system->getEmitterMode(), kCCParticleModeGravity) << e.name;
    EXPECT_EQ(system->getEndSize(), float(kCCParticleStartSizeEqualToEndSize)) << e.name;
    EXPECT_NE(system->getTexture(), nullptr) << e.name;
    // A duration of -1 means emitting without end; only the explosion stops by itself.
    EXPECT_EQ(system->getDuration(), std::string(e.name) == "Explosion" ? 0.1f : -1.0f) << e.name;
  }
}

TEST_F(ParticleExamples, RatesFollowTheGivenCountExceptSnowAndRain) {
  for (const Effect& e : effects()) {
    CCParticleSystemQuad* system = e.createWithTotal(100);
    ASSERT_NE(system, nullptr) << e.name;
    EXPECT_EQ(system->getTotalParticles(), 100u) << e.name;
    // With 100 particles Fire drops to about 33.3 per second and Explosion to 1000, while Snow
    // stays at 10.
    const float rate = e.fixedRate != 0 ? e.fixedRate : 100 * e.ratePerParticle;
    EXPECT_NEAR(system->getEmissionRate(), rate, rate * 1e-5) << e.name;
  }
}

TEST_F(ParticleExamples, TheFireImageIsDecodedOnce) {
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  // The key has to be absent at first, or the texture found below would not prove that creating
  // the fire put it there. An earlier test that left it in the shared cache would break this.
  EXPECT_EQ(cache->textureForKey("__firePngData"), nullptr);
  CCParticleSystemQuad* fire = CCParticleFire::create();
  CCTexture2D* texture = cache->textureForKey("__firePngData");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(fire->getTexture(), texture);
  EXPECT_EQ(texture->getPixelsWide(), 32u);
  EXPECT_EQ(texture->getPixelsHigh(), 32u);
  const unsigned int cached = cache->snapshotTextures()->count();
  // Every effect, a second fire included, must reuse the cached texture; the unchanged count shows
  // that none was added under another key.
  for (const Effect& e : effects()) EXPECT_EQ(e.create()->getTexture(), texture) << e.name;
  EXPECT_EQ(cache->snapshotTextures()->count(), cached);
}

TEST_F(ParticleExamples, TheSunKeepsStraightColoursAlthoughAdditive) {
  CCParticleSystemQuad* fire = CCParticleFire::create();
  CCParticleSystemQuad* sun = CCParticleSun::create();
  const bool premultiplied = fire->getTexture()->hasPremultipliedAlpha();
  // Compared with the texture's own flag, so the check holds whether or not the decoded image is
  // premultiplied. The sun must report false in both cases.
  EXPECT_EQ(fire->getOpacityModifyRGB(), premultiplied);
  EXPECT_FALSE(sun->getOpacityModifyRGB());
  EXPECT_TRUE(sun->isBlendAdditive());
}

TEST_F(ParticleExamples, PlacesComeFromTheWindowAtCreation) {
  const CCSize window = particleWinSize();
  CCParticleSystemQuad* fire = CCParticleFire::create();
  EXPECT_FLOAT_EQ(fire->getPosition().x, window.width / 2);
  EXPECT_FLOAT_EQ(fire->getPosition().y, 60);
  EXPECT_FLOAT_EQ(fire->getPosVar().x, 40);
  CCParticleSystemQuad* snow = CCParticleSnow::create();
  // Snow starts 10 above the top edge and spreads half a window width to either side.
  EXPECT_FLOAT_EQ(snow->getPosition().y, window.height + 10);
  EXPECT_FLOAT_EQ(snow->getPosVar().x, window.width / 2);
  CCParticleSystemQuad* galaxy = CCParticleGalaxy::create();
  EXPECT_FLOAT_EQ(galaxy->getPosition().x, window.width / 2);
  EXPECT_FLOAT_EQ(galaxy->getPosition().y, window.height / 2);
  EXPECT_FLOAT_EQ(galaxy->getTangentialAccel(), 80);
  EXPECT_FLOAT_EQ(galaxy->getRadialAccel(), -80);
}

TEST_F(ParticleExamples, AnExplosionBurstsStopsAndRemovesItself) {
  CCNode* parent = CCNode::create();
  CCParticleSystemQuad* explosion = CCParticleExplosion::create();
  explosion->setAutoRemoveOnFinish(true);
  parent->addChild(explosion);
  explosion->update(0.05f);
  // 7000 * 0.05 = 350; the margin of 1 allows for rounding in the emission counter.
  EXPECT_NEAR(explosion->getParticleCount(), 350.0, 1.0);  // 7000 per second
  // The elapsed time becomes 0.11, past the duration of 0.1. The step would allow 420 more
  // particles, but the total of 700 caps them.
  explosion->update(0.06f);
  EXPECT_FALSE(explosion->isActive());
  EXPECT_EQ(explosion->getParticleCount(), 700u);
  // The steps of one second let the particles die. The loop ends as soon as the explosion has left
  // its parent, and after 10 steps at the latest, so a failure cannot hang the test.
  for (int i = 0; i < 10 && parent->getChildrenCount() != 0; ++i) explosion->update(1);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ParticleExamples, AFireDrawsAroundItsEmitter) {
  CCParticleSystemQuad* fire = CCParticleFire::createWithTotalParticles(50);
  fire->setPosition(CCPoint(16, 8));
  // Without position variance every particle starts exactly at the emitter, inside the small area
  // read below.
  fire->setPosVar(CCPoint(0, 0));
  fire->setPositionType(kCCPositionTypeGrouped);
  // A third of a second at 50 / 3 particles per second emits about five.
  for (int i = 0; i < 10; ++i) fire->update(1.0f / 30);
  EXPECT_GT(fire->getParticleCount(), 0u);
  EXPECT_EQ(draw(fire), 1u);
  std::vector<std::uint8_t> pixels = gl_->readPixels(14, 8, 4, 4);
  int lit = 0;
  // Steps of 4 visit the red byte of each RGBA pixel. Particle values vary at random, so one lit
  // pixel is enough.
  for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 0 ? 1 : 0;
  EXPECT_GT(lit, 0);
}

}  // namespace
}  // namespace cocos2d::testing
