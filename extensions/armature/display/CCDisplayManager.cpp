/*
 * Keeps a list of display slots for one bone and shows the node of at most one of them. Slots are
 * filled from the bone's data in initDisplayList or later by the two addDisplay methods, and
 * changeDisplayWithIndex picks the slot to show. Showing goes through setCurrentDecorativeDisplay,
 * which switches the colliders, drops the old node with dropRenderNode and holds the new one. The
 * index, the current slot and the held node describe one choice, so code that alters the shown
 * slot goes through these methods. The bone has to be linked before the list is built.
 */
#include "extensions/armature/display/CCDisplayManager.h"

#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/display/CCDecorativeDisplay.h"
#include "extensions/armature/display/CCDisplayFactory.h"
#include "extensions/armature/display/CCSkin.h"
#include "extensions/armature/physics/CCColliderDetector.h"
#include "extensions/armature/utils/CCTransformHelp.h"

using namespace cocos2d;

namespace cocostudio {

CCDisplayManager* CCDisplayManager::create(CCBone* bone) {
  auto* manager = new CCDisplayManager();
  if (manager->init(bone)) {
    // The manager starts with one reference from new; autorelease gives it up later, so a caller
    // that keeps the manager must retain it.
    manager->autorelease();
    return manager;
  }
  delete manager;
  return nullptr;
}

CCDisplayManager::~CCDisplayManager() {
  // Takes this manager off the bone's link list, so the bone does not call it after it is gone. If
  // the bone died first, forgetOwner has already cleared m_pBone and nothing happens. The template
  // argument is spelled out because nullptr gives no type to deduce the owner from.
  relink<CCBone>(this, m_pBone, nullptr);
  m_pDecoDisplayList.hold(nullptr);
  if (m_pDisplayRenderNode != nullptr) {
    m_pDisplayRenderNode->removeFromParentAndCleanup(true);
    // Only this manager's own reference goes; others keep theirs.
    m_pDisplayRenderNode.hold(nullptr);
  }
}

bool CCDisplayManager::init(CCBone* bone) {
  if (bone == nullptr) {
    ccSayOnceHere("CCDisplayManager::init: the bone is null");
    return false;
  }
  // Linked before the list is built, because initDisplayList stops at an empty list while m_pBone
  // is null.
  relink(this, m_pBone, bone);
  initDisplayList(bone->getBoneData());
  return true;
}

// Clearing the pointer is enough here: OwnerLinks::forgetAll takes the link off its list before
// calling this. From then on hasBone refuses new displays.
void CCDisplayManager::forgetOwner(CCObject* owner) {
  if (owner == m_pBone) m_pBone = nullptr;
}

// Starts a new list with one slot per display data, in the same order, so a slot's index equals
// the index of its data. Without bone data the list stays empty but exists. Nothing is shown until
// changeDisplayWithIndex is called.
void CCDisplayManager::initDisplayList(CCBoneData* boneData) {
  m_pDecoDisplayList.adopt(new CCArray());
  m_pDecoDisplayList->setReadOnlyForScripts(
      "a bone's displays, which change only through its display manager (addDisplay, removeDisplay)");
  if (boneData == nullptr || m_pBone == nullptr) return;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(&boneData->displayDataList, object) {
    auto* displayData = static_cast<CCDisplayData*>(object);
    CCDecorativeDisplay* decoDisplay = CCDecorativeDisplay::create();
    // The data goes in first, since createDisplay builds the node from what the slot holds.
    decoDisplay->setDisplayData(displayData);
    CCDisplayFactory::createDisplay(m_pBone, decoDisplay);
    m_pDecoDisplayList->addObject(decoDisplay);
  }
}

// Returns the slot at the index, or appends a new one when the index lies outside the list. The
// new slot lands at the end whatever index was asked for: with 2 slots, index 7 creates slot 2,
// and so does −1.
CCDecorativeDisplay* CCDisplayManager::slotFor(int index) {
  if (index >= 0 && static_cast<unsigned int>(index) < m_pDecoDisplayList->count()) {
    return static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index));
  }
  CCDecorativeDisplay* decoDisplay = CCDecorativeDisplay::create();
  m_pDecoDisplayList->addObject(decoDisplay);
  return decoDisplay;
}

// Shows the slot again after its content was replaced. The index is set to −1 first because
// changeDisplayWithIndex returns early when the index does not change. The call also leaves the
// force flag false.
void CCDisplayManager::refreshIfCurrent(int index) {
  if (index != m_iDisplayIndex) return;
  m_iDisplayIndex = -1;
  changeDisplayWithIndex(index, false);
}

// A manager never bound to a bone (made by new) has no list and no bone to
// show displays on: it refuses displays rather than reach either.
bool CCDisplayManager::hasBone(const char* operation) const {
  if (m_pBone != nullptr && m_pDecoDisplayList != nullptr) return true;
  ccSayOnceOf(this, "%s: the manager has no bone", operation);
  return false;
}

