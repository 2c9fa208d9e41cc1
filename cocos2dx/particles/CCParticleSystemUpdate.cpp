// Emission, the per-frame step and the death of particles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/CCParticleSystem.h"

namespace cocos2d {

namespace {

// Advances a particle system by one time step: update emits what the elapsed time allows, then,
// while the system is visible, ages and moves the live particles and passes them to
// updateQuadWithParticle. Live particles fill the first m_uParticleCount entries of m_pParticles;
// addParticle appends behind them and a death moves the last one into the gap, so their order is
// not kept. initParticle draws the start values and per-second rates that update later multiplies
// by the step. stopSystem only ends emission and lets live particles run out, while resetSystem
// zeroes their remaining life so that the next visible update removes them.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// A fresh value in [-1, 1] from the standard generator, so that a seeded rand
// replays a system exactly.
float randomMinus1To1() { return 2.0f * (static_cast<float>(std::rand()) * (1.0f / 2147483648.0f)) - 1.0f; }

// Clamped after the variance is added: base 0.9 with variance 0.2 and a draw of 1 gives 1.1,
// stored as 1.
float randomChannel(float base, float variance) { return std::clamp(base + variance * randomMinus1To1(), 0.0f, 1.0f); }

}  // namespace

bool CCParticleSystem::addParticle() {
  if (isFull()) return false;
  // initParticle leaves atlasIndex alone, so the new particle takes the quad index already stored
  // in this entry.
  initParticle(&m_pParticles[m_uParticleCount]);
  ++m_uParticleCount;
  return true;
}

bool CCParticleSystem::isFull() { return m_uParticleCount >= m_uTotalParticles; }

void CCParticleSystem::initParticle(tCCParticle* particle) {
  particle->timeToLive = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());

  particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
  particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

  ccColor4F start;
  start.r = randomChannel(m_tStartColor.r, m_tStartColorVar.r);
  start.g = randomChannel(m_tStartColor.g, m_tStartColorVar.g);
  start.b = randomChannel(m_tStartColor.b, m_tStartColorVar.b);
  start.a = randomChannel(m_tStartColor.a, m_tStartColorVar.a);
  ccColor4F end;
  end.r = randomChannel(m_tEndColor.r, m_tEndColorVar.r);
  end.g = randomChannel(m_tEndColor.g, m_tEndColorVar.g);
  end.b = randomChannel(m_tEndColor.b, m_tEndColorVar.b);
  end.a = randomChannel(m_tEndColor.a, m_tEndColorVar.a);

  // A life of 0 makes the divisions below infinite or NaN, but update removes such a particle
  // before it reads any of these rates.
  const float life = particle->timeToLive;
  particle->color = start;
  particle->deltaColor.r = (end.r - start.r) / life;
  particle->deltaColor.g = (end.g - start.g) / life;
  particle->deltaColor.b = (end.b - start.b) / life;
  particle->deltaColor.a = (end.a - start.a) / life;

  const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
  particle->size = startSize;
  // The sentinel is compared before any variance is applied, and this branch draws no random
  // number, so it shifts the sequence for all later draws.
  if (m_fEndSize == kCCParticleStartSizeEqualToEndSize) {
    particle->deltaSize = 0.0f;
  } else {
    const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
    particle->deltaSize = (endSize - startSize) / life;
  }

  const float startSpin = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
  const float endSpin = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
  particle->rotation = startSpin;
  particle->deltaRotation = (endSpin - startSpin) / life;

  // Remembers where the emitter stood at birth; update subtracts the emitter's movement since
  // then. Other position types never read startPos here.
  if (m_ePositionType == kCCPositionTypeFree) {
    particle->startPos = convertToWorldSpace(CCPointZero);
  } else if (m_ePositionType == kCCPositionTypeRelative) {
    particle->startPos = m_obPosition;
  }

  const float angle = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kRadiansPerDegree;

