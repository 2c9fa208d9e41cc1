/*
 * Runs a chipmunk space as a scene node: it creates bodies, tracks which are members, steps the
 * simulation and routes collisions to script listeners. The space must not change while it is
 * stepping, so changes made then are queued, and step() applies them after the members have been
 * updated. Removals of member bodies are queued in either case. The reconcile overloads compare
 * where a shape or joint belongs, judged by the m_present flags of its bodies, with what the space
 * contains, and add or remove it. Each member has a reference taken in addBody.
 */
#include "extensions/physics/CCPhysicsWorld.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsCollisionEvent.h"
#include "extensions/physics/CCPhysicsDebugNode.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

namespace {

// Changes made by listeners that run while pending changes are applied (the
// separate callbacks of removed shapes) are applied in further rounds.
const int kMaxPendingRounds = 4;

cpVect vect(double x, double y) {
  cpVect v;
  v.x = x;
  v.y = y;
  return v;
}

CCPhysicsBody* bodyAt(CCArray* bodies, unsigned int index) {
  return static_cast<CCPhysicsBody*>(bodies->objectAtIndex(index));
}

// Takes the array's objects into a new retained array and empties it, so
// that what the objects do while they are handled lands in the emptied one.
CCArray* takeAll(CCArray* array) {
  CCArray* taken = new CCArray();
  for (unsigned int i = 0; i < array->count(); ++i) taken->addObject(array->objectAtIndex(i));
  array->removeAllObjects();
  return taken;
}

// A dynamic body of a shape's computed moment. A moment past a float's range
// would make a body that never turns, which the script did not ask for.
CCPhysicsBody* dynamicBody(CCPhysicsWorld* world, const char* operation, float mass, double moment) {
  // Written as a negated comparison so that a NaN moment is refused too. A moment of 5e39 is past
  // FLT_MAX, about 3.4e38, and is refused; a mass that is not finite skips this test and goes on
  // to CCPhysicsBody::create.
  if (std::isfinite(mass) && !(moment <= FLT_MAX)) {
    ccSayOnceOf(world, "%s: mass %g gives the shape a moment of %g; refused", operation, mass, moment);
    return nullptr;
  }
  return CCPhysicsBody::create(world, mass, static_cast<float>(moment));
}

// Receives the four collision phases of a listened pair. The return value matters for begin and
// pre-solve, where false drops the contact; the other two phases leave it true.
bool dispatchCollision(chipmunk::CollisionPhase phase, cpArbiter* arbiter, void* listener) {
  auto* proxy = static_cast<CCPhysicsCollisionProxy*>(listener);
  // The script may remove this very listener while it runs, so an extra reference keeps the proxy
  // alive until the release() below.
  proxy->retain();
  CCPhysicsCollisionEvent* event =
      CCPhysicsCollisionEvent::create(proxy->getWorld(), arbiter, proxy->getCollisionTypeA());
  bool keep = true;
  switch (phase) {
    case chipmunk::kBegin:
      keep = proxy->collisionBegin(event);
      break;
    case chipmunk::kPreSolve:
      keep = proxy->collisionPreSolve(event);
      break;
    case chipmunk::kPostSolve:
      proxy->collisionPostSolve(event);
      break;
    case chipmunk::kSeparate:
      proxy->collisionSeparate(event);
      break;
  }
  // The arbiter belongs to chipmunk and is only good during the callback, while a script may keep
  // the event longer.
  event->invalidate();
  proxy->release();
  return keep;
}

}  // namespace

// Creation and settings

CCPhysicsWorld* CCPhysicsWorld::create() {
  auto* world = new CCPhysicsWorld();
  world->init();
  world->autorelease();
  return world;
}

CCPhysicsWorld* CCPhysicsWorld::create(float gravityX, float gravityY) {
  CCPhysicsWorld* world = create();
  world->setGravity(gravityX, gravityY);
  return world;
}

bool CCPhysicsWorld::init() {
  if (m_space != nullptr) return true;
  CCNode::init();
  m_space = chipmunk::newSpace(this);
  m_stepInterval = static_cast<float>(directorAnimationInterval());
  m_bodies.adopt(new CCArray());
  m_bodies->setReadOnlyForScripts("a world's bodies, which change only through the world (addBody, removeBody)");
  for (CCHeldPart<CCArray>* array :
       {&m_removedBodies, &m_addedBodies, &m_pendingShapes, &m_pendingJoints, &m_listeners})
    array->adopt(new CCArray());
  return true;
}

