/*
 * Carries chipmunk collision callbacks to script listeners and gives those listeners access to the
 * contact. The proxy holds a script handler and calls it with one of four phase names and an
 * event; the answers to "begin" and "preSolve" become a yes or no. The event wraps chipmunk's
 * arbiter, and its accessors first check that the arbiter is still set, falling back to zero,
 * false or null when it is not. Body order and normal direction both depend on the collision type
 * given when the event is created.
 */
#include "extensions/physics/CCPhysicsCollisionEvent.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

namespace {

cpVect vect(double x, double y) {
  cpVect v;
  v.x = x;
  v.y = y;
  return v;
}

CCPoint pointOf(cpVect v) { return CCPoint(static_cast<float>(v.x), static_cast<float>(v.y)); }

}  // namespace

// Proxy

CCPhysicsCollisionProxy* CCPhysicsCollisionProxy::create(CCPhysicsWorld* world, int handler, int collisionTypeA,
                                                         int collisionTypeB) {
  // Returned autoreleased, so a caller that needs the proxy beyond the current pool must retain
  // it.
  auto* proxy = new CCPhysicsCollisionProxy(world, handler, collisionTypeA, collisionTypeB);
  proxy->autorelease();
  return proxy;
}

// Returns the engine's dispatch result unchanged. Without an engine it returns 0, which the begin
// and preSolve callers turn into false.
int CCPhysicsCollisionProxy::callListener(const char* phase, CCPhysicsCollisionEvent* event) {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  if (engine == nullptr) {
    CCLog("CCPhysicsCollisionProxy: no script engine for the \"%s\" listener; the contact counts as refused", phase);
    return 0;
  }
  return engine->dispatchEvent(m_handler.id(), phase, event, "CCPhysicsCollisionEvent");
}

bool CCPhysicsCollisionProxy::collisionBegin(CCPhysicsCollisionEvent* event) {
  return callListener("begin", event) != 0;
}

bool CCPhysicsCollisionProxy::collisionPreSolve(CCPhysicsCollisionEvent* event) {
  return callListener("preSolve", event) != 0;
}

// The listener's result is dropped here and in collisionSeparate: the contact has already been
// solved or has ended, so there is nothing left to refuse.
void CCPhysicsCollisionProxy::collisionPostSolve(CCPhysicsCollisionEvent* event) { callListener("postSolve", event); }

void CCPhysicsCollisionProxy::collisionSeparate(CCPhysicsCollisionEvent* event) { callListener("separate", event); }

// Event

CCPhysicsCollisionEvent* CCPhysicsCollisionEvent::create(CCPhysicsWorld* world, cpArbiter* arbiter,
                                                         int collisionTypeA) {
  auto* event = new CCPhysicsCollisionEvent();
  event->autorelease();
  // A listener may drop the world's last other reference while chipmunk is
  // still inside the world's space: the event keeps it until the frame ends.
  if (world != nullptr) world->retain();
  event->m_world = world;
  // The arbiter is borrowed from chipmunk and is not kept alive by the event. The accessors trust
  // any non-null value, so the pointer must be cleared once the listener returns.
  event->m_arbiter = arbiter;
  event->m_collisionTypeA = collisionTypeA;
  // Both bodies are looked up once, using the collision type, so getBody1 and getBody2 keep the
  // same order throughout the event.
  if (arbiter != nullptr) chipmunk::bodiesInOrder(arbiter, collisionTypeA, &event->m_body1, &event->m_body2);
  return event;
}

CCPhysicsCollisionEvent* CCPhysicsCollisionEvent::create(CCPhysicsWorld* world, cpArbiter* arbiter) {
  // With no type given, the arbiter's own first type sets the order; a null arbiter gives type 0
  // and an event whose accessors return their fallbacks.
  return create(world, arbiter, arbiter != nullptr ? chipmunk::firstCollisionType(arbiter) : 0);
}

CCPhysicsCollisionEvent::~CCPhysicsCollisionEvent() {
  // Balances the retain in create, which is skipped for a null world.
  if (m_world != nullptr) m_world->release();
}

bool CCPhysicsCollisionEvent::valid(const char* operation) const {
  if (m_arbiter != nullptr) return true;
  ccSayOnceOf(this, "%s: the event is used after its listener returned", operation);
  return false;
}

