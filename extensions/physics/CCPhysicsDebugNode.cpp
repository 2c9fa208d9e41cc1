/*
 * Renders a chipmunk space as coloured dots, segments and polygons for debugging. Each draw()
 * walks the shapes and then the joints through the chipmunk adapter, whose callbacks receive the
 * node as a void pointer and pass it on to DrawShape and DrawConstraint. Those turn body-local
 * coordinates into world ones and add primitives to the CCDrawNode buffer, which is rendered and
 * then emptied. A world that made the node clears its space pointer on destruction, after which
 * draw() does nothing.
 */
#include "extensions/physics/CCPhysicsDebugNode.h"

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d {

namespace {

const ccColor4F kRestingColor = {0.5f, 0.5f, 0.5f, 0.5f};
const ccColor4F kIdleColor = {0.33f, 0.33f, 0.33f, 0.5f};
const ccColor4F kMovingColor = {1.0f, 0.0f, 0.0f, 0.5f};
const ccColor4F kConstraintColor = {0.0f, 1.0f, 0.0f, 0.5f};

CCPoint toPoint(cpVect v) { return CCPoint(static_cast<float>(v.x), static_cast<float>(v.y)); }

// The colour follows the body's sleep state; a state other than resting or idle counts as moving.
ccColor4F colorOf(cpBody* body) {
  switch (chipmunk::bodyState(body)) {
    case chipmunk::kResting:
      return kRestingColor;
    case chipmunk::kIdle:
      return kIdleColor;
    default:
      return kMovingColor;
  }
}

void visitShape(cpShape* shape, void* node) { DrawShape(shape, static_cast<CCPhysicsDebugNode*>(node)); }
void visitConstraint(cpConstraint* constraint, void* node) {
  DrawConstraint(constraint, static_cast<CCPhysicsDebugNode*>(node));
}

}  // namespace

// m_world stays null here, so a node made directly is not told when the space is freed;
// CCPhysicsWorld::createDebugNode links the two through watch().
CCPhysicsDebugNode* CCPhysicsDebugNode::create(cpSpace* space) {
  auto* node = new CCPhysicsDebugNode();
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->m_space = space;
  node->autorelease();
  return node;
}

// The world lists its debug nodes by plain pointer, so a dying node has to take itself off that
// list.
CCPhysicsDebugNode::~CCPhysicsDebugNode() {
  if (m_world != nullptr) m_world->forgetDebugNode(this);
}

void CCPhysicsDebugNode::draw() {
  if (m_space == nullptr) return;
  chipmunk::eachShape(m_space, visitShape, this);
  chipmunk::eachConstraint(m_space, visitConstraint, this);
  CCDrawNode::draw();
  // Without this the next frame would add its primitives to these, leaving trails of old
  // positions.
  clear();
}

void DrawShape(cpShape* shape, CCPhysicsDebugNode* node) {
  cpBody* body = chipmunk::bodyOf(shape);
  if (body == nullptr) return;
  const ccColor4F color = colorOf(body);
  switch (chipmunk::shapeKind(shape)) {
    case chipmunk::kCircleShape: {
      const cpVect center = chipmunk::localToWorld(body, chipmunk::circleOffset(shape));
      const double radius = chipmunk::circleRadius(shape);
      // At least 1, so that a circle of radius 0 still shows as a dot.
      node->drawDot(toPoint(center), static_cast<float>(std::max(radius, 1.0)), color);
      const cpVect turn = chipmunk::rotation(body);
      // The line from centre to rim makes the turn visible: with centre (10, 20), radius 5 and a
      // rotation vector of (0, 1), it ends at (10, 25).
      const cpVect end = {center.x + turn.x * radius, center.y + turn.y * radius};
      node->drawSegment(toPoint(center), toPoint(end), 1, color);
      break;
    }
    case chipmunk::kSegmentShape: {
      const cpVect a = chipmunk::localToWorld(body, chipmunk::segmentA(shape));
      const cpVect b = chipmunk::localToWorld(body, chipmunk::segmentB(shape));
      node->drawSegment(toPoint(a), toPoint(b), static_cast<float>(std::max(chipmunk::segmentRadius(shape), 2.0)),
                        color);
      break;
    }
    case chipmunk::kPolygonShape: {
      const int count = chipmunk::polygonCount(shape);
      std::vector<CCPoint> points(static_cast<size_t>(std::max(count, 0)));
      for (int i = 0; i < count; ++i)
        points[static_cast<size_t>(i)] = toPoint(chipmunk::localToWorld(body, chipmunk::polygonVertex(shape, i)));
      ccColor4F border = color;
      border.a = 0.75f;
      node->drawPolygon(points.data(), static_cast<unsigned int>(points.size()), color, 1, border);
      break;
    }
    default:
      CCLog("CCPhysicsDebugNode: a shape of unknown kind is not drawn");
      break;
  }
}

void DrawConstraint(cpConstraint* constraint, CCPhysicsDebugNode* node) {
  cpBody* a = chipmunk::bodyA(constraint);
  cpBody* b = chipmunk::bodyB(constraint);
  switch (chipmunk::constraintKind(constraint)) {
    case chipmunk::kPinConstraint:
    case chipmunk::kSlideConstraint: {
      const CCPoint pointA = toPoint(chipmunk::localToWorld(a, chipmunk::anchorA(constraint)));
      const CCPoint pointB = toPoint(chipmunk::localToWorld(b, chipmunk::anchorB(constraint)));
      node->drawDot(pointA, 3, kConstraintColor);
      node->drawDot(pointB, 3, kConstraintColor);
      node->drawSegment(pointA, pointB, 1, kConstraintColor);
      break;
    }
    // Both anchors are drawn, so a pivot whose bodies are pulled apart shows as two dots.
    case chipmunk::kPivotConstraint:
      node->drawDot(toPoint(chipmunk::localToWorld(a, chipmunk::anchorA(constraint))), 3, kConstraintColor);
      node->drawDot(toPoint(chipmunk::localToWorld(b, chipmunk::anchorB(constraint))), 3, kConstraintColor);
      break;
    // The groove lies on body a and the anchor that slides along it on body b, so each is
    // converted with its own body.
    case chipmunk::kGrooveConstraint:
      node->drawDot(toPoint(chipmunk::localToWorld(b, chipmunk::anchorB(constraint))), 3, kConstraintColor);
      node->drawSegment(toPoint(chipmunk::localToWorld(a, chipmunk::grooveA(constraint))),
                        toPoint(chipmunk::localToWorld(a, chipmunk::grooveB(constraint))), 1, kConstraintColor);
      break;
    default:
      break;
  }
}

}  // namespace cocos2d
