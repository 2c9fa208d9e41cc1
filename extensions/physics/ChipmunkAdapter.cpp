/*
 * Makes, reads, changes and frees chipmunk spaces, bodies, shapes and constraints, testing
 * numbers, kinds and membership first because chipmunk aborts the process on much of what it is
 * not meant to get. A refused call answers false or null, or quietly does nothing. A step runs
 * from step() into chipmunk, which calls back limitedVelocity and boundedPosition for the dynamic
 * bodies made here, and the four handler functions for pairs of collision types that have a
 * listener. Those handlers share one process-wide dispatcher, while the speed limits live in each
 * body's user data and die with the body. Adding or removing bodies, shapes and constraints works
 * only while the space is unlocked, so a collision listener has to put such changes off until the
 * step is over.
 */
#include "extensions/physics/ChipmunkAdapter.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_structs.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace cocos2d::chipmunk {

namespace {

// Large enough that no body's idle time ever reaches it, finite so that
// cpBodySleep accepts a script's explicit request.
const double kSleepTimeThreshold = 1e300;

// Kept in the user data of every body made here: chipmunk 7 has no velocity
// limits of its own.
struct BodyLimits {
  // Infinity stands for no limit: the comparisons in limitedVelocity are then never true, so no
  // separate flag is needed.
  double velocity = INFINITY;
  double angularVelocity = INFINITY;
};

// Null for a body that was not made here, such as the static body built into a space, so callers
// test the result.
BodyLimits* limitsOf(cpBody* body) { return static_cast<BodyLimits*>(cpBodyGetUserData(body)); }

// chipmunk aborts when a body's state stops being finite, which a stiff
// spring reaches within seconds: it grows its bodies exponentially. Every
// quantity the integrators read is kept within this bound, far beyond any
// world a game shows and still finite in single precision.
const double kStateLimit = 1e30;

// NaN needs its own test: fmin and fmax return the other argument when one is NaN, so it would
// come out as 1e30 instead of 0. Infinities become plus or minus 1e30.
double bounded(double value) {
  if (std::isnan(value)) return 0;
  return std::fmax(-kStateLimit, std::fmin(kStateLimit, value));
}

cpVect bounded(cpVect v) { return cpv(bounded(v.x), bounded(v.y)); }

// Stands in for chipmunk's velocity integrator. The inputs are bounded before the library reads
// them, and the limits are applied after it, so that gravity, forces and damping of this step are
// already in the speed that is cut.
void limitedVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  body->v = bounded(body->v);
  body->w = bounded(body->w);
  body->f = bounded(body->f);
  body->t = bounded(body->t);
  cpBodyUpdateVelocity(body, gravity, damping, dt);
  const BodyLimits* limits = limitsOf(body);
  // A body without limits still gets the bounds above and the normal integration.
  if (limits == nullptr) return;
  const double speed = cpvlength(body->v);
  // Scales both components alike, which keeps the direction: with v = (30, 40) and a limit of 25
  // the speed is 50, the factor 0.5 and the result (15, 20). A limit of 0 stops the body, and a
  // speed of 0 never gets here, so nothing is divided by 0.
  if (speed > limits->velocity) body->v = cpvmult(body->v, limits->velocity / speed);
  if (body->w > limits->angularVelocity) body->w = limits->angularVelocity;
  if (body->w < -limits->angularVelocity) body->w = -limits->angularVelocity;
}

// Stands in for chipmunk's position integrator. Velocities are bounded again because the collision
// solver and the constraints may have changed them since they were last bounded; the bias
// velocities are the solver's corrections for overlap, added to the movement of one step.
void boundedPosition(cpBody* body, cpFloat dt) {
  body->v = bounded(body->v);
  body->w = bounded(body->w);
  body->v_bias = bounded(body->v_bias);
  body->w_bias = bounded(body->w_bias);
  cpBodyUpdatePosition(body, dt);
  const cpVect p = bounded(body->p);
  // Written through the setter, not into the field, because the setter also rebuilds the transform
  // that the shapes are placed with. The comparison also catches NaN, which differs from
  // everything, and it spares the usual case a needless call.
  if (p.x != body->p.x || p.y != body->p.y) cpBodySetPosition(body, p);
  const double a = bounded(body->a);
  if (a != body->a) cpBodySetAngle(body, a);
}

bool isDynamic(cpBody* body) { return cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC; }

bool finitePoints(int count, const cpVect* vertexes) {
  for (int i = 0; i < count; ++i) {
    if (!finite(vertexes[i].x, vertexes[i].y)) return false;
  }
  return true;
}

// The shoelace sum, twice the signed area: positive for counter-clockwise points. For the square
// (0,0), (1,0), (1,1), (0,1) the cross products are 0, 1, 1 and 0, so the sum is 2. The remainder
// joins the last point back to the first.
double twiceArea(const std::vector<cpVect>& hull) {
  double sum = 0;
  for (size_t i = 0; i < hull.size(); ++i) sum += cpvcross(hull[i], hull[(i + 1) % hull.size()]);
  return sum;
}

// True when some point leaves the line through the first two distinct points. Points on one line enclose no
// area; they are kept from chipmunk's hull walk, where such input once crashed a test run.
bool enclosesArea(int count, const cpVect* vertexes) {
  // Skips copies of the first point, since they give no direction. For (0,0), (0,0), (2,2), (4,4)
  // second becomes 2, the direction is (2,2), and its cross product with (4,4) is 0, so no area; a
  // further point (1,0) gives -2 and the answer is true.
  int second = 1;
  while (second < count && cpveql(vertexes[second], vertexes[0])) ++second;
  if (second == count) return false;
  const cpVect direction = cpvsub(vertexes[second], vertexes[0]);
  for (int i = second + 1; i < count; ++i) {
    if (cpvcross(direction, cpvsub(vertexes[i], vertexes[0])) != 0.0) return true;
  }
  return false;
}

