#pragma once

// Post-processing of parsed data: global bone and frame transforms become
// parent-relative, origin-relative deltas that the runtime tweens.

#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

// 1 full ease-out, -1 full ease-in, 2 full ease-in-out; between blends with linear.
float easeValue(float t, float easing);

void localizeArmatureData(ArmatureData* armatureData);
void localizeAnimationData(AnimationData* animationData, ArmatureData* armatureData);
// Leaves out unchanged when no frame covers the position.
void sampleTimelineTransform(const TransformTimeline* timeline, float position, DBTransform& out);
void attachHideTimeline(AnimationData* animationData, ArmatureData* armatureData);

}  // namespace dragonBones