CCPhysicsWorld::~CCPhysicsWorld() {
  // Debug nodes may outlive the world. Clearing their pointers first stops them from drawing a
  // freed space and from calling forgetDebugNode() on a dead world.
  for (CCPhysicsDebugNode* node : m_debugNodes) node->forgetSpace();
  m_debugNodes.clear();
  if (m_space == nullptr) return;
  // Listeners first: the shape removals below fire separate callbacks.
  m_pendingListenerChanges.clear();
  removeAllCollisionListeners();

  // A copy is walked, so a body that leaves m_knownBodies while it detaches does not upset the
  // loop.
  const std::set<CCPhysicsBody*> known = m_knownBodies;
  for (CCPhysicsBody* body : known) body->detachFromWorld();
  m_knownBodies.clear();
  for (unsigned int i = 0; i < m_pendingShapes->count(); ++i) {
    auto* shape = static_cast<CCPhysicsShape*>(m_pendingShapes->objectAtIndex(i));
    chipmunk::removeShape(m_space, shape->getShape());
    if (shape->m_owner == nullptr) chipmunk::detachBody(shape->getShape());
  }
  for (unsigned int i = 0; i < m_pendingJoints->count(); ++i)
    static_cast<CCJoint*>(m_pendingJoints->objectAtIndex(i))->detachFromWorld();

  // The world's own references to members and to bodies waiting to enter.
  for (const auto& entry : m_bodiesMap) entry.second->release();
  m_bodiesMap.clear();
  for (unsigned int i = 0; i < m_addedBodies->count(); ++i) bodyAt(m_addedBodies, i)->release();
  for (CCHeldPart<CCArray>* array :
       {&m_bodies, &m_removedBodies, &m_addedBodies, &m_pendingShapes, &m_pendingJoints, &m_listeners})
    array->hold(nullptr);
  // Last, since the detaching and the shape removals above still work on the space.
  chipmunk::freeSpace(m_space);
}

void CCPhysicsWorld::getGravity(float* gravityX, float* gravityY) {
  const cpVect g = chipmunk::gravity(m_space);
  if (gravityX != nullptr) *gravityX = static_cast<float>(g.x);
  if (gravityY != nullptr) *gravityY = static_cast<float>(g.y);
}

void CCPhysicsWorld::setGravity(float gravityX, float gravityY) {
  if (!std::isfinite(gravityX) || !std::isfinite(gravityY)) {
    ccSayOnceOf(this, "setGravity: (%f, %f) is not finite", gravityX, gravityY);
    return;
  }
  chipmunk::setGravity(m_space, vect(gravityX, gravityY));
}

float CCPhysicsWorld::getDamping() { return static_cast<float>(chipmunk::damping(m_space)); }

void CCPhysicsWorld::setDamping(float damping) {
  // Above 1 every speed would grow without bound.
  if (!std::isfinite(damping) || damping < 0 || damping > 1) {
    ccSayOnceOf(this, "setDamping: %f refused; damping is a number from 0 to 1", damping);
    return;
  }
  chipmunk::setDamping(m_space, damping);
}

float CCPhysicsWorld::getIdleSpeedThreshold() { return static_cast<float>(chipmunk::idleSpeedThreshold(m_space)); }

void CCPhysicsWorld::setIdleSpeedThreshold(float threshold) {
  if (!std::isfinite(threshold) || threshold < 0) {
    ccSayOnceOf(this, "setIdleSpeedThreshold: %f refused; it is a finite number of 0 or more", threshold);
    return;
  }
  chipmunk::setIdleSpeedThreshold(m_space, threshold);
}

bool CCPhysicsWorld::isLocked() { return chipmunk::isLocked(m_space); }

// Body creation

CCPhysicsBody* CCPhysicsWorld::finishBody(CCPhysicsBody* body, CCPhysicsShape* shape) {
  if (body == nullptr) return nullptr;
  if (shape == nullptr) {
    // The refusal was said; the body goes at the frame's end with nothing more to say.
    body->m_addedOrDiscarded = true;
    return nullptr;
  }
  // Adding comes after the shape is made, so enterSpace() brings the shape into the space together
  // with the body.
  addBody(body);
  return body;
}