// The hull of the points, or empty when they enclose no area.
std::vector<cpVect> convexHull(int count, const cpVect* vertexes) {
  // The order matters: the count and null tests come before the points are read, and the finite
  // test before the cross products, which would mean nothing with NaN.
  if (count < 3 || vertexes == nullptr || !finitePoints(count, vertexes) || !enclosesArea(count, vertexes)) return {};
  std::vector<cpVect> hull(vertexes, vertexes + count);
  // The vector starts as a buffer with room for all the points, as the hull can need that many,
  // and is then cut to the number chipmunk kept. Points inside the hull are dropped, so the result
  // may be shorter than the input.
  hull.resize(cpConvexHull(count, vertexes, hull.data(), nullptr, 0.0));
  // Rounding can still leave a hull too thin to have an area. The test is written as not above 0
  // so that a NaN area is refused as well.
  if (hull.size() < 3 || !(std::fabs(twiceArea(hull)) > 0.0)) return {};
  return hull;
}

// One function for all spaces in the process. The listener pointer passed along with each call
// tells the listeners apart.
CollisionListener collisionDispatcher = nullptr;

// The answer decides whether the pair collides: false makes chipmunk ignore the contact until the
// shapes separate. With no listener it is true, so a pair whose listener was cleared collides as
// usual.
cpBool beginCall(cpArbiter* arbiter, cpSpace*, cpDataPointer listener) {
  if (listener == nullptr || collisionDispatcher == nullptr) return cpTrue;
  return collisionDispatcher(kBegin, arbiter, listener) ? cpTrue : cpFalse;
}

// As in beginCall, but a false answer drops the contact for the running step alone, and the
// question is put again in the next one.
cpBool preSolveCall(cpArbiter* arbiter, cpSpace*, cpDataPointer listener) {
  if (listener == nullptr || collisionDispatcher == nullptr) return cpTrue;
  return collisionDispatcher(kPreSolve, arbiter, listener) ? cpTrue : cpFalse;
}

void postSolveCall(cpArbiter* arbiter, cpSpace*, cpDataPointer listener) {
  if (listener != nullptr && collisionDispatcher != nullptr) collisionDispatcher(kPostSolve, arbiter, listener);
}

void separateCall(cpArbiter* arbiter, cpSpace*, cpDataPointer listener) {
  if (listener != nullptr && collisionDispatcher != nullptr) collisionDispatcher(kSeparate, arbiter, listener);
}

// The kinds with an anchor on both bodies that setAnchorA and setAnchorB can write. A groove joint
// has an anchor on its second body only and is handled apart from these.
bool isAnchored(cpConstraint* c) {
  return cpConstraintIsPinJoint(c) || cpConstraintIsSlideJoint(c) || cpConstraintIsPivotJoint(c) ||
         cpConstraintIsDampedSpring(c);
}

// Debian builds chipmunk with its debug checks, and it prints two lines of its
// own on standard output as the process makes its first space; they tell a
// game nothing, so that space is made with standard output sent nowhere.
// The stream stays locked meanwhile: other threads' log lines wait rather
// than being lost.
cpSpace* firstSpaceQuietly() {
  std::FILE* out = stdout;
  // The stream lock is recursive, so chipmunk's own printing on this thread still gets through
  // while other threads wait.
  flockfile(out);
  // Text already buffered must leave before the descriptor is switched, or it would be lost with
  // chipmunk's lines.
  std::fflush(out);
  // Keeps a second descriptor for the real output so that it can be put back; close-on-exec keeps
  // it out of a program started meanwhile.
  const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Output is redirected only when there is a saved copy to return to. If any of these calls
  // fails, the space is made all the same and the lines simply show.
  const bool quiet = saved >= 0 && nowhere >= 0 && dup2(nowhere, STDOUT_FILENO) >= 0;
  cpSpace* space = cpSpaceNew();
  // Pushes chipmunk's lines out while the descriptor still leads nowhere; left in the buffer, they
  // would appear after the restore.
  std::fflush(out);
  if (quiet) dup2(saved, STDOUT_FILENO);
  if (nowhere >= 0) close(nowhere);
  if (saved >= 0) close(saved);
  funlockfile(out);
  return space;
}

}  // namespace

bool finite(double value) { return std::isfinite(value); }
bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Space

cpSpace* newSpace(void* userData) {
  // The first caller makes its space inside call_once, and callers on other threads wait until
  // standard output is back. Everyone after that finds space still null and makes one the plain
  // way.
  static std::once_flag first;
  cpSpace* space = nullptr;
  std::call_once(first, [&space] { space = firstSpaceQuietly(); });
  if (space == nullptr) space = cpSpaceNew();
  cpSpaceSetSleepTimeThreshold(space, kSleepTimeThreshold);
  cpSpaceSetUserData(space, userData);
  return space;
}

// Chipmunk frees just the space and its built-in static body. Bodies, shapes and constraints that
// were added remain their owners' to free.
void freeSpace(cpSpace* space) {
  if (space != nullptr) cpSpaceFree(space);
}

