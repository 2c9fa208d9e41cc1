/*
 * Drives a bone's pose from a track of key frames. Starting a movement prepares a blend from the
 * current pose or from the first key frame; after that each clock step settles the loop state,
 * finds the key-frame pair around the time and writes start plus percent times difference into the
 * bone's working pose. The start lives in m_pFrom and the difference in m_pBetween, both refilled
 * whenever a new segment is prepared. Preparing a segment also applies the display, z-order and
 * blend function of its first key frame.
 */
#include "extensions/armature/animation/CCTween.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"

#include <cmath>

#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/utils/CCTransformHelp.h"
#include "extensions/armature/utils/CCTweenFunction.h"
#include "extensions/armature/utils/CCTweenType.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
constexpr float kVersionRelativePoses = 0.3f;
constexpr double kHalfPi = 1.5707963267948966;
using decoding::clampedInt;
}  // namespace

CCTween* CCTween::create(CCBone* bone) {
  auto* tween = new CCTween();
  if (tween->init(bone)) {
    tween->autorelease();
    return tween;
  }
  delete tween;
  return nullptr;
}

CCTween::~CCTween() {
  relink<CCBone>(this, m_pBone, nullptr);
  CC_SAFE_RELEASE_NULL(m_pMovementBoneData);
  CC_SAFE_RELEASE_NULL(m_pFrom);
  CC_SAFE_RELEASE_NULL(m_pBetween);
}

bool CCTween::init(CCBone* bone) {
  // The working pose belongs to the bone, so a bone without one cannot be tweened; create then
  // deletes the tween and returns null.
  if (bone == nullptr || bone->getTweenData() == nullptr) {
    ccSayOnceHere("CCTween::init: the bone is null or was never initialised");
    return false;
  }
  // Frames from an earlier init are released first, so that init can run again on the same tween.
  CC_SAFE_RELEASE(m_pFrom);
  CC_SAFE_RELEASE(m_pBetween);
  m_pFrom = new CCFrameData();
  m_pBetween = new CCFrameData();
  relink(this, m_pBone, bone);
  m_pTweenData = bone->getTweenData();
  m_pTweenData->displayIndex = -1;
  m_pAnimation = bone->getArmature() != nullptr ? bone->getArmature()->getAnimation() : nullptr;
  return true;
}

void CCTween::forgetOwner(CCObject* owner) {
  // The three pointers are cleared together because they are all reached through the bone. From
  // then on attached() returns false, and play and the clock step do nothing.
  if (owner != m_pBone) return;
  m_pBone = nullptr;
  m_pTweenData = nullptr;
  m_pAnimation = nullptr;
}

bool CCTween::attached() {
  m_pTweenData = m_pBone != nullptr ? m_pBone->getTweenData() : nullptr;
  return m_pTweenData != nullptr;
}

void CCTween::setMovementBoneData(CCMovementBoneData* data) {
  if (data == m_pMovementBoneData) return;
  // Retained before the old track is released, in case the old one holds the last other reference
  // to the new one.
  CC_SAFE_RETAIN(data);
  CC_SAFE_RELEASE(m_pMovementBoneData);
  m_pMovementBoneData = data;
}

void CCTween::setAnimation(CCArmatureAnimation* animation) {
  CCArmature* armature = m_pBone != nullptr ? m_pBone->getArmature() : nullptr;
  if (animation != nullptr && (armature == nullptr || armature->getAnimation() != animation)) {
    ccSayOnceOf(this, "setAnimation: the animation is not the one of the bone's armature");
    return;
  }
  m_pAnimation = animation;
}