// A mass of 0 or less asks for a static body, in the box and polygon functions too. A NaN mass
// fails that comparison and takes the dynamic path.
CCPhysicsBody* CCPhysicsWorld::createCircleBody(float mass, float radius, float offsetX, float offsetY) {
  if (!std::isfinite(radius) || radius < 0) {
    ccSayOnceOf(this, "createCircleBody: radius %f refused; it must be finite and 0 or more", radius);
    return nullptr;
  }
  CCPhysicsBody* body;
  if (mass <= 0) {
    body = CCPhysicsBody::createStaticBody(this);
  } else {
    body = dynamicBody(this, "createCircleBody", mass, chipmunk::momentForCircle(mass, radius, vect(offsetX, offsetY)));
  }
  if (body == nullptr) return nullptr;
  return finishBody(body, body->addCircleShape(radius, offsetX, offsetY));
}

// The world keeps a plain pointer and no reference; the node's destructor removes it through
// forgetDebugNode().
CCPhysicsDebugNode* CCPhysicsWorld::createDebugNode() {
  CCPhysicsDebugNode* node = CCPhysicsDebugNode::create(m_space);
  if (node == nullptr) return nullptr;
  node->watch(this);
  m_debugNodes.push_back(node);
  return node;
}

void CCPhysicsWorld::forgetDebugNode(CCPhysicsDebugNode* node) {
  m_debugNodes.erase(std::remove(m_debugNodes.begin(), m_debugNodes.end(), node), m_debugNodes.end());
}

CCPhysicsBody* CCPhysicsWorld::createBoxBody(float mass, float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
    ccSayOnceOf(this, "createBoxBody: a box of %f x %f has no area", width, height);
    return nullptr;
  }
  CCPhysicsBody* body = mass <= 0
                            ? CCPhysicsBody::createStaticBody(this)
                            : dynamicBody(this, "createBoxBody", mass, chipmunk::momentForBox(mass, width, height));
  if (body == nullptr) return nullptr;
  return finishBody(body, body->addBoxShape(width, height, 0, 0));
}

CCPhysicsBody* CCPhysicsWorld::createPolygonBody(float mass, CCPointArray* vertexes, float offsetX, float offsetY) {
  // The array is autoreleased, so its vertexes outlast the call below. A null or empty point array
  // yields 0 vertexes, which the shared overload refuses.
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromCCPointArray(vertexes);
  return createPolygonBody(mass, static_cast<int>(array->count()), array->data(), offsetX, offsetY);
}

CCPhysicsBody* CCPhysicsWorld::createPolygonBody(float mass, lua_State* L, int luaTableIndex, float offsetX,
                                                 float offsetY) {
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromLuaTable(L, luaTableIndex);
  return createPolygonBody(mass, static_cast<int>(array->count()), array->data(), offsetX, offsetY);
}

CCPhysicsBody* CCPhysicsWorld::createPolygonBody(float mass, int count, cpVect* vertexes, float offsetX,
                                                 float offsetY) {
  // The hull is measured rather than the count, so three or more vertexes that enclose no area are
  // refused as well.
  if (chipmunk::convexHullSize(count, vertexes) < 3) {
    ccSayOnceOf(this,
                "createPolygonBody: %d vertexes refused; a polygon needs 3 or more finite vertexes "
                "around an area",
                count);
    return nullptr;
  }
  CCPhysicsBody* body;
  if (mass <= 0) {
    body = CCPhysicsBody::createStaticBody(this);
  } else {
    const double moment = chipmunk::momentForPolygon(mass, count, vertexes, vect(offsetX, offsetY));
    body = dynamicBody(this, "createPolygonBody", mass, moment);
  }
  if (body == nullptr) return nullptr;
  return finishBody(body, body->addPolygonShape(count, vertexes, offsetX, offsetY));
}

// Membership

bool CCPhysicsWorld::isMember(CCPhysicsBody* body) {
  // Both key and value must match: another wrapper of the same cpBody is not this member.
  auto entry = m_bodiesMap.find(body->getBody());
  return entry != m_bodiesMap.end() && entry->second == body;
}

