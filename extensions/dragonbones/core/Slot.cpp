/*
 * Picks one display from a slot's list, hands it to the bridge and keeps the bridge's place, pose
 * and visibility in line with the bone and armature. changeDisplay() clears the hidden state and
 * sets the index, then setDisplay() passes the object on, and onStage records whether update()
 * pushes the pose. A child armature stays in the list as itself, while changeDisplay() gives the
 * bridge its container. mayTake() settles ownership before a single entry is replaced.
 */
#include "extensions/dragonbones/core/Slot.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

Slot::Slot(IDisplayBridge* bridge) : bridge(bridge) {
  scaleLevel = 1;
  if (bridge != nullptr && bridge->getDisplay() != nullptr) bridge->updateBlendMode(blendMode);
}

Slot::~Slot() { Slot::dispose(); }

void Slot::setZOrder(float value) {
  if (getZOrder() == value) return;
  // Solved for the offset so that the three parts sum to value: origin 2, tween 1 and value 5 give
  // offset 2. A later tween change still shifts the total.
  offsetZOrder = value - originZOrder - tweenZOrder;
  if (armature != nullptr) armature->slotsZOrderDirty = true;
}

void Slot::setBlendMode(const std::string& value) {
  if (blendMode == value) return;
  blendMode = value;
  if (bridge != nullptr && bridge->getDisplay() != nullptr) bridge->updateBlendMode(blendMode);
}

Object* Slot::getDisplay() const {
  if (displayIndex < 0 || static_cast<size_t>(displayIndex) >= displayList.size()) return nullptr;
  Object* display = displayList[static_cast<size_t>(displayIndex)];
  if (auto* child = dynamic_cast<Armature*>(display)) return child->getDisplay();
  return display;
}

Armature* Slot::getChildArmature() const {
  if (displayIndex < 0 || static_cast<size_t>(displayIndex) >= displayList.size()) return nullptr;
  return dynamic_cast<Armature*>(displayList[static_cast<size_t>(displayIndex)]);
}

void Slot::setDisplayValue(Object* display) {
  if (displayIndex < 0 || static_cast<size_t>(displayIndex) >= displayList.size()) return;
  if (!mayTake(display)) return;
  Object*& entry = displayList[static_cast<size_t>(displayIndex)];
  // The slot owns its displays: the one replaced goes, unless it is shown again.
  if (entry != display) {
    Object* previous = entry;
    entry = display;
    // The bridge gets the new display before the old one is deleted, so it is not left holding a
    // freed object.
    setDisplay(display);
    delete previous;
  } else {
    setDisplay(display);
  }
}

void Slot::setChildArmature(Armature* childArmature) {
  if (displayIndex < 0 || static_cast<size_t>(displayIndex) >= displayList.size()) return;
  // Shown inside itself, an armature would be ticked without end and never deleted.
  if (childArmature != nullptr && armature != nullptr && childArmature->showsBelow(armature)) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat("dragonBones: slot \"%s\" cannot show the armature it belongs to, nor one that shows it",
                              name.c_str()));
    return;
  }
  if (!mayTake(childArmature)) return;
  Object*& entry = displayList[static_cast<size_t>(displayIndex)];
  Object* previous = entry;
  entry = childArmature;
  if (childArmature != nullptr) setDisplay(childArmature->getDisplay());
  if (previous != childArmature) delete previous;
}

void Slot::setDisplay(Object* display) {
  // A slot made without a bridge (by a script) has nowhere to show anything.
  if (bridge == nullptr) return;
  // Has to be read before the swap: the bridge joins the armature's container here only if it
  // showed nothing until now.
  const bool hadDisplay = bridge->getDisplay() != nullptr;
  bridge->setDisplay(display);
  if (!hadDisplay && armature != nullptr) {
    bridge->addDisplay(armature->getDisplay(), -1);
    armature->slotsZOrderDirty = true;
  }
  // Finds the child through displayIndex and the list, not through the argument, so callers store
  // the entry or index before calling setDisplay().
  updateChildArmatureAnimation();
  if (!hidden && bridge->getDisplay() != nullptr) {
    onStage = true;
    bridge->updateBlendMode(blendMode);
  } else {
    onStage = false;
  }
}

bool Slot::mayTake(Object* display) {
  if (display == nullptr) return true;
  const size_t current = static_cast<size_t>(displayIndex);
  for (size_t i = 0; i < displayList.size(); ++i) {
    // One object at two indexes would be deleted twice by dispose().
    if (i != current && displayList[i] == display) {
      cocos2d::ccSayOnceOfSource(
          "", cocos2d::ccFormat("dragonBones: slot \"%s\" shows that display at another index already; not taken",
                                name.c_str()));
      return false;
    }
  }
  if (!display->adopt(this)) {
    cocos2d::ccSayOnceOfSource(
        "",
        cocos2d::ccFormat("dragonBones: slot \"%s\": the display belongs to another slot, armature or node; not taken",
                          name.c_str()));
    return false;
  }
  return true;
}

