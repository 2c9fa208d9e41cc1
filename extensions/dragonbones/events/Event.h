#pragma once

// Events an armature raises. Each is made with new, handed to a dispatcher
// and released by it after the listeners ran; a script that kept a handle
// finds it invalid afterwards. The bone, armature and state an event names
// may go before it does (a listener of an earlier event, a script): those
// fields read null then.

#include <string>

#include "cocos2dx/base/CCObject.h"
#include "extensions/dragonbones/core/DBLink.h"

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

  Link<AnimationState> animationState;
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
  Link<Bone> bone;
  // Never filled by the runtime.
  Link<Armature> armature;
  Link<AnimationState> animationState;
};

class SoundEvent : public Event {
 public:
  static const std::string SOUND;

  explicit SoundEvent(const std::string& type) : Event(type) {}

  Link<Armature> armature;
  Link<AnimationState> animationState;
  std::string sound;
};

// Display types of the skeleton data.
struct DisplayType {
  static const std::string ARMATURE;
  static const std::string IMAGE;
};

}  // namespace dragonBones
