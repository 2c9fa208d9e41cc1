#include "cocos2dx/node/CCNode.h"

#include <atomic>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccWatchedContents.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/node/CCComponentContainer.h"
#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Handed out to children as they arrive; ties of equal z-order go to the
// earlier arrival. Unsigned, so it wraps instead of overflowing.
unsigned int s_globalOrderOfArrival = 1;

// Stamped on every node by visit; the scene resets it before each frame.
int s_globalDrawOrder = 0;

int nextDrawOrder() {
  // Trees drawn without a scene never get the counter reset: wrap, don't overflow.
  s_globalDrawOrder = static_cast<int>(static_cast<unsigned int>(s_globalDrawOrder) + 1u);
  return s_globalDrawOrder;
}

CCNode* childAt(CCArray* children, unsigned int index) { return static_cast<CCNode*>(children->data->items[index]); }

// addChild appends before it sets the parent: searched from the end, building
// a node of n children costs n steps, not n squared.
bool listedFromTheEnd(CCArray* children, const CCNode* node) {
  for (unsigned int i = children->data->count; i-- > 0;) {
    if (children->data->items[i] == node) return true;
  }
  return false;
}

// The children present when a walk over them starts, each held for the walk:
// a callback that removes one of them cannot free it under the walk.
class ChildrenSnapshot {
 public:
  explicit ChildrenSnapshot(CCArray* children) {
    if (children == nullptr) return;
    const unsigned int count = children->data->count;
    m_nodes.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
      CCNode* child = childAt(children, i);
      if (child == nullptr) break;
      child->retain();
      m_nodes.push_back(child);
    }
  }
  ~ChildrenSnapshot() {
    for (CCNode* child : m_nodes) child->release();
  }
  ChildrenSnapshot(const ChildrenSnapshot&) = delete;
  ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;

  std::vector<CCNode*>::const_iterator begin() const { return m_nodes.begin(); }
  std::vector<CCNode*>::const_iterator end() const { return m_nodes.end(); }

 private:
  std::vector<CCNode*> m_nodes;
};

}  // namespace

class HeldNodesWalk {
 public:
  // What a walk below an object finds: whether it holds the object sought,
  // and the levels of its subtree, itself included (past limit + 1 it stops
  // counting; an object that is no node has none).
  struct Below {
    bool holds = false;
    unsigned int levels = 0;
  };
  static Below below(CCObject* start, const CCObject* sought, unsigned int limit);
  static unsigned long long lookedAt() { return s_lookedAt.load(std::memory_order_relaxed); }

 private:
  // An object met on the walk; node is set where it is one. A level of 0:
  // reached through a part held apart, or no node.
  struct Pending {
    CCObject* object;
    CCNode* node;
    unsigned int level;
  };
  static void pushPart(std::vector<Pending>& pending, CCObject* object);
  // Pushes what an object that is no node holds: a container's elements, a
  // part holder's parts. False when it holds nothing.
  static bool pushHeldByObject(std::vector<Pending>& pending, CCObject* object);
  static bool pushParts(std::vector<Pending>& pending, const CCPartHolder* holder);
  static bool holdsParts(const CCPartHolder* holder);
  // Every object a container holds at any depth, where a walk met it before
  // and learned it (null where it is not learned).
  static const std::unordered_set<const CCObject*>* learnedContents(CCObject* container);
  static void learnContents(CCObject* container, std::unordered_set<const CCObject*>& contents);

  static std::atomic<unsigned long long> s_lookedAt;
};

std::atomic<unsigned long long> HeldNodesWalk::s_lookedAt{0};

namespace {

// What the walks of this thread learned: each container a walk met a second
// time, with every object it holds at any depth, kept until a record read for
// it changes (ccWatchedContents.h). Containers shared by many owners (one
// array of waypoints handed to every item) are then walked once, not once per
// item. Bounded: past kMaxLearned objects in all, containers are walked as
// they come.
struct LearnedContents {
  std::unordered_map<const CCObject*, std::unordered_set<const CCObject*>> contents;
  std::unordered_set<const CCObject*> metOnce;
  size_t objects = 0;
};
constexpr size_t kMaxLearned = 1u << 22;
constexpr size_t kMaxMetOnce = 1u << 16;
thread_local LearnedContents* t_learned = nullptr;

void forgetLearnedContents() {
  if (t_learned == nullptr) return;
  t_learned->contents.clear();
  t_learned->metOnce.clear();
  t_learned->objects = 0;
}

bool isContainer(const CCObject* object) {
  return dynamic_cast<const CCArray*>(object) != nullptr || dynamic_cast<const CCDictionary*>(object) != nullptr ||
         dynamic_cast<const CCSet*>(object) != nullptr;
}

}  // namespace

const std::unordered_set<const CCObject*>* HeldNodesWalk::learnedContents(CCObject* container) {
  if (t_learned == nullptr) {
    // Never freed: an object destroyed as the program ends may still ask.
    t_learned = new LearnedContents();
    ccSetContentsForgetter(forgetLearnedContents);
  }
  LearnedContents& learned = *t_learned;
  auto found = learned.contents.find(container);
  if (found != learned.contents.end()) return &found->second;
  if (learned.metOnce.size() >= kMaxMetOnce) learned.metOnce.clear();
  if (learned.metOnce.insert(container).second || learned.objects >= kMaxLearned) return nullptr;
  std::unordered_set<const CCObject*> contents;
  learnContents(container, contents);
  learned.objects += contents.size();
  return &learned.contents.emplace(container, std::move(contents)).first->second;
}

