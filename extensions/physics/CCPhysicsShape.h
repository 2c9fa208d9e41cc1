#pragma once

#include "cocos2dx/base/CCObject.h"
#include "extensions/physics/PhysicsTypes.h"

namespace cocos2d {

class CCPhysicsBody;

// The handle of one chipmunk collision shape of a physics body. It owns the
// chipmunk shape; the world takes the shape out of the space before the last
// reference goes.
class CCPhysicsShape : public CCObject {
 public:
  // Takes ownership of shape; null when shape is null.
  static CCPhysicsShape* create(cpShape* shape);
  ~CCPhysicsShape() override;

  cpShape* getShape() const { return m_shape; }

  float getElasticity();
  // Leaves a sleeping body asleep.
  void setElasticity(float elasticity);
  float getFriction();
  // The setters below wake the body.
  void setFriction(float friction);
  bool isSensor();
  void setIsSensor(bool sensor);
  int getCollisionType();
  void setCollisionType(int type);
  int getCollisionGroup();
  void setCollisionGroup(int group);
  int getCollisionLayers();
  void setCollisionLayers(int layers);

 private:
  friend class CCPhysicsBody;
  friend class CCPhysicsWorld;

  explicit CCPhysicsShape(cpShape* shape) : m_shape(shape) {}

  cpShape* m_shape;
  // The body whose shape list holds this shape; null once it left the list.
  CCPhysicsBody* m_owner = nullptr;
};

}  // namespace cocos2d