void* spaceUserData(cpSpace* space) { return cpSpaceGetUserData(space); }
bool isLocked(cpSpace* space) { return cpSpaceIsLocked(space); }
cpVect gravity(cpSpace* space) { return cpSpaceGetGravity(space); }
// A value that is not finite leaves the old gravity in place, without a word to the caller.
void setGravity(cpSpace* space, cpVect gravity) {
  if (finite(gravity.x, gravity.y)) cpSpaceSetGravity(space, gravity);
}
double damping(cpSpace* space) { return cpSpaceGetDamping(space); }
// Damping is the share of velocity kept per second: 1 loses nothing, 0.9 loses a tenth each
// second, 0 stops bodies at once. Anything outside 0 to 1 is ignored; above 1 bodies would speed
// up by themselves.
void setDamping(cpSpace* space, double damping) {
  if (finite(damping) && damping >= 0 && damping <= 1) cpSpaceSetDamping(space, damping);
}
double idleSpeedThreshold(cpSpace* space) { return cpSpaceGetIdleSpeedThreshold(space); }
void setIdleSpeedThreshold(cpSpace* space, double threshold) {
  if (finite(threshold) && threshold >= 0) cpSpaceSetIdleSpeedThreshold(space, threshold);
}
cpBody* staticBodyOf(cpSpace* space) { return cpSpaceGetStaticBody(space); }

// Refusing a locked space keeps a collision listener from starting a step inside the running one.
void step(cpSpace* space, double dt) {
  if (!isLocked(space) && finite(dt) && dt >= 0) cpSpaceStep(space, dt);
}

// Membership

bool contains(cpSpace* space, cpBody* body) { return body != nullptr && cpBodyGetSpace(body) == space; }
bool contains(cpSpace* space, cpShape* shape) { return shape != nullptr && cpShapeGetSpace(shape) == space; }
bool contains(cpSpace* space, cpConstraint* constraint) {
  return constraint != nullptr && cpConstraintGetSpace(constraint) == space;
}

// A body may be in one space at a time, so one that is already in this or another space is
// refused. False means nothing changed.
bool addBody(cpSpace* space, cpBody* body) {
  if (body == nullptr || isLocked(space) || cpBodyGetSpace(body) != nullptr) return false;
  cpSpaceAddBody(space, body);
  return true;
}

// The built-in static body is part of the space itself, and chipmunk does not allow its removal.
bool removeBody(cpSpace* space, cpBody* body) {
  if (!contains(space, body) || isLocked(space) || body == cpSpaceGetStaticBody(space)) return false;
  cpSpaceRemoveBody(space, body);
  return true;
}

// Chipmunk reads the shape's body while adding it, so a shape that went through detachBody is
// refused until it has a body again.
bool addShape(cpSpace* space, cpShape* shape) {
  if (shape == nullptr || isLocked(space) || cpShapeGetSpace(shape) != nullptr || shape->body == nullptr) return false;
  cpSpaceAddShape(space, shape);
  return true;
}

bool removeShape(cpSpace* space, cpShape* shape) {
  if (!contains(space, shape) || isLocked(space)) return false;
  cpSpaceRemoveShape(space, shape);
  return true;
}

bool addConstraint(cpSpace* space, cpConstraint* constraint) {
  if (constraint == nullptr || isLocked(space) || cpConstraintGetSpace(constraint) != nullptr) return false;
  cpSpaceAddConstraint(space, constraint);
  return true;
}

bool removeConstraint(cpSpace* space, cpConstraint* constraint) {
  if (!contains(space, constraint) || isLocked(space)) return false;
  cpSpaceRemoveConstraint(space, constraint);
  return true;
}

// Brings the shapes' bounding boxes and their places in the spatial index up to date after a body
// was moved by hand. A step does this for moving bodies, but static shapes stay where they were
// indexed until this is called.
void reindexShapesOf(cpSpace* space, cpBody* body) {
  if (space != nullptr && body != nullptr && !isLocked(space)) cpSpaceReindexShapesForBody(space, body);
}

// Moments

double momentForCircle(double mass, double radius, cpVect offset) { return cpMomentForCircle(mass, 0, radius, offset); }

// Mass times (width² + height²) / 12, for a box centred on the body: mass 12 and 3 by 4 gives 12 *
// 25 / 12 = 25.
double momentForBox(double mass, double width, double height) { return cpMomentForBox(mass, width, height); }

// Works on the same hull that newPolygon builds, so the moment fits the shape that collides.
// Points without area give 0, which newDynamicBody refuses in turn.
double momentForPolygon(double mass, int count, const cpVect* vertexes, cpVect offset) {
  std::vector<cpVect> hull = convexHull(count, vertexes);
  if (hull.empty()) return 0;
  return cpMomentForPoly(mass, static_cast<int>(hull.size()), hull.data(), offset, 0);
}

// Bodies

namespace {

// An infinite moment is chipmunk's own body that never turns (its inverse is
// 0), where an infinite mass is refused; NaN is not above 0.
bool takenMoment(double moment) { return moment > 0; }

}  // namespace

// Null when the values make no body. The limits allocated here belong to the body and are deleted
// in freeBody, so the user data must not be used for anything else.
cpBody* newDynamicBody(double mass, double moment) {
  if (!finite(mass) || mass <= 0 || !takenMoment(moment)) return nullptr;
  cpBody* body = cpBodyNew(mass, moment);
  cpBodySetUserData(body, new BodyLimits());
  cpBodySetVelocityUpdateFunc(body, limitedVelocity);
  cpBodySetPositionUpdateFunc(body, boundedPosition);
  return body;
}

// Chipmunk does not integrate static bodies, so no update functions are set. The limits are still
// attached, so that the limit accessors and freeBody treat both kinds of body alike.
cpBody* newStaticBody() {
  cpBody* body = cpBodyNewStatic();
  cpBodySetUserData(body, new BodyLimits());
  return body;
}