void CCPhysicsWorld::addBody(CCPhysicsBody* body) {
  if (body == nullptr) {
    ccSayOnceOf(this, "addBody: the body is null");
    return;
  }
  if (body->getWorld() != this) {
    ccSayOnceOf(this, "addBody: the body belongs to another world");
    return;
  }
  // Applies only while the body is still in the space. One that is listed as removed but has
  // already left goes through the normal path below and enters again.
  if (m_removedBodies->containsObject(body) && body->m_present) {
    // Taken out earlier in this step and back before it ends: nothing changes in the space.
    body->retain();
    m_removedBodies->removeObject(body);
    m_bodiesMap[body->getBody()] = body;
    m_bodies->addObject(body);
    return;
  }
  if (m_bodiesMap.count(body->getBody()) > 0 || m_addedBodies->containsObject(body)) {
    ccSayOnceOf(this, "addBody: the body is in the world already");
    return;
  }
  if (!ccMayHoldPart(this, body, "body")) return;
  // This is the membership's reference, given back by takeOut() or the destructor. A body that
  // waits in m_addedBodies already has it.
  body->retain();
  body->m_addedOrDiscarded = true;
  if (isLocked()) {
    m_addedBodies->addObject(body);
    return;
  }
  m_bodiesMap[body->getBody()] = body;
  m_bodies->addObject(body);
  enterSpace(body);
  watchUnstarted();
}

CCPhysicsBody* CCPhysicsWorld::getBodyByTag(int tag) {
  // The first added: the map is ordered by address, which differs from build to build.
  for (unsigned int i = 0; i < m_bodies->count(); ++i) {
    auto* body = static_cast<CCPhysicsBody*>(m_bodies->objectAtIndex(i));
    if (body->getTag() == tag) return body;
  }
  return nullptr;
}

// Removed bodies stay findable until they have left the space, since a separate callback can still
// name them.
CCPhysicsBody* CCPhysicsWorld::getBodyByCpBody(cpBody* body) {
  auto entry = m_bodiesMap.find(body);
  if (entry != m_bodiesMap.end()) return entry->second;
  for (unsigned int i = 0; i < m_removedBodies->count(); ++i) {
    if (bodyAt(m_removedBodies, i)->getBody() == body) return bodyAt(m_removedBodies, i);
  }
  return nullptr;
}

// Membership ends at once, even during a step, but a member stays in the space until
// applyPendingChanges() runs at the end of a step.
void CCPhysicsWorld::takeOut(CCPhysicsBody* body, bool unbindNode) {
  if (m_addedBodies->containsObject(body)) {
    // Not in yet: the addition is cancelled.
    if (unbindNode) body->unbind();
    m_addedBodies->removeObject(body);
    body->release();
    return;
  }
  if (!isMember(body)) return;
  // Listed first: the list's reference keeps the body alive through the removals and the release()
  // below.
  m_removedBodies->addObject(body);
  m_bodies->removeObject(body);
  m_bodiesMap.erase(body->getBody());
  if (unbindNode) body->unbind();
  body->release();
}

void CCPhysicsWorld::removeBody(CCPhysicsBody* body, bool unbindNode) {
  if (body == nullptr || (!isMember(body) && !m_addedBodies->containsObject(body))) {
    ccSayOnceOf(this, "removeBody: the body is not in this world");
    return;
  }
  takeOut(body, unbindNode);
}

void CCPhysicsWorld::removeBodyByTag(int tag, bool unbindNode) {
  CCPhysicsBody* body = getBodyByTag(tag);
  if (body != nullptr) takeOut(body, unbindNode);
}

void CCPhysicsWorld::removeAllBodies(bool unbindNode) {
  // Copied first, because takeOut() erases from m_bodiesMap.
  std::vector<CCPhysicsBody*> members;
  for (const auto& entry : m_bodiesMap) members.push_back(entry.second);
  for (CCPhysicsBody* body : members) takeOut(body, unbindNode);
}

// The space

void CCPhysicsWorld::enterSpace(CCPhysicsBody* body) {
  // The body and its m_present flag come first, because reconcile() reads the flag to decide
  // whether the shapes and joints belong in the space. A joint whose other body is not present
  // stays out.
  chipmunk::addBody(m_space, body->getBody());
  body->m_present = true;
  for (unsigned int i = 0; i < body->m_shapes->count(); ++i)
    reconcile(static_cast<CCPhysicsShape*>(body->m_shapes->objectAtIndex(i)));
  for (unsigned int i = 0; i < body->m_joints->count(); ++i)
    reconcile(static_cast<CCJoint*>(body->m_joints->objectAtIndex(i)));
}

