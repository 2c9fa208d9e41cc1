#pragma once

#include "cocos2dx/base/CCObject.h"
#include "extensions/physics/PhysicsTypes.h"

namespace cocos2d {

class CCPhysicsBody;
class CCPhysicsVector;
class CCPhysicsWorld;

// Two bodies tied by a chipmunk constraint. A joint holds one reference of its
// own from creation until breakJoint, which takes it out of both bodies'
// lists and gives that reference up; the constraint leaves the space then (at
// the end of the step when the world is locked). A broken joint, or one whose
// world is gone, refuses every change with a log line.
class CCJoint : public CCObject {
 public:
  ~CCJoint() override;

  virtual cpConstraint* getConstraint() { return m_constraint; }
  virtual int getJointType() { return m_jointType; }
  virtual void breakJoint();
  virtual CCPhysicsVector* getAnchrA();
  virtual void setAnchrA(CCPhysicsVector* anchor);
  virtual CCPhysicsVector* getAnchrB();
  virtual void setAnchrB(CCPhysicsVector* anchor);

  CCPhysicsBody* getBodyA() const { return m_bodyA; }
  CCPhysicsBody* getBodyB() const { return m_bodyB; }
  bool isBroken() const { return m_bodyA == nullptr; }
  CCPhysicsWorld* getWorld() const { return m_world; }

 protected:
  // Takes ownership of constraint, which must not be null.
  CCJoint(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpConstraint* constraint, int jointType);

  // False after a log line when the joint may not change.
  bool changeable(const char* operation) const;

 private:
  friend class CCPhysicsWorld;
  friend class CCPhysicsBody;

  // The world is being destroyed: the constraint leaves its space.
  void detachFromWorld();

  CCPhysicsWorld* m_world;
  CCPhysicsBody* m_bodyA;
  CCPhysicsBody* m_bodyB;
  cpConstraint* m_constraint;
  int m_jointType;
};

class CCPinJoint : public CCJoint {
 public:
  // Not autoreleased; null when chipmunk cannot take the values.
  static CCPinJoint* create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                            cpVect anchorB);
  float getDist();
  void setDist(float distance);

 private:
  using CCJoint::CCJoint;
};

class CCSlideJoint : public CCJoint {
 public:
  static CCSlideJoint* create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                              cpVect anchorB, float min, float max);
  float getMin();
  void setMin(float min);
  float getMax();
  void setMax(float max);

 private:
  using CCJoint::CCJoint;
};

class CCPivotJoint : public CCJoint {
 public:
  static CCPivotJoint* create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                              cpVect anchorB);
  // The world point becomes an anchor on each body.
  static CCPivotJoint* create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect pivot);

 private:
  using CCJoint::CCJoint;
};

class CCDampedSpringJoint : public CCJoint {
 public:
  static CCDampedSpringJoint* create(CCPhysicsWorld* world, CCPhysicsBody* bodyA, CCPhysicsBody* bodyB, cpVect anchorA,
                                     cpVect anchorB, float restLength, float stiffness, float damping);

 private:
  using CCJoint::CCJoint;
};

// The accessors of chipmunk's groove joint. No operation makes one: the
// bodies create pin, slide, pivot and damped-spring joints only.
class CCGrooveJoint : public CCJoint {
 public:
  CCPhysicsVector* getGrooveA();
  void setGrooveA(CCPhysicsVector* point);
  CCPhysicsVector* getGrooveB();
  void setGrooveB(CCPhysicsVector* point);

 private:
  using CCJoint::CCJoint;
};

}  // namespace cocos2d
