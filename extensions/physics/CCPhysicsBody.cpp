/*
 * Gives scripts one object for a chipmunk body together with its shapes, its joints and the node
 * that shows it. The factories build the chipmunk body, wrap registers it with the world, and the
 * shape and joint methods fill two lists of handles. Calls that reach the chipmunk body first ask
 * attached and then pass their values to the adapter; a refusal is reported through sayOnce.
 * Angles change sign between chipmunk and the callers. Each update copies position and rotation to
 * the bound node. When the world goes first, detachFromWorld clears the pointers that attached
 * tests.
 */
#include "extensions/physics/CCPhysicsBody.h"

#include <cmath>
#include <cstdarg>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

namespace {

const double kDegreesPerRadian = 57.29578;
const float kRadiansPerDegree = 0.017453292f;
// What getElasticity and getFriction give for a body without shapes. The setters here refuse
// values below 0, so it stands apart from anything they store.
const float kNoShapeValue = -99999;

cpVect vect(double x, double y) {
  cpVect v;
  v.x = x;
  v.y = y;
  return v;
}

CCPhysicsShape* shapeAt(CCArray* shapes, unsigned int index) {
  return static_cast<CCPhysicsShape*>(shapes->objectAtIndex(index));
}

CCJoint* jointAt(CCArray* joints, unsigned int index) { return static_cast<CCJoint*>(joints->objectAtIndex(index)); }

// "circle", "segment", "polygon of 4 vertexes"; with "shape" after the kind
// when it is named alone: "polygon shape of 4 vertexes".
std::string shapeName(cpShape* shape, bool alone) {
  const std::string noun = alone ? " shape" : "";
  switch (chipmunk::shapeKind(shape)) {
    case chipmunk::kCircleShape:
      return "circle" + noun;
    case chipmunk::kSegmentShape:
      return "segment" + noun;
    case chipmunk::kPolygonShape:
      return "polygon" + noun + " of " + std::to_string(chipmunk::polygonCount(shape)) + " vertexes";
    default:
      return "shape";
  }
}

// "with a circle shape", "with shapes circle, segment", "with no shape".
std::string shapesDescribed(CCArray* shapes) {
  if (shapes->count() == 0) return "with no shape";
  if (shapes->count() == 1) return "with a " + shapeName(shapeAt(shapes, 0)->getShape(), true);
  std::string names;
  for (unsigned int i = 0; i < shapes->count(); ++i)
    names += (i > 0 ? ", " : "") + shapeName(shapeAt(shapes, i)->getShape(), false);
  return "with shapes " + names;
}

// A body's name and tag (0, which every body starts with, is none).
const bool kBodiesNamed = ccAddObjectNamer([](const CCObject* object, ccObjectName& name) {
  if (const auto* body = dynamic_cast<const CCPhysicsBody*>(object)) {
    name.name = body->getName();
    if (body->getTag() != 0) name.tag = body->getTag();
  }
});

}  // namespace

// Creation

CCPhysicsBody::CCPhysicsBody(CCPhysicsWorld* world, cpBody* body, bool ownsBody)
    : m_world(world), m_space(world->getSpace()), m_body(body), m_ownsBody(ownsBody), m_whereMade(ccScriptPlace()) {
  m_shapes.adopt(new CCArray());
  m_joints.adopt(new CCArray());
  // Comes last, so the world never gets a body without its lists. The destructor undoes it with
  // forgetBody if the world is still there.
  world->registerBody(this);
}

// The new object is autoreleased: unless it is added to the world or retained, it goes when the
// pool drains, and the destructor then reports it as never added.
CCPhysicsBody* CCPhysicsBody::wrap(CCPhysicsWorld* world, cpBody* body, bool ownsBody) {
  auto* wrapper = new CCPhysicsBody(world, body, ownsBody);
  wrapper->autorelease();
  return wrapper;
}

CCPhysicsBody* CCPhysicsBody::defaultStaticBody(CCPhysicsWorld* world) {
  if (world == nullptr) {
    ccSayOnceAt(ccScriptPlace(), "CCPhysicsBody::defaultStaticBody null world",
                [] { return "CCPhysicsBody::defaultStaticBody: the world is null"; });
    return nullptr;
  }
  // Each call makes a new wrapper around the same chipmunk body. It does not own that body, as the
  // space frees its static body itself.
  CCPhysicsBody* body = wrap(world, chipmunk::staticBodyOf(world->getSpace()), false);
  // The space's static body is always simulated, member of the world or not.
  body->m_present = true;
  return body;
}

CCPhysicsBody* CCPhysicsBody::createStaticBody(CCPhysicsWorld* world) {
  if (world == nullptr) {
    ccSayOnceAt(ccScriptPlace(), "CCPhysicsBody::createStaticBody null world",
                [] { return "CCPhysicsBody::createStaticBody: the world is null"; });
    return nullptr;
  }
  return wrap(world, chipmunk::newStaticBody(), true);
}

