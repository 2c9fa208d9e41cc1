/*
 * Turns the owner's progress into a pose for one bone: the frame under the playhead gives the
 * start, the difference to the next frame gives the tween, and colours go straight to the bone. A
 * state is borrowed, set up by fadeIn, driven by update and given back, which makes it forget its
 * bone and timeline. updateMode steers update: -1 has a single frame still to apply, 1 walks
 * several frames, 0 has nothing left to do. Differences are worked out once, on entering a frame;
 * later updates only scale them.
 */
#include "extensions/dragonbones/animation/TimelineState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/animation/FrameWalk.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/data/DataUtils.h"

namespace dragonBones {

// The pool object is not deleted, so states can still be returned while static objects are
// destroyed. Nothing here locks.
struct TimelineStatePool {
  std::vector<TimelineState*> idle;
  static TimelineStatePool& shared() {
    static auto* pool = new TimelineStatePool();
    return *pool;
  }
};

namespace {

DBTransform zeroTransform() {
  DBTransform t;
  t.scaleX = t.scaleY = 0.0f;
  return t;
}

bool isZero(const DBTransform& t) {
  return t.x == 0.0f && t.y == 0.0f && t.skewX == 0.0f && t.skewY == 0.0f && t.scaleX == 0.0f && t.scaleY == 0.0f;
}

ColorTransform neutralColor() {
  ColorTransform c;
  c.alphaMultiplier = c.redMultiplier = c.greenMultiplier = c.blueMultiplier = 1.0f;
  return c;
}

}  // namespace

TimelineState::TimelineState() { deltaTransform = DBTransform(); }

TimelineState* TimelineState::borrowObject() {
  auto& idle = TimelineStatePool::shared().idle;
  if (idle.empty()) return new TimelineState();
  TimelineState* state = idle.back();
  idle.pop_back();
  state->inPool = false;
  return state;
}

// Drops what the state does not own; with bone null, update returns at once. The tween flags stay
// until fadeIn.
void TimelineState::reset() {
  updateMode = 0;
  animationState = nullptr;
  bone = nullptr;
  timeline = nullptr;
  currentFrame = nullptr;
  timelineOrigin = DBTransform();
  timelineOriginPivot = Point();
}

// A second return must not list the state again, or two later borrowers would share one object.
void TimelineState::returnObject(TimelineState* state) {
  if (state == nullptr) return;
  if (!state->inPool) TimelineStatePool::shared().idle.push_back(state);
  state->inPool = true;
  state->reset();
}

void TimelineState::clear() {
  auto& idle = TimelineStatePool::shared().idle;
  for (size_t i = idle.size(); i-- > 0;) delete idle[i];
  idle.clear();
}

float TimelineState::easeValue(float t, float easing) { return dragonBones::easeValue(t, easing); }

// The total time is copied, so the owner must have it set before this call; a later change is not
// seen. owner and data must not be null. A null currentFrame makes the first update enter a frame.
void TimelineState::fadeIn(Bone* targetBone, AnimationState* owner, TransformTimeline* data) {
  bone = targetBone;
  animationState = owner;
  timeline = data;
  timelineOrigin = data->restTransform;
  timelineOriginPivot = data->restPivot;
  transformTweening = false;
  colorTweening = false;
  totalTime = owner->getTotalTime();
  currentFrame = nullptr;
  currentFrameIndex = 0;
  currentPass = 0;
  transform = zeroTransform();
  pivot = Point();
  deltaTransform = zeroTransform();
  deltaPivot = Point();

  switch (data->frameList.size()) {
    case 0:
      bone->arriveAtFrame(nullptr, this, owner, false);
      updateMode = 0;
      break;
    case 1:
      // Held back until the first update, which applies the frame once and sets the mode to 0.
      updateMode = -1;
      break;
    default:
      updateMode = 1;
      break;
  }
}

void TimelineState::fadeOut() {
  transform.skewX = normalizeAngle(transform.skewX);
  transform.skewY = normalizeAngle(transform.skewY);
}

void TimelineState::update(float progress, bool ending) {
  if (bone == nullptr) return;
  // With nothing to tween to, the pose is the timeline's rest pose or zero; the frame gives only
  // its visibility, its colour and what it reports.
  if (updateMode == -1) {
    updateMode = 0;
    if (animationState->getUseTimelineOrigin()) {
      transform = timelineOrigin;
      pivot = timelineOriginPivot;
    } else {
      transform = zeroTransform();
      pivot = Point();
    }
    currentFrame = static_cast<TransformFrame*>(timeline->frameList[0]);
    currentFrameIndex = 0;
    active = currentFrame->displayIndex >= 0;
    if (const ColorTransform* color = currentFrame->color) {
      bone->updateColor(color->alphaOffset, color->redOffset, color->greenOffset, color->blueOffset,
                        color->alphaMultiplier, color->redMultiplier, color->greenMultiplier, color->blueMultiplier,
                        true);
    } else {
      bone->updateColor(0, 0, 0, 0, 1, 1, 1, 1, false);
    }
    bone->arriveAtFrame(currentFrame, this, animationState, false);
  } else if (updateMode == 1) {
    updateMultipleFrames(progress, ending);
  }
}

void TimelineState::updateMultipleFrames(float progress, bool ending) {
  // Progress 1.25 with scale 0.5 and offset 0.1 gives 2.6: pass 2, fraction 0.6, and 1.2 played
  // when totalTime is 2. A scale of 0 fixes the place whatever the progress.
  float p = (timeline->scale == 0.0f ? 1.0f : progress / timeline->scale) + timeline->offset;
  // Bad offsets or scales must not leave the playhead outside [0, 1): no frame
  // would hold it and the walk below would never end.
  if (!std::isfinite(p)) p = 0.0f;
  // Rounded down, so that leaving a negative offset counts as a new pass: from -0.25 to 0.1 is
  // from pass -1 to 0.
  const int pass = clampToInt(std::floor(p));
  const int loopIndex = clampToInt(p);
  p -= static_cast<float>(loopIndex);
  // -0.25 becomes 0.75. A tiny negative value can round up to exactly 1, which the next line turns
  // into 0.
  if (p < 0.0f) p += 1.0f;
  if (!(p >= 0.0f && p < 1.0f)) p = 0.0f;
  float played = totalTime * p;

  // The owner's last update, at a whole number of passes, stands at the end
  // of the last pass rather than at the start of a next one.
  FrameWalkTarget target = FrameWalkTarget::kPlayedTime;
  // Progress 3 with scale 1 and offset 0 gives loopIndex 3 and fraction 0: the time played is then
  // totalTime, not 0.
  if (ending && p == 0.0f && loopIndex > 0) {
    target = FrameWalkTarget::kLastFrame;
    played = totalTime;
  } else if (!ending && currentFrame != nullptr && pass > currentPass) {
    target = FrameWalkTarget::kRoundThenPlayedTime;
  }
  if (!ending) currentPass = pass;
  // Frames passed over are reported as crossed here; the one the walk stops in is reported by
  // enterFrame.
  const bool entered = walkFrames(
      timeline->frameList, played, target, currentFrame, currentFrameIndex, currentFramePosition, currentFrameDuration,
      [this](TransformFrame* left) { bone->arriveAtFrame(left, this, animationState, true); });

  if (entered) {
    enterFrame(loopIndex);
    // Reporting a frame can start another clip and return this state to the pool, which clears
    // currentFrame, the owner and the timeline.
    if (currentFrame == nullptr) return;
  }

  if (transformTweening || colorTweening) {
    // Played 0.6 in a frame at 0.5 lasting 0.25 gives 0.4, so x going from 10 to 20 stands at 14
    // when the easing is 0.
    float t = currentFrameDuration != 0.0f ? (played - currentFramePosition) / currentFrameDuration : 0.0f;
    // An easing of 0 is linear. NaN means no tween and cannot arrive here, as enterFrame then
    // clears both flags.
    if (easing != 0.0f) t = easeValue(t, easing);
    const bool origin = animationState->getUseTimelineOrigin();
    if (transformTweening) {
      const DBTransform& from = currentFrame->transform;
      transform.x = from.x + (origin ? timelineOrigin.x : 0.0f) + t * deltaTransform.x;
      transform.y = from.y + (origin ? timelineOrigin.y : 0.0f) + t * deltaTransform.y;
      transform.skewX = from.skewX + (origin ? timelineOrigin.skewX : 0.0f) + t * deltaTransform.skewX;
      transform.skewY = from.skewY + (origin ? timelineOrigin.skewY : 0.0f) + t * deltaTransform.skewY;
      transform.scaleX = from.scaleX + (origin ? timelineOrigin.scaleX : 0.0f) + t * deltaTransform.scaleX;
      transform.scaleY = from.scaleY + (origin ? timelineOrigin.scaleY : 0.0f) + t * deltaTransform.scaleY;
      pivot.x = currentFrame->pivot.x + (origin ? timelineOriginPivot.x : 0.0f) + t * deltaPivot.x;
      pivot.y = currentFrame->pivot.y + (origin ? timelineOriginPivot.y : 0.0f) + t * deltaPivot.y;
    }
    if (colorTweening) {
      const ColorTransform from = currentFrame->color != nullptr ? *currentFrame->color : neutralColor();
      bone->updateColor(from.alphaOffset + t * deltaColor.alphaOffset, from.redOffset + t * deltaColor.redOffset,
                        from.greenOffset + t * deltaColor.greenOffset, from.blueOffset + t * deltaColor.blueOffset,
                        from.alphaMultiplier + t * deltaColor.alphaMultiplier,
                        from.redMultiplier + t * deltaColor.redMultiplier,
                        from.greenMultiplier + t * deltaColor.greenMultiplier,
                        from.blueMultiplier + t * deltaColor.blueMultiplier, true);
    }
  }
}

// Runs when the walk has stopped in a new frame. Whatever is not tweened is written here at once,
// since later updates leave it alone.
void TimelineState::enterFrame(int loopIndex) {
  const std::vector<Frame*>& frames = timeline->frameList;
  active = currentFrame->displayIndex >= 0;
  size_t nextIndex = currentFrameIndex + 1;
  if (nextIndex >= frames.size()) nextIndex = 0;
  const auto* next = static_cast<const TransformFrame*>(frames[nextIndex]);

  const int loop = animationState->getLoop();
  // The owner's progress at which this frame ends, the inverse of the mapping in
  // updateMultipleFrames. With offset 0.25 and scale 1, a last frame ending at totalTime gives
  // 0.75 in loopIndex 0: the clip is not over, so the tween across the seam goes on.
  const double reach = (static_cast<double>(currentFramePosition + currentFrameDuration) / totalTime + loopIndex -
                        static_cast<double>(timeline->offset)) *
                       static_cast<double>(timeline->scale);
  const AnimationData* clip = animationState->getClip();
  if (nextIndex == 0 && loop != 0 && static_cast<long long>(animationState->getLoopCount()) >= std::llabs(loop) - 1 &&
      reach > 0.99999999) {
    // The last frame of the last loop holds instead of tweening back to the first.
    updateMode = 0;
    easing = NAN;
  } else if (currentFrame->displayIndex < 0 || next->displayIndex < 0 || !animationState->tweening) {
    easing = NAN;
  } else if (clip != nullptr && !isNaN(clip->tweenEasing)) {
    // An easing set on the whole clip overrides those of its frames.
    easing = clip->tweenEasing;
  } else {
    easing = currentFrame->tweenEasing;
  }

  if (isNaN(easing)) {
    transformTweening = colorTweening = false;
  } else {
    const DBTransform& a = currentFrame->transform;
    const DBTransform& b = next->transform;
    deltaTransform.x = b.x - a.x;
    deltaTransform.y = b.y - a.y;
    // Within a pass the skew difference is kept as it is, so a turn of more than half a circle is
    // played in full.
    deltaTransform.skewX = b.skewX - a.skewX;
    deltaTransform.skewY = b.skewY - a.skewY;
    deltaTransform.scaleX = b.scaleX - a.scaleX;
    deltaTransform.scaleY = b.scaleY - a.scaleY;
    if (nextIndex == 0) {
      // Across the loop seam the shortest turn wins.
      deltaTransform.skewX = normalizeAngle(deltaTransform.skewX);
      deltaTransform.skewY = normalizeAngle(deltaTransform.skewY);
    }
    deltaPivot.x = next->pivot.x - currentFrame->pivot.x;
    deltaPivot.y = next->pivot.y - currentFrame->pivot.y;
    transformTweening = !isZero(deltaTransform) || deltaPivot.x != 0.0f || deltaPivot.y != 0.0f;

    const ColorTransform* from = currentFrame->color;
    const ColorTransform* to = next->color;
    // A missing colour counts as neutral: an alpha multiplier of 0.4 followed by a frame without
    // colour gives a difference of 0.6, the reverse gives -0.6.
    if (from != nullptr && to != nullptr) {
      deltaColor.alphaOffset = to->alphaOffset - from->alphaOffset;
      deltaColor.redOffset = to->redOffset - from->redOffset;
      deltaColor.greenOffset = to->greenOffset - from->greenOffset;
      deltaColor.blueOffset = to->blueOffset - from->blueOffset;
      deltaColor.alphaMultiplier = to->alphaMultiplier - from->alphaMultiplier;
      deltaColor.redMultiplier = to->redMultiplier - from->redMultiplier;
      deltaColor.greenMultiplier = to->greenMultiplier - from->greenMultiplier;
      deltaColor.blueMultiplier = to->blueMultiplier - from->blueMultiplier;
      colorTweening = deltaColor.alphaOffset != 0.0f || deltaColor.redOffset != 0.0f ||
                      deltaColor.greenOffset != 0.0f || deltaColor.blueOffset != 0.0f ||
                      deltaColor.alphaMultiplier != 0.0f || deltaColor.redMultiplier != 0.0f ||
                      deltaColor.greenMultiplier != 0.0f || deltaColor.blueMultiplier != 0.0f;
    } else if (from != nullptr) {
      colorTweening = true;
      deltaColor.alphaOffset = -from->alphaOffset;
      deltaColor.redOffset = -from->redOffset;
      deltaColor.greenOffset = -from->greenOffset;
      deltaColor.blueOffset = -from->blueOffset;
      deltaColor.alphaMultiplier = 1.0f - from->alphaMultiplier;
      deltaColor.redMultiplier = 1.0f - from->redMultiplier;
      deltaColor.greenMultiplier = 1.0f - from->greenMultiplier;
      deltaColor.blueMultiplier = 1.0f - from->blueMultiplier;
    } else if (to != nullptr) {
      colorTweening = true;
      deltaColor.alphaOffset = to->alphaOffset;
      deltaColor.redOffset = to->redOffset;
      deltaColor.greenOffset = to->greenOffset;
      deltaColor.blueOffset = to->blueOffset;
      deltaColor.alphaMultiplier = to->alphaMultiplier - 1.0f;
      deltaColor.redMultiplier = to->redMultiplier - 1.0f;
      deltaColor.greenMultiplier = to->greenMultiplier - 1.0f;
      deltaColor.blueMultiplier = to->blueMultiplier - 1.0f;
    } else {
      colorTweening = false;
    }
  }

  if (!transformTweening) {
    const bool origin = animationState->getUseTimelineOrigin();
    transform = currentFrame->transform;
    pivot = currentFrame->pivot;
    if (origin) {
      transform.x += timelineOrigin.x;
      transform.y += timelineOrigin.y;
      transform.skewX += timelineOrigin.skewX;
      transform.skewY += timelineOrigin.skewY;
      transform.scaleX += timelineOrigin.scaleX;
      transform.scaleY += timelineOrigin.scaleY;
      pivot.x += timelineOriginPivot.x;
      pivot.y += timelineOriginPivot.y;
    }
  }
  if (!colorTweening) {
    if (const ColorTransform* color = currentFrame->color) {
      bone->updateColor(color->alphaOffset, color->redOffset, color->greenOffset, color->blueOffset,
                        color->alphaMultiplier, color->redMultiplier, color->greenMultiplier, color->blueMultiplier,
                        true);
    } else if (bone->colorTinted) {
      // Unlike the single-frame case, the neutral colour is sent only when the bone is marked as
      // tinted.
      bone->updateColor(0, 0, 0, 0, 1, 1, 1, 1, false);
    }
  }
  // Comes last, when the pose and flags are complete: the call may reset this state, so nothing
  // after it may read the members.
  bone->arriveAtFrame(currentFrame, this, animationState, false);
}

}  // namespace dragonBones