// The same objects a walk from the container finds, each record it reads
// watched: the nodes' parts and children arrays, the containers' elements.
void HeldNodesWalk::learnContents(CCObject* container, std::unordered_set<const CCObject*>& contents) {
  std::vector<Pending> pending;
  pushPart(pending, container);
  while (!pending.empty()) {
    const Pending current = pending.back();
    pending.pop_back();
    if (!contents.insert(current.object).second) continue;
    s_lookedAt.fetch_add(1, std::memory_order_relaxed);
    ccWatchContents(current.object);
    if (auto* array = dynamic_cast<CCArray*>(current.object)) ccWatchContents(array->data);
    if (current.node == nullptr) {
      pushHeldByObject(pending, current.object);
      continue;
    }
    pushParts(pending, current.node);
    if (CCArray* children = current.node->m_pChildren) {
      ccWatchContents(children->data);
      for (unsigned int i = 0; i < children->data->count; ++i) {
        if (CCNode* child = childAt(children, i)) pending.push_back({child, child, 0u});
      }
    }
  }
}

bool HeldNodesWalk::holdsParts(const CCPartHolder* holder) { return holder->m_nHeldParts != 0; }

void HeldNodesWalk::pushPart(std::vector<Pending>& pending, CCObject* object) {
  if (object != nullptr) pending.push_back({object, dynamic_cast<CCNode*>(object), 0u});
}

bool HeldNodesWalk::pushParts(std::vector<Pending>& pending, const CCPartHolder* holder) {
  if (!holdsParts(holder)) return false;
  bool any = false;
  for (const CCHeldPartBase* part = holder->m_pFirstPart; part != nullptr; part = part->m_pNext) {
    if (part->m_pObject == nullptr) continue;
    pushPart(pending, part->m_pObject);
    any = true;
  }
  return any;
}

bool HeldNodesWalk::pushHeldByObject(std::vector<Pending>& pending, CCObject* object) {
  const size_t before = pending.size();
  if (auto* array = dynamic_cast<CCArray*>(object)) {
    for (unsigned int i = 0; i < array->data->count; ++i) pushPart(pending, array->data->items[i]);
  } else if (auto* dictionary = dynamic_cast<CCDictionary*>(object)) {
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(dictionary, element) pushPart(pending, element->getObject());
  } else if (auto* set = dynamic_cast<CCSet*>(object)) {
    for (CCObject* member : *set) pushPart(pending, member);
  } else if (const auto* holder = dynamic_cast<const CCPartHolder*>(object)) {
    pushParts(pending, holder);
  }
  return pending.size() > before;
}

// One walk, without recursion, over what an object holds: a node's children
// arrays, which keep what they list (also a child whose parent link a script
// cleared), the parts held apart from the tree, whose subtrees count no
// levels of the node's, and the elements of the containers among them. A
// node listed twice is walked again only where it lies deeper, any other
// object once, so a hostile web of shared entries, containers that hold each
// other included, stays bounded.
HeldNodesWalk::Below HeldNodesWalk::below(CCObject* start, const CCObject* sought, unsigned int limit) {
  Below below;
  // Most nodes added or handed over are leaves: no walk to set up for them.
  if (auto* node = dynamic_cast<CCNode*>(start);
      node != nullptr && (node->m_pChildren == nullptr || node->m_pChildren->data->count == 0) && !holdsParts(node)) {
    below.holds = start == sought;
    below.levels = 1;
    return below;
  }
  std::vector<Pending> pending;
  pushPart(pending, start);
  if (pending.empty()) return below;
  if (pending.back().node != nullptr) pending.back().level = 1;
  std::unordered_map<const CCObject*, unsigned int> walked;
  while (!pending.empty()) {
    const Pending current = pending.back();
    pending.pop_back();
    s_lookedAt.fetch_add(1, std::memory_order_relaxed);
    if (current.object == sought) {
      below.holds = true;
      return below;
    }
    if (current.level > below.levels) below.levels = current.level;
    if (current.node == nullptr) {
      if (!walked.try_emplace(current.object, 0u).second) continue;
      const std::unordered_set<const CCObject*>* learned =
          isContainer(current.object) ? learnedContents(current.object) : nullptr;
      if (learned == nullptr) {
        pushHeldByObject(pending, current.object);
      } else if (learned->count(sought) != 0) {
        below.holds = true;
        return below;
      }
      continue;
    }
    CCNode* node = current.node;
    CCArray* children = node->m_pChildren;
    const unsigned int count = children != nullptr ? children->data->count : 0;
    const size_t before = pending.size();
    if (!pushParts(pending, node) && count == 0) continue;
    auto [seen, first] = walked.try_emplace(current.object, current.level);
    if (!first) {
      if (current.level <= seen->second) {
        pending.resize(before);
        continue;
      }
      seen->second = current.level;
    }
    const unsigned int next = current.level == 0 || current.level > limit ? 0 : current.level + 1;
    for (unsigned int i = 0; i < count; ++i) {
      if (CCNode* child = childAt(children, i)) pending.push_back({child, child, next});
    }
  }
  return below;
}

