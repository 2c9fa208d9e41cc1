/*
 * Defines the strings that name event and display types, and reads the state name of an animation
 * event. EventDispatcher finds listeners by this text, so changing a string changes which
 * listeners are called. The strings are built during static initialisation, so static initialisers
 * in other source files must not rely on them.
 */
#include "extensions/dragonbones/events/Event.h"

#include "extensions/dragonbones/animation/AnimationState.h"

namespace dragonBones {

// MOVEMENT_CHANGE and FADE_IN are one type, as are the two frame-event names:
// a listener for one receives the other.
const std::string AnimationEvent::MOVEMENT_CHANGE = "fadeIn";
const std::string AnimationEvent::FADE_IN = "fadeIn";
const std::string AnimationEvent::FADE_OUT = "fadeOut";
const std::string AnimationEvent::START = "start";
const std::string AnimationEvent::COMPLETE = "complete";
const std::string AnimationEvent::LOOP_COMPLETE = "loopComplete";
const std::string AnimationEvent::FADE_IN_COMPLETE = "fadeInComplete";
const std::string AnimationEvent::FADE_OUT_COMPLETE = "fadeOutComplete";
const std::string ArmatureEvent::Z_ORDER_UPDATED = "zOrderUpdated";
const std::string FrameEvent::MOVEMENT_FRAME_EVENT = "animationFrameEvent";
const std::string FrameEvent::ANIMATION_FRAME_EVENT = "animationFrameEvent";
const std::string FrameEvent::BONE_FRAME_EVENT = "boneFrameEvent";
const std::string SoundEvent::SOUND = "sound";
// BaseFactory builds a nested armature for a display of this type and treats every other type as
// an image.
const std::string DisplayType::ARMATURE = "armature";
const std::string DisplayType::IMAGE = "image";

std::string AnimationEvent::getMovementID() const {
  return animationState != nullptr ? animationState->getName() : std::string();
}

}  // namespace dragonBones
