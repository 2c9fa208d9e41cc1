#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "extensions/physics/PhysicsTypes.h"

struct lua_State;

namespace cocos2d {

class CCArray;
class CCJoint;
class CCPhysicsBody;
class CCPhysicsCollisionProxy;
class CCPhysicsDebugNode;
class CCPhysicsShape;
class CCPointArray;

// A scene-graph node over one chipmunk space. Once started it advances the
// space by a fixed interval every frame, lets each body move its bound node and
// then carries out the changes asked for while the space was locked (from
// collision listeners): bodies, shapes, joints and listeners change only
// between steps.
//
// A shape is in the space exactly when its body is in the world, and a joint's
// constraint when both its bodies are: a dynamic chipmunk body that is not
// simulated must not be reachable from one that is.
class CCPhysicsWorld : public CCNode {
 public:
  static CCPhysicsWorld* create();
  static CCPhysicsWorld* create(float gravityX, float gravityY);
  ~CCPhysicsWorld() override;

  bool init() override;
  cpSpace* getSpace() const { return m_space; }
  // Autoreleased; draws this world's space until the world is gone.
  CCPhysicsDebugNode* createDebugNode();

  void getGravity(float* gravityX, float* gravityY);
  void setGravity(float gravityX, float gravityY);
  float getDamping();
  void setDamping(float damping);
  float getIdleSpeedThreshold();
  void setIdleSpeedThreshold(float threshold);
  // True while the space steps, and so inside every collision listener.
  bool isLocked();

  // Null after a log line when the values make no body: a mass of 0 or less
  // makes a static body.
  CCPhysicsBody* createCircleBody(float mass, float radius, float offsetX, float offsetY);
  CCPhysicsBody* createBoxBody(float mass, float width, float height);
  CCPhysicsBody* createPolygonBody(float mass, CCPointArray* vertexes, float offsetX, float offsetY);
  // The vertexes from the flat Lua table {x1, y1, x2, y2, ...} at that index of L.
  CCPhysicsBody* createPolygonBody(float mass, lua_State* L, int luaTableIndex, float offsetX, float offsetY);
  CCPhysicsBody* createPolygonBody(float mass, int count, cpVect* vertexes, float offsetX, float offsetY);

  // Refused with a log line for a body that holds the world (its bound node
  // is the world or holds it).
  void addBody(CCPhysicsBody* body);
  // The members in the order they entered; the world's own array.
  CCArray* getAllBodies() const { return m_bodies; }
  CCPhysicsBody* getBodyByTag(int tag);
  // Also finds a body removed earlier in the running step.
  CCPhysicsBody* getBodyByCpBody(cpBody* body);
  void removeBody(CCPhysicsBody* body, bool unbindNode);
  void removeBodyByTag(int tag, bool unbindNode);
  void removeAllBodies(bool unbindNode);

  // Called by the bodies when a shape joins or leaves one of them, and by the
  // joints when they are made or broken.
  void addShape(CCPhysicsShape* shape);
  void removeShape(CCPhysicsShape* shape);
  void settleJoint(CCJoint* joint);

  void start();
  void stop();
  virtual void step(float dt);
  void update(float dt) override;
  void onExit() override;
  void visit() override;

  // The world owns the handler id from here on. One listener per unordered
  // pair of types: a new one replaces the old.
  void addCollisionScriptListener(int handler, int collisionTypeA, int collisionTypeB);
  // Drops the listener of the pair in either order.
  void removeCollisionScriptListener(int collisionTypeA, int collisionTypeB);
  void removeAllCollisionListeners();

 private:
  friend class CCPhysicsBody;
  friend class CCPhysicsDebugNode;

  CCPhysicsWorld() = default;

  struct ListenerChange {
    enum Kind { kAdd, kRemove, kRemoveAll } kind;
    ScriptHandler handler;
    int typeA;
    int typeB;
  };

  // Every body made for this world, member or not; none outlives its world
  // attached to it.
  void registerBody(CCPhysicsBody* body) { m_knownBodies.insert(body); }
  void forgetBody(CCPhysicsBody* body) { m_knownBodies.erase(body); }
  bool isMember(CCPhysicsBody* body);
  // Quietly does nothing for a body that is not a member.
  void takeOut(CCPhysicsBody* body, bool unbindNode);
  CCPhysicsBody* finishBody(CCPhysicsBody* body, CCPhysicsShape* shape);

  void enterSpace(CCPhysicsBody* body);
  void leaveSpace(CCPhysicsBody* body);
  void reconcile(CCPhysicsShape* shape);
  void reconcile(CCJoint* joint);
  void applyPendingChanges();
  void applyListenerChange(ListenerChange change);
  void changeListeners(ListenerChange change);
  void forgetDebugNode(CCPhysicsDebugNode* node);
  void watchUnstarted();
  void sayIfNeverStarted();

  cpSpace* m_space = nullptr;
  float m_stepInterval = 0;
  std::map<cpBody*, CCPhysicsBody*> m_bodiesMap;
  CCHeldPart<CCArray> m_bodies{this, "bodies"};
  CCHeldPart<CCArray> m_removedBodies{this, "removed bodies"};
  CCHeldPart<CCArray> m_addedBodies{this, "added bodies"};
  // Shapes and joints whose place in the space is settled at the end of the step.
  CCHeldPart<CCArray> m_pendingShapes{this, "pending shapes"};
  CCHeldPart<CCArray> m_pendingJoints{this, "pending joints"};
  CCHeldPart<CCArray> m_listeners{this, "listeners"};
  std::vector<ListenerChange> m_pendingListenerChanges;
  std::set<CCPhysicsBody*> m_knownBodies;
  // Kept between steps so that a frame allocates nothing.
  std::vector<CCPhysicsBody*> m_stepping;
  std::vector<CCPhysicsDebugNode*> m_debugNodes;
  static constexpr unsigned int kFramesBeforeUnstartedSaid = 3;
  bool m_steppedOrStarted = false;
  bool m_watchingUnstarted = false;
  unsigned int m_framesUnstarted = 0;
  std::string m_firstBodyPlace;
};

}  // namespace cocos2d