unsigned long long ccHeldObjectsLookedAt() { return HeldNodesWalk::lookedAt(); }

bool ccHolds(CCObject* holder, const CCObject* object) {
  return holder != nullptr && object != nullptr && HeldNodesWalk::below(holder, object, CCNode::kMaxTreeDepth).holds;
}

bool ccMayHoldPart(CCObject* owner, CCObject* object, const char* what) {
  if (!ccHolds(object, owner)) return true;
  ccSayOnce(owner, std::string("holds part ") + what, [&] {
    return ccFormat("%s cannot keep %s as its %s: %s holds it, and each would keep the other alive for good",
                    ccNameOf(owner).c_str(), ccNameOf(object).c_str(), what, ccNameOf(object).c_str());
  });
  return false;
}

namespace {

// Whether node may hang below parent: no loop, and the tree within its depth
// bound. Logs a refusal under the operation's name.
bool mayHang(CCNode* node, CCNode* parent, const char* operation) {
  unsigned int levelsAbove = 0;
  for (CCNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
    if (ancestor == node) {
      ccSayOnce(node, std::string(operation) + " loop", [&] {
        return ccFormat("CCNode::%s: a node cannot be a child of itself or of its descendants: %s under %s", operation,
                        ccNameOf(node).c_str(), ccNameOf(parent).c_str());
      });
      return false;
    }
    ++levelsAbove;
  }
  const HeldNodesWalk::Below below = HeldNodesWalk::below(node, parent, CCNode::kMaxTreeDepth);
  if (below.holds) {
    ccSayOnce(node, std::string(operation) + " holds", [&] {
      return ccFormat("CCNode::%s: %s holds %s, so it cannot hang below it: each would keep the other alive for good",
                      operation, ccNameOf(node).c_str(), ccNameOf(parent).c_str());
    });
    return false;
  }
  if (levelsAbove + below.levels > CCNode::kMaxTreeDepth) {
    ccSayOnce(node, std::string(operation) + " depth", [&] {
      return ccFormat("CCNode::%s: the tree would be deeper than %u levels with %s under %s", operation,
                      CCNode::kMaxTreeDepth, ccNameOf(node).c_str(), ccNameOf(parent).c_str());
    });
    return false;
  }
  return true;
}

// A null child is the parent's mistake to name.
void sayChildIsNull(CCNode* parent) {
  ccSayOnce(parent, "addChild null",
            [&] { return "CCNode::addChild: the child is null; nothing is added to " + ccNameOf(parent); });
}

// A node's tag, where it is not -1.
const bool kNodesNamed = ccAddObjectNamer([](const CCObject* object, ccObjectName& name) {
  if (const auto* node = dynamic_cast<const CCNode*>(object)) name.tag = node->getTag();
});

}  // namespace

void CCNode::resetDrawOrderCounter() { s_globalDrawOrder = 0; }

CCNode::CCNode() {
  m_pScheduler = directorScheduler();
  CC_SAFE_RETAIN(m_pScheduler);
  m_pActionManager = directorActionManager();
  CC_SAFE_RETAIN(m_pActionManager);
  m_pComponentContainer = new CCComponentContainer(this);
}

CCNode::~CCNode() {
  // Before anything else runs: from here on no action reaches this node.
  WeakNode::nodeEnds(this);
  // Emptied first: removing the components unschedules this node's update,
  // which needs the scheduler.
  m_pComponentContainer->removeAll();
  CC_SAFE_DELETE(m_pComponentContainer);

  releaseActionManager();
  CC_SAFE_RELEASE_NULL(m_pScheduler);
  CC_SAFE_RELEASE_NULL(m_pCamera);
  releaseGrid();
  CC_SAFE_RELEASE_NULL(m_pShaderProgram);

  leaveDrawingParent();
  if (m_pUnlistedChildren != nullptr) {
    for (CCNode* drawn : *m_pUnlistedChildren) drawn->m_pParent = nullptr;
    m_pUnlistedChildren.reset();
  }

  if (m_pChildren == nullptr) return;
  // Children that outlive their parent must not point at it. Those whose
  // last holder this was are destroyed after this node (CCObject::release).
  for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
    if (CCNode* child = childAt(m_pChildren, i)) child->m_pParent = nullptr;
  }
  m_pChildren->release();
  m_pChildren = nullptr;
}

CCNode* CCNode::create() {
  CCNode* node = new CCNode();
  if (!node->init()) {
    delete node;
    return nullptr;
  }
  node->autorelease();
  return node;
}

bool CCNode::init() { return true; }

void CCNode::update(float dt) {
  if (m_pUpdateScheduledAt != nullptr) sayUpdateCallsNothing();
  if (hasScriptListeners()) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
      engine->dispatchEnterFrame(this, dt);
    }
  }
  if (!m_pComponentContainer->isEmpty()) m_pComponentContainer->visit(dt);
}

