/*
 * Turns elapsed time into a position within a segment of m_iNextFrameIndex frames. An update
 * advances the frame count, derives the percent from it, wraps the count and then hands over to
 * afterClockStep, where a subclass acts on the percent. A new clock counts as paused and complete,
 * so it stands still until it is played.
 */
#include "extensions/armature/animation/CCProcessBase.h"

#include "cocos2dx/base/ccMacros.h"
#include "extensions/armature/data/ArmatureDecoding.h"

#include <cmath>

namespace cocostudio {

void CCProcessBase::update(float dt) {
  // A stalled frame is dropped rather than caught up.
  if (m_bIsComplete || m_bIsPause || dt > 1 || m_iRawDuration < 1) return;

  if (m_iNextFrameIndex <= 0) {
    m_fCurrentPercent = 1;
    m_fCurrentFrame = 0;
  } else {
    // In a segment of 8 frames, a count of 7 and a step of 3 frames give 10: the percent becomes
    // 1.25 and the count wraps to 2.
    m_fCurrentFrame += m_fProcessScale * (dt / m_fAnimationInternal);
    // Before the wrap, so that the percent reaches 1 at the end of a segment.
    m_fCurrentPercent = m_fCurrentFrame / m_iNextFrameIndex;
    m_fCurrentFrame = std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
  }
  afterClockStep();
}

void CCProcessBase::play(int durationTo, int /*durationTween*/, int /*loop*/, int tweenEasing) {
  m_bIsComplete = false;
  m_bIsPause = false;
  m_bIsPlaying = true;
  m_fCurrentFrame = 0;
  m_iNextFrameIndex = durationTo;
  m_eTweenEasing = tweenEasing;
}

void CCProcessBase::pause() {
  m_bIsPause = true;
  m_bIsPlaying = false;
}

void CCProcessBase::resume() {
  m_bIsPause = false;
  m_bIsPlaying = true;
}

void CCProcessBase::stop() {
  m_bIsComplete = true;
  m_bIsPlaying = false;
}

int CCProcessBase::getCurrentFrameIndex() {
  // A duration of 11 at percent 0.5 gives index 5, since the indices run from 0 to 10.
  m_iCurFrameIndex = decoding::clampedInt((double(m_iRawDuration) - 1) * m_fCurrentPercent);
  return m_iCurFrameIndex;
}

void CCProcessBase::gotoFrame(int frameIndex) {
  // Seeking skips the blend-in.
  if (m_eLoopType == ANIMATION_NO_LOOP) {
    m_eLoopType = ANIMATION_MAX;
  } else if (m_eLoopType == ANIMATION_TO_LOOP_FRONT) {
    m_eLoopType = ANIMATION_LOOP_FRONT;
  }
  m_iCurFrameIndex = frameIndex;
  m_iNextFrameIndex = m_iDurationTween;
}

}  // namespace cocostudio