CCPhysicsBody* CCPhysicsBody::create(CCPhysicsWorld* world, float mass, float moment) {
  if (world == nullptr) {
    ccSayOnceAt(ccScriptPlace(), "CCPhysicsBody::create null world",
                [] { return "CCPhysicsBody::create: the world is null"; });
    return nullptr;
  }
  cpBody* body = chipmunk::newDynamicBody(mass, moment);
  if (body == nullptr) {
    // No body to name: the world's, once per line.
    const std::string words = ccFormat(
        "CCPhysicsBody::create: mass %f and moment %f refused; the mass must be finite and above 0, the moment "
        "above 0 (an infinite moment makes a body that never turns)",
        mass, moment);
    ccSayOnce(world, words, [&] { return words; });
    return nullptr;
  }
  return wrap(world, body, true);
}

CCPhysicsBody::~CCPhysicsBody() {
  if (m_world != nullptr && !m_addedOrDiscarded) sayFreedOutsideTheWorld();
  unbind();
  if (m_world != nullptr) {
    // Shapes and joints go before the body they refer to. Each breakJoint takes its joint out of
    // this body's list, which is what ends the loop below.
    removeAllShape();
    // All of them, not only the first MAX_JOINT: none may outlive its chipmunk body.
    while (m_joints->count() > 0) jointAt(m_joints, 0)->breakJoint();
    m_world->takeOut(this, true);
    m_world->forgetBody(this);
  } else {
    while (m_joints->count() > 0) jointAt(m_joints, 0)->breakJoint();
    // Others may still hold these handles, so each loses its owner and its link to the chipmunk
    // body before that body is freed below.
    for (unsigned int i = 0; i < m_shapes->count(); ++i) {
      shapeAt(m_shapes, i)->m_owner = nullptr;
      chipmunk::detachBody(shapeAt(m_shapes, i)->getShape());
    }
  }
  m_shapes.hold(nullptr);
  m_joints.hold(nullptr);
  // Comes last, when the shapes and joints have let go of the body; the wrapper of the space's
  // static body frees nothing.
  if (m_ownsBody) chipmunk::freeBody(m_body);
}

const char* CCPhysicsBody::kind() const {
  if (m_body == nullptr) return "a body";
  // Ownership tells the two static kinds apart: createStaticBody makes a body owned by its
  // wrapper, defaultStaticBody wraps the one of the space.
  return !chipmunk::isStatic(m_body) ? "a dynamic body" : m_ownsBody ? "a static body" : "the world's own static body";
}

void CCPhysicsBody::sayFreedOutsideTheWorld() const {
  const std::string shapes = shapesDescribed(m_shapes);
  // Tied to the script place where the body was made, so a loop that makes and drops many bodies
  // on one line does not flood the log. Without a place, the description of the shapes stands in
  // for it.
  ccSayOnceAt(m_whereMade.empty() ? shapes : m_whereMade, "physics body never added", [&] {
    const std::string place = m_whereMade.empty() ? "" : " made at " + m_whereMade;
    return ccFormat(
        "CCPhysicsBody: %s %s%s was never added to its world and is freed; world:addBody(body) keeps a body", kind(),
        shapes.c_str(), place.c_str());
  });
}

void CCPhysicsBody::sayOnce(const char* format, ...) const {
  // The world's own static body gets a new wrapper at each defaultStaticBody:
  // its mistakes are the world's.
  const CCObject* subject = m_ownsBody || m_world == nullptr ? static_cast<const CCObject*>(this) : m_world;
  // The key is the format, not the finished text: setMass(-1) and then setMass(-2) on one dynamic
  // body count as the same mistake. The text is built only when it will be shown.
  if (!ccFirstMistakeOf(subject, format)) return;
  va_list arguments;
  va_start(arguments, format);
  const std::string words = ccFormatList(format, arguments);
  va_end(arguments);
  const std::string place = m_whereMade.empty() ? "" : ", made at " + m_whereMade;
  ccSayMistake(words + "; the body: " + ccNameOf(this) + ", " + kind() + place);
}

// Guards the calls that reach chipmunk. On false the message has been dealt with, so a caller only
// returns its neutral value, such as 0 or a null pointer.
bool CCPhysicsBody::attached(const char* operation) const {
  if (m_world != nullptr && m_body != nullptr) return true;
  sayOnce("CCPhysicsBody::%s: the body's world is gone", operation);
  return false;
}

// Shapes and joints leave the space before the body they hang on, and the pointers are cleared
// last because the removals need them. The two lists stay filled, so the destructor still finds
// the handles it has to cut loose.
void CCPhysicsBody::detachFromWorld() {
  if (m_world == nullptr) return;
  cpSpace* space = m_space;
  for (unsigned int i = 0; i < m_shapes->count(); ++i) chipmunk::removeShape(space, shapeAt(m_shapes, i)->getShape());
  for (unsigned int i = 0; i < m_joints->count(); ++i) jointAt(m_joints, i)->detachFromWorld();
  chipmunk::removeBody(space, m_body);
  m_present = false;
  m_world = nullptr;
  m_space = nullptr;
  // The space's static body goes with the space.
  if (!m_ownsBody) m_body = nullptr;
}

// Sleeping

bool CCPhysicsBody::isSleeping() { return attached("isSleeping") && chipmunk::isSleeping(m_body); }

