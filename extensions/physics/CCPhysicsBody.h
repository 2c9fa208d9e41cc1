#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"
#include "extensions/physics/PhysicsTypes.h"

struct lua_State;

namespace cocos2d {

class CCArray;
class CCJoint;
class CCNode;
class CCPhysicsShape;
class CCPhysicsVector;
class CCPhysicsWorld;
class CCPointArray;

// One chipmunk body of a physics world with its shapes, its joints, a tag and
// name for scripts and an optional node that follows it after every step.
//
// Angles: chipmunk turns counter-clockwise in radians, the scene graph
// clockwise in degrees. getAngle is the negated chipmunk angle and
// getRotation that angle in degrees; angular velocity is negated likewise.
//
// When its world is destroyed first, the body is detached: its operations
// then log and do nothing.
class CCPhysicsBody : public CCObject, public CCPartHolder {
 public:
  static const unsigned int MAX_JOINT = 1024;

  // Over the space's own static body, which the space owns.
  static CCPhysicsBody* defaultStaticBody(CCPhysicsWorld* world);
  static CCPhysicsBody* createStaticBody(CCPhysicsWorld* world);
  // Null after a log line unless the mass is finite and above 0 and the moment
  // above 0; an infinite moment makes a body that never turns.
  static CCPhysicsBody* create(CCPhysicsWorld* world, float mass, float moment);
  ~CCPhysicsBody() override;

  cpBody* getBody() const { return m_body; }
  CCPhysicsWorld* getWorld() const { return m_world; }

  const char* getName() const { return m_name.c_str(); }
  void setName(const char* name) { m_name = name != nullptr ? name : ""; }
  int getTag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }

  bool isSleeping();
  void activate();
  // Refused for a static body, one outside the space or one already asleep.
  // While the world is locked the request waits for update.
  void sleep();

  float getMass();
  void setMass(float mass);
  float getInertia();
  void setInertia(float moment);

  void getVelocity(float* x, float* y);
  void setVelocity(const CCPoint& velocity);
  void setVelocity(CCPhysicsVector* velocity);
  void setVelocity(float x, float y);
  float getVelocityLimit();
  void setVelocityLimit(float limit);
  float getAngleVelocity();
  void setAngleVelocity(float velocity);
  float getAngleVelocityLimit();
  void setAngleVelocityLimit(float limit);
  void getForce(float* x, float* y);
  void setForce(const CCPoint& force);
  void setForce(CCPhysicsVector* force);
  void setForce(float x, float y);
  float getTorque();
  void setTorque(float torque);
  void resetForces();
  // At the body's position plus the offset.
  void applyForce(float forceX, float forceY, float offsetX = 0, float offsetY = 0);
  void applyForce(const CCPoint& force, float offsetX = 0, float offsetY = 0);
  void applyForce(CCPhysicsVector* force, float offsetX = 0, float offsetY = 0);
  void applyImpulse(float impulseX, float impulseY, float offsetX = 0, float offsetY = 0);
  void applyImpulse(const CCPoint& impulse, float offsetX = 0, float offsetY = 0);
  void applyImpulse(CCPhysicsVector* impulse, float offsetX = 0, float offsetY = 0);

  void getPosition(float* x, float* y);
  float getPositionX();
  float getPositionY();
  void setPosition(const CCPoint& position);
  void setPosition(float x, float y);
  void setPositionX(float x);
  void setPositionY(float y);
  float getAngle();
  void setAngle(float angle);
  float getRotation();
  void setRotation(float rotation);

  // Over all shapes: the largest elasticity or friction (-99999 without
  // shapes), any sensor, the first shape's type, group and layers (0 without
  // shapes). The setters set every shape.
  float getElasticity();
  void setElasticity(float elasticity);
  float getFriction();
  void setFriction(float friction);
  bool isSensor();
  void setIsSensor(bool sensor);
  int getCollisionType();
  void setCollisionType(int type);
  int getCollisionGroup();
  void setCollisionGroup(int group);
  int getCollisionLayers();
  void setCollisionLayers(int layers);

  float dist(CCPhysicsBody* other);

  // Refused with a log line for a node that holds the body.
  void bind(CCNode* node);
  void unbind();
  CCNode* getNode() const { return m_node; }