void CCPhysicsWorld::leaveSpace(CCPhysicsBody* body) {
  // The space's own static body stays; what the wrapper brought leaves with it.
  body->m_present = false;
  for (unsigned int i = 0; i < body->m_shapes->count(); ++i)
    reconcile(static_cast<CCPhysicsShape*>(body->m_shapes->objectAtIndex(i)));
  for (unsigned int i = 0; i < body->m_joints->count(); ++i)
    reconcile(static_cast<CCJoint*>(body->m_joints->objectAtIndex(i)));
  // The reverse order of enterSpace(): with m_present already false, shapes and joints are taken
  // out before the body they refer to.
  chipmunk::removeBody(m_space, body->getBody());
}

// Makes the space agree with the shape's state, whichever way it differs, so a repeated call
// changes nothing more. An owned shape of a present body is added; one without an owner, or whose
// body is absent, is removed.
void CCPhysicsWorld::reconcile(CCPhysicsShape* shape) {
  cpShape* s = shape->getShape();
  const bool wanted = shape->m_owner != nullptr && shape->m_owner->m_present;
  const bool inSpace = chipmunk::contains(m_space, s);
  if (wanted && !inSpace) chipmunk::addShape(m_space, s);
  if (!wanted && inSpace) chipmunk::removeShape(m_space, s);
  // After the removal, because chipmunk still uses the shape's body while it takes the shape out.
  if (shape->m_owner == nullptr) chipmunk::detachBody(s);
}

void CCPhysicsWorld::reconcile(CCJoint* joint) {
  cpConstraint* c = joint->getConstraint();
  const bool wanted = !joint->isBroken() && joint->getBodyA()->m_present && joint->getBodyB()->m_present;
  const bool inSpace = chipmunk::contains(m_space, c);
  if (wanted && !inSpace) chipmunk::addConstraint(m_space, c);
  if (!wanted && inSpace) chipmunk::removeConstraint(m_space, c);
}

// This only asks for a reconcile, at once or after the step, so removeShape() uses it too. Whether
// the shape goes in or out depends on its owner at the time the reconcile runs.
void CCPhysicsWorld::addShape(CCPhysicsShape* shape) {
  if (shape == nullptr) return;
  if (!isLocked()) {
    reconcile(shape);
  } else if (!m_pendingShapes->containsObject(shape)) {
    m_pendingShapes->addObject(shape);
  }
}

// The caller has to clear m_owner first; with an owner that is present, the reconcile would keep
// the shape in the space.
void CCPhysicsWorld::removeShape(CCPhysicsShape* shape) {
  if (shape == nullptr) return;
  // A shape that never reached the space lets go of its body at once.
  if (!chipmunk::contains(m_space, shape->getShape()) && shape->m_owner == nullptr)
    chipmunk::detachBody(shape->getShape());
  addShape(shape);
}

void CCPhysicsWorld::settleJoint(CCJoint* joint) {
  if (joint == nullptr) return;
  if (!isLocked()) {
    reconcile(joint);
  } else if (!m_pendingJoints->containsObject(joint)) {
    m_pendingJoints->addObject(joint);
  }
}

// Running

void CCPhysicsWorld::start() {
  m_steppedOrStarted = true;
  m_watchingUnstarted = false;
  // Cocos2d runs updates with lower priority numbers first, so with INT_MIN the bodies have moved
  // before other scheduled updates read them.
  scheduleUpdateWithPriority(INT_MIN);
}

// A world never started sits still without a word: its bodies and the nodes
// they bind stay where they were made. Its first frames with bodies drawn
// tell; a frame's visit holds nothing, where a scheduled check would keep a
// world off the scene for ever.
void CCPhysicsWorld::watchUnstarted() {
  if (m_steppedOrStarted || m_watchingUnstarted) return;
  m_watchingUnstarted = true;
  m_framesUnstarted = 0;
  m_firstBodyPlace = ccScriptPlace();
}

void CCPhysicsWorld::visit() {
  if (m_watchingUnstarted) sayIfNeverStarted();
  CCNode::visit();
}