void CCTween::play(CCMovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing) {
  if (!attached() || movementBoneData == nullptr || movementBoneData->getFrameData(0) == nullptr) {
    ccSayOnceOf(this, "play: a tween without a bone, or movement data without frames");
    return;
  }
  // The base call resets the clock but ignores loop and durationTween, so the loop state and
  // m_iDurationTween are set here afterwards.
  CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);
  m_eLoopType = loop != 0 ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
  m_bPassEnded = false;
  m_bSearchRunsRound = false;
  // With both durations at 0 the current pair covers no time, so the first search cannot reuse it
  // and starts from key frame 0.
  m_iTotalDuration = 0;
  m_iBetweenDuration = 0;
  m_iFromIndex = 0;
  m_iToIndex = 0;

  // Compared before setMovementBoneData, which would make the two equal in any case.
  const bool sameTrack = m_pMovementBoneData == movementBoneData;
  setMovementBoneData(movementBoneData);
  m_iRawDuration = clampedInt(movementBoneData->duration);

  CCFrameData* nextKeyFrame = movementBoneData->getFrameData(0);
  m_pTweenData->displayIndex = nextKeyFrame->displayIndex;

  CCArmature* armature = m_pBone->getArmature();
  if (armature != nullptr && armature->getArmatureData() != nullptr &&
      armature->getArmatureData()->dataVersion >= kVersionRelativePoses) {
    subtractBaseData(m_pTweenData, m_pBone->getBoneData());
    // The difference of two equal scales is 0 while a neutral scale is 1, hence the 1 added back
    // to both axes.
    m_pTweenData->scaleX += 1;
    m_pTweenData->scaleY += 1;
  }

  const unsigned int frameCount = movementBoneData->frameList.count();
  if (m_iRawDuration == 0 || frameCount == 1) {
    m_eLoopType = SINGLE_FRAME;
    // Without a blend time the segment runs from the key frame to itself and the pose is there at
    // once; otherwise the bone moves from its present pose to the key frame over durationTo
    // frames.
    if (durationTo == 0) {
      prepareSegment(nextKeyFrame, nextKeyFrame, true);
    } else {
      prepareSegment(m_pTweenData, nextKeyFrame, true);
    }
    m_eFrameTweenEasing = TWEEN_LINEAR;
  } else if (frameCount > 1) {
    m_iDurationTween = clampedInt(double(durationTween) * movementBoneData->scale);
    if (loop != 0 && movementBoneData->delay != 0) {
      m_bQueuesFrameEvents = false;
      // A delay of 0.25 makes the loop start at 0.75 of the track. The pose found there is what
      // the blend-in must lead to, not the first key frame.
      const float progress = findKeyFramePair(1 - movementBoneData->delay);
      m_bQueuesFrameEvents = true;
      // m_pBetween serves as scratch space: applyTweenPose reads each of its fields before writing
      // it, and prepareSegment then turns the finished pose into a difference.
      prepareSegment(m_pTweenData, applyTweenPose(progress, m_pBetween), true);
    } else if (durationTo == 0 || sameTrack) {
      prepareSegment(nextKeyFrame, nextKeyFrame, true);
    } else {
      prepareSegment(m_pTweenData, nextKeyFrame, true);
    }
  }
  applyTweenPose(0, nullptr);
}

void CCTween::gotoAndPlay(int frameIndex) {
  // Must come first: it sets the frame index and the segment length from which the percent and the
  // count are derived below.
  CCProcessBase::gotoFrame(frameIndex);
  m_bPassEnded = false;
  m_bSearchRunsRound = false;
  m_iTotalDuration = 0;
  m_iBetweenDuration = 0;
  m_iFromIndex = 0;
  m_iToIndex = 0;
  m_bIsPlaying = true;
  m_bIsPause = false;
  m_bIsComplete = false;
  // In double: frame numbers from a file may sit at the ends of the int range.
  const double lastFrame = double(m_iRawDuration) - 1;
  // Frame 5 of a duration of 11 gives 5 / 10 = 0.5, and with a segment of 20 frames the count
  // becomes 10. A duration of 1 or less gives 0 rather than a division by zero.
  m_fCurrentPercent = lastFrame > 0 ? static_cast<float>(m_iCurFrameIndex / lastFrame) : 0;
  m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;
}

void CCTween::gotoAndPause(int frameIndex) {
  gotoAndPlay(frameIndex);
  pause();
}

