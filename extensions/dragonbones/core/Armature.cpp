/*
 * Runs a skeleton: it owns the listed bones and slots, and each tick moves the animation, then the
 * bones, then the slots with the armatures shown in them, and last delivers the events queued on
 * the way. An object's listedIn names the armature whose list holds it and has to change together
 * with that list. Bones are sorted deepest first and updated from the back, so a parent is ready
 * before its children. dispose sets animation to null, which marks the armature as finished;
 * advanceTime then does nothing.
 */
#include "extensions/dragonbones/core/Armature.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/events/Event.h"

namespace dragonBones {

namespace {
// Main thread only, like every pass it counts.
int nestedPasses = 0;
}  // namespace

// advanceTime keeps one on the stack, so the count falls again even when a listener throws.
Armature::NestedPass::NestedPass() { ++nestedPasses; }

Armature::NestedPass::~NestedPass() { --nestedPasses; }

// Asked before a pass is opened. The limit counts the passes open across all armatures, so a ring
// of different ones showing each other is cut too.
bool Armature::mayNest(const char* operation, const std::string& armatureName) {
  if (nestedPasses < kMaxNesting) return true;
  cocos2d::ccSayOnceOfSource(
      "", cocos2d::ccFormat("dragonBones: %s: armature \"%s\" is shown inside itself; the inner pass is cut", operation,
                            armatureName.c_str()));
  return false;
}

Armature::Armature(Object* container) : display(container), animation(new Animation(this)) {
  if (display != nullptr && !display->adopt(this)) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat(
                "dragonBones: the display container belongs to another armature or a slot; the armature has none"));
    // dispose deletes display, so a container that belongs to someone else must not be kept here.
    display = nullptr;
  }
}

Armature::~Armature() { dispose(); }

void Armature::dispose() {
  if (animation == nullptr) {
    // Disposed before: what a script listed since is only let go, so that
    // nothing keeps pointing at this armature once it is deleted.
    for (Slot* slot : slotList) slot->listedIn = nullptr;
    for (Bone* bone : boneList) bone->listedIn = nullptr;
    slotList.clear();
    boneList.clear();
    return;
  }
  // Goes first, while the bones its states refer to still exist.
  animation->dispose();
  // All go: no child needs to leave its parent's children one at a time.
  for (Bone* bone : boneList) {
    bone->children.clear();
    bone->firstSlot = nullptr;
  }
  for (Slot* slot : slotList) slot->dispose();
  for (Bone* bone : boneList) bone->dispose();
  // Disposal cleared the back references, so deletion touches no list.
  std::vector<Slot*> slots;
  // Emptied before the deletion, so that a destructor looking into the lists finds nothing.
  slots.swap(slotList);
  std::vector<Bone*> bones;
  bones.swap(boneList);
  for (Slot* slot : slots) delete slot;
  for (Bone* bone : bones) delete bone;
  for (Event* event : eventQueue) event->release();
  eventQueue.clear();
  delete animation;
  animation = nullptr;
  delete display;
  display = nullptr;
}

// Searched from the back: of two slots with the same name, the later in the list is found.
Slot* Armature::getSlot(const std::string& slotName) const {
  for (size_t i = slotList.size(); i-- > 0;) {
    if (slotList[i]->name == slotName) return slotList[i];
  }
  return nullptr;
}

Slot* Armature::getSlotByDisplay(const Object* object) const {
  // Without this, null would match a slot that has no display.
  if (object == nullptr) return nullptr;
  for (size_t i = slotList.size(); i-- > 0;) {
    if (slotList[i]->getDisplay() == object) return slotList[i];
  }
  return nullptr;
}

void Armature::removeSlot(Slot* slot) {
  if (slot == nullptr) throw std::invalid_argument("slot is null");
  if (std::find(slotList.begin(), slotList.end(), slot) == slotList.end()) {
    throw std::invalid_argument("slot not found");
  }
  // A slot under a bone leaves through that bone, so that the bone's children let it go as well.
  if (slot->getParent() != nullptr)
    slot->getParent()->removeChild(slot);
  else
    slot->setArmature(nullptr);
}

void Armature::removeSlotByName(const std::string& slotName) {
  if (slotName.empty()) return;
  if (Slot* slot = getSlot(slotName)) removeSlot(slot);
}

Bone* Armature::getBone(const std::string& boneName) const {
  for (size_t i = boneList.size(); i-- > 0;) {
    if (boneList[i]->name == boneName) return boneList[i];
  }
  return nullptr;
}

Bone* Armature::getBoneByDisplay(const Object* object) const {
  Slot* slot = getSlotByDisplay(object);
  return slot != nullptr ? slot->getParent() : nullptr;
}

void Armature::removeBone(Bone* bone) {
  if (bone == nullptr) throw std::invalid_argument("bone is null");
  if (std::find(boneList.begin(), boneList.end(), bone) == boneList.end()) {
    throw std::invalid_argument("bone not found");
  }
  if (bone->getParent() != nullptr)
    bone->getParent()->removeChild(bone);
  else
    bone->setArmature(nullptr);
}