void Slot::setDisplayList(const std::vector<Object*>& list) {
  for (Object* display : list) {
    if (display != nullptr) display->adopt(this);
  }
  displayList = list;
  if (displayIndex >= 0) {
    const int index = displayIndex;
    // Forgetting the index makes changeDisplay() treat even the same number as a change, so the
    // new list's object reaches the bridge. With an empty list the slot hides and the index stays
    // -1.
    displayIndex = -1;
    changeDisplay(index);
  }
}

void Slot::changeDisplay(int index) {
  if (bridge == nullptr) return;
  // Nothing to show: the slot hides instead of reading past its list.
  if (displayList.empty()) index = -1;
  if (index < 0) {
    // displayIndex is kept while hidden, so showing the same index again skips setDisplay() and
    // just adds the display back and restarts the child's animation.
    if (!hidden) {
      hidden = true;
      bridge->removeDisplay();
      updateChildArmatureAnimation();
    }
  } else {
    bool shownAgain = false;
    if (hidden) {
      // Cleared before setDisplay(), which reads it to decide onStage and whether the child plays.
      hidden = false;
      shownAgain = true;
      if (armature != nullptr) {
        bridge->addDisplay(armature->getDisplay(), -1);
        armature->slotsZOrderDirty = true;
      }
    }
    const int length = static_cast<int>(displayList.size());
    if (index >= length) index = length - 1;
    if (index != displayIndex) {
      displayIndex = index;
      Object* display = displayList[static_cast<size_t>(index)];
      if (auto* child = dynamic_cast<Armature*>(display))
        setDisplay(child->getDisplay());
      else
        setDisplay(display);
      // A display brings its own placement as the slot's origin; an index without a record keeps
      // the origin set before.
      if (static_cast<size_t>(displayIndex) < displayDataList.size() && displayDataList[displayIndex] != nullptr) {
        origin = displayDataList[static_cast<size_t>(displayIndex)]->transform;
      }
    } else if (shownAgain) {
      updateChildArmatureAnimation();
    }
  }
  onStage = !hidden && bridge->getDisplay() != nullptr;
}

void Slot::updateChildArmatureAnimation() {
  Armature* child = getChildArmature();
  if (child == nullptr) return;
  Animation* animation = child->getAnimation();
  if (hidden) {
    animation->stop();
    animation->forgetLastAnimationState();
    return;
  }
  AnimationState* last = armature != nullptr ? armature->getAnimation()->getLastAnimationState() : nullptr;
  // A child follows the clip its owner played last if it has one of that name, and otherwise falls
  // back to play().
  if (last != nullptr && animation->hasAnimation(last->getName())) {
    animation->gotoAndPlay(last->getName());
  } else {
    animation->play();
  }
}

void Slot::setVisible(bool value) {
  if (visible == value) return;
  visible = value;
  updateVisible(value);
}

void Slot::updateVisible(bool value) {
  if (bridge == nullptr) return;
  const bool parentVisible = parent == nullptr || parent->getVisible();
  // All three must agree: updateVisible(true) cannot show a slot whose own flag is false or whose
  // bone is invisible.
  bridge->setVisible(parentVisible && visible && value);
}

void Slot::setArmature(Armature* value) {
  DBObject::setArmature(value);
  if (bridge == nullptr) return;
  if (armature != nullptr) {
    armature->slotsZOrderDirty = true;
    bridge->addDisplay(armature->getDisplay(), -1);
  } else {
    bridge->removeDisplay();
  }
}

void Slot::dispose() {
  // A slot made without a bridge (or disposed before) still leaves its bone.
  DBObject::dispose();
  if (bridge == nullptr) return;
  for (Object* display : displayList) delete display;
  displayList.clear();
  delete bridge;
  // A null bridge marks the slot as disposed, so the destructor's second call ends at the check
  // above and deletes nothing twice.
  bridge = nullptr;
  // Cleared before heldData is let go, since the records may be freed with it.
  displayDataList.clear();
  heldData.reset();
}

void Slot::update() {
  DBObject::update();
  // The pose is worked out even off stage, so global stays current while the bridge is left alone.
  if (!onStage) return;
  if (parent != nullptr && (parent->pivotOffset.x != 0.0f || parent->pivotOffset.y != 0.0f)) {
    const AffineMatrix& p = parent->getGlobalMatrix();
    const float px = parent->pivotOffset.x;
    const float py = parent->pivotOffset.y;
    // The pivot offset is turned and scaled by the parent's matrix but not translated, as tx and
    // ty include the parent's position already. With a 2, b 0 and offset (10, 0), tx grows by 20.
    // Only the matrix gets this shift; global.x and global.y do not.
    globalMatrix.tx += px * p.a + py * p.c;
    globalMatrix.ty += px * p.b + py * p.d;
  }
  bridge->updateTransform(globalMatrix, global);
}

}  // namespace dragonBones
