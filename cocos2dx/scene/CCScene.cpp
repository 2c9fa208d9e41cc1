/*
 * Routes touches from the dispatcher to the nodes of a scene that asked for them. Nodes register
 * in a list and a matching set; a began touch sorts that list by draw order, walks it from the
 * top, and records each node it hits as a target. Later moved, ended and cancelled events skip the
 * hit test and go to those records until the last finger lifts or a cancel empties them. Handlers
 * run in the middle of these walks and may change the tree or the lists, so each walk works on a
 * retained copy.
 */
#include "cocos2dx/scene/CCScene.h"

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d {

namespace {

// Holds its nodes for the length of one phase, since the handlers it calls
// may remove them from the tree.
class RetainedPath {
 public:
  RetainedPath(CCNode* node, CCScene* scene) {
    // The walk stops below the scene, so the scene gets no capture calls of its own. For scene >
    // panel > button the list is button, panel.
    for (CCNode* step = node; step != nullptr && step != scene; step = step->getParent()) {
      step->retain();
      nodes_.push_back(step);
    }
  }
  ~RetainedPath() {
    for (CCNode* node : nodes_) node->release();
  }
  RetainedPath(const RetainedPath&) = delete;
  RetainedPath& operator=(const RetainedPath&) = delete;

  // The node first, the outermost ancestor below the scene last.
  const std::vector<CCNode*>& nodes() const { return nodes_; }

 private:
  std::vector<CCNode*> nodes_;
};

// A node can be a touch's target only while it and every ancestor run, are
// visible and let touches through.
bool reachable(CCNode* node) {
  // Unlike RetainedPath, this walk includes the scene, so a hidden or stopped scene makes every
  // node below it unreachable.
  for (CCNode* step = node; step != nullptr; step = step->getParent()) {
    if (!step->isRunning() || !step->isVisible() || !step->isTouchCaptureEnabled()) return false;
  }
  return true;
}

// Process-wide and never reset, so a cost is measured as the difference between two readings.
unsigned long long touchableEntriesComparedSoFar = 0;

// Each object gains one reference here, which the caller gives back through releaseAll once its
// walk is over.
template <typename Object>
std::vector<Object*> retainedSnapshot(CCArray* array) {
  std::vector<Object*> objects;
  objects.reserve(array->count());
  for (unsigned int i = 0; i < array->count(); ++i) {
    auto* object = static_cast<Object*>(array->objectAtIndex(i));
    object->retain();
    objects.push_back(object);
  }
  return objects;
}

template <typename Object>
void releaseAll(std::vector<Object*>& objects) {
  for (Object* object : objects) object->release();
  objects.clear();
}

}  // namespace

// The mode is copied, so a node that changes its touch mode in mid-gesture still gets the kind of
// events it started with. The node must not be null; create checks that.
CCTouchTargetNode::CCTouchTargetNode(CCNode* node) : m_pNode(node), m_nTouchMode(node->getTouchMode()) {
  node->retain();
}

CCTouchTargetNode::~CCTouchTargetNode() { CC_SAFE_RELEASE(m_pNode); }

CCTouchTargetNode* CCTouchTargetNode::create(CCNode* node) {
  if (node == nullptr) return nullptr;
  auto* record = new CCTouchTargetNode(node);
  record->autorelease();
  return record;
}

// Used for one-by-one records. All-at-once records never have an id set and receive the whole set
// of touches.
CCTouch* CCTouchTargetNode::findTouch(CCSet* touches) const {
  if (touches == nullptr) return nullptr;
  for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
    auto* touch = static_cast<CCTouch*>(*it);
    if (touch != nullptr && touch->getID() == m_nTouchId) return touch;
  }
  return nullptr;
}

CCScene::CCScene() {
  // Position refers to the bottom-left corner, while scaling and rotation turn about the centre:
  // at 480 by 320 the anchor lies at (240, 160).
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_pTouchableNodes.adopt(new CCArray());
  m_pTouchableNodes->initWithCapacity(100);
  m_pTouchTargets.adopt(new CCArray());
  m_pTouchTargets->initWithCapacity(10);
}

CCScene::~CCScene() = default;

CCScene* CCScene::create() {
  CCScene* scene = new CCScene();
  if (scene->init()) {
    scene->autorelease();
    return scene;
  }
  scene->release();
  return nullptr;
}

bool CCScene::init() {
  setContentSize(CCDirector::sharedDirector()->getWinSize());
  return true;
}

void CCScene::visit() {
  // Must come before the visit: sortTouchableNodes compares the stamps, which mean something only
  // when they come from one numbering.
  CCNode::resetDrawOrderCounter();
  CCNode::visit();
}

void CCScene::cleanup() {
  m_bTouchRegistered = false;
  // Set and array change together: membership is tested on the set, while the order is kept in the
  // array.
  m_touchableNodeSet.clear();
  m_pTouchableNodes->removeAllObjects();
  m_pTouchTargets->removeAllObjects();
  CCLayer::cleanup();
  // Last, because the dispatcher's handler may hold the last reference to this scene.
  if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
    dispatcher->removeDelegate(this);
  }
}