void freeBody(cpBody* body) {
  if (body == nullptr) return;
  cpSpace* space = cpBodyGetSpace(body);
  // This one lives inside the space and goes with it.
  if (space != nullptr && body == cpSpaceGetStaticBody(space)) return;
  if (space != nullptr) removeBody(space, body);
  delete limitsOf(body);
  cpBodySetUserData(body, nullptr);
  cpBodyFree(body);
}

bool isStatic(cpBody* body) { return cpBodyGetType(body) == CP_BODY_TYPE_STATIC; }
cpSpace* spaceOf(cpBody* body) { return cpBodyGetSpace(body); }
bool isSleeping(cpBody* body) { return cpBodyIsSleeping(body); }

namespace {

// chipmunk keeps bodies that touch or are jointed in one sleeping component
// and aborts when it meets two of them asleep apart, or a joint from an awake
// body to a sleeping one.
struct Neighbours {
  // A sleeping neighbour whose component the body is to join, or null when there is none.
  cpBody* group = nullptr;
  bool apart = false;
  bool jointedToAwake = false;
};

// Sorts one neighbour. Static bodies never matter, and an awake body that merely touches does not
// prevent sleep, but an awake one on a joint does.
void noteNeighbour(Neighbours* n, cpBody* other, bool jointed) {
  if (!isDynamic(other)) return;
  if (!cpBodyIsSleeping(other)) {
    if (jointed) n->jointedToAwake = true;
    return;
  }
  // Bodies of one component share a root, so comparing roots tells whether two sleepers belong
  // together. Touching X with root X and then Y with root Y sets group to X and apart to true.
  if (n->group == nullptr)
    n->group = other;
  else if (other->sleeping.root != n->group->sleeping.root)
    n->apart = true;
}

void arbiterNeighbour(cpBody* body, cpArbiter* arbiter, void* data) {
  cpBody* a;
  cpBody* b;
  cpArbiterGetBodies(arbiter, &a, &b);
  // The arbiter names both bodies in its own order; the one that is not the body asked about is
  // the neighbour.
  noteNeighbour(static_cast<Neighbours*>(data), a == body ? b : a, false);
}

void constraintNeighbour(cpBody* body, cpConstraint* constraint, void* data) {
  cpBody* a = cpConstraintGetBodyA(constraint);
  noteNeighbour(static_cast<Neighbours*>(data), a == body ? cpConstraintGetBodyB(constraint) : a, true);
}

}  // namespace

// Puts a body to sleep only where chipmunk accepts it, and answers false otherwise, also when it
// sleeps already. Both walks over the neighbours must finish before the decision, since one late
// neighbour can rule it out.
bool sleep(cpBody* body) {
  cpSpace* space = cpBodyGetSpace(body);
  if (!isDynamic(body) || space == nullptr || isLocked(space) || cpBodyIsSleeping(body)) return false;
  // Chipmunk aborts on a sleep request while the threshold is infinite, which is its default;
  // newSpace sets a finite one.
  if (!(cpSpaceGetSleepTimeThreshold(space) < INFINITY)) return false;
  Neighbours neighbours;
  cpBodyEachArbiter(body, arbiterNeighbour, &neighbours);
  cpBodyEachConstraint(body, constraintNeighbour, &neighbours);
  if (neighbours.apart || neighbours.jointedToAwake) return false;
  // With a null group the body starts a component of its own; otherwise it joins the neighbour's,
  // and they wake together.
  cpBodySleepWithGroup(body, neighbours.group);
  return true;
}

void activate(cpBody* body) {
  if (isDynamic(body)) cpBodyActivate(body);
}

double mass(cpBody* body) { return cpBodyGetMass(body); }
double moment(cpBody* body) { return cpBodyGetMoment(body); }

// Chipmunk aborts when a static body is given a mass, hence the test of the kind.
bool setMass(cpBody* body, double mass) {
  if (!isDynamic(body) || !finite(mass) || mass <= 0) return false;
  cpBodySetMass(body, mass);
  return true;
}

bool setMoment(cpBody* body, double moment) {
  if (!isDynamic(body) || !takenMoment(moment)) return false;
  cpBodySetMoment(body, moment);
  return true;
}

cpVect position(cpBody* body) { return cpBodyGetPosition(body); }
// Moves the body without reindexing its shapes; that is left to reindexShapesOf.
bool setPosition(cpBody* body, cpVect position) {
  if (!finite(position.x, position.y)) return false;
  cpBodySetPosition(body, position);
  return true;
}

cpVect velocity(cpBody* body) { return cpBodyGetVelocity(body); }
bool setVelocity(cpBody* body, cpVect velocity) {
  if (!finite(velocity.x, velocity.y)) return false;
  cpBodySetVelocity(body, velocity);
  return true;
}

double velocityLimit(cpBody* body) {
  const BodyLimits* limits = limitsOf(body);
  return limits != nullptr ? limits->velocity : INFINITY;
}

// Infinity is accepted and lifts the limit. NaN is tested by name because it passes the test for
// below 0. The present velocity is not cut here; that happens at the next velocity update.
bool setVelocityLimit(cpBody* body, double limit) {
  BodyLimits* limits = limitsOf(body);
  if (limits == nullptr || std::isnan(limit) || limit < 0) return false;
  limits->velocity = limit;
  return true;
}

double angle(cpBody* body) { return cpBodyGetAngle(body); }
bool setAngle(cpBody* body, double angle) {
  if (!finite(angle)) return false;
  cpBodySetAngle(body, angle);
  return true;
}