void Armature::removeBoneByName(const std::string& boneName) {
  if (boneName.empty()) return;
  if (Bone* bone = getBone(boneName)) removeBone(bone);
}

// An empty parentName makes the object a root, after taking it from its present parent. An unknown
// name throws before the object is touched.
void Armature::addChild(DBObject* object, const std::string& parentName) {
  if (object == nullptr) throw std::invalid_argument("object is null");
  if (parentName.empty()) {
    if (object->getParent() != nullptr) object->getParent()->removeChild(object);
    object->setArmature(this);
    return;
  }
  Bone* parentBone = getBone(parentName);
  if (parentBone == nullptr) throw std::invalid_argument("parentName bone not found");
  parentBone->addChild(object);
}

void Armature::addBone(Bone* bone, const std::string& parentName) { addChild(bone, parentName); }

// True only for a newly listed bone, since bones alone need sorting afterwards. An object that is
// neither slot nor bone is not listed.
bool Armature::list(DBObject* object) {
  if (object == nullptr || object->listedIn == this) return false;
  // Listed by another armature (a script may register it anywhere): that list lets it go.
  if (object->listedIn != nullptr) object->listedIn->removeDBObject(object);
  if (auto* slot = dynamic_cast<Slot*>(object)) {
    slotList.push_back(slot);
    object->listedIn = this;
  } else if (auto* bone = dynamic_cast<Bone*>(object)) {
    boneList.push_back(bone);
    object->listedIn = this;
    return true;
  }
  return false;
}

void Armature::addDBObject(DBObject* object) {
  // While deferBoneSort is set, a new bone stays at the end of the list until sortBoneList runs.
  if (list(object) && !deferBoneSort) sortBoneList();
}

// One sort serves the whole batch, instead of one per bone.
void Armature::addDBObjects(const std::vector<DBObject*>& objects) {
  bool bones = false;
  for (DBObject* object : objects) {
    list(object);
    bones = bones || (object != nullptr && object->listedIn == this && dynamic_cast<Bone*>(object) != nullptr);
  }
  // Bones listed before may be deeper now (moved under another bone).
  if (bones && !deferBoneSort) sortBoneList();
}

void Armature::removeDBObject(DBObject* object) {
  if (object == nullptr || object->listedIn != this) return;
  object->listedIn = nullptr;
  // By address alone: a dying object (called from its destructor) has lost its class.
  auto same = [object](const DBObject* listed) { return listed == object; };
  auto slot = std::find_if(slotList.begin(), slotList.end(), same);
  if (slot != slotList.end()) {
    slotList.erase(slot);
    return;
  }
  auto bone = std::find_if(boneList.begin(), boneList.end(), same);
  // Erasing keeps the order of the rest, so no new sort is needed.
  if (bone != boneList.end()) boneList.erase(bone);
}

// Goes over each list once, however many objects leave. Clearing listedIn in the loop also skips
// an object named twice.
void Armature::removeDBObjects(const std::vector<DBObject*>& objects) {
  std::unordered_set<const DBObject*> leaving;
  for (DBObject* object : objects) {
    if (object == nullptr || object->listedIn != this) continue;
    object->listedIn = nullptr;
    leaving.insert(object);
  }
  if (leaving.empty()) return;
  auto gone = [&](const DBObject* object) { return leaving.count(object) != 0; };
  slotList.erase(std::remove_if(slotList.begin(), slotList.end(), gone), slotList.end());
  boneList.erase(std::remove_if(boneList.begin(), boneList.end(), gone), boneList.end());
}

bool Armature::sortBone(const std::pair<int, Bone*>& a, const std::pair<int, Bone*>& b) { return a.first > b.first; }

bool Armature::sortSlot(const Slot* a, const Slot* b) { return a->getZOrder() < b->getZOrder(); }

void Armature::sortBoneList() {
  // Depths are remembered per bone, so a long chain is walked once.
  std::unordered_map<const Bone*, int> depths;
  depths.reserve(boneList.size());
  std::vector<const Bone*> chain;
  // A root has depth 1. With root A, child B and grandchild C, depthOf(C) collects C, B, A and
  // numbers them from the back: 1, 2, 3. Another bone under B then stops at B's known 2 and gets
  // 3. Sorting puts A at the end of the list.
  auto depthOf = [&](const Bone* bone) {
    chain.clear();
    int depth = 0;
    for (const Bone* b = bone; b != nullptr; b = b->getParent()) {
      auto known = depths.find(b);
      if (known != depths.end()) {
        depth = known->second;
        break;
      }
      chain.push_back(b);
    }
    for (size_t k = chain.size(); k-- > 0;) depths[chain[k]] = ++depth;
    return depths[bone];
  };
  std::vector<std::pair<int, Bone*>> pairs;
  pairs.reserve(boneList.size());
  for (size_t i = boneList.size(); i-- > 0;) pairs.emplace_back(depthOf(boneList[i]), boneList[i]);
  std::stable_sort(pairs.begin(), pairs.end(), sortBone);
  for (size_t i = 0; i < pairs.size(); ++i) boneList[i] = pairs[i].second;
}