void CCScene::addTouchableNode(CCNode* node) {
  // The insert fails for a node already present, so a second registration leaves both collections
  // as they are.
  if (node == nullptr || !m_touchableNodeSet.insert(node).second) return;
  m_pTouchableNodes->addObject(node);
  if (!m_bTouchDispatchingEnabled) enableTouchDispatching();
}

void CCScene::removeTouchableNode(CCNode* node) {
  if (node == nullptr) return;
  if (m_touchableNodeSet.erase(node) != 0) m_pTouchableNodes->removeObject(node);
  // With no nodes left, began touches are ignored, but the scene stays registered with the
  // dispatcher. Targets already picked still get their moved and ended events, since those paths
  // don't test this flag.
  if (m_pTouchableNodes->count() == 0) m_bTouchDispatchingEnabled = false;
}

unsigned long long CCScene::touchableEntriesCompared() { return touchableEntriesComparedSoFar; }

void CCScene::enableTouchDispatching() {
  // Registration happens once, however often dispatching is switched off and on, so the dispatcher
  // isn't given this delegate twice.
  if (!m_bTouchRegistered) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
      dispatcher->addStandardDelegate(this, 0);
      m_bTouchRegistered = true;
    }
  }
  m_bTouchDispatchingEnabled = true;
}

void CCScene::sortTouchableNodes() {
  // The order rarely changes between touches: one pass tells, and a stable
  // sort (equal orders keep their places) runs only when it did.
  const auto drawnLater = [](CCObject* first, CCObject* second) {
    ++touchableEntriesComparedSoFar;
    return static_cast<CCNode*>(first)->getDrawOrder() > static_cast<CCNode*>(second)->getDrawOrder();
  };
  CCObject** begin = m_pTouchableNodes->data->items;
  CCObject** end = begin + m_pTouchableNodes->data->count;
  // Sorts the array's own storage in place; only pointers move. Orders 3, 7, 7, 5 become 7, 7, 5,
  // 3. A list of 100 nodes already in order costs 99 comparisons.
  if (!std::is_sorted(begin, end, drawnLater)) std::stable_sort(begin, end, drawnLater);
}

bool CCScene::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  return true;
}

void CCScene::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
}

void CCScene::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
}

void CCScene::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
}

void CCScene::ccTouchesBegan(CCSet* touches, CCEvent* event) {
  if (!m_bTouchDispatchingEnabled || touches == nullptr) return;
  for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
    if (*it != nullptr) m_touchingIds.insert(static_cast<CCTouch*>(*it)->getID());
  }
  // The test is on targets, not on fingers: if the first finger hit nothing, a second one may
  // still pick targets. Once there are targets, a new finger is only announced to them, and
  // one-by-one targets ignore it because its id isn't theirs.
  if (m_pTouchTargets->count() > 0) {
    dispatchTouchEvent(touches, event, CCTOUCHADDED);
    return;
  }

  sortTouchableNodes();
  // Handlers may change the touchable nodes: the walk keeps the order sorted
  // now and holds its nodes, but takes each only if it is still touchable
  // when reached (a listener above may have switched it off or removed it).
  std::vector<CCNode*> candidates = retainedSnapshot<CCNode>(m_pTouchableNodes);
  for (CCNode* node : candidates) {
    ++touchableEntriesComparedSoFar;
    if (!node->isTouchEnabled() || m_touchableNodeSet.count(node) == 0 || !reachable(node)) continue;
    const CCRect box = node->getCascadeBoundingBox();
    CCTouchTargetNode* record = nullptr;
    for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
      auto* touch = static_cast<CCTouch*>(*it);
      if (touch == nullptr || !box.containsPoint(touch->getLocation())) continue;
      // The record is made at the first touch inside the box, so a missed node costs none. A
      // one-by-one node follows that first touch and looks no further.
      if (record == nullptr) record = CCTouchTargetNode::create(node);
      if (record->getTouchMode() == kCCTouchesOneByOne) {
        record->setTouchId(touch->getID());
        break;
      }
    }
    if (record == nullptr) continue;

    RetainedPath path(node, this);
    const std::vector<CCNode*>& steps = path.nodes();
    if (record->getTouchMode() == kCCTouchesOneByOne) {
      CCTouch* touch = record->findTouch(touches);
      bool captured = true;
      // Reverse order runs from the outermost ancestor down to the node itself. The first step to
      // answer false stops the phase, and the steps below it hear nothing.
      for (auto step = steps.rbegin(); step != steps.rend() && captured; ++step) {
        captured = (*step)->ccTouchCaptureBegan(touch, node);
      }
      // A refused capture also skips the swallow test below, so nodes drawn underneath still get
      // their chance.
      if (!captured) continue;
      // A node that declines the touch gets no record, and so no later events for it.
      if (node->ccTouchBegan(touch, event)) m_pTouchTargets->addObject(record);
    } else {
      // All-at-once targets have no veto: the capture calls can't stop the touch, and the node
      // receives the whole set, including touches outside its box.
      for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)->ccTouchesCaptureBegan(touches, node);
      node->ccTouchesBegan(touches, event);
      m_pTouchTargets->addObject(record);
    }
    // Ends the walk for the nodes underneath. It leaves the loop rather than the method, so the
    // candidates are still released.
    if (node->isTouchSwallowEnabled()) break;
  }
  releaseAll(candidates);
}

