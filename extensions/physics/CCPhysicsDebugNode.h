#pragma once

#include "cocos2dx/draw/CCDrawNode.h"
#include "extensions/physics/PhysicsTypes.h"

namespace cocos2d {

class CCPhysicsWorld;

// Draws every shape and joint anchor of a chipmunk space afresh each frame,
// over whatever nodes are bound to the bodies.
class CCPhysicsDebugNode : public CCDrawNode {
 public:
  // Autoreleased; the space is not retained.
  static CCPhysicsDebugNode* create(cpSpace* space);
  ~CCPhysicsDebugNode() override;

  void draw() override;

  cpSpace* getSpace() const { return m_space; }

 private:
  friend class CCPhysicsWorld;

  CCPhysicsDebugNode() = default;
  // A node made by a world shows nothing once that world is gone, rather than
  // reading a freed space.
  void watch(CCPhysicsWorld* world) { m_world = world; }
  void forgetSpace() {
    m_space = nullptr;
    m_world = nullptr;
  }

  cpSpace* m_space = nullptr;
  CCPhysicsWorld* m_world = nullptr;
};

// chipmunk iteration callbacks: add one shape's or one joint's primitives to the node.
void DrawShape(cpShape* shape, CCPhysicsDebugNode* node);
void DrawConstraint(cpConstraint* constraint, CCPhysicsDebugNode* node);

}  // namespace cocos2d
