#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCDictionary;
class CCParticleBatchNode;
class PlistNumbers;
class CCTexture2D;

enum {
  kCCParticleDurationInfinity = -1,
  kCCParticleStartSizeEqualToEndSize = -1,
  kCCParticleStartRadiusEqualToEndRadius = -1,
  kParticleDurationInfinity = kCCParticleDurationInfinity,
  kParticleStartSizeEqualToEndSize = kCCParticleStartSizeEqualToEndSize,
};

enum {
  kCCParticleModeGravity = 0,
  kCCParticleModeRadius = 1,
};

typedef enum {
  // Particles stay where they were emitted when the emitter moves.
  kCCPositionTypeFree = 0,
  // Particles follow the emitter's parent but not the emitter.
  kCCPositionTypeRelative = 1,
  // Particles move with the emitter.
  kCCPositionTypeGrouped = 2,
} tCCPositionType;

// One pool slot. Both modes' fields exist in every record.
struct tCCParticle {
  CCPoint pos;
  CCPoint startPos;
  ccColor4F color;
  ccColor4F deltaColor;
  float size;
  float deltaSize;
  float rotation;
  float deltaRotation;
  float timeToLive;
  unsigned int atlasIndex;

  struct {
    CCPoint dir;
    float radialAccel;
    float tangentialAccel;
  } modeA;

  struct {
    float angle;
    float degreesPerSecond;  // radians per second despite the name
    float radius;
    float deltaRadius;
  } modeB;
};

// A node that owns a fixed pool of particles and the emitter parameters new
// particles are drawn from. The live particles are always the first
// particleCount records of the pool. It draws nothing itself: the quad
// subclass writes and draws the particles.
class CCParticleSystem : public CCNode, public CCTextureProtocol {
 public:
  // Pools larger than this are refused with a log line: counts come from
  // files and scripts, and a bad one must not become a giant allocation.
  static constexpr unsigned int kMaxParticles = 1u << 18;

  CCParticleSystem();
  ~CCParticleSystem() override;

  // 150 particles.
  bool init() override;
  virtual bool initWithTotalParticles(unsigned int numberOfParticles);
  // A property list; the directory of the name prefixes its texture file name.
  bool initWithFile(const char* plistFile);
  bool initWithDictionary(CCDictionary* dictionary);
  // dirname is empty or ends with a slash.
  bool initWithDictionary(CCDictionary* dictionary, const char* dirname);

  // False when the pool is full.
  bool addParticle();
  bool isFull();
  // No more emission; live particles run to the end of their lives.
  void stopSystem();
  // Emits again from elapsed 0; every live particle dies at the next update.
  void resetSystem();