void Armature::updateSlotsZOrder() {
  // Stable, so slots of equal z order keep their places relative to each other.
  std::stable_sort(slotList.begin(), slotList.end(), sortSlot);
  for (size_t i = slotList.size(); i-- > 0;) {
    Slot* slot = slotList[i];
    if (slot->isOnStage()) slot->getBridge()->addDisplay(display, -1);
  }
  slotsZOrderDirty = false;
}

// The event waits in the queue until the end of a tick, the sound is dispatched at once, and the
// action comes last because it may switch the clip. Without a listener no event object is built.
void Armature::arriveAtFrame(Frame* frame, TimelineState* timelineState, AnimationState* animationState, bool crossed) {
  (void)timelineState;
  (void)crossed;
  if (frame == nullptr) return;
  if (!frame->event.empty() && hasListener(FrameEvent::ANIMATION_FRAME_EVENT)) {
    auto* event = new FrameEvent(FrameEvent::ANIMATION_FRAME_EVENT);
    event->animationState = animationState;
    event->frameLabel = frame->event;
    queueEvent(event);
  }
  if (!frame->sound.empty() && SoundEventHub::getInstance()->hasListener(SoundEvent::SOUND)) {
    auto* event = new SoundEvent(SoundEvent::SOUND);
    event->armature = this;
    event->animationState = animationState;
    event->sound = frame->sound;
    SoundEventHub::getInstance()->dispatch(event);
  }
  if (!frame->action.empty() && animationState != nullptr && animationState->getIsPlaying()) {
    // A clip whose first frame starts a clip with such a frame (itself, say)
    // would restart clips without end: the chain is cut.
    if (frameActionDepth >= kMaxFrameActionDepth) {
      cocos2d::ccSayOnceOfSource(
          "", cocos2d::ccFormat("dragonBones: armature \"%s\": frame actions starting \"%s\" form a loop; not started",
                                name.c_str(), frame->action.c_str()));
      return;
    }
    ++frameActionDepth;
    // Lowers the depth on the way out, also when gotoAndPlay throws; otherwise each failure would
    // use up part of the limit for good.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{frameActionDepth};
    animation->gotoAndPlay(frame->action);
  }
}

// Looks through the whole display list of each slot, not just the display shown now. Asked about
// itself, an armature answers true. seen ends the search when armatures contain each other.
bool Armature::showsBelow(const Armature* other) const {
  std::vector<const Armature*> pending{this};
  std::unordered_set<const Armature*> seen{this};
  while (!pending.empty()) {
    const Armature* current = pending.back();
    pending.pop_back();
    if (current == other) return true;
    for (const Slot* slot : current->slotList) {
      for (Object* display : slot->getDisplayList()) {
        auto* child = dynamic_cast<const Armature*>(display);
        if (child != nullptr && seen.insert(child).second) pending.push_back(child);
      }
    }
  }
  return false;
}

// passedTime is already scaled by the caller. A child in a slot that is off stage gets no time.
void Armature::advanceChildArmatures(float passedTime) {
  for (size_t i = slotList.size(); i-- > 0;) {
    Slot* slot = slotList[i];
    if (!slot->isOnStage()) continue;
    if (Armature* child = slot->getChildArmature()) child->advanceTime(passedTime);
  }
}

void Armature::advanceTime(float passedTime) {
  if (animation == nullptr || !mayNest("advanceTime", name)) return;
  NestedPass pass;
  // While the animation stands, the bones are left alone but the armatures in the slots play on.
  // forceUpdate asks for one full pass all the same.
  if (!animation->getIsPlaying() && !forceUpdate) {
    advanceChildArmatures(passedTime * animation->getTimeScale());
    return;
  }
  // Cleared before the pass, so that a request made during it holds for the next tick.
  forceUpdate = false;
  animation->advanceTime(passedTime);
  // Children run at this armature's scale: 0.1 passed at a scale of 2 gives them 0.2.
  const float childTime = passedTime * animation->getTimeScale();

  for (size_t i = boneList.size(); i-- > 0;) boneList[i]->update();
  for (size_t i = slotList.size(); i-- > 0;) {
    Slot* slot = slotList[i];
    slot->update();
    if (slot->isOnStage()) {
      if (Armature* child = slot->getChildArmature()) child->advanceTime(childTime);
    }
  }

  if (slotsZOrderDirty) {
    updateSlotsZOrder();
    if (hasListener(ArmatureEvent::Z_ORDER_UPDATED)) dispatch(new ArmatureEvent(ArmatureEvent::Z_ORDER_UPDATED));
  }

  // Listeners may raise further events; those wait for the next tick.
  std::vector<Event*> events;
  events.swap(eventQueue);
  for (size_t i = 0; i < events.size(); ++i) {
    try {
      dispatch(events[i]);
    } catch (...) {
      // The swap took these from the queue, so nothing else would release them; the one that threw
      // was already handed to dispatch.
      for (size_t k = i + 1; k < events.size(); ++k) events[k]->release();
      throw;
    }
  }
}

}  // namespace dragonBones