  if (m_nEmitterMode == kCCParticleModeGravity) {
    const float speed = modeA.speed + modeA.speedVar * randomMinus1To1();
    particle->modeA.dir = CCPoint(std::cos(angle) * speed, std::sin(angle) * speed);
    particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
    particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
    // Set once from the launch direction, replacing the start spin; (0, 1) gives -90 degrees.
    // deltaRotation still applies afterwards.
    if (modeA.rotationIsDir)
      particle->rotation = -std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * kDegreesPerRadian;
  } else {
    const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
    const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
    particle->modeB.radius = startRadius;
    // The end radius is drawn even when the sentinel makes it unused, so the random sequence has
    // the same length either way.
    particle->modeB.deltaRadius =
        modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius ? 0.0f : (endRadius - startRadius) / life;
    particle->modeB.angle = angle;
    // Holds radians per second despite its name, to match modeB.angle, which is also in radians.
    particle->modeB.degreesPerSecond =
        (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kRadiansPerDegree;
  }
}

void CCParticleSystem::stopSystem() {
  m_bIsActive = false;
  m_fElapsed = m_fDuration;
  m_fEmitCounter = 0.0f;
}

void CCParticleSystem::resetSystem() {
  m_bIsActive = true;
  m_fElapsed = 0.0f;
  // Entries stay counted until update reaches them, so that each death also gives its quad back to
  // the batch node.
  for (m_uParticleIdx = 0; m_uParticleIdx < m_uParticleCount; ++m_uParticleIdx)
    m_pParticles[m_uParticleIdx].timeToLive = 0.0f;
}

// Rebuilds the quads of a visible system without ageing anything; particles whose life is already
// 0 are still removed.
void CCParticleSystem::updateWithNoTime() { update(0.0f); }

void CCParticleSystem::update(float dt) {
  const float step = m_fTimeScale * dt;

  if (m_bIsActive && m_fEmissionRate != 0.0f) {
    // Seconds between two particles. At 10 per second this is 0.1, so a counter of 0.25 emits two
    // and carries about 0.05 into the next frame.
    const float rate = 1.0f / m_fEmissionRate;
    // Time is not added while the system is full; otherwise the backlog would come out as a burst
    // once particles die.
    if (m_uParticleCount < m_uTotalParticles) {
      m_fEmitCounter += step;
      while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
        addParticle();
        m_fEmitCounter -= rate;
      }
    }
    m_fElapsed += step;
    if (m_fDuration != kCCParticleDurationInfinity && m_fDuration < m_fElapsed) stopSystem();
  }

  m_uParticleIdx = 0;

  CCPoint currentPosition = CCPointZero;
  if (m_ePositionType == kCCPositionTypeFree) {
    currentPosition = convertToWorldSpace(CCPointZero);
  } else if (m_ePositionType == kCCPositionTypeRelative) {
    currentPosition = m_obPosition;
  }

  // A hidden system keeps emitting and counting its duration, but its particles neither age nor
  // move.
  if (m_bVisible) {
    while (m_uParticleIdx < m_uParticleCount) {
      tCCParticle* p = &m_pParticles[m_uParticleIdx];
      p->timeToLive -= step;

      if (p->timeToLive > 0.0f) {
        if (m_nEmitterMode == kCCParticleModeGravity) {
          CCPoint radial = CCPointZero;
          // A particle exactly at the origin has no outward direction, so its radial and
          // tangential accelerations stay zero.
          if (p->pos.x != 0.0f || p->pos.y != 0.0f) radial = ccpNormalize(p->pos);
          // The outward direction turned by 90 degrees: (1, 0) becomes (0, 1). It must be taken
          // before radial is scaled on the next line.
          CCPoint tangential = CCPoint(-radial.y, radial.x) * p->modeA.tangentialAccel;
          radial = radial * p->modeA.radialAccel;
          const CCPoint acceleration = radial + tangential + modeA.gravity;
          p->modeA.dir = p->modeA.dir + acceleration * step;
          p->pos = p->pos + p->modeA.dir * step;
        } else {
          p->modeB.angle += p->modeB.degreesPerSecond * step;
          p->modeB.radius += p->modeB.deltaRadius * step;
          // Replaces the position on each step, including the one drawn in initParticle; at angle
          // 0 the particle lies at (-radius, 0).
          p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
          p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
        }

        p->color.r += p->deltaColor.r * step;
        p->color.g += p->deltaColor.g * step;
        p->color.b += p->deltaColor.b * step;
        p->color.a += p->deltaColor.a * step;
        p->size = std::max(0.0f, p->size + p->deltaSize * step);
        p->rotation += p->deltaRotation * step;

        CCPoint drawn = p->pos;
        // Cancels the emitter's own movement: with pos (3, 0), startPos (100, 0) and the emitter
        // now at (110, 0), the particle is drawn at (-7, 0).
        if (m_ePositionType == kCCPositionTypeFree || m_ePositionType == kCCPositionTypeRelative)
          drawn = p->pos - (currentPosition - p->startPos);
        // The batch node applies no per-system transform.
        if (m_pBatchNode != nullptr) drawn = drawn + m_obPosition;

        updateQuadWithParticle(p, drawn);
        ++m_uParticleIdx;
      } else {
        // Saved first, because the copy below overwrites this entry, including its atlasIndex.
        const unsigned int freedIndex = p->atlasIndex;
        const unsigned int last = m_uParticleCount - 1;
        // The index does not advance after a death, so the particle moved here is still updated in
        // this frame. With 3 particles and a death at 0, entry 2 moves to 0 and is handled next.
        if (m_uParticleIdx != last) m_pParticles[m_uParticleIdx] = m_pParticles[last];
        if (m_pBatchNode != nullptr) {
          m_pBatchNode->disableParticle(m_uAtlasIndex + freedIndex);
          // The freed quad goes to the next particle emitted.
          m_pParticles[last].atlasIndex = freedIndex;
        }
        --m_uParticleCount;
        if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
          unscheduleUpdate();
          // The removal may destroy this system: nothing of it is touched after.
          if (m_pParent != nullptr) m_pParent->removeChild(this, true);
          return;
        }
      }
    }
  }

  if (m_pBatchNode == nullptr) afterUpdate();
}

}  // namespace cocos2d
