#pragma once

// The one door to chipmunk 7. Every call that could reach one of chipmunk's
// assertions (which abort the process) is checked here first: the functions
// that can refuse answer false or null and leave everything unchanged; the
// caller writes the log line, since it knows what the script asked for.

#include "extensions/physics/PhysicsTypes.h"

namespace cocos2d::chipmunk {

// True when every value is a finite number.
bool finite(double value);
bool finite(double x, double y);

// Space. Sleeping is switched on with a huge finite time threshold, so a
// script can put a body to sleep while no body ever falls asleep on its own.
cpSpace* newSpace(void* userData);
void freeSpace(cpSpace* space);
void* spaceUserData(cpSpace* space);
bool isLocked(cpSpace* space);
cpVect gravity(cpSpace* space);
void setGravity(cpSpace* space, cpVect gravity);
double damping(cpSpace* space);
void setDamping(cpSpace* space, double damping);
double idleSpeedThreshold(cpSpace* space);
void setIdleSpeedThreshold(cpSpace* space, double threshold);
cpBody* staticBodyOf(cpSpace* space);
void step(cpSpace* space, double dt);

// Membership. The add and remove functions do nothing (and answer false) when
// the object is already where it is asked to go or the space is locked.
bool contains(cpSpace* space, cpBody* body);
bool contains(cpSpace* space, cpShape* shape);
bool contains(cpSpace* space, cpConstraint* constraint);
bool addBody(cpSpace* space, cpBody* body);
bool removeBody(cpSpace* space, cpBody* body);
bool addShape(cpSpace* space, cpShape* shape);
bool removeShape(cpSpace* space, cpShape* shape);
bool addConstraint(cpSpace* space, cpConstraint* constraint);
bool removeConstraint(cpSpace* space, cpConstraint* constraint);
// Moves the body's shapes in the space's index to where the body is now.
void reindexShapesOf(cpSpace* space, cpBody* body);

// Moments of inertia; 0 for shapes that have none (a point, a line).
double momentForCircle(double mass, double radius, cpVect offset);
double momentForBox(double mass, double width, double height);
double momentForPolygon(double mass, int count, const cpVect* vertexes, cpVect offset);

// Bodies. newDynamicBody refuses a mass that is not positive and finite, and
// a moment that is not positive (an infinite one makes a body that never
// turns). The velocity limits apply to dynamic bodies made here.
cpBody* newDynamicBody(double mass, double moment);
cpBody* newStaticBody();
// The space's own static body is never freed here.
void freeBody(cpBody* body);
bool isStatic(cpBody* body);
cpSpace* spaceOf(cpBody* body);
bool isSleeping(cpBody* body);
// Refused for a non-dynamic body, one outside a space, one already asleep,
// while the space is locked, for a body jointed to an awake dynamic body and
// for one touching or jointed to bodies asleep apart. A body next to a
// sleeping one joins its sleeping group.
bool sleep(cpBody* body);
void activate(cpBody* body);
double mass(cpBody* body);
double moment(cpBody* body);
bool setMass(cpBody* body, double mass);
bool setMoment(cpBody* body, double moment);
cpVect position(cpBody* body);
bool setPosition(cpBody* body, cpVect position);
cpVect velocity(cpBody* body);
bool setVelocity(cpBody* body, cpVect velocity);
double velocityLimit(cpBody* body);
bool setVelocityLimit(cpBody* body, double limit);
double angle(cpBody* body);
bool setAngle(cpBody* body, double angle);
double angularVelocity(cpBody* body);
bool setAngularVelocity(cpBody* body, double w);
double angularVelocityLimit(cpBody* body);
bool setAngularVelocityLimit(cpBody* body, double limit);
cpVect force(cpBody* body);
bool setForce(cpBody* body, cpVect force);
double torque(cpBody* body);
bool setTorque(cpBody* body, double torque);
void resetForces(cpBody* body);
// At the world point position + offset.
bool applyForce(cpBody* body, cpVect force, cpVect offset);
bool applyImpulse(cpBody* body, cpVect impulse, cpVect offset);

// Shapes. Null for values chipmunk cannot take. A polygon is built from the
// convex hull of its vertexes moved by the offset, with radius 0;
// *hullCount says how many vertexes the hull kept.
cpShape* newCircle(cpBody* body, double radius, cpVect offset);
cpShape* newSegment(cpBody* body, cpVect from, cpVect to, double radius);
cpShape* newPolygon(cpBody* body, int count, const cpVect* vertexes, cpVect offset, int* hullCount);
// Number of vertexes of the convex hull with a non-zero area, or 0 when the
// points are not finite or enclose no area.
int convexHullSize(int count, const cpVect* vertexes);
void freeShape(cpShape* shape);
cpBody* bodyOf(cpShape* shape);
// Forgets the body of a shape that is in no space, so that a shape outliving
// its body never touches it.
void detachBody(cpShape* shape);
cpSpace* spaceOf(cpShape* shape);
double elasticity(cpShape* shape);
// Does not wake the body.
bool setElasticity(cpShape* shape, double elasticity);
double friction(cpShape* shape);
bool setFriction(cpShape* shape, double friction);
bool isSensor(cpShape* shape);
void setSensor(cpShape* shape, bool sensor);
int collisionType(cpShape* shape);
void setCollisionType(cpShape* shape, int type);
int group(cpShape* shape);
void setGroup(cpShape* shape, int group);
// Layers as a shape filter: categories = mask = layers.
int layers(cpShape* shape);
void setLayers(cpShape* shape, int layers);

// Constraints, all between two bodies; chipmunk cannot solve one between two
// bodies that are not dynamic, so canJoin refuses that.
bool canJoin(cpBody* a, cpBody* b);
cpConstraint* newPinJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB);
cpConstraint* newSlideJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, double min, double max);
cpConstraint* newPivotJoint(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB);
cpConstraint* newPivotJointAt(cpBody* a, cpBody* b, cpVect pivot);
cpConstraint* newDampedSpring(cpBody* a, cpBody* b, cpVect anchorA, cpVect anchorB, double restLength, double stiffness,
                              double damping);
