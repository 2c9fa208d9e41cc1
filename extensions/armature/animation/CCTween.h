#pragma once

#include "extensions/armature/animation/CCProcessBase.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocostudio {

class CCBone;
class CCArmatureAnimation;

// Moves one bone's working pose along its track of the current movement:
// finds the key-frame pair around the current time, eases between them and
// applies display, z-order, blend and events at each key frame reached.
class CCTween : public CCProcessBase {
 public:
  static CCTween* create(CCBone* bone);

  CCTween() = default;
  ~CCTween() override;

  virtual bool init(CCBone* bone);
  virtual void play(CCMovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
  virtual void gotoAndPlay(int frameIndex);
  virtual void gotoAndPause(int frameIndex);

  virtual CCMovementBoneData* getMovementBoneData() { return m_pMovementBoneData; }
  virtual void setMovementBoneData(CCMovementBoneData* data) { m_pMovementBoneData = data; }

  void setAnimation(CCArmatureAnimation* animation) { m_pAnimation = animation; }
  CCArmatureAnimation* getAnimation() const { return m_pAnimation; }

 protected:
  void afterClockStep() override;
  virtual float findKeyFramePair(float currentPercent);
  virtual void prepareSegment(CCFrameData* from, CCFrameData* to, bool limit);
  virtual CCFrameData* applyTweenPose(float percent, CCFrameData* node);
  virtual void blendColorTo(float percent, CCFrameData* node);
  virtual void enterKeyFrame(CCFrameData* keyFrame);

  CCMovementBoneData* m_pMovementBoneData = nullptr;
  CCFrameData* m_pTweenData = nullptr;
  CCFrameData* m_pFrom = nullptr;
  CCFrameData* m_pBetween = nullptr;
  CCBone* m_pBone = nullptr;
  int m_eFrameTweenEasing = 0;
  int m_iBetweenDuration = 0;
  int m_iTotalDuration = 0;
  int m_iFromIndex = 0;
  int m_iToIndex = 0;
  CCArmatureAnimation* m_pAnimation = nullptr;
  bool m_bPassLastFrame = false;
};

}  // namespace cocostudio