  void update(float dt) override;
  virtual void updateWithNoTime();
  // The renderer's hooks: one per drawn particle, then one per update.
  virtual void updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition);
  virtual void afterUpdate();

  // Keeps the order of a batch node's atlas runs in step with the z order.
  void setZOrder(int zOrder) override;

  virtual CCParticleBatchNode* getBatchNode();
  virtual void setBatchNode(CCParticleBatchNode* batchNode);
  virtual unsigned int getAtlasIndex() { return m_uAtlasIndex; }
  virtual void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
  virtual unsigned int getParticleCount() { return m_uParticleCount; }
  virtual float getDuration() { return m_fDuration; }
  virtual void setDuration(float duration) { m_fDuration = duration; }
  virtual const CCPoint& getSourcePosition() { return m_tSourcePosition; }
  virtual void setSourcePosition(const CCPoint& position) { m_tSourcePosition = position; }
  virtual const CCPoint& getPosVar() { return m_tPosVar; }
  virtual void setPosVar(const CCPoint& posVar) { m_tPosVar = posVar; }
  virtual float getLife() { return m_fLife; }
  virtual void setLife(float life) { m_fLife = life; }
  virtual float getLifeVar() { return m_fLifeVar; }
  virtual void setLifeVar(float lifeVar) { m_fLifeVar = lifeVar; }
  virtual float getAngle() { return m_fAngle; }
  virtual void setAngle(float angle) { m_fAngle = angle; }
  virtual float getAngleVar() { return m_fAngleVar; }
  virtual void setAngleVar(float angleVar) { m_fAngleVar = angleVar; }

  // Gravity mode.
  virtual const CCPoint& getGravity() { return modeA.gravity; }
  virtual void setGravity(const CCPoint& gravity) { modeA.gravity = gravity; }
  virtual float getSpeed() { return modeA.speed; }
  virtual void setSpeed(float speed) { modeA.speed = speed; }
  virtual float getSpeedVar() { return modeA.speedVar; }
  virtual void setSpeedVar(float speedVar) { modeA.speedVar = speedVar; }
  virtual float getTangentialAccel() { return modeA.tangentialAccel; }
  virtual void setTangentialAccel(float accel) { modeA.tangentialAccel = accel; }
  virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
  virtual void setTangentialAccelVar(float accelVar) { modeA.tangentialAccelVar = accelVar; }
  virtual float getRadialAccel() { return modeA.radialAccel; }
  virtual void setRadialAccel(float accel) { modeA.radialAccel = accel; }
  virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
  virtual void setRadialAccelVar(float accelVar) { modeA.radialAccelVar = accelVar; }
  virtual bool getRotationIsDir() { return modeA.rotationIsDir; }
  virtual void setRotationIsDir(bool value) { modeA.rotationIsDir = value; }

  // Radius mode.
  virtual float getStartRadius() { return modeB.startRadius; }
  virtual void setStartRadius(float radius) { modeB.startRadius = radius; }
  virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
  virtual void setStartRadiusVar(float radiusVar) { modeB.startRadiusVar = radiusVar; }
  virtual float getEndRadius() { return modeB.endRadius; }
  virtual void setEndRadius(float radius) { modeB.endRadius = radius; }
  virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
  virtual void setEndRadiusVar(float radiusVar) { modeB.endRadiusVar = radiusVar; }
  virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
  virtual void setRotatePerSecond(float degrees) { modeB.rotatePerSecond = degrees; }
  virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
  virtual void setRotatePerSecondVar(float degrees) { modeB.rotatePerSecondVar = degrees; }

  virtual bool isActive() { return m_bIsActive; }
  virtual bool isBlendAdditive();
  virtual void setBlendAdditive(bool additive);

  virtual float getStartSize() { return m_fStartSize; }
  virtual void setStartSize(float size) { m_fStartSize = size; }
  virtual float getStartSizeVar() { return m_fStartSizeVar; }
  virtual void setStartSizeVar(float sizeVar) { m_fStartSizeVar = sizeVar; }
  virtual float getEndSize() { return m_fEndSize; }
  virtual void setEndSize(float size) { m_fEndSize = size; }
  virtual float getEndSizeVar() { return m_fEndSizeVar; }
  virtual void setEndSizeVar(float sizeVar) { m_fEndSizeVar = sizeVar; }
  virtual const ccColor4F& getStartColor() { return m_tStartColor; }
  virtual void setStartColor(const ccColor4F& color) { m_tStartColor = color; }
  virtual const ccColor4F& getStartColorVar() { return m_tStartColorVar; }
  virtual void setStartColorVar(const ccColor4F& color) { m_tStartColorVar = color; }
  virtual const ccColor4F& getEndColor() { return m_tEndColor; }
  virtual void setEndColor(const ccColor4F& color) { m_tEndColor = color; }
  virtual const ccColor4F& getEndColorVar() { return m_tEndColorVar; }
  virtual void setEndColorVar(const ccColor4F& color) { m_tEndColorVar = color; }
  virtual float getStartSpin() { return m_fStartSpin; }
  virtual void setStartSpin(float spin) { m_fStartSpin = spin; }
  virtual float getStartSpinVar() { return m_fStartSpinVar; }
  virtual void setStartSpinVar(float spinVar) { m_fStartSpinVar = spinVar; }
  virtual float getEndSpin() { return m_fEndSpin; }
  virtual void setEndSpin(float spin) { m_fEndSpin = spin; }
  virtual float getEndSpinVar() { return m_fEndSpinVar; }
  virtual void setEndSpinVar(float spinVar) { m_fEndSpinVar = spinVar; }
  virtual float getEmissionRate() { return m_fEmissionRate; }
  virtual void setEmissionRate(float rate) { m_fEmissionRate = rate; }
  virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
  // Here only records the count; the quad system reallocates.
  virtual void setTotalParticles(unsigned int totalParticles);

  CCTexture2D* getTexture() override { return m_pTexture; }
  void setTexture(CCTexture2D* texture) override;
  ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
  void setBlendFunc(ccBlendFunc blendFunc) override;

  void setOpacityModifyRGB(bool value) override { m_bOpacityModifyRGB = value; }
  virtual bool getOpacityModifyRGB() { return m_bOpacityModifyRGB; }
  virtual float getTimeScale() { return m_fTimeScale; }
  virtual void setTimeScale(float scale) { m_fTimeScale = scale; }
  virtual int getPositionType() { return m_ePositionType; }
  virtual void setPositionType(int type) { m_ePositionType = type; }
  virtual bool isAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
  virtual void setAutoRemoveOnFinish(bool value) { m_bIsAutoRemoveOnFinish = value; }
  virtual int getEmitterMode() { return m_nEmitterMode; }
  virtual void setEmitterMode(int mode) { m_nEmitterMode = mode; }

  // Derives opacityModifyRGB and the default blend from the texture.
  virtual void refreshBlendFunc();

  // The pool, for the renderer and the batch node.
  tCCParticle* getParticles() { return m_pParticles; }
  const std::string& getPlistFile() const { return m_sPlistFile; }
  float getElapsed() const { return m_fElapsed; }

 protected:
  // The start values of one particle: 18 draws of the random source, 19 when
  // endSize is not -1.
  virtual void initParticle(tCCParticle* particle);
  // Numbers the records' atlas indexes 0, 1, 2 ... over totalParticles.
  void numberAtlasIndexes();
  // The texture of a property list: its file, else its embedded image.
  bool loadTextureFromDictionary(CCDictionary* dictionary, const char* dirname);
  // One log line per cause that keeps a loaded list from drawing, once per file.
  void reportDrawingNothing(const char* plistFile, CCDictionary* dictionary, const PlistNumbers& numbers);
  // One log line, once per file, for the values read that are not numbers.
  void reportNotNumbers(const char* plistFile, const PlistNumbers& numbers);
  // One log line, once per file, for a list without "blendFuncSource".
  void reportNoBlendSource(const char* plistFile, CCDictionary* dictionary, const PlistNumbers& numbers);
  void reportMisspeltKeys(const char* plistFile, CCDictionary* dictionary, const PlistNumbers& numbers);

 private:
  bool initWithNumbers(CCDictionary* dictionary, PlistNumbers& numbers, const char* dirname);

 protected:
  std::string m_sPlistFile;
  float m_fElapsed = 0.0f;

  struct {
    CCPoint gravity;
    float speed = 0.0f;
    float speedVar = 0.0f;
    float tangentialAccel = 0.0f;
    float tangentialAccelVar = 0.0f;
    float radialAccel = 0.0f;
    float radialAccelVar = 0.0f;
    bool rotationIsDir = false;
  } modeA;

  struct {
    float startRadius = 0.0f;
    float startRadiusVar = 0.0f;
    float endRadius = 0.0f;
    float endRadiusVar = 0.0f;
    float rotatePerSecond = 0.0f;
    float rotatePerSecondVar = 0.0f;
  } modeB;

  tCCParticle* m_pParticles = nullptr;
  float m_fEmitCounter = 0.0f;
  unsigned int m_uParticleIdx = 0;
  CCParticleBatchNode* m_pBatchNode = nullptr;  // not retained
  unsigned int m_uAtlasIndex = 0;
  unsigned int m_uAllocatedParticles = 0;
  bool m_bIsActive = true;
  unsigned int m_uParticleCount = 0;
  float m_fDuration = 0.0f;
  CCPoint m_tSourcePosition;
  CCPoint m_tPosVar;
  float m_fLife = 0.0f;
  float m_fLifeVar = 0.0f;
  float m_fAngle = 0.0f;
  float m_fAngleVar = 0.0f;
  float m_fStartSize = 0.0f;
  float m_fStartSizeVar = 0.0f;
  float m_fEndSize = 0.0f;
  float m_fEndSizeVar = 0.0f;
  // Not set by the file format's defaults: opaque white until configured.
  ccColor4F m_tStartColor = {1, 1, 1, 1};
  ccColor4F m_tStartColorVar = {0, 0, 0, 0};
  ccColor4F m_tEndColor = {1, 1, 1, 1};
  ccColor4F m_tEndColorVar = {0, 0, 0, 0};
  float m_fStartSpin = 0.0f;
  float m_fStartSpinVar = 0.0f;
  float m_fEndSpin = 0.0f;
  float m_fEndSpinVar = 0.0f;
  float m_fEmissionRate = 0.0f;
  unsigned int m_uTotalParticles = 0;
  CCTexture2D* m_pTexture = nullptr;
  ccBlendFunc m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  float m_fTimeScale = 1.0f;
  int m_ePositionType = kCCPositionTypeFree;
  bool m_bIsAutoRemoveOnFinish = false;
  int m_nEmitterMode = kCCParticleModeGravity;
};

}  // namespace cocos2d
