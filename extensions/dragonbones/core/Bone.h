#pragma once

#include <string>
#include <vector>

#include "extensions/dragonbones/core/DBObject.h"

namespace dragonBones {

class AnimationState;
class Slot;
class TimelineState;
class TransformFrame;

// A node of the skeleton tree. Its children are owned by the armature.
class Bone : public DBObject {
 public:
  Bone();
  ~Bone() override;

  // Throws std::invalid_argument "child is null".
  bool contains(const DBObject* child) const;
  // Throws "child is null", or when child is this bone or one of its ancestors.
  void addChild(DBObject* child);
  // Throws "child is null" and "child not found".
  void removeChild(DBObject* child);

  void setVisible(bool value) override;
  void setArmature(Armature* value) override;
  void dispose() override;

  Armature* getChildArmature() const;
  Object* getDisplay() const;
  void setDisplay(Object* display);

  void updateColor(float aOffset, float rOffset, float gOffset, float bOffset, float aMultiplier, float rMultiplier,
                   float gMultiplier, float bMultiplier, bool changed);
  // Called whenever a timeline's playhead reaches a frame (null for a
  // timeline without frames).
  void arriveAtFrame(TransformFrame* frame, TimelineState* timelineState, AnimationState* animationState, bool crossed);

  const std::vector<DBObject*>& getChildren() const { return children; }
  Slot* getSlot() const { return firstSlot; }

  int scaleMode = 1;
  Point pivotOffset;
  std::string displayController;

 private:
  friend class Animation;
  friend class Armature;
  friend class DBObject;
  // The child leaves the children and, when it was the first slot, that place.
  void forgetChild(const DBObject* child);
  // What the animation sums for this bone while it blends its states.
  struct Blend {
    DBTransform sum;
    Point pivot;
    float remaining = 1.0f;
    float layerWeight = 0.0f;
    bool done = false;
  };
  Blend blend;

  std::vector<DBObject*> children;
  Slot* firstSlot = nullptr;
};

}  // namespace dragonBones
