/*
 * Defines ready-made particle effects as constant tables and applies them to quad particle
 * systems. Each effect's initWithTotalParticles first runs the base initialiser and then, if that
 * succeeded, passes its table to applyPreset, which sets motion, placement, timing, colours,
 * texture and blending. The order matters, because the emission rate is worked out from the
 * particle total that the base stores. The effects share one texture, decoded from embedded PNG
 * data and kept in the texture cache under a fixed key.
 */
#include "cocos2dx/particles/CCParticleExamples.h"

#include "cocos2dx/particles/ParticleEnvironment.h"
#include "cocos2dx/particles/ccFirePngData.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

const char kFireTextureKey[] = "__firePngData";

// A place on the window: fraction of its width and height plus points.
struct Placement {
  float widthShare, x, heightShare, y;
  // On a 480 by 320 window, the snow's {0.5, 0, 1, 10} gives (240, 330), ten points above the top
  // edge. The same formula serves for variances, where {0.5, 0, 0, 0} spreads half the width to
  // either side.
  CCPoint at(const CCSize& window) const {
    return CCPoint(widthShare * window.width + x, heightShare * window.height + y);
  }
};

// One effect's whole definition. Zeros are the values a new system has.
struct Motion {
  // A value and its Var form a range: each particle takes the value plus or minus a random part of
  // the variance. Angles are in degrees, with 90 pointing up and -90 down.
  CCPoint gravity;
  float speed, speedVar;
  float radialAccel, radialAccelVar;
  float tangentialAccel, tangentialAccelVar;
  float angle, angleVar;
};
struct Timing {
  float duration;
  float life, lifeVar;
  float startSize, startSizeVar;
  float fixedRate;  // 0: totalParticles over the life (over the duration when it is finite)
  bool additive;
};
struct Colours {
  ccColor4F start, startVar, end, endVar;
};
// The tables below fill these members by position. Since nearly everything is a float, changing
// the member order would shift values without a compile error.
struct Preset {
  Motion motion;
  Placement position;
  Placement positionVar;
  Timing timing;
  Colours colours;
};

constexpr Placement kCentre = {0.5f, 0, 0.5f, 0};
constexpr Placement kNowhere = {0, 0, 0, 0};
constexpr float kForever = kCCParticleDurationInfinity;