// A scheduled update with no frame listener and no component does nothing:
// a listener put on NODE_EVENT hears no frame, and the level never moves.
// Asked at the first run, so that a listener added after scheduleUpdate counts.
void CCNode::sayUpdateCallsNothing() {
  const std::string place = std::move(*m_pUpdateScheduledAt);
  m_pUpdateScheduledAt.reset();
  if (hasScriptEventListener(NODE_ENTER_FRAME_EVENT) || !m_pComponentContainer->isEmpty()) return;
  ccSayOnceAt(place, "update calls nothing", [&] {
    return ccNameOf(this) + ": its update, scheduled at " + place +
           ", has no NODE_ENTER_FRAME_EVENT listener to call, so it does nothing each frame" +
           (hasScriptEventListener(NODE_EVENT) ? " (its NODE_EVENT listener hears enter and exit, not frames)" : "");
  });
}

void CCNode::sendNodeEvent(int kind) {
  if (!hasScriptListeners()) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
    engine->dispatchNodeEvent(this, kind);
  }
}

void CCNode::setZOrder(int zOrder) {
  storeZOrder(zOrder);
  if (m_pParent != nullptr) m_pParent->reorderChild(this, zOrder);
}

void CCNode::storeZOrder(int zOrder) { m_nZOrder = zOrder; }
int CCNode::getZOrder() const { return m_nZOrder; }

void CCNode::setVertexZ(float vertexZ) { m_fVertexZ = vertexZ; }
float CCNode::getVertexZ() const { return m_fVertexZ; }

void CCNode::setScaleX(float scaleX) {
  m_fScaleX = scaleX;
  markTransformDirty();
}
float CCNode::getScaleX() const { return m_fScaleX; }

void CCNode::setScaleY(float scaleY) {
  m_fScaleY = scaleY;
  markTransformDirty();
}
float CCNode::getScaleY() const { return m_fScaleY; }

void CCNode::setScale(float scale) {
  // A scale computed from nothing (0/0) makes where the node draws no number.
  if (std::isnan(scale))
    ccSayOnceOf(this, "setScale was given NaN (not a number, such as 0/0): the node and its children are not drawn");
  m_fScaleX = m_fScaleY = scale;
  markTransformDirty();
}
float CCNode::getScale() const { return m_fScaleX; }

void CCNode::setScale(float scaleX, float scaleY) {
  m_fScaleX = scaleX;
  m_fScaleY = scaleY;
  markTransformDirty();
}

void CCNode::setPosition(const CCPoint& position) {
  m_obPosition = position;
  markTransformDirty();
}
const CCPoint& CCNode::getPosition() const { return m_obPosition; }

void CCNode::setPosition(float x, float y) { setPosition(CCPoint(x, y)); }

void CCNode::getPosition(float* x, float* y) const {
  if (x != nullptr) *x = m_obPosition.x;
  if (y != nullptr) *y = m_obPosition.y;
}

void CCNode::setPositionX(float x) { setPosition(CCPoint(x, m_obPosition.y)); }
float CCNode::getPositionX() const { return m_obPosition.x; }
void CCNode::setPositionY(float y) { setPosition(CCPoint(m_obPosition.x, y)); }
float CCNode::getPositionY() const { return m_obPosition.y; }

void CCNode::setSkewX(float skewX) {
  m_fSkewX = skewX;
  markTransformDirty();
}
float CCNode::getSkewX() const { return m_fSkewX; }

void CCNode::setSkewY(float skewY) {
  m_fSkewY = skewY;
  markTransformDirty();
}
float CCNode::getSkewY() const { return m_fSkewY; }

void CCNode::setAnchorPoint(const CCPoint& anchorPoint) {
  if (anchorPoint.equals(m_obAnchorPoint)) return;
  m_obAnchorPoint = anchorPoint;
  m_obAnchorPointInPoints = CCPoint(m_obContentSize.width * anchorPoint.x, m_obContentSize.height * anchorPoint.y);
  markTransformDirty();
}
const CCPoint& CCNode::getAnchorPoint() const { return m_obAnchorPoint; }
const CCPoint& CCNode::getAnchorPointInPoints() const { return m_obAnchorPointInPoints; }

void CCNode::setContentSize(const CCSize& contentSize) {
  if (contentSize.equals(m_obContentSize)) return;
  m_obContentSize = contentSize;
  m_obAnchorPointInPoints = CCPoint(contentSize.width * m_obAnchorPoint.x, contentSize.height * m_obAnchorPoint.y);
  markTransformDirty();
}
const CCSize& CCNode::getContentSize() const { return m_obContentSize; }

void CCNode::setVisible(bool visible) { m_bVisible = visible; }
bool CCNode::isVisible() const { return m_bVisible; }

void CCNode::setRotation(float rotation) {
  m_fRotationX = m_fRotationY = rotation;
  markTransformDirty();
}
float CCNode::getRotation() const { return m_fRotationX; }

void CCNode::setRotationX(float rotationX) {
  m_fRotationX = rotationX;
  markTransformDirty();
}
float CCNode::getRotationX() const { return m_fRotationX; }