  // Each null after a log line when chipmunk could not take the values.
  CCPhysicsShape* addSegmentShape(const CCPoint& from, const CCPoint& to, float radius);
  CCPhysicsShape* addCircleShape(float radius, float offsetX, float offsetY);
  CCPhysicsShape* addBoxShape(float width, float height, float offsetX, float offsetY);
  // chipmunk 7 uses the convex hull of the vertexes, whatever their order.
  CCPhysicsShape* addPolygonShape(CCPointArray* vertexes, float offsetX, float offsetY);
  // The vertexes from the flat Lua table {x1, y1, x2, y2, ...} at that index of L.
  CCPhysicsShape* addPolygonShape(lua_State* L, int luaTableIndex, float offsetX, float offsetY);
  CCPhysicsShape* addPolygonShape(int count, cpVect* vertexes, float offsetX, float offsetY);
  // Takes ownership of shape, which must belong to this body's chipmunk body.
  CCPhysicsShape* addShape(cpShape* shape);
  void removeShapeAtIndex(int index);
  void removeShape(CCPhysicsShape* shape);
  void removeAllShape();
  CCArray* getShapes() const { return m_shapes; }

  // Joints between this body (A) and other (B), in this body's world; null
  // after a log line for a missing, detached or foreign other body, for two
  // bodies that are not dynamic, or for values chipmunk cannot take.
  CCJoint* pinJoint(CCPhysicsBody* other);
  CCJoint* pinJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB);
  CCJoint* dampedSpringJoint(CCPhysicsBody* other, float restLength, float stiffness, float damping);
  CCJoint* dampedSpringJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB, float restLength,
                             float stiffness, float damping);
  CCJoint* slideJoint(CCPhysicsBody* other, float min, float max);
  CCJoint* slideJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB, float min, float max);
  CCJoint* pivotJoint(CCPhysicsBody* other);
  CCJoint* pivotJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB);
  CCJoint* pivotJoint(CCPhysicsBody* other, CCPhysicsVector* pivot);
  void addJoint(CCJoint* joint);
  void removeJoint(CCJoint* joint);
  CCArray* getJointsWith(CCPhysicsBody* other);
  CCArray* getJoints() const { return m_joints; }
  // Breaks the first MAX_JOINT joints.
  void breakAllJoints();
  void breakJointByType(int jointType);

  void removeSelf(bool unbindNode);

  // Moves the bound node to the body and puts a body that was asked to sleep
  // back to sleep; nothing without a node.
  void update(float dt) override;

 private:
  friend class CCPhysicsWorld;

  CCPhysicsBody(CCPhysicsWorld* world, cpBody* body, bool ownsBody);
  static CCPhysicsBody* wrap(CCPhysicsWorld* world, cpBody* body, bool ownsBody);

  // False after a log line when the world is gone.
  bool attached(const char* operation) const;
  CCJoint* finishJoint(CCJoint* joint, const char* operation);
  bool canJoin(CCPhysicsBody* other, const char* operation);
  // Out of the world's space for good: the world is being destroyed.
  void detachFromWorld();
  // The line for a body freed that addBody never took, once per place made.
  void sayFreedOutsideTheWorld() const;
  // "a dynamic body", "a static body", "the world's own static body".
  const char* kind() const;
  // A line about a script's mistake with this body, once per line and body,
  // naming the body; the format is the cause.
  void sayOnce(const char* format, ...) const
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  bool anchorsGiven(CCPhysicsVector* a, CCPhysicsVector* b, const char* operation) const;

  CCPhysicsWorld* m_world;
  cpSpace* m_space;
  cpBody* m_body;
  bool m_ownsBody;
  // Whether the world counts the body as simulated: its shapes and joints are in the space.
  bool m_present = false;
  CCHeldPart<CCArray> m_shapes{this, "shapes"};
  CCHeldPart<CCArray> m_joints{this, "joints"};
  CCHeldPart<CCNode> m_node{this, "bound node"};
  int m_tag = 0;
  std::string m_name;
  bool m_postIsSleeping = false;
  // Taken by addBody once, or made by the world and let go when its shape was
  // refused: either way its freeing is no mistake of the script's.
  bool m_addedOrDiscarded = false;
  // Where a script made the body ("main.lua:12"), named by the line said when
  // a body that was never added to its world is freed.
  std::string m_whereMade;
};

}  // namespace cocos2d
