/*
 * Keeps one bone's pose and its place in a tree of bones, and passes the result on to its
 * displays. Each update starts from the tweened frame data, adds the bind pose where the data
 * version asks for it, applies the node's own offsets and then the parent's transform, and leaves
 * a matrix that child bones and displays read. Parents must therefore be updated before their
 * children, and a dirty flag carries a change down the tree. Tree edits keep each child list and
 * the child's parent pointer in step and refuse loops and excessive depth. The work on displays
 * goes through the display manager made in init.
 */
#include "extensions/armature/CCBone.h"

#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"

#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/display/CCDecorativeDisplay.h"
#include "extensions/armature/display/CCDisplayFactory.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/physics/CCColliderDetector.h"
#include "extensions/armature/utils/CCTransformHelp.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
// From this data version on, tweened poses and z orders are relative to the bone data and have it
// added; older data is used as it stands.
constexpr float kVersionRelativePoses = 0.3f;
constexpr float kRadiansPerDegree = 0.017453292f;
}  // namespace

CCBone* CCBone::create() { return create(nullptr); }

// The bone comes back autoreleased, so a caller that keeps it past the current pool must retain
// it.
CCBone* CCBone::create(const char* name) {
  auto* bone = new CCBone();
  if (bone->init(name)) {
    bone->autorelease();
    return bone;
  }
  delete bone;
  return nullptr;
}

CCBone::~CCBone() {
  m_ownerLinks.forgetAll(this);
  relink<CCArmature>(this, m_pArmature, nullptr);
  CC_SAFE_RELEASE_NULL(m_pTweenData);
  // Child bones keep the armature as their node parent: the list goes here,
  // before the node's destructor would clear their parent.
  CCObject* object = nullptr;
  // Children may outlive this bone through other references, so the pointer back is cleared in
  // each child that still names this bone as its parent.
  CCARRAY_FOREACH(m_pChildren, object) {
    auto* child = dynamic_cast<CCBone*>(object);
    if (child != nullptr && child->m_pParentBone == this) child->m_pParentBone = nullptr;
  }
  CC_SAFE_RELEASE_NULL(m_pChildren);
  CC_SAFE_RELEASE_NULL(m_pTween);
  m_pDisplayManager.hold(nullptr);
  CC_SAFE_RELEASE_NULL(m_pWorldInfo);
  CC_SAFE_RELEASE_NULL(m_pBoneData);
  m_pChildArmature.hold(nullptr);
}

bool CCBone::init() { return init(nullptr); }

// May run again on the same bone: each part is released before its replacement is made. The
// display manager must exist before setBoneData, which calls it without a check.
bool CCBone::init(const char* name) {
  CCNode::init();
  if (name != nullptr) m_strName = name;

  CC_SAFE_RELEASE(m_pTweenData);
  m_pTweenData = new CCFrameData();

  CC_SAFE_RELEASE(m_pTween);
  m_pTween = new CCTween();
  m_pTween->init(this);

  m_pDisplayManager.adopt(new CCDisplayManager());
  m_pDisplayManager->init(this);

  CC_SAFE_RELEASE(m_pWorldInfo);
  m_pWorldInfo = new CCBaseData();

  CC_SAFE_RELEASE(m_pBoneData);
  m_pBoneData = new CCBoneData();
  m_pBoneData->init();
  return true;
}

// Takes over the record's name and z order and rebuilds the display list from it. The z order is
// written straight to the field, without going through setZOrder. Null, or the record already
// held, changes nothing.
void CCBone::setBoneData(CCBoneData* boneData) {
  if (boneData == nullptr || boneData == m_pBoneData) return;
  boneData->retain();
  CC_SAFE_RELEASE(m_pBoneData);
  m_pBoneData = boneData;
  m_strName = boneData->name;
  m_nZOrder = boneData->zOrder;
  m_pDisplayManager->initDisplayList(boneData);
}

// Null is refused because the other methods use the manager without checking it.
void CCBone::setDisplayManager(CCDisplayManager* displayManager) {
  if (displayManager == nullptr || displayManager == m_pDisplayManager) return;
  m_pDisplayManager.hold(displayManager);
}