double angularVelocity(cpBody* body) { return cpBodyGetAngularVelocity(body); }
bool setAngularVelocity(cpBody* body, double w) {
  if (!finite(w)) return false;
  cpBodySetAngularVelocity(body, w);
  return true;
}

double angularVelocityLimit(cpBody* body) {
  const BodyLimits* limits = limitsOf(body);
  return limits != nullptr ? limits->angularVelocity : INFINITY;
}

bool setAngularVelocityLimit(cpBody* body, double limit) {
  BodyLimits* limits = limitsOf(body);
  if (limits == nullptr || std::isnan(limit) || limit < 0) return false;
  limits->angularVelocity = limit;
  return true;
}

cpVect force(cpBody* body) { return cpBodyGetForce(body); }
// Replaces the force gathered so far. Chipmunk clears force and torque at the end of each velocity
// update, so a lasting force has to be set again for every step.
bool setForce(cpBody* body, cpVect force) {
  if (!finite(force.x, force.y)) return false;
  cpBodySetForce(body, force);
  return true;
}

double torque(cpBody* body) { return cpBodyGetTorque(body); }
bool setTorque(cpBody* body, double torque) {
  if (!finite(torque)) return false;
  cpBodySetTorque(body, torque);
  return true;
}

void resetForces(cpBody* body) {
  cpBodySetForce(body, cpvzero);
  cpBodySetTorque(body, 0);
}

// The offset is from the body's position along the world's axes and does not turn with the body:
// for a body at (100, 50) an offset of (0, 10) means the point (100, 60) at any angle. Away from
// the centre the force also adds torque. It adds to the force already there.
bool applyForce(cpBody* body, cpVect force, cpVect offset) {
  if (!finite(force.x, force.y) || !finite(offset.x, offset.y)) return false;
  cpBodyApplyForceAtWorldPoint(body, force, cpvadd(cpBodyGetPosition(body), offset));
  return true;
}

// Takes its offset as applyForce does, but changes the velocity at once instead of waiting for the
// next step.
bool applyImpulse(cpBody* body, cpVect impulse, cpVect offset) {
  if (!finite(impulse.x, impulse.y) || !finite(offset.x, offset.y)) return false;
  cpBodyApplyImpulseAtWorldPoint(body, impulse, cpvadd(cpBodyGetPosition(body), offset));
  return true;
}

// Shapes

cpShape* newCircle(cpBody* body, double radius, cpVect offset) {
  if (body == nullptr || !finite(radius) || radius < 0 || !finite(offset.x, offset.y)) return nullptr;
  return cpCircleShapeNew(body, radius, offset);
}

cpShape* newSegment(cpBody* body, cpVect from, cpVect to, double radius) {
  if (body == nullptr || !finite(radius) || radius < 0 || !finite(from.x, from.y) || !finite(to.x, to.y))
    return nullptr;
  return cpSegmentShapeNew(body, from, to, radius);
}

int convexHullSize(int count, const cpVect* vertexes) { return static_cast<int>(convexHull(count, vertexes).size()); }

cpShape* newPolygon(cpBody* body, int count, const cpVect* vertexes, cpVect offset, int* hullCount) {
  // Cleared first so that every refusal reports 0 points to the caller.
  if (hullCount != nullptr) *hullCount = 0;
  if (body == nullptr || !finite(offset.x, offset.y)) return nullptr;
  std::vector<cpVect> hull = convexHull(count, vertexes);
  if (hull.empty()) return nullptr;
  if (hullCount != nullptr) *hullCount = static_cast<int>(hull.size());
  // The offset goes in as a transform, so the stored vertexes are already shifted and
  // polygonVertex returns them that way.
  return cpPolyShapeNew(body, static_cast<int>(hull.size()), hull.data(), cpTransformTranslate(offset), 0);
}

void freeShape(cpShape* shape) {
  if (shape == nullptr) return;
  cpSpace* space = cpShapeGetSpace(shape);
  // A shape still in a locked space is left alone rather than freed under chipmunk's feet.
  if (space != nullptr && !removeShape(space, shape)) return;
  cpShapeFree(shape);
}

cpBody* bodyOf(cpShape* shape) { return shape->body; }

// For a shape that outlives its body. It is done only outside a space, because chipmunk follows
// the body pointer of each shape it holds. Afterwards addShape refuses the shape, and the setters
// below skip waking a body.
void detachBody(cpShape* shape) {
  if (shape != nullptr && shape->space == nullptr) shape->body = nullptr;
}

cpSpace* spaceOf(cpShape* shape) { return cpShapeGetSpace(shape); }

double elasticity(cpShape* shape) { return shape->e; }
bool setElasticity(cpShape* shape, double elasticity) {
  if (!finite(elasticity) || elasticity < 0) return false;
  shape->e = elasticity;
  return true;
}

double friction(cpShape* shape) { return shape->u; }
// The body is woken because a sleeping one is not solved and would keep resting under the old
// friction.
bool setFriction(cpShape* shape, double friction) {
  if (!finite(friction) || friction < 0) return false;
  if (shape->body != nullptr) activate(shape->body);
  shape->u = friction;
  return true;
}

bool isSensor(cpShape* shape) { return shape->sensor; }
void setSensor(cpShape* shape, bool sensor) {
  if (shape->body != nullptr) activate(shape->body);
  shape->sensor = sensor;
}

