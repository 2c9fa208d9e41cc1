#pragma once

#include "extensions/armature/animation/CCProcessBase.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

namespace cocostudio {

class CCBone;
class CCArmatureAnimation;

// Moves one bone's working pose along its track of the current movement:
// finds the key-frame pair around the current time, eases between them and
// applies display, z-order, blend and events at each key frame reached. The
// bone lists the tween among its links: a tween that outlives its bone (an
// animation may still hold it) stands still.
class CCTween : public CCProcessBase, public OwnerLink {
 public:
  static CCTween* create(CCBone* bone);

  CCTween() = default;
  ~CCTween() override;

  virtual bool init(CCBone* bone);
  virtual void play(CCMovementBoneData* movementBoneData, int durationTo, int durationTween, int loop, int tweenEasing);
  virtual void gotoAndPlay(int frameIndex);
  virtual void gotoAndPause(int frameIndex);

  virtual CCMovementBoneData* getMovementBoneData() { return m_pMovementBoneData; }
  // Kept by reference: the track may be all that is left of purged data.
  virtual void setMovementBoneData(CCMovementBoneData* data);

  // Only the animation of the bone's armature, or none: no other one is
  // sure to outlive the tween.
  void setAnimation(CCArmatureAnimation* animation);
  CCArmatureAnimation* getAnimation() const { return m_pAnimation; }

  void forgetOwner(cocos2d::CCObject* owner) override;

 protected:
  // Whether the tween has a bone, taking the bone's working pose again (a
  // bone's init replaces it).
  bool attached();
  void afterClockStep() override;
  virtual float findKeyFramePair(float currentPercent);
  // The next search runs from the current pair round the end of the list.
  void beginPass();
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
  // Set where a looping pass ends, until the first key-frame search in the
  // next pass. The step that ends a pass searches at the pass's end (unless
  // the track is delayed), so only that later search runs on through the end
  // of the list and round to the new time: each key frame is visited, and
  // its event queued, once a pass.
  bool m_bPassEnded = false;
  // The search of a new pass goes past the end of the list before it stops,
  // though the new time lies beyond the current pair (a step longer than a
  // pass).
  bool m_bSearchRunsRound = false;
  // Off while play finds a delayed loop's first pose: the first step searches
  // again from frame 0 and queues the events on its way.
  bool m_bQueuesFrameEvents = true;
};

}  // namespace cocostudio