void CCScene::ccTouchesMoved(CCSet* touches, CCEvent* event) { dispatchTouchEvent(touches, event, CCTOUCHMOVED); }

void CCScene::ccTouchesEnded(CCSet* touches, CCEvent* event) {
  if (touches == nullptr) return;
  for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
    if (*it != nullptr) m_touchingIds.erase(static_cast<CCTouch*>(*it)->getID());
  }
  // With fingers 0 and 1 down, lifting 0 leaves {1} and sends CCTOUCHREMOVED; lifting 1 then
  // leaves the set empty, sends CCTOUCHENDED and drops the targets.
  if (!m_touchingIds.empty()) {
    dispatchTouchEvent(touches, event, CCTOUCHREMOVED);
    return;
  }
  dispatchTouchEvent(touches, event, CCTOUCHENDED);
  m_pTouchTargets->removeAllObjects();
}

void CCScene::ccTouchesCancelled(CCSet* touches, CCEvent* event) {
  if (touches == nullptr) return;
  for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
    if (*it != nullptr) m_touchingIds.erase(static_cast<CCTouch*>(*it)->getID());
  }
  // A cancel doesn't look at which fingers remain: all targets are dropped after the event.
  dispatchTouchEvent(touches, event, CCTOUCHCANCELLED);
  m_pTouchTargets->removeAllObjects();
}

void CCScene::dispatchTouchEvent(CCSet* touches, CCEvent* event, int eventCode) {
  if (touches == nullptr || m_pTouchTargets->count() == 0) return;
  // Handlers may add or drop targets; each record of this moment gets the event once.
  std::vector<CCTouchTargetNode*> records = retainedSnapshot<CCTouchTargetNode>(m_pTouchTargets);
  for (CCTouchTargetNode* record : records) {
    CCNode* node = record->getNode();
    // A node that left the running tree loses its record without a closing event.
    if (!node->isRunning()) {
      m_pTouchTargets->removeObject(record);
      continue;
    }
    // Built from the current parents, so a node moved within the tree since the touch began is
    // captured by its new ancestors.
    RetainedPath path(node, this);
    const std::vector<CCNode*>& steps = path.nodes();
    if (record->getTouchMode() == kCCTouchesOneByOne) {
      CCTouch* touch = record->findTouch(touches);
      // The event concerns other fingers than the one this record follows.
      if (touch == nullptr) continue;
      for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        switch (eventCode) {
          case CCTOUCHMOVED:
            (*step)->ccTouchCaptureMoved(touch, node);
            break;
          case CCTOUCHENDED:
          // To a one-by-one target, its finger lifting is an end, whether or not other fingers
          // stay down.
          case CCTOUCHREMOVED:
            (*step)->ccTouchCaptureEnded(touch, node);
            break;
          case CCTOUCHCANCELLED:
            (*step)->ccTouchCaptureCancelled(touch, node);
            break;
          default:
            break;
        }
      }
      switch (eventCode) {
        case CCTOUCHMOVED:
          node->ccTouchMoved(touch, event);
          break;
        case CCTOUCHENDED:
          node->ccTouchEnded(touch, event);
          break;
        case CCTOUCHCANCELLED:
          node->ccTouchCancelled(touch, event);
          break;
        case CCTOUCHREMOVED:
          node->ccTouchEnded(touch, event);
          // Dropped here because ccTouchesEnded clears the list only when the last finger lifts.
          // The snapshot keeps the record alive for the rest of this pass.
          m_pTouchTargets->removeObject(record);
          break;
        default:
          break;
      }
    } else {
      for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        switch (eventCode) {
          case CCTOUCHMOVED:
            (*step)->ccTouchesCaptureMoved(touches, node);
            break;
          case CCTOUCHENDED:
            (*step)->ccTouchesCaptureEnded(touches, node);
            break;
          case CCTOUCHCANCELLED:
            (*step)->ccTouchesCaptureCancelled(touches, node);
            break;
          case CCTOUCHADDED:
            (*step)->ccTouchesCaptureAdded(touches, node);
            break;
          // All-at-once targets hear of a partial lift as a removal and keep their record, since
          // they still follow the remaining fingers.
          case CCTOUCHREMOVED:
            (*step)->ccTouchesCaptureRemoved(touches, node);
            break;
          default:
            break;
        }
      }
      switch (eventCode) {
        case CCTOUCHMOVED:
          node->ccTouchesMoved(touches, event);
          break;
        case CCTOUCHENDED:
          node->ccTouchesEnded(touches, event);
          break;
        case CCTOUCHCANCELLED:
          node->ccTouchesCancelled(touches, event);
          break;
        case CCTOUCHADDED:
          node->ccTouchesAdded(touches, event);
          break;
        case CCTOUCHREMOVED:
          node->ccTouchesRemoved(touches, event);
          break;
        default:
          break;
      }
    }
  }
  releaseAll(records);
}

}  // namespace cocos2d