// The data version and the armature's parent bone are copied here, so a later change to either on
// the armature reaches this bone only through another call. Passing the same armature refreshes
// those copies without telling the displays they moved.
void CCBone::setArmature(CCArmature* armature) {
  const bool moved = armature != m_pArmature;
  relink(this, m_pArmature, armature);
  if (armature != nullptr) {
    if (m_pTween != nullptr) m_pTween->setAnimation(armature->getAnimation());
    m_fDataVersion = armature->getArmatureData() != nullptr ? armature->getArmatureData()->dataVersion : 0;
    m_pArmatureParentBone = armature->getParentBone();
  } else {
    // The animation goes with the armature that holds it.
    if (m_pTween != nullptr) m_pTween->setAnimation(nullptr);
    m_pArmatureParentBone = nullptr;
  }
  if (moved) ownerMoved(armature);
}

void CCBone::forgetOwner(CCObject* owner) {
  // Word from an owner that has since been replaced is ignored, so it cannot detach the bone from
  // its present armature.
  if (owner == m_pArmature) setArmature(nullptr);
}

void CCBone::ownerMoved(CCObject* /*owner*/) {
  // The displays take their atlases and their place again from where the
  // bone now is. The bone itself stays clean: a dirty bone adds its bind pose
  // to a pose its tween may not write again.
  m_ownerLinks.tellMoved(this);
}

namespace {

// One bone of a walk and the index of its next child bone.
struct WalkStep {
  CCBone* bone;
  unsigned int next;
};

// Shared by nested walks (a nested armature's bones update from inside an
// outer bone's display update): each walk works above the steps it found.
std::vector<WalkStep>& walkSteps() {
  static auto* steps = new std::vector<WalkStep>();
  return *steps;
}

// A bone's transform-dirty flag holds until its subtree has read it.
void finish(CCBone* bone) {
  bone->setTransformDirty(false);
  bone->release();
}

}  // namespace

// Walks depth first, parent before child. For a bone A with children B and C the order is: update
// A, update B, finish B, update C, finish C, finish A. A's dirty flag thus stays up until both
// children have read it.
void CCBone::update(float dt) {
  // Without recursion: a chain of bones from a file may be long. Every bone of
  // the walk is held, since a display update may reach a script.
  std::vector<WalkStep>& steps = walkSteps();
  // A nested walk stops at its own base and leaves the outer walk's steps below it untouched.
  const size_t base = steps.size();
  retain();
  updateSelf(dt);
  steps.push_back({this, 0});
  while (steps.size() > base) {
    CCBone* bone = steps.back().bone;
    CCArray* children = bone->m_pChildren;
    const unsigned int index = steps.back().next;
    if (children == nullptr || index >= children->count()) {
      steps.pop_back();
      finish(bone);
      continue;
    }
    // Stored before the child is updated, because nested walks and push_back can reallocate the
    // vector; no reference to a step is kept across them.
    steps.back().next = index + 1;
    auto* child = dynamic_cast<CCBone*>(children->objectAtIndex(index));
    if (child == nullptr) continue;
    child->retain();
    child->updateSelf(dt);
    steps.push_back({child, 0});
  }
}

