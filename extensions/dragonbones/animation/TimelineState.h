#pragma once

#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

class AnimationState;
class Bone;

// Plays one bone's transform timeline inside an animation state: finds the
// frame under the playhead, reports the frames it reaches to the bone, and
// leaves the eased tween in transform and pivot. Recycled through a pool.
class TimelineState {
 public:
  static TimelineState* borrowObject();
  static void returnObject(TimelineState* state);
  // Frees every pooled state.
  static void clear();
  static float easeValue(float t, float easing);

  void fadeIn(Bone* bone, AnimationState* animationState, TransformTimeline* timeline);
  // Replaces both skews with their normalised angles.
  void fadeOut();
  // progress: the owner's current time over its total time; above 1 on later
  // loops. ending: the owner's last update, whose progress of 1 begins no pass.
  void update(float progress, bool ending = false);

  Bone* getBone() const { return bone; }
  TransformFrame* getCurrentFrame() const { return currentFrame; }
  int getUpdateMode() const { return updateMode; }

  DBTransform transform;
  Point pivot;
  bool active = false;

 private:
  TimelineState();
  ~TimelineState() = default;

  void reset();
  void updateMultipleFrames(float progress, bool ending);
  void enterFrame(int loopIndex);

  int updateMode = 0;
  AnimationState* animationState = nullptr;
  // Null once the bone is gone: the state then plays nothing.
  Link<Bone> bone;
  TransformTimeline* timeline = nullptr;
  TransformFrame* currentFrame = nullptr;
  size_t currentFrameIndex = 0;
  float currentFramePosition = 0.0f;
  float currentFrameDuration = 0.0f;
  // The pass of the timeline (its progress rounded down) the current frame
  // was reached in.
  int currentPass = 0;
  DBTransform deltaTransform;
  Point deltaPivot;
  ColorTransform deltaColor;
  float easing = 0.0f;
  DBTransform timelineOrigin;
  Point timelineOriginPivot;
  bool transformTweening = false;
  bool colorTweening = false;
  float totalTime = 0.0f;

  // In the pool's idle list: a state is listed there once.
  bool inPool = false;

  friend struct TimelineStatePool;
};

}  // namespace dragonBones