void CCPhysicsBody::activate() {
  if (!attached("activate")) return;
  // This flag is the state that is wanted. While the world is locked only the flag changes, and
  // update brings a body that is bound to a node in line with it later.
  m_postIsSleeping = false;
  if (!m_world->isLocked()) chipmunk::activate(m_body);
}

void CCPhysicsBody::sleep() {
  if (!attached("sleep")) return;
  // A body that has not entered the space yet has another spaceOf than m_space, so it is refused
  // until the world has taken it in.
  if (chipmunk::isStatic(m_body) || chipmunk::spaceOf(m_body) != m_space || chipmunk::isSleeping(m_body)) {
    sayOnce("CCPhysicsBody::sleep: refused for a body that is static, outside the world's space or asleep already");
    return;
  }
  if (!m_world->isLocked() && !chipmunk::sleep(m_body)) {
    sayOnce("CCPhysicsBody::sleep: refused for a body jointed to an awake body, or next to bodies asleep apart");
    return;
  }
  // Reached only when chipmunk accepted the sleep or the world is locked, so a refusal leaves the
  // wanted state as it was.
  m_postIsSleeping = true;
}

// Mass

float CCPhysicsBody::getMass() { return attached("getMass") ? static_cast<float>(chipmunk::mass(m_body)) : 0; }

void CCPhysicsBody::setMass(float mass) {
  if (!attached("setMass")) return;
  if (chipmunk::isStatic(m_body))
    sayOnce("CCPhysicsBody::setMass: %f refused; a static body never moves and has no mass to set", mass);
  else if (!chipmunk::setMass(m_body, mass))
    sayOnce("CCPhysicsBody::setMass: %f refused; a dynamic body's mass must be finite and above 0", mass);
}

float CCPhysicsBody::getInertia() { return attached("getInertia") ? static_cast<float>(chipmunk::moment(m_body)) : 0; }

void CCPhysicsBody::setInertia(float moment) {
  if (!attached("setInertia")) return;
  if (chipmunk::isStatic(m_body))
    sayOnce("CCPhysicsBody::setInertia: %f refused; a static body never turns and has no moment to set", moment);
  else if (!chipmunk::setMoment(m_body, moment))
    sayOnce("CCPhysicsBody::setInertia: %f refused; a dynamic body's moment must be above 0 (infinite: it never turns)",
            moment);
}

// Motion

void CCPhysicsBody::getVelocity(float* x, float* y) {
  // A body without a world reads as (0, 0); only the message from attached tells it from a body at
  // rest.
  const cpVect v = attached("getVelocity") ? chipmunk::velocity(m_body) : vect(0, 0);
  if (x != nullptr) *x = static_cast<float>(v.x);
  if (y != nullptr) *y = static_cast<float>(v.y);
}

void CCPhysicsBody::setVelocity(const CCPoint& velocity) { setVelocity(velocity.x, velocity.y); }

void CCPhysicsBody::setVelocity(CCPhysicsVector* velocity) {
  if (velocity == nullptr) {
    sayOnce("CCPhysicsBody::setVelocity: the vector is null");
    return;
  }
  if (attached("setVelocity") && !chipmunk::setVelocity(m_body, velocity->getVector()))
    sayOnce("CCPhysicsBody::setVelocity: the velocity is not finite");
}

void CCPhysicsBody::setVelocity(float x, float y) {
  if (attached("setVelocity") && !chipmunk::setVelocity(m_body, vect(x, y)))
    sayOnce("CCPhysicsBody::setVelocity: (%f, %f) is not finite", x, y);
}

float CCPhysicsBody::getVelocityLimit() {
  return attached("getVelocityLimit") ? static_cast<float>(chipmunk::velocityLimit(m_body)) : 0;
}

void CCPhysicsBody::setVelocityLimit(float limit) {
  if (attached("setVelocityLimit") && !chipmunk::setVelocityLimit(m_body, limit))
    sayOnce("CCPhysicsBody::setVelocityLimit: %f refused; a limit is 0 or more", limit);
}

float CCPhysicsBody::getAngleVelocity() {
  // The sign turns because chipmunk counts angles counter-clockwise and the callers clockwise: a
  // chipmunk spin of -2 reads as 2 radians a second.
  return attached("getAngleVelocity") ? static_cast<float>(-chipmunk::angularVelocity(m_body)) : 0;
}

void CCPhysicsBody::setAngleVelocity(float velocity) {
  if (attached("setAngleVelocity") && !chipmunk::setAngularVelocity(m_body, -static_cast<double>(velocity)))
    sayOnce("CCPhysicsBody::setAngleVelocity: %f is not finite", velocity);
}

float CCPhysicsBody::getAngleVelocityLimit() {
  // A limit is a size without a direction, so no sign is turned here.
  return attached("getAngleVelocityLimit") ? static_cast<float>(chipmunk::angularVelocityLimit(m_body)) : 0;
}

void CCPhysicsBody::setAngleVelocityLimit(float limit) {
  if (attached("setAngleVelocityLimit") && !chipmunk::setAngularVelocityLimit(m_body, limit))
    sayOnce("CCPhysicsBody::setAngleVelocityLimit: %f refused; a limit is 0 or more", limit);
}