void CCBone::updateSelf(float dt) {
  // A moved parent makes this bone dirty too, since its matrix is built on the parent's. For bones
  // of a nested armature, the bone that shows the armature counts as well.
  if (m_pParentBone != nullptr) m_bBoneTransformDirty = m_bBoneTransformDirty || m_pParentBone->isTransformDirty();
  if (m_pArmatureParentBone != nullptr && !m_bBoneTransformDirty) {
    m_bBoneTransformDirty = m_pArmatureParentBone->isTransformDirty();
  }

  if (m_bBoneTransformDirty) {
    if (m_fDataVersion >= kVersionRelativePoses) {
      addBaseData(m_pTweenData, m_pBoneData);
      // Summed scales count the neutral 1 twice: a tween scale of 1.2 on a bind scale of 1.5 gives
      // 2.7, and taking 1 off leaves 1.7.
      m_pTweenData->scaleX -= 1;
      m_pTweenData->scaleY -= 1;
    }
    m_pWorldInfo->x = m_pTweenData->x + m_obPosition.x;
    m_pWorldInfo->y = m_pTweenData->y + m_obPosition.y;
    m_pWorldInfo->scaleX = m_pTweenData->scaleX * m_fScaleX;
    m_pWorldInfo->scaleY = m_pTweenData->scaleY * m_fScaleY;
    // Node angles are in degrees and the pose in radians. The Y rotation is subtracted, so equal X
    // and Y rotations of 90 degrees give skews of about 1.571 and -1.571, which is a plain turn
    // without shear.
    m_pWorldInfo->skewX = m_pTweenData->skewX + m_fSkewX * kRadiansPerDegree + m_fRotationX * kRadiansPerDegree;
    m_pWorldInfo->skewY = m_pTweenData->skewY + m_fSkewY * kRadiansPerDegree - m_fRotationY * kRadiansPerDegree;

    // A direct parent bone takes precedence; the bone showing the armature is applied only to
    // bones without a parent, and the others receive it through their parent.
    if (m_pParentBone != nullptr) {
      applyParentTransform(m_pParentBone);
    } else if (m_pArmatureParentBone != nullptr) {
      applyParentTransform(m_pArmatureParentBone);
    }

    matrixFromBaseData(m_pWorldInfo, m_tWorldTransform);
    if (m_pArmatureParentBone != nullptr) {
      m_tWorldTransform = CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToParentTransform());
    }
  }

  // Skins in a batch node are placed in the space of the outermost armature,
  // so its moves count too.
  const bool armatureDirty = m_pArmature != nullptr && m_pArmature->isPlacementDirty();
  // Called for clean bones as well, so the display still receives the elapsed time; the flag tells
  // it whether its placement has to be redone.
  CCDisplayFactory::updateDisplay(this, dt, m_bBoneTransformDirty || armatureDirty);
}

// Position goes through the parent's matrix, while scales multiply and skews add. With a parent
// turned 90 degrees (a 0, b 1, c -1, d 0) at (10, 5), a child at (3, 0) lands at (10, 8). x and y
// are copied first because the new x is written before y is computed.
void CCBone::applyParentTransform(CCBone* parent) {
  const CCAffineTransform& p = parent->m_tWorldTransform;
  const CCBaseData* w = parent->m_pWorldInfo;
  const float x = m_pWorldInfo->x;
  const float y = m_pWorldInfo->y;
  m_pWorldInfo->x = x * p.a + y * p.c + w->x;
  m_pWorldInfo->y = x * p.b + y * p.d + w->y;
  m_pWorldInfo->scaleX *= w->scaleX;
  m_pWorldInfo->scaleY *= w->scaleY;
  m_pWorldInfo->skewX += w->skewX;
  m_pWorldInfo->skewY += w->skewY;
}

void CCBone::setBlendFunc(const ccBlendFunc& blendFunc) {
  if (m_sBlendFunc.src != blendFunc.src || m_sBlendFunc.dst != blendFunc.dst) {
    m_sBlendFunc = blendFunc;
    m_bBlendDirty = true;
  }
}

void CCBone::updateDisplayedColor(const ccColor3B& parentColor) {
  // Reset to white, so a colour given earlier through setColor does not outlast an update passed
  // down from the parent.
  m_realColor = ccc3(255, 255, 255);
  CCNode::updateDisplayedColor(parentColor);
  updateColor();
}

