/*
 * Forwards the handle's property calls to the chipmunk shape it owns, through the adapter, with no
 * copy of the values kept here. The elasticity and friction setters report a refusal by the
 * adapter; the remaining setters pass their values on unchecked.
 */
#include "extensions/physics/CCPhysicsShape.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

CCPhysicsShape* CCPhysicsShape::create(cpShape* shape) {
  if (shape == nullptr) return nullptr;
  auto* handle = new CCPhysicsShape(shape);
  handle->autorelease();
  return handle;
}

// Frees the chipmunk shape with the handle, so a pointer from getShape() must not be kept past it.
CCPhysicsShape::~CCPhysicsShape() { chipmunk::freeShape(m_shape); }

float CCPhysicsShape::getElasticity() { return static_cast<float>(chipmunk::elasticity(m_shape)); }

void CCPhysicsShape::setElasticity(float elasticity) {
  if (!chipmunk::setElasticity(m_shape, elasticity))
    ccSayOnceOf(this, "setElasticity: %f refused; it must be a finite number of 0 or more", elasticity);
}

float CCPhysicsShape::getFriction() { return static_cast<float>(chipmunk::friction(m_shape)); }

void CCPhysicsShape::setFriction(float friction) {
  if (!chipmunk::setFriction(m_shape, friction))
    ccSayOnceOf(this, "setFriction: %f refused; it must be a finite number of 0 or more", friction);
}

bool CCPhysicsShape::isSensor() { return chipmunk::isSensor(m_shape); }
void CCPhysicsShape::setIsSensor(bool sensor) { chipmunk::setSensor(m_shape, sensor); }
int CCPhysicsShape::getCollisionType() { return chipmunk::collisionType(m_shape); }
void CCPhysicsShape::setCollisionType(int type) { chipmunk::setCollisionType(m_shape, type); }
int CCPhysicsShape::getCollisionGroup() { return chipmunk::group(m_shape); }
void CCPhysicsShape::setCollisionGroup(int group) { chipmunk::setGroup(m_shape, group); }
// Chipmunk treats layers as a bit mask: two shapes can collide only when their masks share a bit,
// so 1 and 2 pass through each other while 3 meets both.
int CCPhysicsShape::getCollisionLayers() { return chipmunk::layers(m_shape); }
void CCPhysicsShape::setCollisionLayers(int layers) { chipmunk::setLayers(m_shape, layers); }

}  // namespace cocos2d