void CCDisplayManager::addDisplay(CCDisplayData* displayData, int index) {
  if (!hasBone("addDisplay")) return;
  CCDecorativeDisplay* decoDisplay = slotFor(index);
  CCDisplayFactory::addDisplayFromData(m_pBone, decoDisplay, displayData);
  refreshIfCurrent(index);
}

void CCDisplayManager::addDisplay(CCNode* display, int index) {
  if (!hasBone("addDisplay")) return;
  // Shown on a bone it holds, an armature would draw and update itself without end.
  if (auto* armature = dynamic_cast<CCArmature*>(display); armature != nullptr && armature->holdsBone(m_pBone)) {
    ccSayOnceOf(this, "addDisplay: an armature cannot be shown inside itself");
    return;
  }
  // A null display skips this check, matches none of the casts below and leaves a slot with plain
  // display data and no node.
  if (display != nullptr && !ccMayHoldPart(this, display, "display")) return;
  // Its old parent may be its last holder, and the slot takes it only at the end.
  const CCKeepAlive keep(display);
  // Taken only after the refusals above, so a refused display does not leave an empty slot behind.
  CCDecorativeDisplay* decoDisplay = slotFor(index);
  CCDisplayData* displayData = nullptr;

  if (auto* skin = dynamic_cast<CCSkin*>(display)) {
    // The bone comes before setSkinData below, which combines the offset with the bone's transform
    // at once.
    skin->setBone(m_pBone);
    auto* spriteData = new CCSpriteDisplayData();
    spriteData->autorelease();
    spriteData->displayName = skin->getDisplayName();
    displayData = spriteData;
    CCDisplayFactory::initSpriteDisplay(m_pBone, decoDisplay, skin->getDisplayName().c_str(), skin);

    // The skin takes the offset of this slot's display, or of the nearest
    // earlier one that has data.
    CCDisplayData* source = decoDisplay->getDisplayData();
    // When the slot was just appended it is the last entry, so the search begins right before it:
    // with 3 older slots the count is now 4 and i starts at 2.
    for (int i = static_cast<int>(m_pDecoDisplayList->count()) - 2; source == nullptr && i >= 0; --i) {
      source = static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(i))->getDisplayData();
    }
    auto* sourceSprite = dynamic_cast<CCSpriteDisplayData*>(source);
    if (sourceSprite != nullptr) {
      skin->setSkinData(sourceSprite->skinData);
      // The slot's new data carries the same offset as the skin, so the two agree.
      spriteData->skinData.copy(&sourceSprite->skinData);
    } else {
      skin->setSkinData(CCBaseData());
    }
  } else if (dynamic_cast<CCParticleSystemQuad*>(display) != nullptr) {
    displayData = new CCParticleDisplayData();
    displayData->autorelease();
    // Advanced by the bone, not the scheduler.
    display->unscheduleUpdate();
    display->removeFromParent();
    if (m_pBone->getArmature() != nullptr) display->setDrawingParent(m_pBone->getArmature());
  } else if (auto* armature = dynamic_cast<CCArmature*>(display)) {
    displayData = new CCArmatureDisplayData();
    displayData->autorelease();
    displayData->displayName = armature->getName();
    // The link to the bone is made even if the slot is not shown now; setCurrentDecorativeDisplay
    // sets it again when it is.
    armature->setParentBone(m_pBone);
  } else {
    displayData = new CCDisplayData();
    displayData->autorelease();
  }

  // Node and data are both in place before the refresh, because setCurrentDecorativeDisplay reads
  // the node and the display type from the slot.
  decoDisplay->setDisplay(display);
  decoDisplay->setDisplayData(displayData);
  refreshIfCurrent(index);
}

void CCDisplayManager::removeDisplay(int index) {
  if (m_pDecoDisplayList == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_pDecoDisplayList->count())
    return;
  // The shown slot is let go before it leaves the list: m_pCurrentDecoDisplay is a plain pointer,
  // and setCurrentDecorativeDisplay still has to switch off the old slot's collider through it.
  if (index == m_iDisplayIndex) {
    setCurrentDecorativeDisplay(nullptr);
    m_iDisplayIndex = -1;
  }
  m_pDecoDisplayList->removeObjectAtIndex(index);
}

void CCDisplayManager::changeDisplayWithIndex(int index, bool force) {
  // Stored ahead of the early returns, so asking for the index already shown still updates the
  // flag.
  m_bForceChangeDisplay = force;
  if (!hasBone("changeDisplayWithIndex")) return;
  // An index past the list hides the bone, as −1 does.
  if (index >= static_cast<int>(m_pDecoDisplayList->count())) index = -1;
  // Negative values fold into −1, so the comparison below sees one value for hidden: with 3 slots,
  // −5, 3 and 8 all become −1.
  if (index < 0) index = -1;
  if (index == m_iDisplayIndex) return;
  m_iDisplayIndex = index;
  if (index < 0) {
    if (m_pDisplayRenderNode != nullptr) {
      m_pDisplayRenderNode->removeFromParentAndCleanup(true);
      setCurrentDecorativeDisplay(nullptr);
    }
    return;
  }
  setCurrentDecorativeDisplay(static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index)));
}

