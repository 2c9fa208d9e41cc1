#pragma once

#include "cocos2dx/particles/CCParticleSystemQuad.h"

namespace cocos2d {

class CCTexture2D;

// The soft white dot of the preset effects, decoded once and kept by the
// texture cache under "__firePngData"; null when it cannot be decoded.
CCTexture2D* sharedFireTexture();

// A ready-made effect: create() makes it with its default count. The emitter
// is placed from the window size at the moment it is made.
template <class Effect, unsigned int DefaultCount>
class CCParticlePreset : public CCParticleSystemQuad {
 public:
  static constexpr unsigned int kDefaultTotalParticles = DefaultCount;

  // Autoreleased, or null.
  static Effect* create() { return createWithTotalParticles(DefaultCount); }
  static Effect* createWithTotalParticles(unsigned int numberOfParticles) {
    auto* effect = new Effect();
    if (!effect->initWithTotalParticles(numberOfParticles)) {
      effect->release();
      return nullptr;
    }
    effect->autorelease();
    return effect;
  }

  bool init() override { return this->initWithTotalParticles(DefaultCount); }
};

class CCParticleFire : public CCParticlePreset<CCParticleFire, 250> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleFireworks : public CCParticlePreset<CCParticleFireworks, 1500> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleSun : public CCParticlePreset<CCParticleSun, 350> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleGalaxy : public CCParticlePreset<CCParticleGalaxy, 200> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleFlower : public CCParticlePreset<CCParticleFlower, 250> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleMeteor : public CCParticlePreset<CCParticleMeteor, 150> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleSpiral : public CCParticlePreset<CCParticleSpiral, 500> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleExplosion : public CCParticlePreset<CCParticleExplosion, 700> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleSmoke : public CCParticlePreset<CCParticleSmoke, 200> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleSnow : public CCParticlePreset<CCParticleSnow, 700> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

class CCParticleRain : public CCParticlePreset<CCParticleRain, 1000> {
 public:
  bool initWithTotalParticles(unsigned int numberOfParticles) override;
};

}  // namespace cocos2d