void CCTween::afterClockStep() {
  if (!attached() || m_pMovementBoneData == nullptr) return;
  if (m_fCurrentPercent >= 1) {
    switch (m_eLoopType) {
      case SINGLE_FRAME:
        m_fCurrentPercent = 1;
        m_bIsPlaying = false;
        break;
      case ANIMATION_NO_LOOP:
        m_eLoopType = ANIMATION_MAX;
        // The time by which the blend-in overshot is carried into the movement. A percent of 1.25
        // over 8 frames is 2 frames too many; in a movement of 20 frames that is 0.1, and the
        // count restarts at 2.
        m_fCurrentPercent = m_iDurationTween <= 0 ? 1 : (m_fCurrentPercent - 1) * m_iNextFrameIndex / m_iDurationTween;
        if (m_fCurrentPercent >= 1) {
          m_fCurrentPercent = 1;
          m_bIsComplete = true;
          m_bIsPlaying = false;
          break;
        }
        m_iNextFrameIndex = m_iDurationTween;
        m_fCurrentFrame = m_iDurationTween * m_fCurrentPercent;
        m_iTotalDuration = 0;
        m_iBetweenDuration = 0;
        m_iFromIndex = 0;
        m_iToIndex = 0;
        break;
      case ANIMATION_TO_LOOP_FRONT:
        m_eLoopType = ANIMATION_LOOP_FRONT;
        // At least 1, because the length is a divisor just below and in the next clock steps.
        m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
        if (m_pMovementBoneData->delay != 0) {
          // With a delay of 0.25 and 20 frames the loop starts at frame 15, percent 0.75, which is
          // the pose the blend-in led to.
          m_fCurrentFrame = (1 - m_pMovementBoneData->delay) * m_iNextFrameIndex;
          m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
        } else {
          m_fCurrentPercent = 0;
          m_fCurrentFrame = 0;
        }
        m_iTotalDuration = 0;
        m_iBetweenDuration = 0;
        m_iFromIndex = 0;
        m_iToIndex = 0;
        break;
      case ANIMATION_MAX:
        m_fCurrentPercent = 1;
        m_bIsComplete = true;
        m_bIsPlaying = false;
        break;
      default:
        m_fCurrentFrame = std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
        // A pass that began at an earlier step and ends in this one had no
        // search of its own: this step's, at its end, is the one.
        if (m_bPassEnded) beginPass();
        m_bPassEnded = true;
        break;
    }
  }

  float percent = m_fCurrentPercent;
  if (percent < 1 && m_eLoopType < ANIMATION_TO_LOOP_BACK) {
    // A quarter sine slows the blend-in towards its end: a third of the way in time is already
    // half of the way in pose. Storing the result does not add up over steps, since update derives
    // the percent anew from the frame count.
    percent = static_cast<float>(std::sin(percent * kHalfPi));
    m_fCurrentPercent = percent;
  }
  if (m_eLoopType >= ANIMATION_LOOP_FRONT) percent = findKeyFramePair(percent);
  if (m_eFrameTweenEasing != TWEEN_EASING_MAX) applyTweenPose(percent, nullptr);
}

void CCTween::beginPass() {
  // Zero durations leave the current pair covering no time, which forces the next findKeyFramePair
  // to search.
  m_iTotalDuration = 0;
  m_iBetweenDuration = 0;
  m_bPassLastFrame = false;
  m_bSearchRunsRound = true;
}

// Returns the eased progress within the pair around the given percent and prepares that pair when
// it is a new one. With key frames at 0, 10 and 20 and a duration of 21, percent 0.75 is time 15:
// the search passes 0 and stops at the pair 10 to 20, and the progress is 5 / 10 = 0.5.
float CCTween::findKeyFramePair(float currentPercent) {
  const float delay = m_pMovementBoneData->delay;
  if (currentPercent > 1 && delay != 0) currentPercent = std::fmod(currentPercent, 1.0f);

  if (m_bPassEnded && currentPercent < 1) {
    m_bPassEnded = false;
    beginPass();
  }

  // In double: frame numbers from a file may sit at the ends of the int range.
  const float playedTime = static_cast<float>((double(m_iRawDuration) - 1) * currentPercent);
  CCArray& frames = m_pMovementBoneData->frameList;
  const int length = static_cast<int>(frames.count());

  if (length > 0 &&
      (playedTime < m_iTotalDuration || playedTime >= double(m_iTotalDuration) + double(m_iBetweenDuration))) {
    auto frameAt = [&](int index) { return static_cast<CCFrameData*>(frames.objectAtIndex(index)); };
    CCFrameData* first = frameAt(0);
    CCFrameData* last = frameAt(length - 1);

    // Before the first key frame the bone holds that frame's pose: a segment from a frame to
    // itself has no difference for the percent to scale.
    if (playedTime < first->frameID) {
      prepareSegment(first, first, true);
      return m_fCurrentPercent;
    }
    if (playedTime >= last->frameID) {
      // The first step at or past the last key frame still runs the search, which queues the
      // events on the way there. Later steps of the pass find the flag set and just hold the last
      // pose.
      if (m_bPassLastFrame) {
        prepareSegment(last, last, true);
        return m_fCurrentPercent;
      }
      m_bPassLastFrame = true;
    } else {
      m_bPassLastFrame = false;
    }

    CCFrameData* from = nullptr;
    CCFrameData* to = nullptr;
    // Bounded: every key frame is visited at most twice before the pair is found.
    for (int steps = 0; steps <= 2 * length + 1; ++steps) {
      // The search resumes at the end of the previous pair, so key frames already entered are not
      // visited again within the pass.
      m_iFromIndex = m_iToIndex < length ? m_iToIndex : 0;
      if (m_iFromIndex == 0) m_bSearchRunsRound = false;
      from = frameAt(m_iFromIndex);
      m_iTotalDuration = from->frameID;
      m_iToIndex = m_iFromIndex + 1;
      if (m_iToIndex >= length) m_iToIndex = 0;
      to = frameAt(m_iToIndex);

      // Queued before the stop tests, so that a long step which skips over key frames still
      // reports their events.
      if (m_bQueuesFrameEvents && !from->eventName.empty() && m_pAnimation != nullptr &&
          !m_pAnimation->isIgnoreFrameEvent()) {
        m_pAnimation->queueFrameEvent(m_pBone, from->eventName.c_str(), from->frameID, clampedInt(playedTime));
      }

      if (m_bSearchRunsRound) continue;
      if (playedTime == from->frameID || (m_bPassLastFrame && m_iFromIndex == length - 1)) break;
      if (playedTime >= from->frameID && playedTime < to->frameID) break;
    }

    m_iBetweenDuration = clampedInt(double(to->frameID) - double(from->frameID));
    m_eFrameTweenEasing = from->tweenEasing;
    prepareSegment(from, to, false);
  }

  float progress =
      m_iBetweenDuration != 0 ? static_cast<float>((double(playedTime) - m_iTotalDuration) / m_iBetweenDuration) : 0;
  // The key frame's own easing wins; a linear one falls back to the easing passed to play.
  int easing = m_eFrameTweenEasing != TWEEN_LINEAR ? m_eFrameTweenEasing : m_eTweenEasing;
  if (easing == TWEEN_LINEAR || easing == TWEEN_EASING_MAX || m_bPassLastFrame) return progress;
  return CCTweenFunction::easeProgress(easing, progress, m_pFrom->easingParams, m_pFrom->easingParamCount);
}