void freeConstraint(cpConstraint* constraint);
cpSpace* spaceOf(cpConstraint* constraint);
// The first / second anchor of a pin, slide, pivot or damped-spring joint;
// a groove joint's first is the start of its groove.
cpVect anchorA(cpConstraint* constraint);
cpVect anchorB(cpConstraint* constraint);
bool setAnchorA(cpConstraint* constraint, cpVect anchor);
bool setAnchorB(cpConstraint* constraint, cpVect anchor);
double pinDistance(cpConstraint* constraint);
bool setPinDistance(cpConstraint* constraint, double distance);
// The groove of a groove joint: its start and end on the first body.
cpVect grooveA(cpConstraint* constraint);
cpVect grooveB(cpConstraint* constraint);
bool setGrooveA(cpConstraint* constraint, cpVect point);
bool setGrooveB(cpConstraint* constraint, cpVect point);
double slideMin(cpConstraint* constraint);
double slideMax(cpConstraint* constraint);
bool setSlideMin(cpConstraint* constraint, double min);
bool setSlideMax(cpConstraint* constraint, double max);

// Collision handlers. chipmunk 7 keeps one handler per unordered pair of
// types for the life of the space; a pair is switched on by giving it a
// listener and off by clearing it, after which contacts pass through as if
// there were no handler. The listener is called with the phase and the
// arbiter; begin and pre-solve keep the contact when it answers true.
enum CollisionPhase { kBegin = 0, kPreSolve = 1, kPostSolve = 2, kSeparate = 3 };
typedef bool (*CollisionListener)(CollisionPhase phase, cpArbiter* arbiter, void* listener);
void setCollisionListener(cpSpace* space, int typeA, int typeB, CollisionListener function, void* listener);
void clearCollisionListener(cpSpace* space, int typeA, int typeB);

// Arbiters. The bodies come in the order of the types given: the body of
// the shape whose collision type is typeA first.
void bodiesInOrder(cpArbiter* arbiter, int typeA, cpBody** first, cpBody** second);
// The collision type of the shape chipmunk lists first.
int firstCollisionType(cpArbiter* arbiter);
bool isFirstContact(cpArbiter* arbiter);
double restitution(cpArbiter* arbiter);
void setRestitution(cpArbiter* arbiter, double elasticity);
double friction(cpArbiter* arbiter);
void setFriction(cpArbiter* arbiter, double friction);
cpVect surfaceVelocity(cpArbiter* arbiter);
void setSurfaceVelocity(cpArbiter* arbiter, cpVect velocity);
int contactCount(cpArbiter* arbiter);
// One normal for the whole arbiter, pointing from the first body of the
// order given by typeA to the second.
cpVect normal(cpArbiter* arbiter, int typeA);
// The midpoint of the contact's two surface points; index must be below contactCount.
cpVect contactPoint(cpArbiter* arbiter, int index);
double depth(cpArbiter* arbiter, int index);
void* userData(cpArbiter* arbiter);
void setUserData(cpArbiter* arbiter, void* data);

// Debug drawing: the space's contents in world coordinates as they are now.
void eachShape(cpSpace* space, void (*visit)(cpShape* shape, void* data), void* data);
void eachConstraint(cpSpace* space, void (*visit)(cpConstraint* constraint, void* data), void* data);
// Resting: static, outside a space or asleep; idle: still for longer than the
// space's sleep time threshold, which the huge threshold never lets happen.
enum BodyState { kResting, kIdle, kMoving };
BodyState bodyState(cpBody* body);
// The body's rotation vector (cos, sin of its angle).
cpVect rotation(cpBody* body);
cpVect localToWorld(cpBody* body, cpVect point);
enum ShapeKind { kCircleShape, kSegmentShape, kPolygonShape, kOtherShape };
ShapeKind shapeKind(cpShape* shape);
// Of a circle: its centre in body coordinates and its radius.
cpVect circleOffset(cpShape* shape);
double circleRadius(cpShape* shape);
// Of a segment: its ends in body coordinates and its radius.
cpVect segmentA(cpShape* shape);
cpVect segmentB(cpShape* shape);
double segmentRadius(cpShape* shape);
// Of a polygon: its vertexes in body coordinates.
int polygonCount(cpShape* shape);
cpVect polygonVertex(cpShape* shape, int index);
enum ConstraintKind { kPinConstraint, kSlideConstraint, kPivotConstraint, kGrooveConstraint, kOtherConstraint };
ConstraintKind constraintKind(cpConstraint* constraint);
cpBody* bodyA(cpConstraint* constraint);
cpBody* bodyB(cpConstraint* constraint);

}  // namespace cocos2d::chipmunk
