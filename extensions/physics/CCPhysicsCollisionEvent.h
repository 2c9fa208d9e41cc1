#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "extensions/physics/PhysicsTypes.h"

namespace cocos2d {

class CCPhysicsBody;
class CCPhysicsCollisionEvent;
class CCPhysicsWorld;

class CCPhysicsCollisionDelegate {
 public:
  virtual ~CCPhysicsCollisionDelegate() = default;
  // Begin and pre-solve keep the contact when they answer true.
  virtual bool collisionBegin(CCPhysicsCollisionEvent* event) {
    (void)event;
    return true;
  }
  virtual bool collisionPreSolve(CCPhysicsCollisionEvent* event) {
    (void)event;
    return true;
  }
  virtual void collisionPostSolve(CCPhysicsCollisionEvent* event) { (void)event; }
  virtual void collisionSeparate(CCPhysicsCollisionEvent* event) { (void)event; }
};

// The listener of one pair of collision types: calls its Lua function with the
// phase name and the event. Begin and pre-solve keep the contact only when the
// function returns true or a number whose integer part is not 0.
class CCPhysicsCollisionProxy : public CCPhysicsCollisionDelegate, public CCObject {
 public:
  // Autoreleased; owns the handler id from here on.
  static CCPhysicsCollisionProxy* create(CCPhysicsWorld* world, int handler, int collisionTypeA, int collisionTypeB);

  CCPhysicsWorld* getWorld() const { return m_world; }
  int getCollisionTypeA() const { return m_collisionTypeA; }
  int getCollisionTypeB() const { return m_collisionTypeB; }

  bool collisionBegin(CCPhysicsCollisionEvent* event) override;
  bool collisionPreSolve(CCPhysicsCollisionEvent* event) override;
  void collisionPostSolve(CCPhysicsCollisionEvent* event) override;
  void collisionSeparate(CCPhysicsCollisionEvent* event) override;

 private:
  friend class CCPhysicsWorld;

  CCPhysicsCollisionProxy(CCPhysicsWorld* world, int handler, int typeA, int typeB)
      : m_world(world), m_handler(handler), m_collisionTypeA(typeA), m_collisionTypeB(typeB) {}
  int callListener(const char* phase, CCPhysicsCollisionEvent* event);

  CCPhysicsWorld* m_world;
  ScriptHandler m_handler;
  int m_collisionTypeA;
  int m_collisionTypeB;
};

// One callback's view of a colliding pair. Valid only during the listener call
// that received it; afterwards every query logs and answers a neutral value.
class CCPhysicsCollisionEvent : public CCObject {
 public:
  // Autoreleased. Body 1 is the body of the shape whose type is collisionTypeA.
  static CCPhysicsCollisionEvent* create(CCPhysicsWorld* world, cpArbiter* arbiter, int collisionTypeA);
  // The bodies in the order chipmunk keeps them.
  static CCPhysicsCollisionEvent* create(CCPhysicsWorld* world, cpArbiter* arbiter);
  ~CCPhysicsCollisionEvent() override;

  CCPhysicsWorld* getWorld() const { return m_world; }
  CCPhysicsBody* getBody1();
  CCPhysicsBody* getBody2();
  bool isFirstContact();
  float getElasticity();
  void setElasticity(float elasticity);
  float getFriction();
  void setFriction(float friction);
  CCPoint getSurfaceVelocities();
  void getSurfaceVelocities(float* x, float* y);
  void setSurfaceVelocities(float x, float y);
  void setSurfaceVelocities(const CCPoint& velocity);
  int getCount();
  // One normal for all contacts, from body 1 to body 2; index below getCount().
  CCPoint getNormal(int index);
  void getNormal(int index, float* x, float* y);
  // The midpoint of the contact's surface points; index below getCount().
  CCPoint getPoint(int index);
  void getPoint(int index, float* x, float* y);
  float getDepth(int index);
  void* getUserData();
  void setUserData(void* data);

  // Called when the listener returns.
  void invalidate() { m_arbiter = nullptr; }

 private:
  CCPhysicsCollisionEvent() = default;
  bool valid(const char* operation) const;
  bool validContact(int index, const char* operation);

  CCPhysicsWorld* m_world = nullptr;
  cpArbiter* m_arbiter = nullptr;
  cpBody* m_body1 = nullptr;
  cpBody* m_body2 = nullptr;
  int m_collisionTypeA = 0;
};

}  // namespace cocos2d