// Takes the shown node off its parent and gives up this manager's reference. A shown armature is
// also the bone's child armature, so that link is cleared while the node is still held.
void CCDisplayManager::dropRenderNode() {
  if (m_pDisplayRenderNode == nullptr) return;
  if (m_pBone != nullptr && dynamic_cast<CCArmature*>(m_pDisplayRenderNode.get()) != nullptr) {
    m_pBone->setChildArmature(nullptr);
  }
  m_pDisplayRenderNode->removeFromParentAndCleanup(true);
  m_pDisplayRenderNode.hold(nullptr);
}

void CCDisplayManager::setCurrentDecorativeDisplay(CCDecorativeDisplay* decoDisplay) {
  // The old collider is switched off before the new one is switched on, so showing the same slot
  // again leaves its collider active.
  if (m_pCurrentDecoDisplay != nullptr && m_pCurrentDecoDisplay->getColliderDetector() != nullptr) {
    m_pCurrentDecoDisplay->getColliderDetector()->setActive(false);
  }
  m_pCurrentDecoDisplay = decoDisplay;
  if (decoDisplay != nullptr && decoDisplay->getColliderDetector() != nullptr) {
    decoDisplay->getColliderDetector()->setActive(true);
  }

  dropRenderNode();
  // Without a bone there is no node to show, which also protects the uses of m_pBone below.
  // CS_DISPLAY_MAX then marks that no display type applies.
  CCNode* node = decoDisplay != nullptr && m_pBone != nullptr ? decoDisplay->getDisplay() : nullptr;
  if (node == nullptr) {
    m_eDisplayType = CS_DISPLAY_MAX;
    return;
  }

  if (auto* armature = dynamic_cast<CCArmature*>(node)) {
    m_pBone->setChildArmature(armature);
    armature->setParentBone(m_pBone);
  } else if (auto* particles = dynamic_cast<CCParticleSystem*>(node)) {
    // The bone may sit in another armature since the display was made.
    if (CCArmature* armature = m_pBone->getArmature()) particles->setDrawingParent(armature);
    particles->resetSystem();
  }
  // A new node has not followed the bone's earlier colour changes, so it takes the bone's current
  // colour and opacity here.
  node->setColor(m_pBone->getDisplayedColor());
  node->setOpacity(m_pBone->getDisplayedOpacity());
  m_pDisplayRenderNode.hold(node);
  node->setVisible(m_bVisible);
  CCDisplayData* data = decoDisplay->getDisplayData();
  m_eDisplayType = data != nullptr ? data->displayType : CS_DISPLAY_MAX;
}

CCDecorativeDisplay* CCDisplayManager::getDecorativeDisplayByIndex(int index) {
  if (m_pDecoDisplayList == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_pDecoDisplayList->count())
    return nullptr;
  return static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index));
}

void CCDisplayManager::setVisible(bool visible) {
  if (m_pDisplayRenderNode == nullptr) return;
  // The flag outlives the node: setCurrentDecorativeDisplay applies it to the next display shown.
  m_bVisible = visible;
  m_pDisplayRenderNode->setVisible(visible);
}

// Only a visible sprite display can be hit; other display types return false. The point is in
// world coordinates, as spriteContainsPoint converts it to the node's own space.
bool CCDisplayManager::containPoint(CCPoint& point) {
  if (!m_bVisible || m_iDisplayIndex < 0 || m_pCurrentDecoDisplay == nullptr) return false;
  CCDisplayData* data = m_pCurrentDecoDisplay->getDisplayData();
  if (data == nullptr || data->displayType != CS_DISPLAY_SPRITE) return false;
  CCNode* display = m_pCurrentDecoDisplay->getDisplay();
  CCNode* child = display != nullptr ? display->getChildByTag(0) : nullptr;
  // A skin without such a child is tested itself.
  if (child == nullptr) child = display;
  if (child == nullptr) return false;
  CCPoint outPoint;
  return spriteContainsPoint(child, point, &outPoint);
}

bool CCDisplayManager::containPoint(float x, float y) {
  // The other overload takes a non-const reference, so the point needs a variable of its own.
  CCPoint point(x, y);
  return containPoint(point);
}

// This getter and the three after it read the shown node and return zeros when there is none.
CCSize CCDisplayManager::getContentSize() {
  return m_pDisplayRenderNode != nullptr ? m_pDisplayRenderNode->getContentSize() : CCSize(0, 0);
}

CCRect CCDisplayManager::getBoundingBox() {
  return m_pDisplayRenderNode != nullptr ? m_pDisplayRenderNode->boundingBox() : CCRect(0, 0, 0, 0);
}

CCPoint CCDisplayManager::getAnchorPoint() {
  return m_pDisplayRenderNode != nullptr ? m_pDisplayRenderNode->getAnchorPoint() : CCPoint(0, 0);
}

CCPoint CCDisplayManager::getAnchorPointInPoints() {
  return m_pDisplayRenderNode != nullptr ? m_pDisplayRenderNode->getAnchorPointInPoints() : CCPoint(0, 0);
}

}  // namespace cocostudio
