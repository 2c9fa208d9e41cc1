/*
 * Rewrites global poses as differences from parent, bone and first frame. localizeArmatureData()
 * has to run before localizeAnimationData(), which subtracts the bone's parent-relative transform
 * from its frames. The global fields are read but not changed, so a parent's pose is still global
 * when its children are worked out. Bones a clip does not animate get the shared frameless
 * timeline from attachHideTimeline().
 */
#include "extensions/dragonbones/data/DataUtils.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace dragonBones {

float easeValue(float t, float easing) {
  // Above 1 the curve blends linear with a cosine S-curve: at t 0.25, easing 2 gives about 0.146
  // and easing 1.5 about 0.198.
  if (easing > 1.0f) {
    const float angle = kPi * t;
    return t + (easing - 1.0f) * static_cast<float>(0.5 * (1.0 - std::cos(static_cast<double>(angle))) - t);
  }
  // At t 0.5, easing 1 gives about 0.707 and -1 about 0.293.
  if (easing > 0.0f) return t + easing * (std::sin(1.5707964f * t) - t);
  if (easing < 0.0f) return t + (-easing) * (1.0f - std::cos(1.5707964f * t) - t);
  return t;
}

void localizeArmatureData(ArmatureData* armatureData) {
  auto& bones = armatureData->boneDataList;
  std::unordered_map<std::string, const BoneData*> byName;
  // emplace keeps the first bone of a name; later duplicates are not used as parents.
  for (const BoneData* bone : bones) byName.emplace(bone->name, bone);
  for (size_t i = bones.size(); i-- > 0;) {
    BoneData* bone = bones[i];
    if (bone->parent.empty()) continue;
    auto found = byName.find(bone->parent);
    if (found == byName.end()) continue;
    const BoneData* parent = found->second;
    bone->transform = bone->global;
    toParentSpace(bone->transform, parent->global);
  }
}

void sampleTimelineTransform(const TransformTimeline* timeline, float position, DBTransform& out) {
  const auto& frames = timeline->frameList;
  for (size_t i = frames.size(); i-- > 0;) {
    const auto* frame = static_cast<const TransformFrame*>(frames[i]);
    // A frame covers its start but not its end: one at 0 lasting 0.5 leaves 0.5 to the next. A
    // zero duration covers nothing, so the division below cannot be by zero.
    if (!(frame->position <= position && position < frame->position + frame->duration)) continue;
    // The last frame has no successor to read, so it holds its pose, as does a frame without
    // tweening.
    if (i + 1 == frames.size() || isNaN(frame->tweenEasing) || position == frame->position) {
      out = frame->global;
      return;
    }
    float progress = (position - frame->position) / frame->duration;
    if (frame->tweenEasing != 0.0f) progress = easeValue(progress, frame->tweenEasing);
    const DBTransform& from = frame->global;
    const DBTransform& to = static_cast<const TransformFrame*>(frames[i + 1])->global;
    out.x = from.x + progress * (to.x - from.x);
    out.y = from.y + progress * (to.y - from.y);
    out.scaleX = from.scaleX + progress * (to.scaleX - from.scaleX);
    out.scaleY = from.scaleY + progress * (to.scaleY - from.scaleY);
    out.skewX = normalizeAngle(from.skewX + progress * (to.skewX - from.skewX));
    out.skewY = normalizeAngle(from.skewY + progress * (to.skewY - from.skewY));
    return;
  }
}

void attachHideTimeline(AnimationData* animationData, ArmatureData* armatureData) {
  auto& bones = armatureData->boneDataList;
  for (size_t i = bones.size(); i-- > 0;) {
    if (animationData->getTimeline(bones[i]->name) == nullptr) {
      // Stored directly, leaving holder unset, so the clip does not delete the shared timeline.
      animationData->timelines[bones[i]->name] = TransformTimeline::getHideTimeline();
    }
  }
}