void CCNode::setRotationY(float rotationY) {
  m_fRotationY = rotationY;
  markTransformDirty();
}
float CCNode::getRotationY() const { return m_fRotationY; }

void CCNode::setOrderOfArrival(unsigned int orderOfArrival) { m_uOrderOfArrival = orderOfArrival; }
unsigned int CCNode::getOrderOfArrival() const { return m_uOrderOfArrival; }
void CCNode::setGLServerState(int state) { m_eGLServerState = state; }
int CCNode::getGLServerState() const { return m_eGLServerState; }

void CCNode::ignoreAnchorPointForPosition(bool ignore) {
  if (ignore == m_bIgnoreAnchorPointForPosition) return;
  m_bIgnoreAnchorPointForPosition = ignore;
  markTransformDirty();
}
bool CCNode::isIgnoreAnchorPointForPosition() const { return m_bIgnoreAnchorPointForPosition; }

int CCNode::getTag() const { return m_nTag; }
void CCNode::setTag(int tag) { m_nTag = tag; }
void* CCNode::getUserData() { return m_pUserData; }
void CCNode::setUserData(void* userData) { m_pUserData = userData; }
CCObject* CCNode::getUserObject() { return m_pUserObject; }

// The old object may hold the last reference to this node: the slot points
// at the new one before it goes, and nothing of this node is touched after.
void CCNode::setUserObject(CCObject* userObject) { m_pUserObject.hold(userObject); }

CCGLProgram* CCNode::getShaderProgram() { return m_pShaderProgram; }

void CCNode::setShaderProgram(CCGLProgram* shaderProgram) {
  CC_SAFE_RETAIN(shaderProgram);
  CC_SAFE_RELEASE(m_pShaderProgram);
  m_pShaderProgram = shaderProgram;
}

CCCamera* CCNode::getCamera() {
  if (m_pCamera == nullptr) m_pCamera = new CCCamera();
  return m_pCamera;
}

bool CCNode::isRunning() const { return m_bRunning; }

void CCNode::draw() {}

void CCNode::addChild(CCNode* child) {
  if (child == nullptr) {
    sayChildIsNull(this);
    return;
  }
  addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder) {
  if (child == nullptr) {
    sayChildIsNull(this);
    return;
  }
  addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child, int zOrder, int tag) {
  if (child == nullptr) {
    sayChildIsNull(this);
    return;
  }
  if (child->m_pParent != nullptr) {
    ccSayOnceOfAnyAt(child, "addChild has a parent", [&] {
      return "CCNode::addChild: " + ccNameOf(child) + " already has a parent, " + ccNameOf(child->m_pParent) +
             ", so it is not added to " + ccNameOf(this) + (child->m_pParent == this ? " again" : "") +
             "; removeFromParentAndCleanup(false) takes it out first";
    });
    return;
  }
  if (!mayHang(child, this, "addChild")) return;

  if (m_pChildren == nullptr) {
    m_pChildren = new CCArray();
    m_pChildren->initWithCapacity(4);
    m_pChildren->setReadOnlyForScripts(kChildrenForScripts);
    ccContentsChange(static_cast<const CCObject*>(this));
  }
  m_bReorderChildDirty = true;
  m_pChildren->addObject(child);
  child->storeZOrder(zOrder);
  child->m_nTag = tag;
  child->setParent(this);
  child->setOrderOfArrival(s_globalOrderOfArrival++);

  if (m_bRunning) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

CCNode* CCNode::getChildByTag(int tag) {
  if (m_pChildren == nullptr) return nullptr;
  const unsigned int count = m_pChildren->data->count;
  for (unsigned int i = 0; i < count; ++i) {
    CCNode* child = childAt(m_pChildren, i);
    if (child != nullptr && child->m_nTag == tag) return child;
  }
  return nullptr;
}

CCArray* CCNode::getChildren() { return m_pChildren; }

unsigned int CCNode::getChildrenCount() const { return m_pChildren != nullptr ? m_pChildren->data->count : 0; }

void CCNode::setParent(CCNode* parent) {
  if (parent != nullptr && parent != m_pParent) {
    // Only the parent's own children list keeps the link from dangling: its
    // destructor clears the link of every node it holds.
    CCArray* siblings = parent->m_pChildren;
    if (parent == this || siblings == nullptr || !listedFromTheEnd(siblings, this)) {
      ccSayOnce(this, "setParent unlisted", [&] {
        return "CCNode::setParent: " + ccNameOf(this) + " is not among the children of " + ccNameOf(parent) +
               "; use addChild";
      });
      return;
    }
  }
  if (parent == nullptr && m_bTouchEnabled) {
    unregisterFromScene();
    m_bTouchEnabled = false;
  }
  if (parent != m_pParent) leaveDrawingParent();
  m_pParent = parent;
}

CCNode* CCNode::getParent() { return m_pParent; }

bool CCNode::drawsUnlisted(const CCNode* node) const {
  if (m_pUnlistedChildren == nullptr) return false;
  for (const CCNode* drawn : *m_pUnlistedChildren) {
    if (drawn == node) return true;
  }
  return false;
}

void CCNode::leaveDrawingParent() {
  if (m_pParent == nullptr || m_pParent->m_pUnlistedChildren == nullptr) return;
  std::vector<CCNode*>& drawn = *m_pParent->m_pUnlistedChildren;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i] == this) {
      drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void CCNode::setDrawingParent(CCNode* host) {
  if (host == m_pParent) return;
  if (m_pParent != nullptr && !m_pParent->drawsUnlisted(this)) {
    ccSayOnce(this, "setDrawingParent listed", [&] {
      return "CCNode::setDrawingParent: " + ccNameOf(this) + " is a child of another node, " + ccNameOf(m_pParent) +
             "; remove it from there first";
    });
    return;
  }
  if (host != nullptr && !mayHang(this, host, "setDrawingParent")) return;
  setParent(nullptr);
  if (host == nullptr) return;
  if (host->m_pUnlistedChildren == nullptr) host->m_pUnlistedChildren = std::make_unique<std::vector<CCNode*>>();
  host->m_pUnlistedChildren->push_back(this);
  m_pParent = host;
}

void CCNode::removeSelf() { removeFromParentAndCleanup(true); }
void CCNode::removeFromParent() { removeFromParentAndCleanup(true); }

void CCNode::removeFromParentAndCleanup(bool cleanup) {
  if (m_pParent != nullptr) m_pParent->removeChild(this, cleanup);
}

void CCNode::removeChild(CCNode* child) { removeChild(child, true); }

void CCNode::removeChild(CCNode* child, bool cleanup) {
  const CCKeepAlive keep(this);
  removeChildWhileHeld(child, cleanup);
}

// Only a script's call says so: the engine's own calls meet parts a script
// took out of their owner (a menu item's image, a widget's renderer), which
// is no mistake.
void CCNode::removeChildOrSay(CCNode* child, bool cleanup) {
  if (child != nullptr && child->m_pParent != this) {
    sayNotAChild("CCNode::removeChild", child);
    return;
  }
  removeChild(child, cleanup);
}

void CCNode::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child != nullptr && child->m_pParent == this && drawsUnlisted(child)) {
    // Never entered nor listed here: only the link goes.
    child->setParent(nullptr);
    return;
  }
  if (m_pChildren == nullptr || child == nullptr) return;
  if (child->m_pParent != this || child->m_bBeingRemoved) return;
  if (!m_pChildren->containsObject(child)) return;

  // Held across the exit and cleanup calls: a script may empty this node's
  // children meanwhile.
  child->retain();
  detachChild(child, cleanup);
  m_pChildren->removeObject(child);
  child->release();
}