void CCPhysicsBody::getForce(float* x, float* y) {
  const cpVect f = attached("getForce") ? chipmunk::force(m_body) : vect(0, 0);
  if (x != nullptr) *x = static_cast<float>(f.x);
  if (y != nullptr) *y = static_cast<float>(f.y);
}

void CCPhysicsBody::setForce(const CCPoint& force) { setForce(force.x, force.y); }

void CCPhysicsBody::setForce(CCPhysicsVector* force) {
  if (force == nullptr) {
    sayOnce("CCPhysicsBody::setForce: the vector is null");
    return;
  }
  if (attached("setForce") && !chipmunk::setForce(m_body, force->getVector()))
    sayOnce("CCPhysicsBody::setForce: the force is not finite");
}

void CCPhysicsBody::setForce(float x, float y) {
  if (attached("setForce") && !chipmunk::setForce(m_body, vect(x, y)))
    sayOnce("CCPhysicsBody::setForce: (%f, %f) is not finite", x, y);
}

float CCPhysicsBody::getTorque() { return attached("getTorque") ? static_cast<float>(chipmunk::torque(m_body)) : 0; }

void CCPhysicsBody::setTorque(float torque) {
  if (attached("setTorque") && !chipmunk::setTorque(m_body, torque))
    sayOnce("CCPhysicsBody::setTorque: %f is not finite", torque);
}

void CCPhysicsBody::resetForces() {
  if (attached("resetForces")) chipmunk::resetForces(m_body);
}

void CCPhysicsBody::applyForce(float forceX, float forceY, float offsetX, float offsetY) {
  if (attached("applyForce") && !chipmunk::applyForce(m_body, vect(forceX, forceY), vect(offsetX, offsetY)))
    sayOnce("CCPhysicsBody::applyForce: the force or the offset is not finite");
}

void CCPhysicsBody::applyForce(const CCPoint& force, float offsetX, float offsetY) {
  applyForce(force.x, force.y, offsetX, offsetY);
}

void CCPhysicsBody::applyForce(CCPhysicsVector* force, float offsetX, float offsetY) {
  if (force == nullptr) {
    sayOnce("CCPhysicsBody::applyForce: the vector is null");
    return;
  }
  // Hands over the vector's own numbers instead of calling the float version, whose parameters
  // would round them.
  if (attached("applyForce") && !chipmunk::applyForce(m_body, force->getVector(), vect(offsetX, offsetY)))
    sayOnce("CCPhysicsBody::applyForce: the force or the offset is not finite");
}

void CCPhysicsBody::applyImpulse(float impulseX, float impulseY, float offsetX, float offsetY) {
  // An impulse changes the velocity at once, by impulse over mass: 10 on a mass of 2 adds 5. An
  // offset from the centre can add spin as well.
  if (attached("applyImpulse") && !chipmunk::applyImpulse(m_body, vect(impulseX, impulseY), vect(offsetX, offsetY)))
    sayOnce("CCPhysicsBody::applyImpulse: the impulse or the offset is not finite");
}

void CCPhysicsBody::applyImpulse(const CCPoint& impulse, float offsetX, float offsetY) {
  applyImpulse(impulse.x, impulse.y, offsetX, offsetY);
}

void CCPhysicsBody::applyImpulse(CCPhysicsVector* impulse, float offsetX, float offsetY) {
  if (impulse == nullptr) {
    sayOnce("CCPhysicsBody::applyImpulse: the vector is null");
    return;
  }
  if (attached("applyImpulse") && !chipmunk::applyImpulse(m_body, impulse->getVector(), vect(offsetX, offsetY)))
    sayOnce("CCPhysicsBody::applyImpulse: the impulse or the offset is not finite");
}

// Placement

void CCPhysicsBody::getPosition(float* x, float* y) {
  const cpVect p = attached("getPosition") ? chipmunk::position(m_body) : vect(0, 0);
  // Either pointer may be null; getPositionX and getPositionY pass null for the half they do not
  // want.
  if (x != nullptr) *x = static_cast<float>(p.x);
  if (y != nullptr) *y = static_cast<float>(p.y);
}

float CCPhysicsBody::getPositionX() {
  float x = 0;
  getPosition(&x, nullptr);
  return x;
}

float CCPhysicsBody::getPositionY() {
  float y = 0;
  getPosition(nullptr, &y);
  return y;
}

void CCPhysicsBody::setPosition(const CCPoint& position) {
  if (!attached("setPosition")) return;
  if (!chipmunk::setPosition(m_body, vect(position.x, position.y))) {
    sayOnce("CCPhysicsBody::setPosition: (%f, %f) is not finite", position.x, position.y);
    return;
  }
  // Setting the position does not refresh the space's index of shapes. Without this step the
  // shapes of a static body would go on colliding at the old place.
  chipmunk::reindexShapesOf(m_space, m_body);
  // The node moves now rather than at the next update, so body and node agree between frames.
  if (m_node != nullptr) m_node->setPosition(position);
}

void CCPhysicsBody::setPosition(float x, float y) {
  if (!attached("setPosition")) return;
  if (!chipmunk::setPosition(m_body, vect(x, y))) {
    sayOnce("CCPhysicsBody::setPosition: (%f, %f) is not finite", x, y);
    return;
  }
  chipmunk::reindexShapesOf(m_space, m_body);
  if (m_node != nullptr) m_node->setPosition(x, y);
}

