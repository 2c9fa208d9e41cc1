/*
 * Keeps a tree of bones and slots in step with the flat lists of the armature it belongs to.
 * Adding or removing a child changes the tree first, then setArmature carries the child and
 * everything below it into or out of the armature. One slot child, firstSlot, stands for the bone
 * wherever a display, a colour or a child armature is concerned. When a timeline reaches a frame,
 * that slot takes its display, visibility and z-order; bone events wait in the armature's queue,
 * while sounds go out at once.
 */
#include "extensions/dragonbones/core/Bone.h"

#include <algorithm>
#include <stdexcept>

#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/events/Event.h"

namespace dragonBones {

Bone::Bone() { scaleLevel = 2; }

Bone::~Bone() { Bone::dispose(); }

// Walks up from child towards the root, so the cost follows the depth of child and not the size of
// this subtree. A bone does not contain itself.
bool Bone::contains(const DBObject* child) const {
  if (child == nullptr) throw std::invalid_argument("child is null");
  if (child == this) return false;
  // The chain is acyclic: addChild refuses any move that would close a loop.
  for (const DBObject* ancestor = child; ancestor != nullptr; ancestor = ancestor->parent) {
    if (ancestor == this) return true;
  }
  return false;
}

namespace {

// The bone and everything below it, each object before its children and the
// children from the last to the first, without recursion: a chain of bones
// may be long.
std::vector<DBObject*> subtreeOf(Bone* top) {
  std::vector<DBObject*> objects;
  // Used as a stack: a top bone with children A and B, where A holds C, gives top, B, A, C.
  std::vector<DBObject*> pending{top};
  while (!pending.empty()) {
    DBObject* object = pending.back();
    pending.pop_back();
    objects.push_back(object);
    if (auto* bone = dynamic_cast<Bone*>(object)) {
      pending.insert(pending.end(), bone->getChildren().begin(), bone->getChildren().end());
    }
  }
  return objects;
}

}  // namespace

void Bone::addChild(DBObject* child) {
  if (child == nullptr) throw std::invalid_argument("child is null");
  auto* childBone = dynamic_cast<Bone*>(child);
  // A bone without children is no one's ancestor: a chain is built without
  // walking it for every new bone.
  const bool mayHoldThis = childBone != nullptr && !childBone->children.empty();
  // contains gives false for the bone itself, so that case needs its own test.
  if (child == this || (mayHoldThis && childBone->contains(this))) {
    throw std::invalid_argument(
        "An Bone cannot be added as a child to itself or one of its children (or children's children, etc.)");
  }
  // The old parent lets go first, which also clears the child's parent and armature; both are set
  // again below.
  if (child->parent != nullptr) child->parent->removeChild(child);
  children.push_back(child);
  child->parent = this;
  child->setArmature(armature);
  if (firstSlot == nullptr) {
    if (auto* slot = dynamic_cast<Slot*>(child)) firstSlot = slot;
  }
}

// Throws before anything has changed. A removed bone takes its whole subtree out of the armature,
// but nothing is deleted here.
void Bone::removeChild(DBObject* child) {
  if (child == nullptr) throw std::invalid_argument("child is null");
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) throw std::invalid_argument("child not found");
  children.erase(found);
  child->parent = nullptr;
  child->setArmature(nullptr);
  if (child == firstSlot) firstSlot = nullptr;
}

void Bone::setVisible(bool value) {
  if (visible == value) return;
  visible = value;
  // Reaches only the slots directly under this bone; child bones keep their own visibility. The
  // test comes before the decrement, so the unsigned index ends the loop at 0.
  for (size_t i = children.size(); i-- > 0;) {
    if (auto* slot = dynamic_cast<Slot*>(children[i])) slot->updateVisible(value);
  }
}

void Bone::setArmature(Armature* value) {
  // The bones of the subtree move together, with one pass over each
  // armature's lists; slots move one by one (their displays move with them).
  const std::vector<DBObject*> subtree = subtreeOf(this);
  std::vector<DBObject*> bones;
  std::vector<Slot*> slots;
  for (DBObject* object : subtree) {
    if (auto* slot = dynamic_cast<Slot*>(object))
      slots.push_back(slot);
    else
      bones.push_back(object);
  }
  // Each old armature is listed once, and value itself is left out: bones in A, A and value leave
  // only A to be told.
  std::vector<Armature*> leaving;
  for (DBObject* bone : bones) {
    if (bone->armature != nullptr && bone->armature != value &&
        std::find(leaving.begin(), leaving.end(), bone->armature) == leaving.end())
      leaving.push_back(bone->armature);
  }
  // The old armatures were found through the bones' armature fields, and they drop the bones
  // before those fields are overwritten.
  for (Armature* old : leaving) old->removeDBObjects(bones);
  for (DBObject* bone : bones) bone->armature = value;
  if (value != nullptr) value->addDBObjects(bones);
  for (Slot* slot : slots) slot->setArmature(value);
}

