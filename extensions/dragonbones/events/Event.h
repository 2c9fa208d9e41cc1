#pragma once

// Events an armature raises. Each is made with new, handed to a dispatcher
// and released by it after the listeners ran; a script that kept a handle
// finds it invalid afterwards.

#include <string>

#include "cocos2dx/base/CCObject.h"

namespace dragonBones {

class AnimationState;
class Armature;
class Bone;

class Event : public cocos2d::CCObject {
 public:
  explicit Event(const std::string& type) : type(type) {}
  const std::string& getType() const { return type; }

 private:
  std::string type;
};

class AnimationEvent : public Event {
 public:
  static const std::string MOVEMENT_CHANGE;
  static const std::string FADE_IN;
  static const std::string FADE_OUT;
  static const std::string START;
  static const std::string COMPLETE;
  static const std::string LOOP_COMPLETE;
  static const std::string FADE_IN_COMPLETE;
  static const std::string FADE_OUT_COMPLETE;

  explicit AnimationEvent(const std::string& type) : Event(type) {}
  // The name of the state, or "" without one.
  std::string getMovementID() const;

  AnimationState* animationState = nullptr;
  // Never set by the runtime.
  void* reserved = nullptr;
};

class ArmatureEvent : public Event {
 public:
  static const std::string Z_ORDER_UPDATED;

  explicit ArmatureEvent(const std::string& type) : Event(type) {}
};

class FrameEvent : public Event {
 public:
  static const std::string MOVEMENT_FRAME_EVENT;
  static const std::string ANIMATION_FRAME_EVENT;
  static const std::string BONE_FRAME_EVENT;

  explicit FrameEvent(const std::string& type) : Event(type) {}

  std::string frameLabel;
  Bone* bone = nullptr;
  // Never filled by the runtime.
  Armature* armature = nullptr;
  AnimationState* animationState = nullptr;
};

class SoundEvent : public Event {
 public:
  static const std::string SOUND;

  explicit SoundEvent(const std::string& type) : Event(type) {}

  Armature* armature = nullptr;
  AnimationState* animationState = nullptr;
  std::string sound;
};

// Display types of the skeleton data.
struct DisplayType {
  static const std::string ARMATURE;
  static const std::string IMAGE;
};

}  // namespace dragonBones
