/*
 * Builds particle system nodes for the scene reader and turns the properties read for them into
 * setter calls. Each apply method receives one property by name and value; a name it knows goes to
 * the matching setter, and any other name is handed with unchanged arguments to the CCNodeLoader
 * method it overrides. Float properties that carry a variance are resolved through a table of
 * member function pointers, the rest through direct name tests. The loader keeps no state of its
 * own: everything lands on the node passed in, which is cast without a check and so must be one
 * that createNode made.
 */
#include "extensions/builder_reader/CCParticleSystemQuadLoader.h"

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::extension {

namespace {

using FloatSetter = void (CCParticleSystem::*)(float);

// One row ties a property name to the two setters that take its base value and its variance.
struct FloatVarProperty {
  const char* name;
  FloatSetter value;
  FloatSetter variance;
};

// Searched from the top by applyFloatVar. Supporting another float pair takes one more row here,
// provided both setters are CCParticleSystem members taking a single float.
const FloatVarProperty kFloatVarProperties[] = {
    {"life", &CCParticleSystem::setLife, &CCParticleSystem::setLifeVar},
    {"startSize", &CCParticleSystem::setStartSize, &CCParticleSystem::setStartSizeVar},
    {"endSize", &CCParticleSystem::setEndSize, &CCParticleSystem::setEndSizeVar},
    {"startSpin", &CCParticleSystem::setStartSpin, &CCParticleSystem::setStartSpinVar},
    {"endSpin", &CCParticleSystem::setEndSpin, &CCParticleSystem::setEndSpinVar},
    {"angle", &CCParticleSystem::setAngle, &CCParticleSystem::setAngleVar},
    {"speed", &CCParticleSystem::setSpeed, &CCParticleSystem::setSpeedVar},
    {"tangentialAccel", &CCParticleSystem::setTangentialAccel, &CCParticleSystem::setTangentialAccelVar},
    {"radialAccel", &CCParticleSystem::setRadialAccel, &CCParticleSystem::setRadialAccelVar},
    {"startRadius", &CCParticleSystem::setStartRadius, &CCParticleSystem::setStartRadiusVar},
    {"endRadius", &CCParticleSystem::setEndRadius, &CCParticleSystem::setEndRadiusVar},
    {"rotatePerSecond", &CCParticleSystem::setRotatePerSecond, &CCParticleSystem::setRotatePerSecondVar},
};

}  // namespace

CCNode* CCParticleSystemQuadLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  // The type matters: applyInteger and applyTexture cast the node to CCParticleSystemQuad, the
  // other methods to its base CCParticleSystem.
  return CCParticleSystemQuad::create();
}

void CCParticleSystemQuadLoader::applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value,
                                                     CCBReader* reader) {
  // The name is wrapped in a std::string so that the text is compared; a plain != on two char
  // pointers would compare addresses.
  if (std::string(name) != "emitterMode") return CCNodeLoader::applyIntegerLabeled(node, parent, name, value, reader);
  static_cast<CCParticleSystem*>(node)->setEmitterMode(value);
}

void CCParticleSystemQuadLoader::applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value,
                                            CCBReader* reader) {
  const std::string property = name;
  // The position variance arrives as a point of its own, not as the second half of a pair as in
  // applyFloatVar.
  if (property == "posVar") {
    static_cast<CCParticleSystem*>(node)->setPosVar(value);
  } else if (property == "gravity") {
    static_cast<CCParticleSystem*>(node)->setGravity(value);
  } else {
    CCNodeLoader::applyPoint(node, parent, name, value, reader);
  }
}

void CCParticleSystemQuadLoader::applyFloat(CCNode* node, CCNode* parent, const char* name, float value,
                                            CCBReader* reader) {
  const std::string property = name;
  // These two floats have no variance, which is why they come here and are not rows of
  // kFloatVarProperties.
  if (property == "emissionRate") {
    static_cast<CCParticleSystem*>(node)->setEmissionRate(value);
  } else if (property == "duration") {
    static_cast<CCParticleSystem*>(node)->setDuration(value);
  } else {
    CCNodeLoader::applyFloat(node, parent, name, value, reader);
  }
}

void CCParticleSystemQuadLoader::applyInteger(CCNode* node, CCNode* parent, const char* name, int value,
                                              CCBReader* reader) {
  if (std::string(name) != "totalParticles") return CCNodeLoader::applyInteger(node, parent, name, value, reader);
  // Tested before the cast to unsigned below, where -1 would become 4294967295 with a 32-bit int.
  // Zero passes and is set.
  if (value < 0) {
    ccSayOnceOfSource("", ccFormat("CCBReader: %d particles cannot be; 'totalParticles' is ignored", value));
    // The property counts as handled: the node keeps its particle count and the base loader is not
    // asked.
    return;
  }
  static_cast<CCParticleSystemQuad*>(node)->setTotalParticles(static_cast<unsigned int>(value));
}

// The value must point at two floats, the base value and then the variance. For "speed" with {60,
// 10} the matching row calls setSpeed(60) and then setSpeedVar(10).
void CCParticleSystemQuadLoader::applyFloatVar(CCNode* node, CCNode* parent, const char* name, const float* value,
                                               CCBReader* reader) {
  for (const FloatVarProperty& property : kFloatVarProperties) {
    if (std::string(name) != property.name) continue;
    auto* system = static_cast<CCParticleSystem*>(node);
    (system->*property.value)(value[0]);
    (system->*property.variance)(value[1]);
    return;
  }
  // Reached only when no row matched, since a match returns from inside the loop.
  CCNodeLoader::applyFloatVar(node, parent, name, value, reader);
}

// As with the float pairs, the value holds two entries: the colour at index 0 and its variance at
// index 1.
void CCParticleSystemQuadLoader::applyColor4FVar(CCNode* node, CCNode* parent, const char* name, const ccColor4F* value,
                                                 CCBReader* reader) {
  const std::string property = name;
  auto* system = static_cast<CCParticleSystem*>(node);
  if (property == "startColor") {
    system->setStartColor(value[0]);
    system->setStartColorVar(value[1]);
  } else if (property == "endColor") {
    system->setEndColor(value[0]);
    system->setEndColorVar(value[1]);
  } else {
    CCNodeLoader::applyColor4FVar(node, parent, name, value, reader);
  }
}

void CCParticleSystemQuadLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                                CCBReader* reader) {
  if (std::string(name) != "blendFunc") return CCNodeLoader::applyBlendFunc(node, parent, name, value, reader);
  static_cast<CCParticleSystem*>(node)->setBlendFunc(value);
}

void CCParticleSystemQuadLoader::applyTexture(CCNode* node, CCNode* parent, const char* name, CCTexture2D* value,
                                              CCBReader* reader) {
  if (std::string(name) != "texture") return CCNodeLoader::applyTexture(node, parent, name, value, reader);
  // A null texture leaves the node with the one it has, and the name still does not reach the base
  // loader.
  if (value != nullptr) static_cast<CCParticleSystemQuad*>(node)->setTexture(value);
}

}  // namespace cocos2d::extension
