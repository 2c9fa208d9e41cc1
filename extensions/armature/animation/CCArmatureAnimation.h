/*
 * Offers playback of an armature's movements by name, by index or as a list, and reports progress
 * through member function callbacks. Animation data has to be set before a movement can play, and
 * a listener before the events it wants, since events raised without one are dropped. Events wait
 * in two queues during an update, so listeners run after the clock and the tweens have moved.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/node/CCHeldPart.h"
#include "extensions/armature/animation/CCProcessBase.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

namespace cocostudio {

class CCArmature;
class CCBone;

// START marks the end of the lead-in, not the call to play, and is missing for a movement of
// duration 0. COMPLETE ends a movement that does not loop; LOOP_COMPLETE comes after each round of
// one that does.
enum MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

// The armature is null if it died before delivery. The string belongs to the event and is valid
// only during the call, so a listener has to copy it to keep it; the same goes for the frame event
// name.
typedef void (cocos2d::CCObject::*SEL_MovementEventCallFunc)(CCArmature*, MovementEventType, const char*);
typedef void (cocos2d::CCObject::*SEL_FrameEventCallFunc)(CCBone*, const char*, int, int);

// The cast lets a method of a derived class pass as one of CCObject. It also hides a wrong
// signature from the compiler, so the method's parameters must match the typedef exactly.
#define movementEvent_selector(_SELECTOR) (cocostudio::SEL_MovementEventCallFunc)(&_SELECTOR)
#define frameEvent_selector(_SELECTOR) (cocostudio::SEL_FrameEventCallFunc)(&_SELECTOR)

struct CCMovementEvent {
  // Not retained, unlike the bone of a frame event; forgetOwner sets it to null when the armature
  // dies.
  CCArmature* armature;
  MovementEventType movementType;
  std::string movementID;
};

// Held by the queue until delivered.
struct CCFrameEvent {
  CCBone* bone;
  std::string frameEventName;
  int originFrameIndex;
  int currentFrameIndex;
};

// Plays the movements of one armature: picks a movement, hands each bone's
// track to its tween, runs the loop machine and delivers movement and frame
// events at the end of each update. The armature lists the animation among
// its links: an animation that outlives it keeps its clock only.
class CCArmatureAnimation : public CCProcessBase, public OwnerLink, public cocos2d::CCPartHolder {
 public:
  // The result is autoreleased, so a caller that keeps it has to retain it.
  static CCArmatureAnimation* create(CCArmature* armature);

  CCArmatureAnimation() = default;
  ~CCArmatureAnimation() override;

  void update(float dt) override;
  void pause() override;
  void resume() override;
  void stop() override;

  virtual bool init(CCArmature* armature);
  virtual void setAnimationScale(float animationScale) { setSpeedScale(animationScale); }
  virtual float getAnimationScale() const { return getSpeedScale(); }
  virtual void setSpeedScale(float speedScale);
  virtual float getSpeedScale() const { return m_fSpeedScale; }
  // Frames are always 1/60 s of the animation data.
  virtual void setAnimationInternal(float /*animationInternal*/) {}
  // Argument −1 (or 10000 for the easing) takes the movement's own value.
  virtual void play(const char* animationName, int durationTo = -1, int durationTween = -1, int loop = -1,
                    int tweenEasing = 10000);
  virtual void playByIndex(int animationIndex, int durationTo = -1, int durationTween = -1, int loop = -1,
                           int tweenEasing = 10000) {
    playWithIndex(animationIndex, durationTo, durationTween, loop, tweenEasing);
  }
  virtual void playWithIndex(int animationIndex, int durationTo = -1, int durationTween = -1, int loop = -1,
                             int tweenEasing = 10000);
  // The loop argument repeats the whole list; each entry plays once, even if its own data loops.
  // durationTo applies to every entry, while tween duration and easing come from the movement.
  virtual void playMovementNames(const std::vector<std::string>& movementNames, int durationTo = -1, bool loop = true);
  virtual void playMovementIndexes(const std::vector<int>& movementIndexes, int durationTo = -1, bool loop = true);
  virtual void playMovementArray(cocos2d::CCArray* movementNames, int durationTo = -1, bool loop = true);
  virtual void playMovementIndexArray(cocos2d::CCArray* movementIndexes, int durationTo = -1, bool loop = true);
  virtual void gotoAndPlay(int frameIndex);
  virtual void gotoAndPause(int frameIndex);
  virtual cocos2d::CCObject* getUserObject() { return m_pUserObject; }
  // Refused with a log line for an object that holds the animation.
  virtual void setUserObject(cocos2d::CCObject* userObject);
  virtual CCAnimationData* getAnimationData() { return m_pAnimationData; }
  virtual void setAnimationData(CCAnimationData* animationData);

  int getMovementCount();
  // Empty once the movement has completed, although the name itself is kept.
  std::string getCurrentMovementID();
  CCMovementData* getCurrentMovementData() { return m_pMovementData; }

  void setMovementEventCallFunc(cocos2d::CCObject* target, SEL_MovementEventCallFunc callFunc);
  void setFrameEventCallFunc(cocos2d::CCObject* target, SEL_FrameEventCallFunc callFunc);

  cocos2d::CCDictionary* getScriptObjectDict() { return m_pScriptObjectDict; }
  void setScriptObjectDict(cocos2d::CCDictionary* dictionary);

  bool isIgnoreFrameEvent() const { return m_bIgnoreFrameEvent; }
  void setIgnoreFrameEvent(bool ignore) { m_bIgnoreFrameEvent = ignore; }

  // Used by the tweens.
  void queueFrameEvent(CCBone* bone, const char* frameEventName, int originFrameIndex, int currentFrameIndex);
  void queueMovementEvent(CCArmature* armature, MovementEventType movementType, const char* movementID);

  cocos2d::CCArray* getTweenList() { return m_pTweenList; }

  void forgetOwner(cocos2d::CCObject* owner) override;

 protected:
  void afterClockStep() override;
  void playNextInMovementList();

  CCAnimationData* m_pAnimationData = nullptr;
  // The speed as set by the caller; the movement's own scale is multiplied in only for the process
  // scale.
  float m_fSpeedScale = 1.0f;
  CCMovementData* m_pMovementData = nullptr;
  // Not retained; null after the armature dies, so each use needs a null test.
  CCArmature* m_pArmature = nullptr;
  std::string m_strMovementID;
  // Tweens of the bones that have frames in the current movement, not of all bones.
  cocos2d::CCHeldPart<cocos2d::CCArray> m_pTweenList{this, "tweens"};
  bool m_bIgnoreFrameEvent = false;
  std::deque<CCFrameEvent> m_sFrameEventQueue;
  std::deque<CCMovementEvent> m_sMovementEventQueue;
  std::vector<std::string> m_movementList;
  bool m_bOnMovementList = false;
  bool m_bMovementListLoop = false;
  // The entry to play next, not the one playing.
  unsigned int m_uMovementIndex = 0;
  int m_iMovementListDurationTo = -1;
  cocos2d::CCHeldPart<cocos2d::CCObject> m_pUserObject{this, "user object"};
  cocos2d::CCHeldPart<cocos2d::CCDictionary> m_pScriptObjectDict{this, "script objects"};

  cocos2d::CCObject* m_pMovementEventTarget = nullptr;
  SEL_MovementEventCallFunc m_pMovementEventCallFunc = nullptr;
  cocos2d::CCObject* m_pFrameEventTarget = nullptr;
  SEL_FrameEventCallFunc m_pFrameEventCallFunc = nullptr;
};

}  // namespace cocostudio