void CCNode::removeChildrenWhileHeld(const std::vector<CCNode*>& leaving, bool cleanup) {
  std::vector<CCNode*> marked;
  for (CCNode* child : leaving) {
    if (child == nullptr || child->m_pParent != this || child->m_bBeingRemoved) continue;
    if (drawsUnlisted(child)) {
      child->setParent(nullptr);
      continue;
    }
    if (m_pChildren == nullptr || !m_pChildren->containsObject(child)) continue;
    child->retain();
    child->m_bBeingRemoved = true;
    marked.push_back(child);
  }
  for (CCNode* child : marked) {
    if (child->m_pParent == this) {
      detachChild(child, cleanup);
      m_pChildren->removeObject(child);
    }
    child->m_bBeingRemoved = false;
    child->release();
  }
}

void CCNode::detachChild(CCNode* child, bool cleanup) {
  child->m_bBeingRemoved = true;
  // A child still running while its parent is not is being removed from
  // inside the parent's own onExit: it must still leave the running state.
  if (m_bRunning || child->m_bRunning) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  child->m_bBeingRemoved = false;
  child->setParent(nullptr);
}

void CCNode::removeChildByTag(int tag) { removeChildByTag(tag, true); }

void CCNode::removeChildByTag(int tag, bool cleanup) {
  if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void CCNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
  const CCKeepAlive keep(this);
  removeAllChildrenWhileHeld(cleanup);
}

void CCNode::removeAllChildrenWhileHeld(bool cleanup) {
  if (m_pChildren == nullptr || m_pChildren->data->count == 0) return;
  // The array is emptied before any exit call: a script that removes or adds
  // children from those calls then works on the emptied array, and every child
  // leaves exactly once.
  ChildrenSnapshot leaving(m_pChildren);
  m_pChildren->removeAllObjects();
  for (CCNode* child : leaving) {
    if (child->m_pParent != this || child->m_bBeingRemoved) continue;
    detachChild(child, cleanup);
  }
}

void CCNode::reorderChild(CCNode* child, int zOrder) {
  if (child == nullptr || child->m_pParent != this) {
    sayNotAChild("CCNode::reorderChild", child);
    return;
  }
  m_bReorderChildDirty = true;
  child->setOrderOfArrival(s_globalOrderOfArrival++);
  child->storeZOrder(zOrder);
}

void CCNode::sayNotAChild(const char* operation, CCNode* child) {
  ccSayOnce(child != nullptr ? child : this, std::string(operation) + " not a child", [&] {
    if (child == nullptr) return std::string(operation) + ": the node is null; " + ccNameOf(this) + " changes nothing";
    CCNode* parent = child->getParent();
    const std::string where = parent != nullptr ? "its parent is " + ccNameOf(parent) : std::string("it has no parent");
    return std::string(operation) + ": " + ccNameOf(child) + " is not a child of " + ccNameOf(this) + " (" + where +
           "), so nothing changes";
  });
}

