/*
 * Holds the collision polygons of a display and maps their vertices through a transform.
 * addContourData pairs each contour with a list of result vertices, and updateTransform fills that
 * list by index from the untouched source vertices. init has to run before contours are added,
 * since it makes the list of bodies.
 */
#include "extensions/armature/physics/CCColliderDetector.h"

#include "cocos2dx/base/ccMacros.h"

using namespace cocos2d;

namespace cocostudio {

ColliderBody::ColliderBody(CCContourData* contourData) : m_pContourData(contourData) {
  // Retained because updateTransform reads the source vertices on each active update.
  CC_SAFE_RETAIN(m_pContourData);
  m_pCalculatedVertexList = new CCArray();
  m_pCalculatedVertexList->init();
}

ColliderBody::~ColliderBody() {
  CC_SAFE_RELEASE_NULL(m_pCalculatedVertexList);
  CC_SAFE_RELEASE_NULL(m_pContourData);
}

CCColliderDetector* CCColliderDetector::create() {
  auto* detector = new CCColliderDetector();
  detector->init();
  detector->autorelease();
  return detector;
}

CCColliderDetector* CCColliderDetector::create(CCBone* bone) {
  auto* detector = new CCColliderDetector();
  detector->init(bone);
  detector->autorelease();
  return detector;
}

CCColliderDetector::~CCColliderDetector() = default;

bool CCColliderDetector::init() {
  m_pColliderBodyList.adopt(new CCArray());
  return true;
}

bool CCColliderDetector::init(CCBone* bone) {
  init();
  setBone(bone);
  return true;
}

void CCColliderDetector::addContourData(CCContourData* contourData) {
  if (contourData == nullptr) return;
  auto* body = new ColliderBody(contourData);
  m_pColliderBodyList->addObject(body);
  // The list retained the body, so it stays valid below and the list is left as its owner.
  body->release();
  // One result vertex is made per source vertex. They stay at (0, 0) until the first
  // updateTransform on an active detector.
  for (unsigned int i = 0; i < contourData->vertexList.count(); ++i) {
    auto* vertex = new ContourVertex(0, 0);
    body->getCalculatedVertexList()->addObject(vertex);
    vertex->release();
  }
}

void CCColliderDetector::addContourDataList(CCArray* contourDataList) {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(contourDataList, object) { addContourData(static_cast<CCContourData*>(object)); }
}

void CCColliderDetector::updateTransform(const CCAffineTransform& t) {
  // An inactive detector keeps its last positions, so after activation they are out of date until
  // the next update.
  if (!m_bActive) return;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pColliderBodyList, object) {
    auto* body = static_cast<ColliderBody*>(object);
    CCArray& vertices = body->getContourData()->vertexList;
    CCArray* calculated = body->getCalculatedVertexList();
    // The shorter list sets the limit: if a contour grows from 4 to 6 vertices after its body was
    // made, 4 are mapped.
    for (unsigned int i = 0; i < vertices.count() && i < calculated->count(); ++i) {
      auto* vertex = static_cast<ContourVertex*>(vertices.objectAtIndex(i));
      auto* target = static_cast<ContourVertex*>(calculated->objectAtIndex(i));
      const CCPoint mapped = CCPointApplyAffineTransform(CCPoint(vertex->x, vertex->y), t);
      target->x = mapped.x;
      target->y = mapped.y;
    }
  }
}

}  // namespace cocostudio