// clang-format off
const Preset kFire = {
    {{0, 0}, 60, 20, 0, 0, 0, 0, 90, 10}, {0.5f, 0, 0, 60}, {0, 40, 0, 20},
    {kForever, 3, 0.25f, 54, 10, 0, true},
    {{0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
// Gravity of -90 against an upward speed of 180 turns a particle around after about two seconds of
// its 3.5. A start colour of 0.5 with a variance of 0.5 spans the full range of each channel.
const Preset kFireworks = {
    {{0, -90}, 180, 50, 0, 0, 0, 0, 90, 20}, kCentre, kNowhere,
    {kForever, 3.5f, 1, 8, 2, 0, false},
    {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f}}};
const Preset kSun = {
    {{0, 0}, 20, 5, 0, 0, 0, 0, 90, 360}, kCentre, kNowhere,
    {kForever, 1, 0.5f, 30, 10, 0, true},
    {{0.76f, 0.25f, 0.12f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
// Negative radial acceleration pulls particles back to the centre while the tangential part pushes
// them sideways, so they swirl.
const Preset kGalaxy = {
    {{0, 0}, 60, 10, -80, 0, 80, 0, 90, 360}, kCentre, kNowhere,
    {kForever, 4, 1, 37, 10, 0, true},
    {{0.12f, 0.25f, 0.76f, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
const Preset kFlower = {
    {{0, 0}, 80, 10, -60, 0, 15, 0, 90, 360}, kCentre, kNowhere,
    {kForever, 4, 1, 30, 10, 0, true},
    {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
const Preset kMeteor = {
    {{-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360}, kCentre, kNowhere,
    {kForever, 2, 1, 60, 10, 0, true},
    {{0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
// Speed, angle and life have no variance, so particles follow one another along the same curve.
const Preset kSpiral = {
    {{0, 0}, 150, 0, -380, 0, 45, 0, 90, 0}, kCentre, kNowhere,
    {kForever, 12, 0, 20, 0, 0, false},
    {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}}};
// The finite duration makes this a burst: the whole particle total is released within 0.1 seconds.
const Preset kExplosion = {
    {{0, 0}, 70, 40, 0, 0, 0, 0, 90, 360}, kCentre, kNowhere,
    {0.1f, 5, 2, 15, 10, 0, false},
    {{0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}}};
const Preset kSmoke = {
    {{0, 0}, 25, 10, 0, 0, 0, 0, 90, 5}, {0.5f, 0, 0, 0}, {0, 20, 0, 0},
    {kForever, 4, 1, 60, 10, 0, false},
    {{0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
// At 10 flakes a second living about 45 seconds, some 450 are alive once the effect has settled,
// if the total allows that many.
const Preset kSnow = {
    {{0, -1}, 5, 1, 0, 1, 0, 1, -90, 5}, {0.5f, 0, 1, 10}, {0.5f, 0, 0, 0},
    {kForever, 45, 15, 10, 5, 10, false},
    {{1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}}};
const Preset kRain = {
    {{10, -10}, 130, 30, 0, 1, 0, 1, -90, 5}, {0.5f, 0, 1, 0}, {0.5f, 0, 0, 0},
    {kForever, 4.5f, 0, 4, 2, 20, false},
    {{0.7f, 0.8f, 1, 1}, {0, 0, 0, 0}, {0.7f, 0.8f, 1, 0.5f}, {0, 0, 0, 0}}};
// clang-format on

bool applyPreset(CCParticleSystemQuad* system, const Preset& preset, bool additiveFirst = false) {
  if (additiveFirst) system->setBlendAdditive(true);
  system->setDuration(preset.timing.duration);
  // The mode is chosen before gravity, speed and the accelerations, which are the values of
  // gravity mode.
  system->setEmitterMode(kCCParticleModeGravity);
  system->setGravity(preset.motion.gravity);
  system->setSpeed(preset.motion.speed);
  system->setSpeedVar(preset.motion.speedVar);
  system->setRadialAccel(preset.motion.radialAccel);
  system->setRadialAccelVar(preset.motion.radialAccelVar);
  system->setTangentialAccel(preset.motion.tangentialAccel);
  system->setTangentialAccelVar(preset.motion.tangentialAccelVar);
  system->setAngle(preset.motion.angle);
  system->setAngleVar(preset.motion.angleVar);

  const CCSize window = particleWinSize();
  system->setPosition(preset.position.at(window));
  system->setPosVar(preset.positionVar.at(window));

  system->setLife(preset.timing.life);
  system->setLifeVar(preset.timing.lifeVar);
  system->setStartSize(preset.timing.startSize);
  system->setStartSizeVar(preset.timing.startSizeVar);
  // This marker makes each particle keep its start size for its whole life.
  system->setEndSize(kCCParticleStartSizeEqualToEndSize);

  const float total = static_cast<float>(system->getTotalParticles());
  if (preset.timing.fixedRate != 0.0f) {
    system->setEmissionRate(preset.timing.fixedRate);
  } else if (preset.timing.duration != kForever) {
    // Spreads the total over the emission time: 500 particles in 0.1 seconds need 5000 a second.
    system->setEmissionRate(total / preset.timing.duration);
  } else {
    // Emits as fast as particles die, which keeps the pool about full: 300 particles living 3
    // seconds need 100 a second.
    system->setEmissionRate(total / preset.timing.life);
  }

  system->setStartColor(preset.colours.start);
  system->setStartColorVar(preset.colours.startVar);
  system->setEndColor(preset.colours.end);
  system->setEndColorVar(preset.colours.endVar);

  // Without a texture the system keeps what it had, and the preset still counts as applied.
  if (CCTexture2D* texture = sharedFireTexture()) system->setTexture(texture);
  // With additiveFirst the blend was set at the top, and the table's additive flag is not read.
  if (!additiveFirst) system->setBlendAdditive(preset.timing.additive);
  return true;
}

}  // namespace

CCTexture2D* sharedFireTexture() {
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  // The image is decoded only when the cache has no entry, so a cleared cache leads to a fresh
  // decode on the next call. A failed decode returns null and is tried again next time.
  if (CCTexture2D* cached = cache->textureForKey(kFireTextureKey)) return cached;
  CCImage* image = new CCImage();
  CCTexture2D* texture = nullptr;
  if (image->initWithImageData(const_cast<unsigned char*>(kFirePngData), static_cast<int>(kFirePngDataLength),
                               CCImage::kFmtPng, 0, 0, 8))
    texture = cache->addUIImage(image, kFireTextureKey);
  // The image served only to make the texture, so its one reference is dropped whether or not
  // decoding worked.
  image->release();
  return texture;
}

bool CCParticleFire::initWithTotalParticles(unsigned int numberOfParticles) {
  // The short circuit keeps the preset off a system whose base initialiser failed, and the caller
  // gets false.
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kFire);
}

bool CCParticleFireworks::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kFireworks);
}

bool CCParticleSun::initWithTotalParticles(unsigned int numberOfParticles) {
  // The additive blend comes before the texture, which then leaves the
  // colours unpremultiplied.
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kSun, true);
}

bool CCParticleGalaxy::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kGalaxy);
}

bool CCParticleFlower::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kFlower);
}

bool CCParticleMeteor::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kMeteor);
}

bool CCParticleSpiral::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kSpiral);
}

// A larger count makes a denser burst, not a longer one, because the rate rises with it while the
// duration stays the same.
bool CCParticleExplosion::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kExplosion);
}

bool CCParticleSmoke::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kSmoke);
}

bool CCParticleSnow::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kSnow);
}

// The fixed rate of 20 a second does not depend on numberOfParticles. With a life of 4.5 seconds
// about 90 drops are alive at once, so a larger count adds no density.
bool CCParticleRain::initWithTotalParticles(unsigned int numberOfParticles) {
  return CCParticleSystemQuad::initWithTotalParticles(numberOfParticles) && applyPreset(this, kRain);
}

}  // namespace cocos2d