int collisionType(cpShape* shape) { return static_cast<int>(static_cast<intptr_t>(shape->type)); }
// Widened through a signed type, so a negative number such as -2 comes back unchanged from
// collisionType. setCollisionListener converts in the same way, and the two must agree or no pair
// would match.
void setCollisionType(cpShape* shape, int type) {
  if (shape->body != nullptr) activate(shape->body);
  shape->type = static_cast<cpCollisionType>(static_cast<intptr_t>(type));
}

int group(cpShape* shape) { return static_cast<int>(static_cast<intptr_t>(shape->filter.group)); }
// Shapes with the same group other than 0 do not collide with each other; 0 means no group.
void setGroup(cpShape* shape, int group) {
  if (shape->body != nullptr) activate(shape->body);
  shape->filter.group = static_cast<cpGroup>(static_cast<intptr_t>(group));
}

int layers(cpShape* shape) { return static_cast<int>(shape->filter.categories); }
// One number serves as both category and mask, so two shapes collide when they share a bit: 3 and
// 6 share 2 and collide, 1 and 6 share none and pass through. Going through unsigned keeps the bit
// pattern, so -1 is all 32 layers.
void setLayers(cpShape* shape, int layers) {
  if (shape->body != nullptr) activate(shape->body);
  shape->filter.categories = static_cast<cpBitmask>(static_cast<unsigned int>(layers));
  shape->filter.mask = shape->filter.categories;
}

// Constraints

bool canJoin(cpBody* a, cpBody* b) { return a != nullptr && b != nullptr && a != b && (isDynamic(a) || isDynamic(b)); }

// Chipmunk takes the pin's length from the distance between the anchors at this moment, so the
// bodies should be in place first; setPinDistance can change it later.
cpConstraint* newPinJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB) {
  if (!canJoin(a, b) || !finite(anchorA.x, anchorA.y) || !finite(anchorB.x, anchorB.y)) return nullptr;
  return cpPinJointNew(a, b, anchorA, anchorB);
}

cpConstraint* newSlideJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, double min, double max) {
  if (!canJoin(a, b) || !finite(anchorA.x, anchorA.y) || !finite(anchorB.x, anchorB.y) || !finite(min, max))
    return nullptr;
  return cpSlideJointNew(a, b, anchorA, anchorB, min, max);
}

cpConstraint* newPivotJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB) {
  if (!canJoin(a, b) || !finite(anchorA.x, anchorA.y) || !finite(anchorB.x, anchorB.y)) return nullptr;
  return cpPivotJointNew2(a, b, anchorA, anchorB);
}

// The pivot is a point in the world. Chipmunk turns it into an anchor on each body from where they
// stand now, whereas newPivotJoint takes both anchors in the bodies' own coordinates.
cpConstraint* newPivotJointAt(cpBody* a, cpBody* b, cpVect pivot) {
  if (!canJoin(a, b) || !finite(pivot.x, pivot.y)) return nullptr;
  return cpPivotJointNew(a, b, pivot);
}

// Only finiteness is asked of the spring's values. A spring stiff enough to run away is held by
// the bounds in the two update functions.
cpConstraint* newDampedSpring(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, double restLength, double stiffness,
                              double damping) {
  if (!canJoin(a, b) || !finite(anchorA.x, anchorA.y) || !finite(anchorB.x, anchorB.y) ||
      !finite(restLength, stiffness) || !finite(damping))
    return nullptr;
  return cpDampedSpringNew(a, b, anchorA, anchorB, restLength, stiffness, damping);
}

void freeConstraint(cpConstraint* constraint) {
  if (constraint == nullptr) return;
  cpSpace* space = cpConstraintGetSpace(constraint);
  // In a locked space the constraint cannot be taken out, so it is left allocated and still in use
  // by chipmunk.
  if (space != nullptr && !removeConstraint(space, constraint)) return;
  cpConstraintFree(constraint);
}

cpSpace* spaceOf(cpConstraint* constraint) { return cpConstraintGetSpace(constraint); }

// A groove joint has no anchor on its first body, so the start of its groove is given instead, and
// setAnchorA writes that same point. Other kinds without anchors give zero.
cpVect anchorA(cpConstraint* c) {
  if (cpConstraintIsGrooveJoint(c)) return cpGrooveJointGetGrooveA(c);
  if (cpConstraintIsPinJoint(c)) return cpPinJointGetAnchorA(c);
  if (cpConstraintIsSlideJoint(c)) return cpSlideJointGetAnchorA(c);
  if (cpConstraintIsPivotJoint(c)) return cpPivotJointGetAnchorA(c);
  if (cpConstraintIsDampedSpring(c)) return cpDampedSpringGetAnchorA(c);
  return cpvzero;
}

cpVect anchorB(cpConstraint* c) {
  if (cpConstraintIsGrooveJoint(c)) return cpGrooveJointGetAnchorB(c);
  if (cpConstraintIsPinJoint(c)) return cpPinJointGetAnchorB(c);
  if (cpConstraintIsSlideJoint(c)) return cpSlideJointGetAnchorB(c);
  if (cpConstraintIsPivotJoint(c)) return cpPivotJointGetAnchorB(c);
  if (cpConstraintIsDampedSpring(c)) return cpDampedSpringGetAnchorB(c);
  return cpvzero;
}

bool setAnchorA(cpConstraint* c, cpVect anchor) {
  if (cpConstraintIsGrooveJoint(c)) return setGrooveA(c, anchor);
  if (!isAnchored(c) || !finite(anchor.x, anchor.y)) return false;
  // A constraint is of one kind, so exactly one of these four calls takes effect once isAnchored
  // has passed.
  if (cpConstraintIsPinJoint(c)) cpPinJointSetAnchorA(c, anchor);
  if (cpConstraintIsSlideJoint(c)) cpSlideJointSetAnchorA(c, anchor);
  if (cpConstraintIsPivotJoint(c)) cpPivotJointSetAnchorA(c, anchor);
  if (cpConstraintIsDampedSpring(c)) cpDampedSpringSetAnchorA(c, anchor);
  return true;
}