// Reads the other coordinate back and sets both. Without a world that coordinate reads as 0, but
// setPosition then refuses, so nothing is moved.
void CCPhysicsBody::setPositionX(float x) { setPosition(x, getPositionY()); }
void CCPhysicsBody::setPositionY(float y) { setPosition(getPositionX(), y); }

float CCPhysicsBody::getAngle() { return attached("getAngle") ? static_cast<float>(-chipmunk::angle(m_body)) : 0; }

// Takes radians, clockwise above 0: setAngle(1.5708) stores -1.5708 in chipmunk and turns the node
// to about 90 degrees.
void CCPhysicsBody::setAngle(float angle) {
  if (!attached("setAngle")) return;
  if (!chipmunk::setAngle(m_body, -static_cast<double>(angle))) {
    sayOnce("CCPhysicsBody::setAngle: %f is not finite", angle);
    return;
  }
  if (m_node != nullptr) m_node->setRotation(static_cast<float>(angle * kDegreesPerRadian));
}

float CCPhysicsBody::getRotation() {
  return attached("getRotation") ? static_cast<float>(chipmunk::angle(m_body) * -kDegreesPerRadian) : 0;
}

void CCPhysicsBody::setRotation(float rotation) {
  if (!attached("setRotation")) return;
  // Degrees become chipmunk's radians with the sign turned: 90 * -0.017453292 gives about -1.5708,
  // which getRotation turns back into about 90.
  const float radians = rotation * -kRadiansPerDegree;
  if (!chipmunk::setAngle(m_body, radians)) {
    sayOnce("CCPhysicsBody::setRotation: %f is not finite", rotation);
    return;
  }
  if (m_node != nullptr) m_node->setRotation(rotation);
}

// Shape properties

float CCPhysicsBody::getElasticity() {
  // Shapes can differ when they are set one by one, and the largest value wins: 0.2 and 0.8 give
  // 0.8.
  float largest = kNoShapeValue;
  for (unsigned int i = m_shapes->count(); i > 0; --i)
    largest = std::fmax(largest, shapeAt(m_shapes, i - 1)->getElasticity());
  return largest;
}

void CCPhysicsBody::setElasticity(float elasticity) {
  // Checked before the loop, so a refused value leaves the shapes as they were and is reported
  // once for the body, not for each shape.
  if (!std::isfinite(elasticity) || elasticity < 0) {
    sayOnce("CCPhysicsBody::setElasticity: %f refused; it must be a finite number of 0 or more", elasticity);
    return;
  }
  // Only the shapes the body has now take the value; one that is added later keeps its own.
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setElasticity(elasticity);
}

float CCPhysicsBody::getFriction() {
  float largest = kNoShapeValue;
  for (unsigned int i = m_shapes->count(); i > 0; --i)
    largest = std::fmax(largest, shapeAt(m_shapes, i - 1)->getFriction());
  return largest;
}

void CCPhysicsBody::setFriction(float friction) {
  if (!std::isfinite(friction) || friction < 0) {
    sayOnce("CCPhysicsBody::setFriction: %f refused; it must be a finite number of 0 or more", friction);
    return;
  }
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setFriction(friction);
}

// One sensor shape is enough for true, although setIsSensor writes to all of them.
bool CCPhysicsBody::isSensor() {
  for (unsigned int i = 0; i < m_shapes->count(); ++i) {
    if (shapeAt(m_shapes, i)->isSensor()) return true;
  }
  return false;
}

void CCPhysicsBody::setIsSensor(bool sensor) {
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setIsSensor(sensor);
}

// Reads the first shape only, so a type given to another shape alone does not show here. A result
// of 0 can mean no shapes or a type of 0.
int CCPhysicsBody::getCollisionType() { return m_shapes->count() > 0 ? shapeAt(m_shapes, 0)->getCollisionType() : 0; }

void CCPhysicsBody::setCollisionType(int type) {
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setCollisionType(type);
}

int CCPhysicsBody::getCollisionGroup() { return m_shapes->count() > 0 ? shapeAt(m_shapes, 0)->getCollisionGroup() : 0; }

void CCPhysicsBody::setCollisionGroup(int group) {
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setCollisionGroup(group);
}

int CCPhysicsBody::getCollisionLayers() {
  return m_shapes->count() > 0 ? shapeAt(m_shapes, 0)->getCollisionLayers() : 0;
}

void CCPhysicsBody::setCollisionLayers(int layers) {
  for (unsigned int i = m_shapes->count(); i > 0; --i) shapeAt(m_shapes, i - 1)->setCollisionLayers(layers);
}

float CCPhysicsBody::dist(CCPhysicsBody* other) {
  if (other == nullptr) {
    sayOnce("CCPhysicsBody::dist: the other body is null");
    return 0;
  }
  if (!attached("dist") || !other->attached("dist")) return 0;
  const cpVect a = chipmunk::position(m_body);
  const cpVect b = chipmunk::position(other->m_body);
  // The distance between positions, not surfaces: bodies at (0, 0) and (3, 4) are 5 apart whatever
  // their shapes.
  return static_cast<float>(std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)));
}

// Node binding