void CCBone::updateDisplayedOpacity(GLubyte parentOpacity) {
  m_realOpacity = 255;
  CCNode::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

void CCBone::setColor(const ccColor3B& color) {
  CCNode::setColor(color);
  updateColor();
}

void CCBone::setOpacity(GLubyte opacity) {
  CCNode::setOpacity(opacity);
  updateColor();
}

// Multiplies the node's displayed colour by the tween's, with 255 as one: 128 displayed and 200
// tweened give 100, rounded down. Nothing happens while no display is shown.
void CCBone::updateColor() {
  CCNode* display = m_pDisplayManager->getDisplayRenderNode();
  if (display == nullptr) return;
  // In 64 bits: a tween channel anywhere in int's range times 255 passes int.
  const auto scaled = [](GLubyte displayed, int tween) {
    return static_cast<GLubyte>(static_cast<long long>(displayed) * tween / 255);
  };
  display->setColor(ccc3(scaled(m_displayedColor.r, m_pTweenData->r), scaled(m_displayedColor.g, m_pTweenData->g),
                         scaled(m_displayedColor.b, m_pTweenData->b)));
  display->setOpacity(scaled(m_displayedOpacity, m_pTweenData->a));
}

// With relative data, a tween z order of 2 on a bone record of 5 gives 7; older data gives 2.
void CCBone::updateZOrder() {
  if (m_fDataVersion >= kVersionRelativePoses) {
    setZOrder(m_pTweenData->zOrder + m_pBoneData->zOrder);
  } else {
    setZOrder(m_pTweenData->zOrder);
  }
}

void CCBone::setZOrder(int zOrder) {
  if (m_nZOrder != zOrder) CCNode::setZOrder(zOrder);
}

namespace {

// Levels of child bones below the bone, counted up to past the limit.
int heightBelow(CCBone* top) {
  int height = 0;
  std::vector<std::pair<CCBone*, int>> pending{{top, 0}};
  // Stopping just past the limit is enough for the caller, which only needs to know that the tree
  // is too deep. A bone without children has height 0.
  while (!pending.empty() && height <= CCBone::kMaxDepth) {
    auto [bone, level] = pending.back();
    pending.pop_back();
    if (level > height) height = level;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(bone->getChildBones(), object) {
      if (auto* child = dynamic_cast<CCBone*>(object)) pending.emplace_back(child, level + 1);
    }
  }
  return height;
}

bool listsBone(CCArray* children, CCBone* bone) {
  return children != nullptr && children->indexOfObject(bone) != CC_INVALID_INDEX;
}

}  // namespace

void CCBone::addChildBone(CCBone* child) {
  if (child == nullptr || child == this) return;
  if (listsBone(m_pChildren, child)) return;
  int levels = 0;
  // Climbs from this bone to the root, looking for the child among the ancestors and counting the
  // bones passed, this one included.
  for (CCBone* bone = this; bone != nullptr; bone = bone->m_pParentBone) {
    if (bone == child) {
      ccSayOnceOf(this, "addChildBone: bone %s is an ancestor of %s", ccQuoted(child->m_strName).c_str(),
                  ccQuoted(m_strName).c_str());
      return;
    }
    if (++levels > kMaxDepth) break;
  }
  // The sum is how far below the root the deepest bone would lie. Adding a bone with one child to
  // a bone directly under the root gives 2 + 1 = 3.
  if (levels + heightBelow(child) > kMaxDepth) {
    ccSayOnceOf(this, "addChildBone: bone %s would lie deeper than %d bones", ccQuoted(child->m_strName).c_str(),
                kMaxDepth);
    return;
  }
  // The old parent's list may hold the last reference, so the child is held until the new list has
  // it.
  child->retain();
  // A bone is listed by one parent only: the old one lets it go.
  if (CCBone* oldParent = child->m_pParentBone) oldParent->m_pChildren->removeObject(child);
  if (m_pChildren == nullptr) {
    m_pChildren = CCArray::createWithCapacity(4);
    m_pChildren->retain();
    m_pChildren->setReadOnlyForScripts(kChildrenForScripts);
  }
  m_pChildren->addObject(child);
  child->m_pParentBone = this;
  child->release();
}

void CCBone::setParentBone(CCBone* parent) {
  if (parent == m_pParentBone) return;
  // Only brings the pointer in line with lists already changed: a new parent must already list
  // this bone, and null is accepted only once the old parent no longer does.
  if (parent != nullptr ? !listsBone(parent->m_pChildren, this) : listsBone(m_pParentBone->m_pChildren, this)) {
    ccSayOnceOf(this, "setParentBone: bone %s is not among the parent's child bones; use addChildBone",
                ccQuoted(m_strName).c_str());
    return;
  }
  m_pParentBone = parent;
}

void CCBone::removeChildBone(CCBone* bone, bool recursion) {
  if (m_pChildren == nullptr || bone == nullptr || m_pChildren->indexOfObject(bone) == CC_INVALID_INDEX) return;
  if (recursion) {
    CCArray* grandChildren = bone->m_pChildren;
    // Empties the subtree from the bottom up. Each pass takes one entry off the list, which ends
    // the loop, and the depth limit in addChildBone bounds the recursion.
    while (grandChildren != nullptr && grandChildren->count() > 0) {
      auto* grandChild = dynamic_cast<CCBone*>(grandChildren->lastObject());
      if (grandChild == nullptr) {
        grandChildren->removeLastObject();
        continue;
      }
      bone->removeChildBone(grandChild, recursion);
    }
  }
  bone->m_pParentBone = nullptr;
  bone->getDisplayManager()->setCurrentDecorativeDisplay(nullptr);
  // Comes last, since dropping the list's reference may destroy the bone.
  m_pChildren->removeObject(bone);
}

void CCBone::removeFromParent(bool recursion) {
  if (m_pParentBone != nullptr) m_pParentBone->removeChildBone(this, recursion);
}

void CCBone::addChild(CCNode* child, int /*zOrder*/, int /*tag*/) {
  ccSayOnceOf(this, "addChild: bone %s takes no node children (tag %d); child bones are added with addChildBone",
              ccQuoted(m_strName).c_str(), child != nullptr ? child->getTag() : 0);
}

// Detaches direct children only; each keeps its own child bones.
void CCBone::removeAllChildrenWhileHeld(bool /*cleanup*/) {
  while (m_pChildren != nullptr && m_pChildren->count() > 0) {
    auto* child = dynamic_cast<CCBone*>(m_pChildren->lastObject());
    if (child != nullptr) {
      removeChildBone(child, false);
    } else {
      m_pChildren->removeLastObject();
    }
  }
}

void CCBone::setChildArmature(CCArmature* childArmature) {
  if (m_pChildArmature == childArmature) return;
  if (childArmature != nullptr && childArmature->holdsBone(this)) {
    ccSayOnceOf(this, "setChildArmature: armature %s holds bone %s and cannot be shown inside it",
                ccQuoted(childArmature->getName()).c_str(), ccQuoted(m_strName).c_str());
    return;
  }
  // The armature is told before the reference is dropped, because hold may release the last one.
  if (childArmature == nullptr && m_pChildArmature != nullptr) m_pChildArmature->setParentBone(nullptr);
  m_pChildArmature.hold(childArmature);
}

// The bone's matrix is in its armature's space, so the armature's own world transform is applied
// after it. Without an armature the matrix is returned alone.
CCAffineTransform CCBone::nodeToWorldTransform() {
  if (m_pArmature == nullptr) return m_tWorldTransform;
  return CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToWorldTransform());
}

// Null means that no display is shown or that it has no collider detector, so callers must check
// before iterating.
CCArray* CCBone::getColliderBodyList() {
  CCDecorativeDisplay* display = m_pDisplayManager->getCurrentDecorativeDisplay();
  if (display == nullptr || display->getColliderDetector() == nullptr) return nullptr;
  return display->getColliderDetector()->getColliderBodyList();
}

CCNode* CCBone::getDisplayRenderNode() { return m_pDisplayManager->getDisplayRenderNode(); }

int CCBone::getDisplayRenderNodeType() { return m_pDisplayManager->getDisplayRenderNodeType(); }

void CCBone::addDisplay(CCDisplayData* displayData, int index) { m_pDisplayManager->addDisplay(displayData, index); }

void CCBone::addDisplay(CCNode* display, int index) { m_pDisplayManager->addDisplay(display, index); }

void CCBone::removeDisplay(int index) { m_pDisplayManager->removeDisplay(index); }

void CCBone::changeDisplayWithIndex(int index, bool force) { m_pDisplayManager->changeDisplayWithIndex(index, force); }

}  // namespace cocostudio
