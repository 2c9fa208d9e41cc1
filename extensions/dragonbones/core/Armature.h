#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extensions/dragonbones/core/DBGeometry.h"
#include "extensions/dragonbones/events/EventDispatcher.h"

namespace dragonBones {

class Animation;
class AnimationState;
class Bone;
class DBObject;
class Event;
class Frame;
class Slot;
class TimelineState;

// One live skeleton: owns its bones, slots, animation and display container.
class Armature : public IAnimatable, public EventDispatcher {
 public:
  // Takes the display container (owned; may be null without an engine).
  explicit Armature(Object* display);
  ~Armature() override;

  // Runs the animation, updates bones then slots, advances child armatures,
  // re-sorts slots when needed, then dispatches the events of the tick.
  void advanceTime(float passedTime) override;
  void dispose();

  Object* getDisplay() const { return display; }
  Animation* getAnimation() const { return animation; }

  Slot* getSlot(const std::string& slotName) const;
  Slot* getSlotByDisplay(const Object* display) const;
  // Throws std::invalid_argument "slot is null" / "slot not found".
  void removeSlot(Slot* slot);
  void removeSlotByName(const std::string& slotName);
  Bone* getBone(const std::string& boneName) const;
  Bone* getBoneByDisplay(const Object* display) const;
  // Throws "bone is null" / "bone not found".
  void removeBone(Bone* bone);
  void removeBoneByName(const std::string& boneName);
  // Throws "object is null" / "parentName bone not found".
  void addChild(DBObject* object, const std::string& parentName);
  void addBone(Bone* bone, const std::string& parentName);

  // Registration, called by DBObject::setArmature.
  void addDBObject(DBObject* object);
  void removeDBObject(DBObject* object);
  // The same for many objects, with one pass over the lists (and one sort).
  void addDBObjects(const std::vector<DBObject*>& objects);
  void removeDBObjects(const std::vector<DBObject*>& objects);

  void sortBoneList();
  // While set, added bones are not sorted in; the builder sorts once at the end.
  void setDeferBoneSort(bool value) {
    deferBoneSort = value;
    if (!value) sortBoneList();
  }
  void updateSlotsZOrder();
  void invalidUpdate() { forceUpdate = true; }
  void arriveAtFrame(Frame* frame, TimelineState* timelineState, AnimationState* animationState, bool crossed);
  // Appended events are dispatched at the end of the tick, in order.
  void queueEvent(Event* event) { eventQueue.push_back(event); }

  // Passes that go down into child armatures (ticks, clips started for them)
  // nest at most this deep: a loop of armatures shown inside one another,
  // which a script can close, is cut there with a log line.
  static constexpr int kMaxNesting = 32;
  // Whether a pass may go one level deeper; the pass holds a NestedPass.
  static bool mayNest(const char* operation, const std::string& armatureName);
  struct NestedPass {
    NestedPass();
    ~NestedPass();
    NestedPass(const NestedPass&) = delete;
    NestedPass& operator=(const NestedPass&) = delete;
  };

  static bool sortBone(const std::pair<int, Bone*>& a, const std::pair<int, Bone*>& b);
  static bool sortSlot(const Slot* a, const Slot* b);

  // Whether other is this armature or one its slots show, at any depth.
  bool showsBelow(const Armature* other) const;

  const std::vector<Bone*>& getBoneList() const { return boneList; }
  const std::vector<Slot*>& getSlotList() const { return slotList; }

  // The skeleton data the armature was built from, kept alive while it plays.
  void holdData(std::shared_ptr<const void> data) { heldData = std::move(data); }

  std::string name;
  bool slotsZOrderDirty = false;

 private:
  void advanceChildArmatures(float passedTime);
  // Appends the object to its list unless it is listed; whether a bone was added.
  bool list(DBObject* object);

  static constexpr int kMaxFrameActionDepth = 4;

  std::vector<Slot*> slotList;
  int frameActionDepth = 0;
  bool deferBoneSort = false;
  // Deepest first, so that walking it backwards updates parents first.
  std::vector<Bone*> boneList;
  std::vector<Event*> eventQueue;
  bool forceUpdate = false;
  Object* display;
  Animation* animation;
  std::shared_ptr<const void> heldData;
};

}  // namespace dragonBones