bool CCPhysicsCollisionEvent::validContact(int index, const char* operation) {
  // Must come first, because counting contacts needs a live arbiter.
  if (!valid(operation)) return false;
  const int count = chipmunk::contactCount(m_arbiter);
  // With 2 contacts, indexes 0 and 1 pass and 2 is refused with the range "0 .. 1". With no
  // contacts every index is refused, and the range reads "0 .. -1".
  if (index >= 0 && index < count) return true;
  ccSayOnceOf(this, "%s: contact index %d is outside 0 .. %d", operation, index, count - 1);
  return false;
}

CCPhysicsBody* CCPhysicsCollisionEvent::getBody1() {
  return valid("getBody1") && m_world != nullptr ? m_world->getBodyByCpBody(m_body1) : nullptr;
}

CCPhysicsBody* CCPhysicsCollisionEvent::getBody2() {
  return valid("getBody2") && m_world != nullptr ? m_world->getBodyByCpBody(m_body2) : nullptr;
}

bool CCPhysicsCollisionEvent::isFirstContact() {
  return valid("isFirstContact") && chipmunk::isFirstContact(m_arbiter);
}

float CCPhysicsCollisionEvent::getElasticity() {
  // A result of 0 can mean a stale event as well as a real elasticity of 0; getFriction has the
  // same ambiguity.
  return valid("getElasticity") ? static_cast<float>(chipmunk::restitution(m_arbiter)) : 0;
}

void CCPhysicsCollisionEvent::setElasticity(float elasticity) {
  if (valid("setElasticity")) chipmunk::setRestitution(m_arbiter, elasticity);
}

float CCPhysicsCollisionEvent::getFriction() {
  return valid("getFriction") ? static_cast<float>(chipmunk::friction(m_arbiter)) : 0;
}

void CCPhysicsCollisionEvent::setFriction(float friction) {
  if (valid("setFriction")) chipmunk::setFriction(m_arbiter, friction);
}

CCPoint CCPhysicsCollisionEvent::getSurfaceVelocities() {
  return valid("getSurfaceVelocities") ? pointOf(chipmunk::surfaceVelocity(m_arbiter)) : CCPoint();
}

void CCPhysicsCollisionEvent::getSurfaceVelocities(float* x, float* y) {
  // Goes through the other overload, so a stale event writes zeros to the outputs instead of
  // leaving them untouched. Either pointer may be null to skip that component.
  const CCPoint v = getSurfaceVelocities();
  if (x != nullptr) *x = v.x;
  if (y != nullptr) *y = v.y;
}

void CCPhysicsCollisionEvent::setSurfaceVelocities(float x, float y) {
  if (valid("setSurfaceVelocities")) chipmunk::setSurfaceVelocity(m_arbiter, vect(x, y));
}

void CCPhysicsCollisionEvent::setSurfaceVelocities(const CCPoint& velocity) {
  setSurfaceVelocities(velocity.x, velocity.y);
}

int CCPhysicsCollisionEvent::getCount() { return valid("getCount") ? chipmunk::contactCount(m_arbiter) : 0; }

CCPoint CCPhysicsCollisionEvent::getNormal(int index) {
  // The index is only range-checked, since the contacts of one arbiter share a single normal.
  // Passing the collision type keeps its direction in step with the body order.
  return validContact(index, "getNormal") ? pointOf(chipmunk::normal(m_arbiter, m_collisionTypeA)) : CCPoint();
}

void CCPhysicsCollisionEvent::getNormal(int index, float* x, float* y) {
  const CCPoint n = getNormal(index);
  if (x != nullptr) *x = n.x;
  if (y != nullptr) *y = n.y;
}

CCPoint CCPhysicsCollisionEvent::getPoint(int index) {
  return validContact(index, "getPoint") ? pointOf(chipmunk::contactPoint(m_arbiter, index)) : CCPoint();
}

void CCPhysicsCollisionEvent::getPoint(int index, float* x, float* y) {
  const CCPoint p = getPoint(index);
  if (x != nullptr) *x = p.x;
  if (y != nullptr) *y = p.y;
}

float CCPhysicsCollisionEvent::getDepth(int index) {
  return validContact(index, "getDepth") ? static_cast<float>(chipmunk::depth(m_arbiter, index)) : 0;
}

void* CCPhysicsCollisionEvent::getUserData() { return valid("getUserData") ? chipmunk::userData(m_arbiter) : nullptr; }

void CCPhysicsCollisionEvent::setUserData(void* data) {
  // The raw pointer is stored on the arbiter, not in the event, and the event's destructor does
  // not free it, so the caller remains responsible for its lifetime.
  if (valid("setUserData")) chipmunk::setUserData(m_arbiter, data);
}

}  // namespace cocos2d