bool setAnchorB(cpConstraint* c, cpVect anchor) {
  // A groove joint with a point that is not finite falls through to the next test, which refuses
  // it because isAnchored does not count grooves.
  if (cpConstraintIsGrooveJoint(c) && finite(anchor.x, anchor.y)) {
    cpGrooveJointSetAnchorB(c, anchor);
    return true;
  }
  if (!isAnchored(c) || !finite(anchor.x, anchor.y)) return false;
  if (cpConstraintIsPinJoint(c)) cpPinJointSetAnchorB(c, anchor);
  if (cpConstraintIsSlideJoint(c)) cpSlideJointSetAnchorB(c, anchor);
  if (cpConstraintIsPivotJoint(c)) cpPivotJointSetAnchorB(c, anchor);
  if (cpConstraintIsDampedSpring(c)) cpDampedSpringSetAnchorB(c, anchor);
  return true;
}

// Gives 0 for other kinds, as chipmunk aborts when a getter is used on the wrong kind of
// constraint. The groove and slide getters below follow the same rule.
double pinDistance(cpConstraint* c) { return cpConstraintIsPinJoint(c) ? cpPinJointGetDist(c) : 0; }
bool setPinDistance(cpConstraint* c, double distance) {
  if (!cpConstraintIsPinJoint(c) || !finite(distance)) return false;
  cpPinJointSetDist(c, distance);
  return true;
}

cpVect grooveA(cpConstraint* c) { return cpConstraintIsGrooveJoint(c) ? cpGrooveJointGetGrooveA(c) : cpvzero; }
cpVect grooveB(cpConstraint* c) { return cpConstraintIsGrooveJoint(c) ? cpGrooveJointGetGrooveB(c) : cpvzero; }

bool setGrooveA(cpConstraint* c, cpVect point) {
  if (!cpConstraintIsGrooveJoint(c) || !finite(point.x, point.y)) return false;
  cpGrooveJointSetGrooveA(c, point);
  return true;
}

bool setGrooveB(cpConstraint* c, cpVect point) {
  if (!cpConstraintIsGrooveJoint(c) || !finite(point.x, point.y)) return false;
  cpGrooveJointSetGrooveB(c, point);
  return true;
}

double slideMin(cpConstraint* c) { return cpConstraintIsSlideJoint(c) ? cpSlideJointGetMin(c) : 0; }
double slideMax(cpConstraint* c) { return cpConstraintIsSlideJoint(c) ? cpSlideJointGetMax(c) : 0; }
bool setSlideMin(cpConstraint* c, double min) {
  if (!cpConstraintIsSlideJoint(c) || !finite(min)) return false;
  cpSlideJointSetMin(c, min);
  return true;
}
bool setSlideMax(cpConstraint* c, double max) {
  if (!cpConstraintIsSlideJoint(c) || !finite(max)) return false;
  cpSlideJointSetMax(c, max);
  return true;
}

// Collision handlers

void setCollisionListener(cpSpace* space, int typeA, int typeB, CollisionListener function, void* listener) {
  collisionDispatcher = function;
  // For a known pair, in either order, chipmunk returns the handler it already has, so setting the
  // fields replaces the earlier listener. The listener is kept as a bare pointer and must stay
  // alive until it is replaced or cleared.
  cpCollisionHandler* handler =
      cpSpaceAddCollisionHandler(space, static_cast<cpCollisionType>(static_cast<intptr_t>(typeA)),
                                 static_cast<cpCollisionType>(static_cast<intptr_t>(typeB)));
  handler->beginFunc = beginCall;
  handler->preSolveFunc = preSolveCall;
  handler->postSolveFunc = postSolveCall;
  handler->separateFunc = separateCall;
  handler->userData = listener;
}

// Chipmunk offers no way to remove a handler, so it stays with its listener set to null, and the
// handler functions then answer as if nobody listened.
void clearCollisionListener(cpSpace* space, int typeA, int typeB) {
  cpCollisionHandler* handler =
      cpSpaceAddCollisionHandler(space, static_cast<cpCollisionType>(static_cast<intptr_t>(typeA)),
                                 static_cast<cpCollisionType>(static_cast<intptr_t>(typeB)));
  handler->userData = nullptr;
}

// Arbiters

namespace {

// chipmunk orders an arbiter's shapes by the type A of the handler the pair
// first got, which a later listener for (B, A) cannot change.
bool reversedFor(cpArbiter* arbiter, int typeA) {
  cpShape* a;
  cpShape* b;
  cpArbiterGetShapes(arbiter, &a, &b);
  return collisionType(a) != typeA && collisionType(b) == typeA;
}

}  // namespace

// Gives the bodies in the order the listener was registered with: the first one carries the shape
// of typeA.
void bodiesInOrder(cpArbiter* arbiter, int typeA, cpBody** first, cpBody** second) {
  cpShape* a;
  cpShape* b;
  cpArbiterGetShapes(arbiter, &a, &b);
  if (reversedFor(arbiter, typeA)) std::swap(a, b);
  *first = a->body;
  *second = b->body;
}

int firstCollisionType(cpArbiter* arbiter) {
  cpShape* a;
  cpShape* b;
  cpArbiterGetShapes(arbiter, &a, &b);
  return collisionType(a);
}