void CCPhysicsBody::bind(CCNode* node) {
  if (node == nullptr) {
    sayOnce("CCPhysicsBody::bind: the node is null");
    return;
  }
  // Takes the place of a node bound earlier. Nothing is copied to the node here; update or one of
  // the position and angle setters does that.
  m_node.hold(node);
}

void CCPhysicsBody::unbind() { m_node.hold(nullptr); }

// Shapes

CCPhysicsShape* CCPhysicsBody::addShape(cpShape* shape) {
  if (shape == nullptr) {
    sayOnce("CCPhysicsBody::addShape: the shape is null");
    return nullptr;
  }
  if (!attached("addShape")) {
    // The raw shape belongs to this method from the call on, so it must be freed when no handle
    // will own it.
    chipmunk::freeShape(shape);
    return nullptr;
  }
  CCPhysicsShape* handle = CCPhysicsShape::create(shape);
  // The owner and the list entry are set before the world gets the handle, so it never meets a
  // shape without its body.
  handle->m_owner = this;
  m_shapes->addObject(handle);
  m_world->addShape(handle);
  return handle;
}

CCPhysicsShape* CCPhysicsBody::addSegmentShape(const CCPoint& from, const CCPoint& to, float radius) {
  // Asked here although addShape asks again, because the shape is built on m_body, which is null
  // for some bodies whose world is gone.
  if (!attached("addSegmentShape")) return nullptr;
  cpShape* shape = chipmunk::newSegment(m_body, vect(from.x, from.y), vect(to.x, to.y), radius);
  if (shape == nullptr) {
    sayOnce("CCPhysicsBody::addSegmentShape: the ends must be finite and the radius finite and 0 or more");
    return nullptr;
  }
  return addShape(shape);
}

CCPhysicsShape* CCPhysicsBody::addCircleShape(float radius, float offsetX, float offsetY) {
  if (!attached("addCircleShape")) return nullptr;
  cpShape* shape = chipmunk::newCircle(m_body, radius, vect(offsetX, offsetY));
  if (shape == nullptr) {
    sayOnce("CCPhysicsBody::addCircleShape: radius %f refused; it must be finite and 0 or more, the offset finite",
            radius);
    return nullptr;
  }
  return addShape(shape);
}

CCPhysicsShape* CCPhysicsBody::addBoxShape(float width, float height, float offsetX, float offsetY) {
  // A negative size would only mirror the corners, which could still enclose an area, so it has to
  // be refused here.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
    sayOnce("CCPhysicsBody::addBoxShape: a box of %f x %f has no area", width, height);
    return nullptr;
  }
  // The corners go round the centre in one direction: 40 x 20 gives (-20, -10), (-20, 10), (20,
  // 10), (20, -10). The offset is left to newPolygon.
  cpVect corners[4] = {vect(-width / 2, -height / 2), vect(-width / 2, height / 2), vect(width / 2, height / 2),
                       vect(width / 2, -height / 2)};
  return addPolygonShape(4, corners, offsetX, offsetY);
}

CCPhysicsShape* CCPhysicsBody::addPolygonShape(CCPointArray* vertexes, float offsetX, float offsetY) {
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromCCPointArray(vertexes);
  return addPolygonShape(static_cast<int>(array->count()), array->data(), offsetX, offsetY);
}

CCPhysicsShape* CCPhysicsBody::addPolygonShape(lua_State* L, int luaTableIndex, float offsetX, float offsetY) {
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromLuaTable(L, luaTableIndex);
  return addPolygonShape(static_cast<int>(array->count()), array->data(), offsetX, offsetY);
}

CCPhysicsShape* CCPhysicsBody::addPolygonShape(int count, cpVect* vertexes, float offsetX, float offsetY) {
  if (!attached("addPolygonShape")) return nullptr;
  int hullCount = 0;
  cpShape* shape = chipmunk::newPolygon(m_body, count, vertexes, vect(offsetX, offsetY), &hullCount);
  if (shape == nullptr) {
    sayOnce(
        "CCPhysicsBody::addPolygonShape: %d vertexes refused; a polygon needs 3 or more finite vertexes "
        "around an area",
        count);
    return nullptr;
  }
  // Fewer hull points than given points means that some were dropped: a square with a fifth point
  // inside it gives 4 of 5. This is only a warning, and the shape made from the hull is still
  // added.
  if (hullCount < count)
    sayOnce("CCPhysicsBody::addPolygonShape: the polygon is not convex; its convex hull of %d vertexes is used",
            hullCount);
  return addShape(shape);
}

void CCPhysicsBody::removeShapeAtIndex(int index) {
  if (index < 0 || static_cast<unsigned int>(index) >= m_shapes->count()) {
    sayOnce("CCPhysicsBody::removeShapeAtIndex: index %d is outside the %u shapes", index, m_shapes->count());
    return;
  }
  CCPhysicsShape* shape = shapeAt(m_shapes, static_cast<unsigned int>(index));
  // The list may hold the last reference; without this the handle could be destroyed before the
  // world has taken the shape out.
  shape->retain();
  m_shapes->removeObjectAtIndex(static_cast<unsigned int>(index));
  shape->m_owner = nullptr;
  if (m_world != nullptr) m_world->removeShape(shape);
  shape->release();
}