void CCNode::sortAllChildren() {
  if (!m_bReorderChildDirty) return;
  sortByZOrder(m_pChildren);
  m_bReorderChildDirty = false;
}

void CCNode::sortByZOrder(CCArray* nodes) {
  if (nodes == nullptr) return;
  CCObject** items = nodes->data->items;
  const int count = static_cast<int>(nodes->data->count);
  // Insertion sort: between frames the array is nearly sorted already.
  for (int i = 1; i < count; ++i) {
    CCNode* moving = static_cast<CCNode*>(items[i]);
    int j = i - 1;
    while (j >= 0) {
      CCNode* before = static_cast<CCNode*>(items[j]);
      const bool goesFirst =
          moving->m_nZOrder < before->m_nZOrder ||
          (moving->m_nZOrder == before->m_nZOrder && moving->m_uOrderOfArrival < before->m_uOrderOfArrival);
      if (!goesFirst) break;
      items[j + 1] = before;
      --j;
    }
    items[j + 1] = moving;
  }
}

void CCNode::visit() {
  m_nDrawOrder = nextDrawOrder();
  if (!m_bVisible) return;

  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) gridBeforeDraw();

  transform();

  // The count and the storage are read again at every step: a child's visit
  // may change this node's children.
  if (m_pChildren != nullptr && m_pChildren->data->count > 0) {
    sortAllChildren();
    unsigned int i = 0;
    for (; i < m_pChildren->data->count; ++i) {
      CCNode* child = childAt(m_pChildren, i);
      if (child == nullptr || child->m_nZOrder >= 0) break;
      child->visit();
    }
    draw();
    for (; i < m_pChildren->data->count; ++i) {
      CCNode* child = childAt(m_pChildren, i);
      if (child != nullptr) child->visit();
    }
  } else {
    draw();
  }

  m_uOrderOfArrival = 0;
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
}

void CCNode::stampDrawOrder() { m_nDrawOrder = nextDrawOrder(); }

void CCNode::visitDrawingChildren() {
  stampDrawOrder();
  if (!m_bVisible) return;
  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) gridBeforeDraw();
  transform();
  sortAllChildren();
  draw();
  m_uOrderOfArrival = 0;
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
}

void CCNode::updateTransform() {
  m_nDrawOrder = nextDrawOrder();
  if (m_pChildren == nullptr) return;
  for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
    CCNode* child = childAt(m_pChildren, i);
    if (child != nullptr) child->updateTransform();
  }
}

void CCNode::onEnter() {
  m_bRunning = true;
  if (m_bTouchEnabled) registerWithScene();
  sendNodeEvent(kCCNodeOnEnter);

  ChildrenSnapshot children(m_pChildren);
  for (CCNode* child : children) {
    // A child removed by an earlier sibling's handler stays out.
    if (child->m_pParent == this && !child->m_bRunning) child->onEnter();
  }
  resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish() {
  ChildrenSnapshot children(m_pChildren);
  for (CCNode* child : children) {
    if (child->m_pParent == this) child->onEnterTransitionDidFinish();
  }
  sendNodeEvent(kCCNodeOnEnterTransitionDidFinish);
}

bool CCNode::leavesWithThis(const CCNode* child) const { return child->m_pParent == this && !child->m_bBeingRemoved; }

void CCNode::onExitTransitionDidStart() {
  const CCKeepAlive keep(this);
  sendNodeEvent(kCCNodeOnExitTransitionDidStart);
  ChildrenSnapshot children(m_pChildren);
  for (CCNode* child : children) {
    if (leavesWithThis(child)) child->onExitTransitionDidStart();
  }
}

void CCNode::onExit() {
  const CCKeepAlive keep(this);
  pauseSchedulerAndActions();
  if (m_bTouchEnabled) unregisterFromScene();
  m_bRunning = false;

  ChildrenSnapshot children(m_pChildren);
  for (CCNode* child : children) {
    if (leavesWithThis(child)) child->onExit();
  }
  sendNodeEvent(kCCNodeOnExit);
}

void CCNode::cleanup() {
  const CCKeepAlive keep(this);
  removeAllActions();
  if (m_pScheduler != nullptr) m_pScheduler->unscheduleAllForTarget(this);

  ChildrenSnapshot children(m_pChildren);
  for (CCNode* child : children) {
    // A child moved elsewhere by a handler keeps its timers and actions.
    if (leavesWithThis(child)) child->cleanup();
  }
  sendNodeEvent(kCCNodeOnCleanup);
}

void CCNode::setScheduler(CCScheduler* scheduler) {
  if (scheduler == m_pScheduler) return;
  const CCKeepAlive keep(this);
  if (m_pScheduler != nullptr) m_pScheduler->unscheduleAllForTarget(this);
  CC_SAFE_RETAIN(scheduler);
  CC_SAFE_RELEASE(m_pScheduler);
  m_pScheduler = scheduler;
}

CCScheduler* CCNode::getScheduler() { return m_pScheduler; }

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
  if (m_pScheduler == nullptr) return;
  m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
  std::string place = ccScriptPlace();
  if (!place.empty()) m_pUpdateScheduledAt = std::make_unique<std::string>(std::move(place));
}