bool isFirstContact(cpArbiter* arbiter) { return cpArbiterIsFirstContact(arbiter); }
double restitution(cpArbiter* arbiter) { return cpArbiterGetRestitution(arbiter); }
// Chipmunk works out restitution and friction from the two shapes whenever it collides the pair,
// so a listener's value holds for the running step; shapes with friction 0.5 and 0.8 start again
// at 0.4.
void setRestitution(cpArbiter* arbiter, double elasticity) {
  if (finite(elasticity)) cpArbiterSetRestitution(arbiter, elasticity);
}
double friction(cpArbiter* arbiter) { return cpArbiterGetFriction(arbiter); }
void setFriction(cpArbiter* arbiter, double friction) {
  if (finite(friction)) cpArbiterSetFriction(arbiter, friction);
}
cpVect surfaceVelocity(cpArbiter* arbiter) { return cpArbiterGetSurfaceVelocity(arbiter); }
void setSurfaceVelocity(cpArbiter* arbiter, cpVect velocity) {
  if (finite(velocity.x, velocity.y)) cpArbiterSetSurfaceVelocity(arbiter, velocity);
}
int contactCount(cpArbiter* arbiter) { return cpArbiterGetCount(arbiter); }

// Chipmunk's normal points from its first shape to its second. It is flipped in the same case in
// which bodiesInOrder swaps, so it leads from the listener's first body to its second.
cpVect normal(cpArbiter* arbiter, int typeA) {
  const cpVect n = cpArbiterGetNormal(arbiter);
  return reversedFor(arbiter, typeA) ? cpvneg(n) : n;
}

// Each contact has a point on the surface of either shape, and the middle is returned: (10, 0) and
// (8, 0) give (9, 0). An index out of range gives zero, since chipmunk would abort on it.
cpVect contactPoint(cpArbiter* arbiter, int index) {
  if (index < 0 || index >= cpArbiterGetCount(arbiter)) return cpvzero;
  return cpvlerp(cpArbiterGetPointA(arbiter, index), cpArbiterGetPointB(arbiter, index), 0.5);
}

double depth(cpArbiter* arbiter, int index) {
  if (index < 0 || index >= cpArbiterGetCount(arbiter)) return 0;
  return cpArbiterGetDepth(arbiter, index);
}

void* userData(cpArbiter* arbiter) { return cpArbiterGetUserData(arbiter); }
void setUserData(cpArbiter* arbiter, void* data) { cpArbiterSetUserData(arbiter, data); }

// Chipmunk locks the space during the walk, so the add and remove functions here refuse if visit
// calls them. The same goes for eachConstraint.
void eachShape(cpSpace* space, void (*visit)(cpShape* shape, void* data), void* data) {
  cpSpaceEachShape(space, visit, data);
}

void eachConstraint(cpSpace* space, void (*visit)(cpConstraint* constraint, void* data), void* data) {
  cpSpaceEachConstraint(space, visit, data);
}

BodyState bodyState(cpBody* body) {
  cpSpace* space = cpBodyGetSpace(body);
  // The test for no space must come first, because the threshold below is read from the space.
  if (space == nullptr || cpBodyGetType(body) == CP_BODY_TYPE_STATIC || cpBodyIsSleeping(body)) return kResting;
  if (body->sleeping.idleTime > cpSpaceGetSleepTimeThreshold(space)) return kIdle;
  return kMoving;
}

cpVect rotation(cpBody* body) { return cpBodyGetRotation(body); }
cpVect localToWorld(cpBody* body, cpVect point) { return cpBodyLocalToWorld(body, point); }

ShapeKind shapeKind(cpShape* shape) {
  // Read from chipmunk's internal class record of the shape, which is what the structs header is
  // needed for here.
  switch (shape->klass->type) {
    case CP_CIRCLE_SHAPE:
      return kCircleShape;
    case CP_SEGMENT_SHAPE:
      return kSegmentShape;
    case CP_POLY_SHAPE:
      return kPolygonShape;
    default:
      return kOtherShape;
  }
}

// The getters from here to polygonVertex expect a shape of the matching kind, and chipmunk aborts
// on another, so ask shapeKind first. A vertex index must be from 0 to polygonCount - 1.
cpVect circleOffset(cpShape* shape) { return cpCircleShapeGetOffset(shape); }
double circleRadius(cpShape* shape) { return cpCircleShapeGetRadius(shape); }
cpVect segmentA(cpShape* shape) { return cpSegmentShapeGetA(shape); }
cpVect segmentB(cpShape* shape) { return cpSegmentShapeGetB(shape); }
double segmentRadius(cpShape* shape) { return cpSegmentShapeGetRadius(shape); }
int polygonCount(cpShape* shape) { return cpPolyShapeGetCount(shape); }
cpVect polygonVertex(cpShape* shape, int index) { return cpPolyShapeGetVert(shape, index); }

// A damped spring counts as kOtherConstraint here, although the anchor functions above do handle
// it.
ConstraintKind constraintKind(cpConstraint* c) {
  if (cpConstraintIsPinJoint(c)) return kPinConstraint;
  if (cpConstraintIsSlideJoint(c)) return kSlideConstraint;
  if (cpConstraintIsPivotJoint(c)) return kPivotConstraint;
  if (cpConstraintIsGrooveJoint(c)) return kGrooveConstraint;
  return kOtherConstraint;
}

cpBody* bodyA(cpConstraint* constraint) { return cpConstraintGetBodyA(constraint); }
cpBody* bodyB(cpConstraint* constraint) { return cpConstraintGetBodyB(constraint); }

}  // namespace cocos2d::chipmunk