void CCPhysicsBody::removeShape(CCPhysicsShape* shape) {
  // A null shape gets an index beyond the list, so null and foreign shapes end in the same
  // refusal.
  const unsigned int index = shape != nullptr ? m_shapes->indexOfObject(shape) : UINT32_MAX;
  if (index >= m_shapes->count()) {
    sayOnce("CCPhysicsBody::removeShape: the shape does not belong to this body");
    return;
  }
  removeShapeAtIndex(static_cast<int>(index));
}

void CCPhysicsBody::removeAllShape() {
  while (m_shapes->count() > 0) removeShapeAtIndex(0);
}

// Joints

bool CCPhysicsBody::canJoin(CCPhysicsBody* other, const char* operation) {
  // The order counts: this body must have its world and the other must not be null before the
  // tests below read from both.
  if (!attached(operation)) return false;
  if (other == nullptr) {
    sayOnce("CCPhysicsBody::%s: the other body is null", operation);
    return false;
  }
  // The chipmunk bodies are compared as well, since two calls of defaultStaticBody give two
  // wrappers of one body.
  if (other == this || other->m_body == m_body) {
    sayOnce("CCPhysicsBody::%s: a body cannot be joined to itself", operation);
    return false;
  }
  // An other body whose world is gone has a null m_world and is refused here too.
  if (other->m_world != m_world) {
    sayOnce("CCPhysicsBody::%s: the two bodies belong to different worlds", operation);
    return false;
  }
  // A constraint works by moving its bodies, so between two that cannot move it would have nothing
  // to act on.
  if (!chipmunk::canJoin(m_body, other->m_body)) {
    sayOnce("CCPhysicsBody::%s: at least one of the two bodies must be dynamic", operation);
    return false;
  }
  return true;
}

CCJoint* CCPhysicsBody::finishJoint(CCJoint* joint, const char* operation) {
  if (joint == nullptr) {
    sayOnce("CCPhysicsBody::%s: the anchors, lengths or factors are missing or not finite", operation);
    return nullptr;
  }
  // Both bodies list the joint so that either can break it, and each list holds a reference beside
  // the one from creation. The world is told last, when the joint is complete.
  addJoint(joint);
  joint->getBodyB()->addJoint(joint);
  m_world->settleJoint(joint);
  return joint;
}

bool CCPhysicsBody::anchorsGiven(CCPhysicsVector* a, CCPhysicsVector* b, const char* operation) const {
  if (a != nullptr && b != nullptr) return true;
  sayOnce("CCPhysicsBody::%s: an anchor is null", operation);
  return false;
}

CCJoint* CCPhysicsBody::pinJoint(CCPhysicsBody* other) {
  if (!canJoin(other, "pinJoint")) return nullptr;
  // Anchors count from each body's own origin, so two zero vectors tie the bodies at their
  // positions.
  return finishJoint(CCPinJoint::create(m_world, this, other, vect(0, 0), vect(0, 0)), "pinJoint");
}

CCJoint* CCPhysicsBody::pinJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB) {
  if (!canJoin(other, "pinJoint") || !anchorsGiven(anchorA, anchorB, "pinJoint")) return nullptr;
  return finishJoint(CCPinJoint::create(m_world, this, other, anchorA->getVector(), anchorB->getVector()), "pinJoint");
}

CCJoint* CCPhysicsBody::dampedSpringJoint(CCPhysicsBody* other, float restLength, float stiffness, float damping) {
  if (!canJoin(other, "dampedSpringJoint")) return nullptr;
  // The force grows with the stretch: with restLength 50 and stiffness 20, bodies 60 apart are
  // pulled together with (60 - 50) * 20, so 200, before damping.
  return finishJoint(
      CCDampedSpringJoint::create(m_world, this, other, vect(0, 0), vect(0, 0), restLength, stiffness, damping),
      "dampedSpringJoint");
}

CCJoint* CCPhysicsBody::dampedSpringJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB,
                                          float restLength, float stiffness, float damping) {
  if (!canJoin(other, "dampedSpringJoint") || !anchorsGiven(anchorA, anchorB, "dampedSpringJoint")) return nullptr;
  return finishJoint(CCDampedSpringJoint::create(m_world, this, other, anchorA->getVector(), anchorB->getVector(),
                                                 restLength, stiffness, damping),
                     "dampedSpringJoint");
}

CCJoint* CCPhysicsBody::slideJoint(CCPhysicsBody* other, float min, float max) {
  if (!canJoin(other, "slideJoint")) return nullptr;
  // The joint acts only when the distance between the anchors leaves the range: with min 20 and
  // max 60, bodies 40 apart move freely, and at 60 they are kept from parting further.
  return finishJoint(CCSlideJoint::create(m_world, this, other, vect(0, 0), vect(0, 0), min, max), "slideJoint");
}

CCJoint* CCPhysicsBody::slideJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB, float min,
                                   float max) {
  if (!canJoin(other, "slideJoint") || !anchorsGiven(anchorA, anchorB, "slideJoint")) return nullptr;
  return finishJoint(CCSlideJoint::create(m_world, this, other, anchorA->getVector(), anchorB->getVector(), min, max),
                     "slideJoint");
}

