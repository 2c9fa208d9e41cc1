/*
 * Wraps chipmunk constraints between two bodies as reference-counted objects. The create method of
 * a kind makes the constraint through the adapter and puts it in a joint, which owns it until the
 * destructor frees it. CCPhysicsBody then lists the joint in both bodies and hands it to the
 * world; breakJoint undoes this, and detachFromWorld cuts the tie when the world goes first.
 * Setters pass through changeable, so a broken or worldless joint keeps its values, while getters
 * read the constraint directly.
 */
#include "extensions/physics/CCJoint.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

namespace {

cpBody* cpBodyOf(CCPhysicsBody* body) { return body != nullptr ? body->getBody() : nullptr; }

}  // namespace

// The world and body pointers take no references. A body breaks its joints in its own destructor,
// before the pointers to it could go stale.
CCJoint::CCJoint(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpConstraint* constraint,
                 int jointType)
    : m_world(world), m_bodyA(bodyA), m_bodyB(bodyB), m_constraint(constraint), m_jointType(jointType) {}

CCJoint::~CCJoint() { chipmunk::freeConstraint(m_constraint); }

// Reports the reason itself, so a caller just returns on false. The broken test comes first: a
// joint that is broken and also without a world is reported as broken.
bool CCJoint::changeable(const char* operation) const {
  if (isBroken()) {
    ccSayOnceOf(this, "%s: the joint is broken", operation);
    return false;
  }
  if (m_world == nullptr) {
    ccSayOnceOf(this, "%s: the joint's world is gone", operation);
    return false;
  }
  return true;
}

void CCJoint::breakJoint() {
  if (isBroken()) {
    ccSayOnceOf(this, "breakJoint: the joint is already broken");
    return;
  }
  // The bodies' lists may hold the last references but the joint's own.
  retain();
  // The members are cleared before the lists change, so isBroken is already true for code that
  // runs during the removals, and a second breakJoint stops at its first test.
  CCPhysicsBody* bodyA = m_bodyA;
  CCPhysicsBody* bodyB = m_bodyB;
  m_bodyA = nullptr;
  m_bodyB = nullptr;
  bodyA->removeJoint(this);
  bodyB->removeJoint(this);
  if (m_world != nullptr) m_world->settleJoint(this);
  // One release balances the retain above, the other gives up the reference held since creation.
  // With that one and one from each list, the count goes 3, 4, 2, 0 unless others hold more. The
  // joint may be gone afterwards, so nothing may touch it.
  release();
  release();
}

void CCJoint::detachFromWorld() {
  // Both bodies of a joint call this when their world goes; the second call finds no world and
  // leaves the constraint alone.
  if (m_world == nullptr) return;
  chipmunk::removeConstraint(m_world->getSpace(), m_constraint);
  m_world = nullptr;
}

// Works on a broken joint too, because the constraint lives as long as the joint.
CCPhysicsVector* CCJoint::getAnchrA() { return CCPhysicsVector::create(chipmunk::anchorA(m_constraint)); }
CCPhysicsVector* CCJoint::getAnchrB() { return CCPhysicsVector::create(chipmunk::anchorB(m_constraint)); }

void CCJoint::setAnchrA(CCPhysicsVector* anchor) {
  if (!changeable("setAnchrA")) return;
  if (anchor == nullptr || !chipmunk::setAnchorA(m_constraint, anchor->getVector()))
    ccSayOnceOf(this, "setAnchrA: the anchor is missing or not finite");
}

void CCJoint::setAnchrB(CCPhysicsVector* anchor) {
  if (!changeable("setAnchrB")) return;
  if (anchor == nullptr || !chipmunk::setAnchorB(m_constraint, anchor->getVector()))
    ccSayOnceOf(this, "setAnchrB: the anchor is missing or not finite");
}

// Kinds