void CCTween::prepareSegment(CCFrameData* from, CCFrameData* to, bool limit) {
  // A negative display index means nothing is shown. When just one end is shown, its pose is held
  // for the whole segment, so the bone does not slide while appearing or vanishing.
  if (from->displayIndex < 0 && to->displayIndex >= 0) {
    m_pFrom->copy(to);
    m_pBetween->subtract(to, to, limit);
  } else if (to->displayIndex < 0 && from->displayIndex >= 0) {
    m_pFrom->copy(from);
    m_pBetween->subtract(to, to, limit);
  } else {
    m_pFrom->copy(from);
    m_pBetween->subtract(from, to, limit);
  }
  if (!from->isTween) {
    m_pTweenData->copy(from);
    // A later play may blend from the working pose, and applyTweenPose holds still when the start
    // is not marked as a tween, so the mark is set again after the copy.
    m_pTweenData->isTween = true;
  }
  enterKeyFrame(from);
}

void CCTween::enterKeyFrame(CCFrameData* keyFrame) {
  if (keyFrame == nullptr) return;
  CCDisplayManager* displayManager = m_pBone->getDisplayManager();
  // While the display is forced, key frames leave it alone but still set the z-order and the blend
  // function.
  if (!displayManager->getForceChangeDisplay()) {
    displayManager->changeDisplayWithIndex(keyFrame->displayIndex, false);
  }
  m_pTweenData->zOrder = keyFrame->zOrder;
  m_pBone->updateZOrder();
  m_pBone->setBlendFunc(keyFrame->blendFunc);

  CCArmature* childArmature = m_pBone->getChildArmature();
  if (childArmature != nullptr && !keyFrame->childMovement.empty()) {
    childArmature->getAnimation()->play(keyFrame->childMovement.c_str(), -1, -1, -1, 10000);
  }
}

CCFrameData* CCTween::applyTweenPose(float percent, CCFrameData* node) {
  if (node == nullptr) node = m_pTweenData;
  // A start frame that is not a tween keeps its pose until the next key frame. Otherwise x = 10
  // with a difference of 20 gives 15 at percent 0.25.
  const float q = m_pFrom->isTween ? percent : 0;
  node->x = m_pFrom->x + q * m_pBetween->x;
  node->y = m_pFrom->y + q * m_pBetween->y;
  node->skewX = m_pFrom->skewX + q * m_pBetween->skewX;
  node->skewY = m_pFrom->skewY + q * m_pBetween->skewY;
  node->scaleX = m_pFrom->scaleX + q * m_pBetween->scaleX;
  node->scaleY = m_pFrom->scaleY + q * m_pBetween->scaleY;
  m_pBone->setTransformDirty(true);
  if (m_pBetween->hasColor) blendColorTo(q, node);
  return node;
}

void CCTween::blendColorTo(float percent, CCFrameData* node) {
  // A data file's channel can lie anywhere in int's range, where the float
  // sum rounds past it: clamped, not an undefined cast.
  node->a = ccTruncatedInt(m_pFrom->a + m_pBetween->a * percent);
  node->r = ccTruncatedInt(m_pFrom->r + m_pBetween->r * percent);
  node->g = ccTruncatedInt(m_pFrom->g + m_pBetween->g * percent);
  node->b = ccTruncatedInt(m_pFrom->b + m_pBetween->b * percent);
  m_pBone->updateColor();
}

}  // namespace cocostudio