namespace {

// Makes angles run on from the previous frame, whose transform is already unwrapped, so skews can
// build up past a full turn. tweenRotate gives direction and count: from 10 to 30 degrees, -1
// yields -330 and -2 yields -690; from 30 to 10, 1 yields 370 and 2 yields 730. For a nonzero
// count skewX alone picks the correction, and both skews get the same turns.
void unwrapRotation(DBTransform& transform, const TransformFrame& previous) {
  const int turns = previous.tweenRotate;
  const DBTransform& before = previous.transform;
  if (turns == 0) {
    transform.skewX = before.skewX + normalizeAngle(transform.skewX - before.skewX);
    transform.skewY = before.skewY + normalizeAngle(transform.skewY - before.skewY);
  } else if (turns < 0) {
    if (transform.skewX - before.skewX > 0) {
      transform.skewX -= kDoublePi;
      transform.skewY -= kDoublePi;
    }
    const float extra = static_cast<float>(static_cast<double>(turns) + 1.0) * kDoublePi;
    transform.skewX += extra;
    transform.skewY += extra;
  } else {
    if (transform.skewX - before.skewX < 0) {
      transform.skewX += kDoublePi;
      transform.skewY += kDoublePi;
    }
    if (turns > 1) {
      const float extra = static_cast<float>(static_cast<double>(turns) - 1.0) * kDoublePi;
      transform.skewX += extra;
      transform.skewY += extra;
    }
  }
}

}  // namespace

void localizeAnimationData(AnimationData* animationData, ArmatureData* armatureData) {
  const SkinData* skin = armatureData->getSkinData("");
  // Keeps the last sampled parent pose for frames no parent frame covers.
  DBTransform parentPose;
  parentPose.scaleX = parentPose.scaleY = 0.0f;

  // Slots by name, as getSlotData answers (the first of a name), found once.
  std::unordered_map<std::string, const SlotData*> slots;
  if (skin != nullptr) {
    for (const SlotData* slot : skin->slotDataList) slots.emplace(slot->name, slot);
  }

  auto& bones = armatureData->boneDataList;
  for (size_t i = bones.size(); i-- > 0;) {
    const BoneData* bone = bones[i];
    TransformTimeline* timeline = animationData->getTimeline(bone->name);
    if (timeline == nullptr) continue;

    // A bone takes its base z order from the slot that shares its name.
    auto found = slots.find(bone->name);
    const SlotData* slot = found != slots.end() ? found->second : nullptr;
    const TransformTimeline* parentTimeline = bone->parent.empty() ? nullptr : animationData->getTimeline(bone->parent);

    const TransformFrame* previous = nullptr;
    for (size_t k = 0; k < timeline->frameList.size(); ++k) {
      auto* frame = static_cast<TransformFrame*>(timeline->frameList[k]);
      frame->transform = frame->global;
      if (parentTimeline != nullptr) {
        // The parent is sampled at this frame's time, since its own keys may lie elsewhere.
        sampleTimelineTransform(parentTimeline, frame->position, parentPose);
        toParentSpace(frame->transform, parentPose);
      }
      DBTransform& t = frame->transform;
      t.x -= bone->transform.x;
      t.y -= bone->transform.y;
      t.skewX -= bone->transform.skewX;
      t.skewY -= bone->transform.skewY;
      t.scaleX -= bone->transform.scaleX;
      t.scaleY -= bone->transform.scaleY;

      // zOrder is reduced in place, unlike the transform, which restarts from global. The flag
      // keeps the slot's value from being taken off twice: 5 with slot 3 becomes 2, and would then
      // drop to -1.
      if (slot != nullptr && !timeline->transformed) frame->zOrder -= slot->zOrder;

      if (k == 0) {
        // The first frame's difference becomes the rest pose and is then taken off the whole
        // timeline: x differences of 4 and 10 give a rest of 4 and frames of 0 and 6.
        timeline->restTransform = t;
        timeline->restTransform.skewX = normalizeAngle(t.skewX);
        timeline->restTransform.skewY = normalizeAngle(t.skewY);
        timeline->restPivot = frame->pivot;
      }
      const DBTransform& rest = timeline->restTransform;
      t.x -= rest.x;
      t.y -= rest.y;
      t.scaleX -= rest.scaleX;
      t.scaleY -= rest.scaleY;
      t.skewX = normalizeAngle(t.skewX - rest.skewX);
      t.skewY = normalizeAngle(t.skewY - rest.skewY);

      if (!timeline->transformed) {
        frame->pivot.x -= timeline->restPivot.x;
        frame->pivot.y -= timeline->restPivot.y;
      }
      // Comes last because the previous transform has already lost its rest pose and been
      // unwrapped; before that step the two angles would not compare.
      if (previous != nullptr) unwrapRotation(t, *previous);
      previous = frame;
    }
    timeline->transformed = true;
  }
}

}  // namespace dragonBones