CCJoint* CCPhysicsBody::pivotJoint(CCPhysicsBody* other) {
  if (!canJoin(other, "pivotJoint")) return nullptr;
  // Zero anchors make the two body positions meet in one point, so bodies that stand apart are
  // pulled together.
  return finishJoint(CCPivotJoint::create(m_world, this, other, vect(0, 0), vect(0, 0)), "pivotJoint");
}

CCJoint* CCPhysicsBody::pivotJoint(CCPhysicsBody* other, CCPhysicsVector* anchorA, CCPhysicsVector* anchorB) {
  if (!canJoin(other, "pivotJoint") || !anchorsGiven(anchorA, anchorB, "pivotJoint")) return nullptr;
  return finishJoint(CCPivotJoint::create(m_world, this, other, anchorA->getVector(), anchorB->getVector()),
                     "pivotJoint");
}

CCJoint* CCPhysicsBody::pivotJoint(CCPhysicsBody* other, CCPhysicsVector* pivot) {
  if (!canJoin(other, "pivotJoint")) return nullptr;
  if (pivot == nullptr) {
    sayOnce("CCPhysicsBody::pivotJoint: the pivot is null");
    return nullptr;
  }
  // The pivot is a world point, unlike the anchors: for unturned bodies at (0, 0) and (10, 0), a
  // pivot of (4, 0) becomes the anchors (4, 0) and (-6, 0).
  return finishJoint(CCPivotJoint::create(m_world, this, other, pivot->getVector()), "pivotJoint");
}

void CCPhysicsBody::addJoint(CCJoint* joint) {
  if (joint == nullptr) return;
  // The limit only warns here: the joint is added all the same.
  if (m_joints->count() >= MAX_JOINT) sayOnce("body's joints count reach the MAX_JOINT:%d", MAX_JOINT);
  if (!m_joints->containsObject(joint)) m_joints->addObject(joint);
}

void CCPhysicsBody::removeJoint(CCJoint* joint) {
  if (joint != nullptr) m_joints->removeObject(joint);
}

CCArray* CCPhysicsBody::getJointsWith(CCPhysicsBody* other) {
  CCArray* found = CCArray::create();
  if (other == nullptr || other == this) return found;
  for (unsigned int i = 0; i < m_joints->count(); ++i) {
    CCJoint* joint = jointAt(m_joints, i);
    // A joint in this list has this body at one end, so a match at either end means that it links
    // the two. That is why other == this is ruled out above: it would match the whole list.
    if (joint->getBodyA() == other || joint->getBodyB() == other) found->addObject(joint);
  }
  return found;
}

void CCPhysicsBody::breakAllJoints() {
  // Breaking a joint takes it out of m_joints, and doing so inside the first loop would skip
  // entries. So at most MAX_JOINT joints are collected and retained first, then broken.
  std::vector<CCJoint*> toBreak;
  for (unsigned int i = 0; i < m_joints->count() && toBreak.size() < MAX_JOINT; ++i) {
    toBreak.push_back(jointAt(m_joints, i));
    toBreak.back()->retain();
  }
  for (CCJoint* joint : toBreak) {
    // Breaking one joint may lead to another being broken, so each is asked again before its turn.
    if (!joint->isBroken()) joint->breakJoint();
    joint->release();
  }
}

void CCPhysicsBody::breakJointByType(int jointType) {
  // Collects first for the same reason as breakAllJoints, but takes every joint of the type
  // without an upper bound.
  std::vector<CCJoint*> toBreak;
  for (unsigned int i = 0; i < m_joints->count(); ++i) {
    if (jointAt(m_joints, i)->getJointType() != jointType) continue;
    toBreak.push_back(jointAt(m_joints, i));
    toBreak.back()->retain();
  }
  for (CCJoint* joint : toBreak) {
    if (!joint->isBroken()) joint->breakJoint();
    joint->release();
  }
}

void CCPhysicsBody::removeSelf(bool unbindNode) {
  if (!attached("removeSelf")) return;
  // The world's reference may be the last one.
  retain();
  if (unbindNode) unbind();
  // Shapes and joints go first, because they refer to the body that takeOut removes.
  removeAllShape();
  breakAllJoints();
  m_world->takeOut(this, true);
  // May destroy this object, so no member may be used after it.
  release();
}

// Per frame

void CCPhysicsBody::update(float dt) {
  (void)dt;
  if (m_node == nullptr || m_world == nullptr) return;
  const cpVect p = chipmunk::position(m_body);
  m_node->setPosition(CCPoint(static_cast<float>(p.x), static_cast<float>(p.y)));
  // The same conversion as in getRotation: a chipmunk angle of -1.5708 turns the node to about 90
  // degrees.
  m_node->setRotation(static_cast<float>(chipmunk::angle(m_body) * -kDegreesPerRadian));
  // Brings chipmunk's state to the wanted one, which covers requests made while the world was
  // locked. When both agree there is nothing to do.
  if (chipmunk::isSleeping(m_body) == m_postIsSleeping) return;
  if (m_postIsSleeping)
    chipmunk::sleep(m_body);
  else
    chipmunk::activate(m_body);
}

}  // namespace cocos2d
