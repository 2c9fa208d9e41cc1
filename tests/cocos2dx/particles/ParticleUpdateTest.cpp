/*
 * Drives a particle system by hand, through addParticle and update with chosen time steps, and
 * checks emission, ageing, movement and removal. A recording subclass stands in for the drawing
 * code: it stores the position of each particle the update writes, so the tests read results
 * without a renderer. Random draws come from the C library's rand, so reseeding with the same
 * value replays the sequence the emitter consumed. Most timing cases rest on the emitter's time
 * accumulator, with steps chosen so that the leftover time decides the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ParticleFixture.h"
#include "cocos2dx/particles/CCParticleSystem.h"

namespace cocos2d::testing {
namespace {

// The random source as the emitter must draw it.
float nextDraw() { return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f; }

// Records the drawn position of every particle written in an update.
class RecordingSystem : public CCParticleSystem {
 public:
  // The new system is initialised first and then autoreleased, so callers hold no reference of
  // their own and must not release it. A failed init is reported as a test failure, but the
  // pointer is still returned.
  static RecordingSystem* create(unsigned int count) {
    auto* system = new RecordingSystem();
    EXPECT_TRUE(system->initWithTotalParticles(count));
    system->autorelease();
    return system;
  }
  // Takes the place of the quad writer. The position is the one the system has already converted
  // for drawing, which can differ from the particle's own pos, as the position type test relies
  // on.
  void updateQuadWithParticle(tCCParticle* particle, const CCPoint& position) override {
    (void)particle;
    drawn.push_back(position);
  }
  void afterUpdate() override { ++afterUpdates; }

  // Grows across updates; a test that wants the positions of one frame clears it before calling
  // update.
  std::vector<CCPoint> drawn;
  int afterUpdates = 0;
};

// Adds to the shared particle fixture a builder for a system whose setters each get a non-trivial
// value.
class ParticleUpdate : public ParticleTest {
 protected:
  // A gravity system with every variance set, so that each draw shows.
  static RecordingSystem* varied(unsigned int count) {
    RecordingSystem* s = RecordingSystem::create(count);
    s->setLife(2);
    s->setLifeVar(0.5f);
    s->setSourcePosition(CCPoint(1, 2));
    s->setPosVar(CCPoint(3, 4));
    s->setStartColor({0.5f, 0.5f, 0.5f, 0.5f});
    s->setStartColorVar({0.1f, 0.2f, 0.3f, 0.4f});
    s->setEndColor({0.2f, 0.3f, 0.4f, 0.5f});
    s->setEndColorVar({0.05f, 0.06f, 0.07f, 0.08f});
    s->setStartSize(10);
    s->setStartSizeVar(3);
    s->setEndSize(20);
    s->setEndSizeVar(4);
    s->setStartSpin(30);
    s->setStartSpinVar(5);
    s->setEndSpin(60);
    s->setEndSpinVar(6);
    s->setAngle(45);
    s->setAngleVar(10);
    s->setSpeed(100);
    s->setSpeedVar(20);
    s->setRadialAccel(7);
    s->setRadialAccelVar(1);
    s->setTangentialAccel(8);
    s->setTangentialAccelVar(2);
    return s;
  }
};

// The expected values are recomputed from the same seed, one nextDraw per value, in the order the
// emitter must use. Each expectation evaluates its argument once and so consumes its draws in
// place: moving or removing a line here shifts the values after it.
TEST_F(ParticleUpdate, AParticleDrawsItsRandomNumbersInOrder) {
  for (bool constantSize : {false, true}) {
    RecordingSystem* system = varied(1);
    if (constantSize) system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    std::srand(1234);
    ASSERT_TRUE(system->addParticle());
    // The raw value that follows the particle's draws marks how many were taken. Matching it at
    // the end catches an extra or missing draw that no field would show.
    const unsigned int after = std::rand();
    const tCCParticle& p = system->getParticles()[0];

    std::srand(1234);
    // With a mean of 2 and a variance of 0.5 the life lies between 1.5 and 2.5, so the divisions
    // by life below never meet zero.
    const float life = std::max(0.0f, 2 + 0.5f * nextDraw());
    EXPECT_FLOAT_EQ(p.timeToLive, life);
    EXPECT_FLOAT_EQ(p.pos.x, 1 + 3 * nextDraw());
    EXPECT_FLOAT_EQ(p.pos.y, 2 + 4 * nextDraw());
    const float startR = std::clamp(0.5f + 0.1f * nextDraw(), 0.0f, 1.0f);
    // Colour channels are drawn in the order r, g, b, a. Green and blue are not compared, but
    // their draws must still be consumed to keep the sequence aligned.
    nextDraw();  // g
    nextDraw();  // b
    const float startA = std::clamp(0.5f + 0.4f * nextDraw(), 0.0f, 1.0f);
    const float endR = std::clamp(0.2f + 0.05f * nextDraw(), 0.0f, 1.0f);
    // The end colour's g, b and a are skipped the same way, which makes eleven draws up to here:
    // life, two for position and eight for colour.
    nextDraw();
    nextDraw();
    nextDraw();
    EXPECT_FLOAT_EQ(p.color.r, startR);
    EXPECT_FLOAT_EQ(p.color.a, startA);
    EXPECT_FLOAT_EQ(p.deltaColor.r, (endR - startR) / life);
    const float startSize = std::max(0.0f, 10 + 3 * nextDraw());
    EXPECT_FLOAT_EQ(p.size, startSize);
    // The marker for an end size equal to the start size suppresses the end size draw altogether,
    // so the spin values come one draw earlier in this case.
    if (constantSize) {
      EXPECT_EQ(p.deltaSize, 0.0f);
    } else {
      const float endSize = std::max(0.0f, 20 + 4 * nextDraw());
      EXPECT_FLOAT_EQ(p.deltaSize, (endSize - startSize) / life);
    }
    const float startSpin = 30 + 5 * nextDraw();
    const float endSpin = 60 + 6 * nextDraw();
    EXPECT_FLOAT_EQ(p.rotation, startSpin);
    EXPECT_FLOAT_EQ(p.deltaRotation, (endSpin - startSpin) / life);
    // The angle is drawn in degrees, before the speed. Both are kept in locals because x and y of
    // the direction share one draw of each.
    const float angle = (45 + 10 * nextDraw()) * 0.017453292f;
    const float speed = 100 + 20 * nextDraw();
    EXPECT_FLOAT_EQ(p.modeA.dir.x, std::cos(angle) * speed);
    EXPECT_FLOAT_EQ(p.modeA.dir.y, std::sin(angle) * speed);
    EXPECT_FLOAT_EQ(p.modeA.radialAccel, 7 + 1 * nextDraw());
    EXPECT_FLOAT_EQ(p.modeA.tangentialAccel, 8 + 2 * nextDraw());
    // 19 draws, or 18 with a constant size: the next value is the same.
    EXPECT_EQ(static_cast<unsigned int>(std::rand()), after) << constantSize;
  }
}

// A constant end radius still costs a draw, unlike a constant end size. The count is 18: life 1,
// position 2, colours 8, start size 1, spins 2, angle 1, start radius 1, end radius 1 and rotation
// 1. Skipping the end radius draw would leave 17 and shift the value compared here.
TEST_F(ParticleUpdate, RadiusModeDrawsTheEndRadiusEvenWhenConstant) {
  RecordingSystem* system = RecordingSystem::create(1);
  system->setEmitterMode(kCCParticleModeRadius);
  system->setLife(1);
  system->setEndSize(kCCParticleStartSizeEqualToEndSize);
  system->setStartRadius(50);
  system->setStartRadiusVar(5);
  system->setEndRadius(kCCParticleStartRadiusEqualToEndRadius);
  system->setEndRadiusVar(3);
  system->setRotatePerSecond(90);
  std::srand(99);
  system->addParticle();
  const unsigned int after = std::rand();
  std::srand(99);
  for (int i = 0; i < 18; ++i) std::rand();
  EXPECT_EQ(static_cast<unsigned int>(std::rand()), after);
  // The drawn end radius, with its variance of 3, is discarded: the radius must not change over
  // the particle's life.
  EXPECT_EQ(system->getParticles()[0].modeB.deltaRadius, 0.0f);
}

// Each emission costs 1 / rate seconds, and the remainder stays for the next update. At rate 10, a
// step of 0.25 pays for two particles and leaves 0.05; a further 0.06 makes 0.11, which pays for
// the third.
TEST_F(ParticleUpdate, TheAccumulatorEmitsWholeParticlesAndCarriesTheRest) {
  struct Case {
    float rate;
    std::vector<float> steps;
    unsigned int expected;
  };
  for (const Case& c : {Case{10, {0.25f}, 2},
                        {10, {0.25f, 0.06f}, 3},
                        {10, {0.05f, 0.05f}, 0},  // the accumulator must pass the interval, not reach it
                        {60, {1.0f / 60, 1.0f / 60, 1.0f / 60}, 2},
                        {1000, {0.5f}, 20}}) {  // stops at the pool size
    RecordingSystem* system = RecordingSystem::create(20);
    // A long life keeps deaths out of the count, which then equals the number emitted.
    system->setLife(100);
    system->setDuration(kCCParticleDurationInfinity);
    system->setEmissionRate(c.rate);
    for (float step : c.steps) system->update(step);
    EXPECT_EQ(system->getParticleCount(), c.expected) << c.rate << " " << c.steps.size();
  }
}

// Time spent with a full pool must not be owed later, or a burst would follow each death. The
// particle also ages in the update that emits it: 0.3 falls to 0.15, then to 0.05, and the third
// update takes it below zero.
TEST_F(ParticleUpdate, AFullSystemDoesNotSaveUpEmission) {
  RecordingSystem* system = RecordingSystem::create(1);
  system->setLife(0.3f);
  system->setDuration(kCCParticleDurationInfinity);
  system->setEmissionRate(10);
  system->update(0.15f);  // emits, 0.05 s left over
  EXPECT_EQ(system->getParticleCount(), 1u);
  system->update(0.1f);  // full: nothing owed
  system->update(0.1f);  // full; the particle dies
  EXPECT_EQ(system->getParticleCount(), 0u);
  system->update(0.04f);  // 0.09 s owed, not 0.29
  EXPECT_EQ(system->getParticleCount(), 0u);
  // The debt is now 0.05 + 0.04 + 0.02 = 0.11 s, just past the interval of 0.1, so one particle
  // appears.
  system->update(0.02f);
  EXPECT_EQ(system->getParticleCount(), 1u);
}

// The elapsed time passes 0.5 in the second step, at 0.6. The emitter stops and reports the
// duration itself, not the overshoot. The long life and large pool leave the stopped emitter as
// the sole reason for the steady count afterwards.
TEST_F(ParticleUpdate, DurationStopsTheEmitter) {
  RecordingSystem* system = RecordingSystem::create(100);
  system->setLife(10);
  system->setDuration(0.5f);
  system->setEmissionRate(10);
  system->update(0.3f);
  EXPECT_TRUE(system->isActive());
  system->update(0.3f);
  EXPECT_FALSE(system->isActive());
  EXPECT_FLOAT_EQ(system->getElapsed(), 0.5f);
  const unsigned int count = system->getParticleCount();
  system->update(0.3f);
  EXPECT_EQ(system->getParticleCount(), count);

  // Without a rate no time passes, so a finite duration never runs out.
  RecordingSystem* idle = RecordingSystem::create(10);
  idle->setDuration(0.1f);
  // The step is ten times the duration, yet the elapsed time stays at zero.
  idle->update(1);
  EXPECT_TRUE(idle->isActive());
  EXPECT_EQ(idle->getElapsed(), 0.0f);

  // Duration 0: the first update emits, then stops.
  RecordingSystem* once = RecordingSystem::create(10);
  once->setLife(10);
  once->setEmissionRate(100);
  // At 100 per second the interval is 0.01 s, so 0.055 s holds five whole intervals and half of
  // another. Emission comes before the duration check; the other order would leave no particles.
  once->update(0.055f);
  EXPECT_EQ(once->getParticleCount(), 5u);
  EXPECT_FALSE(once->isActive());
}

// Removal waits for both conditions: the emitter has stopped and the last particle has died. The
// first update emits three particles and passes the duration of 0.02, leaving each 0.165 s to
// live. The second leaves 0.065 s, so the system stays; the third kills them and detaches it.
TEST_F(ParticleUpdate, AFinishedSystemRemovesItselfWhenAsked) {
  CCNode* parent = CCNode::create();
  RecordingSystem* system = RecordingSystem::create(3);
  system->setLife(0.2f);
  system->setEmissionRate(100);
  system->setDuration(0.02f);
  system->setAutoRemoveOnFinish(true);
  parent->addChild(system);
  system->update(0.035f);
  EXPECT_FALSE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 3u);
  system->update(0.1f);
  EXPECT_EQ(system->getParent(), parent);
  system->update(0.2f);
  // The parent is asked rather than the system, because removal gives up the parent's hold on the
  // system.
  EXPECT_EQ(parent->getChildrenCount(), 0u);

  // Without the flag the empty system stays.
  RecordingSystem* kept = RecordingSystem::create(3);
  kept->setLife(0.1f);
  kept->setEmissionRate(100);
  kept->setDuration(0.02f);
  parent->addChild(kept);
  kept->update(0.035f);
  kept->update(0.5f);
  EXPECT_EQ(kept->getParticleCount(), 0u);
  EXPECT_EQ(kept->getParent(), parent);
}

// The expected path is computed beside the system, one step per frame. In the first frame the
// radial direction is (1, 0), so the acceleration is (5, 2) plus gravity, (5, -8). The velocity
// becomes about (0.167, 29.733) and the position about (10.006, 0.991).
TEST_F(ParticleUpdate, GravityModeIntegratesVelocityThenPosition) {
  RecordingSystem* system = RecordingSystem::create(1);
  // Grouped particles are drawn at their own coordinates, so the drawn position can be compared
  // directly with the simulated one.
  system->setPositionType(kCCPositionTypeGrouped);
  system->setLife(10);
  system->setEndSize(kCCParticleStartSizeEqualToEndSize);
  system->setSourcePosition(CCPoint(10, 0));
  system->setSpeed(30);
  system->setAngle(90);
  system->setGravity(CCPoint(0, -10));
  system->setRadialAccel(5);
  system->setTangentialAccel(2);
  system->addParticle();

  CCPoint pos(10, 0);
  CCPoint dir(std::cos(90 * 0.017453292f) * 30, std::sin(90 * 0.017453292f) * 30);
  const float dt = 1.0f / 30;
  for (int frame = 0; frame < 12; ++frame) {
    system->drawn.clear();
    system->update(dt);
    const float length = std::sqrt(pos.x * pos.x + pos.y * pos.y);
    const CCPoint radial(pos.x / length, pos.y / length);
    // The tangent is the radial direction turned a quarter circle, (-y, x). Both are taken from
    // the position before this frame's move.
    const CCPoint acceleration = CCPoint(radial.x * 5 - radial.y * 2, radial.y * 5 + radial.x * 2) + CCPoint(0, -10);
    // The new velocity moves the particle in the same frame. Swapping these two steps would put
    // each position one acceleration step behind.
    dir = dir + acceleration * dt;
    pos = pos + dir * dt;
    ASSERT_EQ(system->drawn.size(), 1u);
    EXPECT_NEAR(system->drawn[0].x, pos.x, 1e-3) << frame;
    EXPECT_NEAR(system->drawn[0].y, pos.y, 1e-3) << frame;
  }
}

// A zero vector has no direction, and dividing by its length would give NaN. Any push of 1000
// would show at once: over 0.1 s it moves the particle by 1000 * 0.1 * 0.1 = 10.
TEST_F(ParticleUpdate, AParticleAtTheOriginGetsNoRadialOrTangentialPush) {
  RecordingSystem* system = RecordingSystem::create(1);
  system->setPositionType(kCCPositionTypeGrouped);
  system->setLife(10);
  system->setRadialAccel(1000);
  system->setTangentialAccel(1000);
  system->addParticle();
  system->update(0.1f);
  ASSERT_EQ(system->drawn.size(), 1u);
  EXPECT_EQ(system->drawn[0].x, 0.0f);
  EXPECT_EQ(system->drawn[0].y, 0.0f);
}

// Each 0.1 s frame adds 9 degrees and takes (20 - 40) / 4 * 0.1 = -0.5 from the radius. The
// position is the negated cosine and sine times the radius, so the first frame lands near (-39.01,
// -6.18).
TEST_F(ParticleUpdate, RadiusModeCirclesTheEmitter) {
  RecordingSystem* system = RecordingSystem::create(1);
  system->setPositionType(kCCPositionTypeGrouped);
  system->setEmitterMode(kCCParticleModeRadius);
  system->setLife(4);
  system->setStartRadius(40);
  system->setEndRadius(20);
  system->setAngle(0);
  system->setRotatePerSecond(90);
  system->addParticle();
  float angle = 0;
  float radius = 40;
  for (int frame = 0; frame < 10; ++frame) {
    system->drawn.clear();
    system->update(0.1f);
    angle += 90 * 0.017453292f * 0.1f;
    radius += (20.0f - 40.0f) / 4 * 0.1f;
    ASSERT_EQ(system->drawn.size(), 1u);
    EXPECT_NEAR(system->drawn[0].x, -std::cos(angle) * radius, 1e-3) << frame;
    EXPECT_NEAR(system->drawn[0].y, -std::sin(angle) * radius, 1e-3) << frame;
  }
}

// A free particle stays put in the world, so both moves appear reversed in the node's space. A
// relative one follows the parent but not its own node, and a grouped one follows both.
TEST_F(ParticleUpdate, PositionTypesDecideWhetherParticlesFollowTheEmitter) {
  struct Case {
    int type;
    CCPoint expected;  // drawn position after the parent moved by (100, 0) and the node by (0, 10)
  };
  for (auto [type, expected] : {Case{kCCPositionTypeFree, CCPoint(-100, -10)},
                                {kCCPositionTypeRelative, CCPoint(0, -10)},
                                {kCCPositionTypeGrouped, CCPoint(0, 0)}}) {
    CCNode* parent = CCNode::create();
    RecordingSystem* system = RecordingSystem::create(1);
    parent->addChild(system);
    system->setPositionType(type);
    system->setLife(10);
    // The particle must exist before the nodes move, since the expected offsets are measured from
    // where it was emitted.
    system->addParticle();
    parent->setPosition(CCPoint(100, 0));
    system->setPosition(CCPoint(0, 10));
    // A zero step redraws without ageing or moving the particle, so what shows is the effect of
    // the node moves alone.
    system->update(0);
    ASSERT_EQ(system->drawn.size(), 1u);
    EXPECT_FLOAT_EQ(system->drawn[0].x, expected.x) << type;
    EXPECT_FLOAT_EQ(system->drawn[0].y, expected.y) << type;
  }
}

// Emission continues at one particle per 0.1 s, but the particles keep their full life and no quad
// is written. afterUpdate still runs once, so code hooked there must cope with an update that drew
// nothing.
TEST_F(ParticleUpdate, AnInvisibleSystemEmitsButNothingAges) {
  RecordingSystem* system = RecordingSystem::create(10);
  system->setLife(1);
  system->setEmissionRate(10);
  system->setDuration(kCCParticleDurationInfinity);
  system->setVisible(false);
  system->update(0.25f);
  EXPECT_EQ(system->getParticleCount(), 2u);
  EXPECT_FLOAT_EQ(system->getParticles()[0].timeToLive, 1);
  EXPECT_TRUE(system->drawn.empty());
  EXPECT_EQ(system->afterUpdates, 1);
}

// Reset leaves the five particles in the pool, to be removed by the next update. That step is
// short on purpose: at most 0.05 + 0.01 = 0.06 s is owed, too little to emit a new particle and
// hide the result.
TEST_F(ParticleUpdate, ResetKillsEveryLiveParticleAtTheNextUpdate) {
  RecordingSystem* system = RecordingSystem::create(10);
  system->setLife(10);
  system->setEmissionRate(10);
  system->setDuration(kCCParticleDurationInfinity);
  system->update(0.55f);
  ASSERT_EQ(system->getParticleCount(), 5u);
  system->stopSystem();
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  system->update(0.01f);
  EXPECT_EQ(system->getParticleCount(), 0u);
}

// The step of 0.26 s becomes 0, 0.26 or 0.52 s, which at one particle per 0.1 s gives 0, 2 or 5.
// The values stay clear of whole intervals, where rounding could decide the count.
TEST_F(ParticleUpdate, TimeScaleMultipliesEveryStep) {
  for (auto [scale, expected] : {std::pair{0.0f, 0u}, {1.0f, 2u}, {2.0f, 5u}}) {
    RecordingSystem* system = RecordingSystem::create(10);
    system->setLife(10);
    system->setEmissionRate(10);
    system->setDuration(kCCParticleDurationInfinity);
    system->setTimeScale(scale);
    system->update(0.26f);
    EXPECT_EQ(system->getParticleCount(), expected) << scale;
  }
}

// Slots 0 and 2 die in the same update, so the survivors must be packed into slots 0 and 1 and
// still be aged and drawn exactly once.
TEST_F(ParticleUpdate, DeathsKeepTheLiveParticlesAtTheFront) {
  RecordingSystem* system = RecordingSystem::create(4);
  system->setLife(1);
  system->setEndSize(kCCParticleStartSizeEqualToEndSize);
  for (int i = 0; i < 4; ++i) system->addParticle();
  // This is the system's own array, so the writes below change the lives it will count down.
  tCCParticle* pool = system->getParticles();
  pool[0].timeToLive = 0.05f;
  pool[1].timeToLive = 2;
  pool[2].timeToLive = 0.05f;
  pool[3].timeToLive = 3;
  system->update(0.1f);
  ASSERT_EQ(system->getParticleCount(), 2u);
  std::vector<float> left = {pool[0].timeToLive, pool[1].timeToLive};
  // The order of the survivors is not promised, only that they occupy the front, so they are
  // sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_FLOAT_EQ(left[0], 1.9f);
  EXPECT_FLOAT_EQ(left[1], 2.9f);
  EXPECT_EQ(system->drawn.size(), 2u);
}

}  // namespace
}  // namespace cocos2d::testing