// Unlike removeChild, accepts a child that is not listed and leaves the child's own fields alone:
// only its address is compared.
void Bone::forgetChild(const DBObject* child) {
  auto found = std::find(children.begin(), children.end(), child);
  if (found != children.end()) children.erase(found);
  if (firstSlot != nullptr && static_cast<const DBObject*>(firstSlot) == child) firstSlot = nullptr;
}

void Bone::dispose() {
  // Only the top of the subtree leaves its parent; below it, every bone's
  // children are dropped whole (one at a time would cost a walk each).
  leaveParent();
  // The loop runs over a separate list, so clearing children does not disturb it. Parents come
  // first, so a slot is disposed when its bone's list is already empty.
  for (DBObject* object : subtreeOf(this)) {
    auto* bone = dynamic_cast<Bone*>(object);
    if (bone == nullptr) {
      object->dispose();
      continue;
    }
    bone->resetFields();
    bone->children.clear();
    bone->firstSlot = nullptr;
    bone->pivotOffset = Point();
  }
}

Armature* Bone::getChildArmature() const { return firstSlot != nullptr ? firstSlot->getChildArmature() : nullptr; }

Object* Bone::getDisplay() const { return firstSlot != nullptr ? firstSlot->getDisplay() : nullptr; }

void Bone::setDisplay(Object* display) {
  if (firstSlot != nullptr) firstSlot->setDisplayValue(display);
}

void Bone::updateColor(float aOffset, float rOffset, float gOffset, float bOffset, float aMultiplier, float rMultiplier,
                       float gMultiplier, float bMultiplier, bool changed) {
  // colorTinted holds the previous value of changed, so the bridge gets one more call after a tint
  // ends: true, false, false reaches it twice, and the second call can put the plain colour back.
  if (firstSlot != nullptr && firstSlot->getBridge() != nullptr && (changed || colorTinted)) {
    firstSlot->getBridge()->updateColor(aOffset, rOffset, gOffset, bOffset, aMultiplier, rMultiplier, gMultiplier,
                                        bMultiplier, changed);
  }
  colorTinted = changed;
}

void Bone::arriveAtFrame(TransformFrame* frame, TimelineState* timelineState, AnimationState* animationState,
                         bool crossed) {
  (void)timelineState;
  (void)crossed;
  // Nothing below may run without a frame, as every later step reads it.
  if (frame == nullptr) {
    if (firstSlot != nullptr) firstSlot->changeDisplay(-1);
    return;
  }
  const int mixing = animationState->getMixingTransform(name);
  // An empty displayController lets any state drive the slot; otherwise only the state of that
  // name does.
  if (animationState->getControlsDisplay() && (mixing == 2 || mixing == -1) &&
      (displayController.empty() || displayController == animationState->getName()) && firstSlot != nullptr) {
    // NaN differs from every number, itself included, so without the isNaN test it would be stored
    // and would mark the order dirty on every such frame.
    if (frame->displayIndex >= 0 && !isNaN(frame->zOrder) && frame->zOrder != firstSlot->tweenZOrder) {
      firstSlot->tweenZOrder = frame->zOrder;
      // Only marks the order as stale; the armature sorts later in its tick, once for all the
      // slots that changed.
      if (armature != nullptr) armature->slotsZOrderDirty = true;
    }
    firstSlot->changeDisplay(frame->displayIndex);
    firstSlot->updateVisible(frame->visible);
  }

  // No event is allocated unless someone listens for it.
  if (!frame->event.empty() && armature != nullptr && armature->hasListener(FrameEvent::BONE_FRAME_EVENT)) {
    auto* event = new FrameEvent(FrameEvent::BONE_FRAME_EVENT);
    event->bone = this;
    event->animationState = animationState;
    event->frameLabel = frame->event;
    armature->queueEvent(event);
  }
  if (!frame->sound.empty() && SoundEventHub::getInstance()->hasListener(SoundEvent::SOUND)) {
    auto* event = new SoundEvent(SoundEvent::SOUND);
    event->armature = armature.get();
    event->animationState = animationState;
    event->sound = frame->sound;
    SoundEventHub::getInstance()->dispatch(event);
  }
  if (!frame->action.empty()) {
    // Every slot with a child armature gets the action, not just firstSlot. The loop walks a copy,
    // so a change to children while a clip starts cannot invalidate it.
    for (DBObject* child : std::vector<DBObject*>(children)) {
      auto* slot = dynamic_cast<Slot*>(child);
      if (slot == nullptr) continue;
      if (Armature* childArmature = slot->getChildArmature()) childArmature->getAnimation()->gotoAndPlay(frame->action);
    }
  }
}

}  // namespace dragonBones
