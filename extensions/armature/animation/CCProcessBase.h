/*
 * Declares a clock that counts animation frames, and the loop states its subclasses step through.
 * The update moves the count and then calls the afterClockStep hook, in which a subclass switches
 * the loop state and uses the percent. The setters write the same fields that the update reads, so
 * a change takes effect at the next step.
 */
#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocostudio {

// States of the loop machine shared by the armature animation and the tweens.
enum CCAnimationType {
  // The numeric order matters: CCTween eases the blend-in for values below ANIMATION_TO_LOOP_BACK
  // and searches key frames for values from ANIMATION_LOOP_FRONT up.
  SINGLE_FRAME = -4,
  ANIMATION_NO_LOOP = -3,
  ANIMATION_TO_LOOP_FRONT = -2,
  ANIMATION_TO_LOOP_BACK = -1,
  ANIMATION_LOOP_FRONT = 0,
  ANIMATION_LOOP_BACK = 1,
  ANIMATION_MAX = 2
};

// The frame clock of the armature animation and of each bone's tween: time
// is counted in frames of the animation data, one per frame interval.
class CCProcessBase : public cocos2d::CCObject {
 public:
  CCProcessBase() = default;

  void update(float dt) override;

  virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
  virtual void pause();
  virtual void resume();
  virtual void stop();
  virtual int getCurrentFrameIndex();
  virtual void gotoFrame(int frameIndex);
  virtual void afterClockStep() {}

  virtual float getProcessScale() const { return m_fProcessScale; }
  virtual void setProcessScale(float value) { m_fProcessScale = value; }
  virtual bool isPause() const { return m_bIsPause; }
  virtual void setIsPause(bool value) { m_bIsPause = value; }
  virtual bool isComplete() const { return m_bIsComplete; }
  virtual void setIsComplete(bool value) { m_bIsComplete = value; }
  virtual bool isPlaying() const { return m_bIsPlaying; }
  virtual void setIsPlaying(bool value) { m_bIsPlaying = value; }
  virtual float getCurrentPercent() const { return m_fCurrentPercent; }
  virtual void setCurrentPercent(float value) { m_fCurrentPercent = value; }
  virtual int getRawDuration() const { return m_iRawDuration; }
  virtual void setRawDuration(int value) { m_iRawDuration = value; }
  virtual int getLoopType() const { return m_eLoopType; }
  virtual void setLoopType(int value) { m_eLoopType = value; }
  virtual int getTweenEasing() const { return m_eTweenEasing; }
  virtual void setTweenEasing(int value) { m_eTweenEasing = value; }

  float getCurrentFrame() const { return m_fCurrentFrame; }
  int getNextFrameIndex() const { return m_iNextFrameIndex; }
  int getDurationTween() const { return m_iDurationTween; }

 protected:
  float m_fProcessScale = 1.0f;
  // Paused, complete and without a duration, a new clock makes update return early until play has
  // run and a duration is set.
  bool m_bIsPause = true;
  bool m_bIsComplete = true;
  bool m_bIsPlaying = false;
  float m_fCurrentPercent = 0;
  int m_iRawDuration = 0;
  int m_eLoopType = ANIMATION_LOOP_BACK;
  int m_eTweenEasing = 0;
  int m_iDurationTween = 0;
  // Counted within the current segment, whose length is m_iNextFrameIndex.
  float m_fCurrentFrame = 0;
  int m_iCurFrameIndex = 0;
  int m_iNextFrameIndex = 0;
  // Seconds per frame: a dt of 1/30 at a process scale of 1 advances the count by 2 frames.
  float m_fAnimationInternal = 1.0f / 60;
};

}  // namespace cocostudio