void CCPhysicsWorld::sayIfNeverStarted() {
  if (++m_framesUnstarted < kFramesBeforeUnstartedSaid) return;
  m_watchingUnstarted = false;
  // With no bodies left there is nothing to report; the watch is off, and the next body to enter
  // through addBody() begins a new one.
  if (m_steppedOrStarted || m_bodies->count() == 0) return;
  const unsigned int bodies = m_bodies->count();
  ccSayOnceOf(this,
              "it has %u %s, the first added at %s, but it was never started, so in %u frames nothing moved: its "
              "bodies, and the nodes they bind, stay where they were made; world:start() steps it each frame",
              bodies, bodies == 1 ? "body" : "bodies",
              m_firstBodyPlace.empty() ? "no script's line" : m_firstBodyPlace.c_str(), kFramesBeforeUnstartedSaid);
}

void CCPhysicsWorld::stop() { unscheduleUpdate(); }

// The update is dropped rather than paused, so start() has to be called again after the world
// returns to a scene.
void CCPhysicsWorld::onExit() {
  unscheduleUpdate();
  CCNode::onExit();
}

// Ignoring the frame time keeps the steps equal: with an interval of 1/60 s, a frame that took
// 1/20 s still advances the space by 1/60 s, so the simulation slows down instead of taking a
// large step.
void CCPhysicsWorld::update(float dt) {
  (void)dt;
  step(m_stepInterval);
}

void CCPhysicsWorld::step(float dt) {
  // Set before the checks, so even a refused step keeps the never-started message away.
  m_steppedOrStarted = true;
  if (isLocked()) {
    ccSayOnceOf(this, "step: refused inside a collision listener");
    return;
  }
  if (!std::isfinite(dt) || dt < 0) {
    ccSayOnceOf(this, "step: %f is not a time step", dt);
    return;
  }
  // A listener may drop the last other reference to the world.
  retain();
  chipmunk::step(m_space, dt);
  // A node's setPosition may be anyone's override: the members are walked from a copy.
  m_stepping.clear();
  for (const auto& entry : m_bodiesMap) {
    m_stepping.push_back(entry.second);
    // Updating a node may remove a body, so each is held until all updates are done. Bodies
    // removed by listeners during the step have already left m_bodiesMap and get no update.
    entry.second->retain();
  }
  for (CCPhysicsBody* body : m_stepping) body->update(dt);
  for (CCPhysicsBody* body : m_stepping) body->release();
  applyPendingChanges();
  // Must stay last, as it may destroy the world.
  release();
}

void CCPhysicsWorld::applyPendingChanges() {
  // Work left after the last round stays queued for the next step, which bounds listeners that
  // keep making changes.
  for (int round = 0; round < kMaxPendingRounds; ++round) {
    if (m_pendingShapes->count() == 0 && m_pendingJoints->count() == 0 && m_addedBodies->count() == 0 &&
        m_removedBodies->count() == 0 && m_pendingListenerChanges.empty())
      return;
    // Removals from the space come first, while every body they name is alive.
    CCArray* shapes = takeAll(m_pendingShapes);
    for (unsigned int i = 0; i < shapes->count(); ++i)
      reconcile(static_cast<CCPhysicsShape*>(shapes->objectAtIndex(i)));
    CCArray* joints = takeAll(m_pendingJoints);
    for (unsigned int i = 0; i < joints->count(); ++i) reconcile(static_cast<CCJoint*>(joints->objectAtIndex(i)));

    // Shapes and joints handled above stay out if their body has not entered yet; enterSpace()
    // reconciles them again once it is present.
    CCArray* added = takeAll(m_addedBodies);
    for (unsigned int i = 0; i < added->count(); ++i) {
      CCPhysicsBody* body = bodyAt(added, i);
      // The reference taken by addBody moves to the membership.
      if (m_bodiesMap.count(body->getBody()) > 0) {
        ccSayOnceOf(this, "addBody: the body is in the world already");
        body->release();
        continue;
      }
      m_bodiesMap[body->getBody()] = body;
      m_bodies->addObject(body);
      enterSpace(body);
    }

    // They stay listed while they leave, so that separate listeners still find them.
    std::vector<CCPhysicsBody*> leaving;
    for (unsigned int i = 0; i < m_removedBodies->count(); ++i) {
      leaving.push_back(bodyAt(m_removedBodies, i));
      leaving.back()->retain();
    }
    for (CCPhysicsBody* body : leaving) {
      // A separate listener fired by an earlier body's removal may have added this one back; then
      // it stays in the space.
      if (!isMember(body)) leaveSpace(body);
    }
    for (CCPhysicsBody* body : leaving) {
      m_removedBodies->removeObject(body);
      body->release();
    }

    std::vector<ListenerChange> changes;
    // Listener changes come last, so separate callbacks fired by the removals above still reach
    // the old listeners. The swap leaves changes made meanwhile in the member list for the next
    // round.
    changes.swap(m_pendingListenerChanges);
    for (ListenerChange& change : changes) applyListenerChange(std::move(change));

    // Held until now so that no queued shape, joint or body is destroyed halfway through the
    // round.
    for (CCArray* array : {shapes, joints, added}) array->release();
  }
}