void CCNode::unscheduleUpdate() {
  m_pUpdateScheduledAt.reset();
  if (m_pScheduler != nullptr) m_pScheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f, kCCRepeatForever, 0.0f); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval) { schedule(selector, interval, kCCRepeatForever, 0.0f); }

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
  if (selector == nullptr) {
    ccSayOnce(this, "schedule null", [&] { return "CCNode::schedule: the selector is null, for " + ccNameOf(this); });
    return;
  }
  if (m_pScheduler == nullptr) return;
  m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
}

void CCNode::unschedule(SEL_SCHEDULE selector) {
  if (selector == nullptr || m_pScheduler == nullptr) return;
  m_pScheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
  if (m_pScheduler != nullptr) m_pScheduler->unscheduleAllForTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
  if (m_pScheduler != nullptr) m_pScheduler->pauseTarget(this);
  pauseActions();
}

void CCNode::resumeSchedulerAndActions() {
  if (m_pScheduler != nullptr) m_pScheduler->resumeTarget(this);
  resumeActions();
}

CCComponent* CCNode::getComponent(const char* name) const { return m_pComponentContainer->get(name); }
bool CCNode::addComponent(CCComponent* component) { return m_pComponentContainer->add(component); }
bool CCNode::removeComponent(const char* name) { return m_pComponentContainer->remove(name); }
bool CCNode::removeComponent(CCComponent* component) { return m_pComponentContainer->remove(component); }
void CCNode::removeAllComponents() { m_pComponentContainer->removeAll(); }

void CCNode::setColor(const ccColor3B& color) {
  m_displayedColor = m_realColor = color;
  if (!m_bCascadeColorEnabled) return;
  ccColor3B parentColor = ccWHITE;
  if (m_pParent != nullptr && m_pParent->isCascadeColorEnabled()) {
    parentColor = m_pParent->getDisplayedColor();
  }
  updateDisplayedColor(parentColor);
}

const ccColor3B& CCNode::getColor() const { return m_realColor; }
const ccColor3B& CCNode::getDisplayedColor() const { return m_displayedColor; }

void CCNode::updateDisplayedColor(const ccColor3B& parentColor) {
  m_displayedColor.r = static_cast<GLubyte>(m_realColor.r * parentColor.r / 255);
  m_displayedColor.g = static_cast<GLubyte>(m_realColor.g * parentColor.g / 255);
  m_displayedColor.b = static_cast<GLubyte>(m_realColor.b * parentColor.b / 255);
  if (!m_bCascadeColorEnabled || m_pChildren == nullptr) return;
  for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
    if (CCNode* child = childAt(m_pChildren, i)) child->updateDisplayedColor(m_displayedColor);
  }
}

GLubyte CCNode::getDisplayedOpacity() const { return m_displayedOpacity; }
GLubyte CCNode::getOpacity() const { return m_realOpacity; }

void CCNode::setOpacity(GLubyte opacity) {
  m_displayedOpacity = m_realOpacity = opacity;
  if (!m_bCascadeOpacityEnabled) return;
  GLubyte parentOpacity = 255;
  if (m_pParent != nullptr && m_pParent->isCascadeOpacityEnabled()) {
    parentOpacity = m_pParent->getDisplayedOpacity();
  }
  updateDisplayedOpacity(parentOpacity);
}

void CCNode::updateDisplayedOpacity(GLubyte parentOpacity) {
  m_displayedOpacity = static_cast<GLubyte>(m_realOpacity * parentOpacity / 255);
  if (!m_bCascadeOpacityEnabled || m_pChildren == nullptr) return;
  for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
    if (CCNode* child = childAt(m_pChildren, i)) child->updateDisplayedOpacity(m_displayedOpacity);
  }
}

void CCNode::setOpacityModifyRGB(bool value) {
  m_bOpacityModifyRGB = value;
  if (m_pChildren == nullptr) return;
  for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
    if (CCNode* child = childAt(m_pChildren, i)) child->setOpacityModifyRGB(value);
  }
}

bool CCNode::isOpacityModifyRGB() const { return m_bOpacityModifyRGB; }
bool CCNode::isCascadeColorEnabled() const { return m_bCascadeColorEnabled; }
void CCNode::setCascadeColorEnabled(bool enabled) { m_bCascadeColorEnabled = enabled; }
bool CCNode::isCascadeOpacityEnabled() const { return m_bCascadeOpacityEnabled; }
void CCNode::setCascadeOpacityEnabled(bool enabled) { m_bCascadeOpacityEnabled = enabled; }

CCScene* CCNode::getScene() {
  if (!m_bRunning || m_pParent == nullptr) return nullptr;
  CCNode* root = m_pParent;
  while (root->m_pParent != nullptr) root = root->m_pParent;
  // Only a scene answers itself; any other root has no parent and answers null.
  return root->getScene();
}

}  // namespace cocos2d