CCPinJoint* CCPinJoint::create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                               cpVect anchorB) {
  cpConstraint* c = chipmunk::newPinJoint(cpBodyOf(bodyA), cpBodyOf(bodyB), anchorA, anchorB);
  return c != nullptr ? new CCPinJoint(world, bodyA, bodyB, c, PIN_JOINT) : nullptr;
}

float CCPinJoint::getDist() { return static_cast<float>(chipmunk::pinDistance(getConstraint())); }

void CCPinJoint::setDist(float distance) {
  if (changeable("setDist") && !chipmunk::setPinDistance(getConstraint(), distance))
    ccSayOnceOf(this, "setDist: %f is not a finite distance", distance);
}

CCSlideJoint* CCSlideJoint::create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                                   cpVect anchorB, float min, float max) {
  cpConstraint* c = chipmunk::newSlideJoint(cpBodyOf(bodyA), cpBodyOf(bodyB), anchorA, anchorB, min, max);
  return c != nullptr ? new CCSlideJoint(world, bodyA, bodyB, c, SLIDE_JOINT) : nullptr;
}

float CCSlideJoint::getMin() { return static_cast<float>(chipmunk::slideMin(getConstraint())); }
float CCSlideJoint::getMax() { return static_cast<float>(chipmunk::slideMax(getConstraint())); }

void CCSlideJoint::setMin(float min) {
  if (changeable("setMin") && !chipmunk::setSlideMin(getConstraint(), min))
    ccSayOnceOf(this, "setMin: %f is not a finite length", min);
}

void CCSlideJoint::setMax(float max) {
  if (changeable("setMax") && !chipmunk::setSlideMax(getConstraint(), max))
    ccSayOnceOf(this, "setMax: %f is not a finite length", max);
}

CCPivotJoint* CCPivotJoint::create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                                   cpVect anchorB) {
  cpConstraint* c = chipmunk::newPivotJoint(cpBodyOf(bodyA), cpBodyOf(bodyB), anchorA, anchorB);
  return c != nullptr ? new CCPivotJoint(world, bodyA, bodyB, c, PIVOT_JOINT) : nullptr;
}

CCPivotJoint* CCPivotJoint::create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect pivot) {
  // Both ways of making a pivot share PIVOT_JOINT, so the type does not tell whether anchors or a
  // world point were given.
  cpConstraint* c = chipmunk::newPivotJointAt(cpBodyOf(bodyA), cpBodyOf(bodyB), pivot);
  return c != nullptr ? new CCPivotJoint(world, bodyA, bodyB, c, PIVOT_JOINT) : nullptr;
}

CCDampedSpringJoint* CCDampedSpringJoint::create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB,
                                                 cpVect anchorA, cpVect anchorB, float restLength, float stiffness,
                                                 float damping) {
  cpConstraint* c =
      chipmunk::newDampedSpring(cpBodyOf(bodyA), cpBodyOf(bodyB), anchorA, anchorB, restLength, stiffness, damping);
  return c != nullptr ? new CCDampedSpringJoint(world, bodyA, bodyB, c, DAMPED_SPRING) : nullptr;
}

CCPhysicsVector* CCGrooveJoint::getGrooveA() { return CCPhysicsVector::create(chipmunk::grooveA(getConstraint())); }
CCPhysicsVector* CCGrooveJoint::getGrooveB() { return CCPhysicsVector::create(chipmunk::grooveB(getConstraint())); }

void CCGrooveJoint::setGrooveA(CCPhysicsVector* point) {
  // The brackets keep the two refusals apart: when changeable has already logged its reason, the
  // message about the point is skipped.
  if (changeable("setGrooveA") && (point == nullptr || !chipmunk::setGrooveA(getConstraint(), point->getVector())))
    ccSayOnceOf(this, "setGrooveA: the point is missing or not finite");
}

void CCGrooveJoint::setGrooveB(CCPhysicsVector* point) {
  if (changeable("setGrooveB") && (point == nullptr || !chipmunk::setGrooveB(getConstraint(), point->getVector())))
    ccSayOnceOf(this, "setGrooveB: the point is missing or not finite");
}

}  // namespace cocos2d