// Collision listeners

void CCPhysicsWorld::applyListenerChange(ListenerChange change) {
  switch (change.kind) {
    case ListenerChange::kAdd: {
      // Keeps one listener per pair: the old one is removed first, in whichever order its types
      // were given.
      applyListenerChange(ListenerChange{ListenerChange::kRemove, ScriptHandler(), change.typeA, change.typeB});
      // Not autoreleased: a removed listener lets go of its function at once.
      auto* proxy = new CCPhysicsCollisionProxy(this, change.handler.handOver(), change.typeA, change.typeB);
      // This reference is what keeps the proxy alive, since chipmunk gets only a plain pointer to
      // it.
      m_listeners->addObject(proxy);
      proxy->release();
      chipmunk::setCollisionListener(m_space, change.typeA, change.typeB, dispatchCollision, proxy);
      break;
    }
    case ListenerChange::kRemove:
      // Chipmunk's listener is cleared before the proxy it points to can be destroyed below.
      chipmunk::clearCollisionListener(m_space, change.typeA, change.typeB);
      // Walked backwards, so removing an element does not shift those still to be visited. A
      // listener added for types (1, 2) is also found by a removal for (2, 1).
      for (unsigned int i = m_listeners->count(); i > 0; --i) {
        auto* proxy = static_cast<CCPhysicsCollisionProxy*>(m_listeners->objectAtIndex(i - 1));
        const int a = proxy->getCollisionTypeA();
        const int b = proxy->getCollisionTypeB();
        if ((a == change.typeA && b == change.typeB) || (a == change.typeB && b == change.typeA))
          m_listeners->removeObjectAtIndex(i - 1);
      }
      break;
    case ListenerChange::kRemoveAll:
      for (unsigned int i = m_listeners->count(); i > 0; --i) {
        auto* proxy = static_cast<CCPhysicsCollisionProxy*>(m_listeners->objectAtIndex(i - 1));
        chipmunk::clearCollisionListener(m_space, proxy->getCollisionTypeA(), proxy->getCollisionTypeB());
      }
      m_listeners->removeAllObjects();
      break;
  }
}

// Queueing while the space is locked avoids replacing a proxy that chipmunk may be calling. The
// queue keeps its order, so an add followed by a remove for the same pair ends with no listener.
void CCPhysicsWorld::changeListeners(ListenerChange change) {
  if (isLocked())
    m_pendingListenerChanges.push_back(std::move(change));
  else
    applyListenerChange(std::move(change));
}

void CCPhysicsWorld::addCollisionScriptListener(int handler, int collisionTypeA, int collisionTypeB) {
  // The id is wrapped at once, so a queued change carries it until handOver() passes it to the
  // proxy.
  changeListeners(ListenerChange{ListenerChange::kAdd, ScriptHandler(handler), collisionTypeA, collisionTypeB});
}

void CCPhysicsWorld::removeCollisionScriptListener(int collisionTypeA, int collisionTypeB) {
  changeListeners(ListenerChange{ListenerChange::kRemove, ScriptHandler(), collisionTypeA, collisionTypeB});
}

void CCPhysicsWorld::removeAllCollisionListeners() {
  changeListeners(ListenerChange{ListenerChange::kRemoveAll, ScriptHandler(), 0, 0});
}

}  // namespace cocos2d
