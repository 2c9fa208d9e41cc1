/*
 * Runs one movement at a time on an armature by driving the tweens of its bones. The index and
 * list forms of play all end in play by name, which sets the clock and refills the tween list from
 * the bones that have a track in the movement. An update steps the clock, then the listed tweens,
 * and only then delivers the queued events, frame events before movement events. The loop machine
 * in afterClockStep leads from the lead-in to the main pass, repeats or ends it, and on completion
 * starts the next entry of a movement list.
 */
#include "extensions/armature/animation/CCArmatureAnimation.h"

#include <cmath>

#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCTween.h"
#include "extensions/armature/display/CCDisplayManager.h"

using namespace cocos2d;

namespace cocostudio {

CCArmatureAnimation* CCArmatureAnimation::create(CCArmature* armature) {
  auto* animation = new CCArmatureAnimation();
  if (animation->init(armature)) {
    animation->autorelease();
    return animation;
  }
  delete animation;
  return nullptr;
}

CCArmatureAnimation::~CCArmatureAnimation() {
  // Takes the animation off the armature's links, so the armature has no dead animation to notify
  // when it dies later.
  relink<CCArmature>(this, m_pArmature, nullptr);
  // Bones of frame events never delivered.
  for (CCFrameEvent& event : m_sFrameEventQueue) CC_SAFE_RELEASE(event.bone);
  m_pTweenList.hold(nullptr);
  CC_SAFE_RELEASE_NULL(m_pMovementData);
  CC_SAFE_RELEASE_NULL(m_pAnimationData);
  m_pUserObject.hold(nullptr);
  m_pScriptObjectDict.hold(nullptr);
}

bool CCArmatureAnimation::init(CCArmature* armature) {
  relink(this, m_pArmature, armature);
  // The list has to exist before play, stop, update or forgetOwner run, as they use it without a
  // null test.
  m_pTweenList.adopt(new CCArray());
  return true;
}

// Movement events still waiting are kept but lose their armature: the listener hears of them with
// a null armature instead of a dangling pointer. An owner other than the current armature changes
// nothing.
void CCArmatureAnimation::forgetOwner(CCObject* owner) {
  if (owner != m_pArmature) return;
  m_pArmature = nullptr;
  // The tweens are the armature's bones'.
  m_pTweenList->removeAllObjects();
  for (CCMovementEvent& event : m_sMovementEventQueue) event.armature = nullptr;
}

void CCArmatureAnimation::pause() {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pTweenList, object) { static_cast<CCTween*>(object)->pause(); }
  CCProcessBase::pause();
}

void CCArmatureAnimation::resume() {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pTweenList, object) { static_cast<CCTween*>(object)->resume(); }
  CCProcessBase::resume();
}

void CCArmatureAnimation::stop() {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pTweenList, object) { static_cast<CCTween*>(object)->stop(); }
  // With the list empty, a later resume reaches no tween until play fills it again.
  m_pTweenList->removeAllObjects();
  CCProcessBase::stop();
}

namespace {

// Child armatures set through bones may show one another in a loop: the
// speed goes down that chain this deep at most.
int s_speedScaleDepth = 0;

}  // namespace

void CCArmatureAnimation::setSpeedScale(float speedScale) {
  if (speedScale == m_fSpeedScale) return;
  m_fSpeedScale = speedScale;
  m_fProcessScale = m_pMovementData == nullptr ? m_fSpeedScale : m_fSpeedScale * m_pMovementData->scale;
  if (m_pArmature == nullptr || m_pArmature->getBoneDic() == nullptr) return;
  if (s_speedScaleDepth >= CCArmature::kMaxNesting) return;
  // The counter is shared by all animations and must fall again on leaving the function, or later
  // calls would hit the nesting limit too early.
  struct Depth {
    Depth() { ++s_speedScaleDepth; }
    ~Depth() { --s_speedScaleDepth; }
  } depth;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pArmature->getBoneDic(), element) {
    auto* bone = static_cast<CCBone*>(element->getObject());
    bone->getTween()->setProcessScale(m_fProcessScale);
    if (bone->getChildArmature() != nullptr) {
      // The child takes this animation's process scale as its own speed and multiplies it by the
      // scale of its own movement, so scales build up along the chain.
      bone->getChildArmature()->getAnimation()->setSpeedScale(m_fProcessScale);
    }
  }
}

void CCArmatureAnimation::setUserObject(CCObject* userObject) { m_pUserObject.hold(userObject); }

void CCArmatureAnimation::setAnimationData(CCAnimationData* animationData) {
  if (animationData == m_pAnimationData) return;
  // A movement already playing is not affected by new data, because m_pMovementData holds its own
  // reference.
  CC_SAFE_RETAIN(animationData);
  CC_SAFE_RELEASE(m_pAnimationData);
  m_pAnimationData = animationData;
}

void CCArmatureAnimation::setScriptObjectDict(CCDictionary* dictionary) { m_pScriptObjectDict.hold(dictionary); }

int CCArmatureAnimation::getMovementCount() {
  return m_pAnimationData != nullptr ? m_pAnimationData->getMovementCount() : 0;
}

std::string CCArmatureAnimation::getCurrentMovementID() {
  if (m_bIsComplete) return "";
  return m_strMovementID;
}

// Starts a movement by name, replacing the current one. An unknown or null name is logged and
// returns before anything is changed, so the current movement and any movement list go on as they
// were.
void CCArmatureAnimation::play(const char* animationName, int durationTo, int durationTween, int loop,
                               int tweenEasing) {
  std::string name = animationName != nullptr ? animationName : "";
  CCMovementData* movement = m_pAnimationData != nullptr ? m_pAnimationData->getMovement(name) : nullptr;
  if (movement == nullptr) {
    ccSayOnceOf(this, "play: no movement %s", ccQuoted(name).c_str());
    return;
  }
  // Retained before the old one is released: replaying the current movement would otherwise risk
  // dropping its last reference.
  movement->retain();
  CC_SAFE_RELEASE(m_pMovementData);
  m_pMovementData = movement;
  m_iRawDuration = movement->duration;
  m_strMovementID = name;
  m_fProcessScale = m_fSpeedScale * movement->scale;

  if (durationTo == -1) durationTo = movement->durationTo;
  if (durationTween == -1) durationTween = movement->durationTween;
  // Has to follow the −1 step, since the movement's own value may be 0 as well. With −1 passed, a
  // movement durationTween of 0 and a duration of 40, the result is 40.
  if (durationTween == 0) durationTween = movement->duration;
  if (tweenEasing == 10000) tweenEasing = movement->tweenEasing;
  if (loop < 0) loop = movement->loop ? 1 : 0;

  // A direct play ends a running movement list; playNextInMovementList sets the flag again after
  // its own call.
  m_bOnMovementList = false;
  CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);

  // A movement of duration 0 skips lead-in and looping and completes at its first full step. For
  // others the tween duration is kept here, because afterClockStep needs it once the lead-in is
  // over.
  if (m_iRawDuration == 0) {
    m_eLoopType = SINGLE_FRAME;
  } else {
    m_iDurationTween = durationTween;
    m_eLoopType = loop != 0 ? ANIMATION_TO_LOOP_FRONT : ANIMATION_NO_LOOP;
  }

  m_pTweenList->removeAllObjects();
  // An animation made for no armature keeps its clock only.
  if (m_pArmature == nullptr) return;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pArmature->getBoneDic(), element) {
    auto* bone = static_cast<CCBone*>(element->getObject());
    CCMovementBoneData* track = movement->getMovementBoneData(bone->getName());
    CCTween* tween = bone->getTween();
    if (track != nullptr && track->frameList.count() > 0) {
      m_pTweenList->addObject(tween);
      // Every track gets the movement's length, so the bones stay in step whatever duration their
      // track had.
      track->duration = static_cast<float>(movement->duration);
      tween->play(track, durationTo, durationTween, loop, tweenEasing);
      tween->setProcessScale(m_fProcessScale);
      if (bone->getChildArmature() != nullptr) {
        bone->getChildArmature()->getAnimation()->setSpeedScale(m_fProcessScale);
      }
    } else if (!bone->getIgnoreMovementBoneData()) {
      // A bone without frames in this movement goes to display index −1 and its tween stops. A
      // bone that ignores movement data keeps its display, and its tween is left alone but is not
      // listed, so update does not step it.
      bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
      tween->stop();
    }
  }
  // Applies the start of the movement at once instead of at the next frame.
  m_pArmature->update(0);
}

void CCArmatureAnimation::playWithIndex(int animationIndex, int durationTo, int durationTween, int loop,
                                        int tweenEasing) {
  if (m_pAnimationData == nullptr || animationIndex < 0 ||
      static_cast<size_t>(animationIndex) >= m_pAnimationData->movementNames.size()) {
    ccSayOnceOf(this, "playWithIndex: no movement at index %d", animationIndex);
    return;
  }
  std::string name = m_pAnimationData->movementNames[animationIndex];
  play(name.c_str(), durationTo, durationTween, loop, tweenEasing);
}

void CCArmatureAnimation::playMovementNames(const std::vector<std::string>& movementNames, int durationTo, bool loop) {
  m_movementList = movementNames;
  m_bMovementListLoop = loop;
  m_iMovementListDurationTo = durationTo;
  // Set before the call below, which returns at once while the flag is false.
  m_bOnMovementList = true;
  m_uMovementIndex = 0;
  playNextInMovementList();
}

// Bad indexes are logged and left out while the rest keep their order: with three movements,
// indexes 0, 9, 2 play the names at 0 and 2.
void CCArmatureAnimation::playMovementIndexes(const std::vector<int>& movementIndexes, int durationTo, bool loop) {
  std::vector<std::string> names;
  for (int index : movementIndexes) {
    if (m_pAnimationData == nullptr || index < 0 ||
        static_cast<size_t>(index) >= m_pAnimationData->movementNames.size()) {
      ccSayOnceOf(this, "playMovementIndexes: no movement at index %d", index);
      continue;
    }
    names.push_back(m_pAnimationData->movementNames[index]);
  }
  playMovementNames(names, durationTo, loop);
}

void CCArmatureAnimation::playMovementArray(CCArray* movementNames, int durationTo, bool loop) {
  std::vector<std::string> names;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(movementNames, object) {
    // Entries of another type are skipped without a log line.
    if (auto* text = dynamic_cast<CCString*>(object)) names.push_back(text->getCString());
  }
  playMovementNames(names, durationTo, loop);
}

void CCArmatureAnimation::playMovementIndexArray(CCArray* movementIndexes, int durationTo, bool loop) {
  std::vector<int> indexes;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(movementIndexes, object) {
    if (auto* number = dynamic_cast<CCInteger*>(object)) indexes.push_back(number->getValue());
  }
  playMovementIndexes(indexes, durationTo, loop);
}

// Called to start a list and again each time an entry completes. Without looping the index ends at
// the list's size, and the next call then starts nothing.
void CCArmatureAnimation::playNextInMovementList() {
  if (!m_bOnMovementList) return;
  if (m_bMovementListLoop) {
    if (m_movementList.empty()) return;
    if (m_uMovementIndex >= m_movementList.size()) m_uMovementIndex = 0;
    std::string name = m_movementList[m_uMovementIndex];
    // Loop is forced to 0, whatever the movement's data says: a looping entry would never
    // complete, and the list would never move on.
    play(name.c_str(), m_iMovementListDurationTo, -1, 0, 10000);
    // With three names the index runs 0, 1, 2 and back to 0.
    m_uMovementIndex = (m_uMovementIndex + 1) % m_movementList.size();
  } else {
    if (m_uMovementIndex >= m_movementList.size()) return;
    std::string name = m_movementList[m_uMovementIndex];
    play(name.c_str(), m_iMovementListDurationTo, -1, 0, 10000);
    ++m_uMovementIndex;
  }
  m_bOnMovementList = true;
}

// Jumps the clock and the listed tweens to a frame from 0 to duration − 1; a movement of duration
// 0 therefore refuses every frame.
void CCArmatureAnimation::gotoAndPlay(int frameIndex) {
  if (m_pMovementData == nullptr || frameIndex < 0 || frameIndex >= m_pMovementData->duration) {
    ccSayOnceOf(this, "gotoAndPlay: frame %d is out of range", frameIndex);
    return;
  }
  // The flag is up while the tweens jump and the armature is posed, then returns to its earlier
  // value, so a call from inside a frame event listener leaves it set. queueFrameEvent does not
  // test it.
  const bool ignoreFrameEvent = m_bIgnoreFrameEvent;
  m_bIgnoreFrameEvent = true;
  m_bIsPlaying = true;
  m_bIsPause = false;
  m_bIsComplete = false;

  CCProcessBase::gotoFrame(frameIndex);
  // A movement of one frame has nowhere to go but its start.
  const int lastFrame = m_pMovementData->duration - 1;
  // The last frame counts as 1: at frame 15 of a movement of 31 frames this is 15 / 30 = 0.5.
  m_fCurrentPercent = lastFrame > 0 ? static_cast<float>(m_iCurFrameIndex) / static_cast<float>(lastFrame) : 0;
  m_fCurrentFrame = m_iNextFrameIndex * m_fCurrentPercent;

  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pTweenList, object) { static_cast<CCTween*>(object)->gotoAndPlay(frameIndex); }
  if (m_pArmature != nullptr) m_pArmature->update(0);
  m_bIgnoreFrameEvent = ignoreFrameEvent;
}

void CCArmatureAnimation::gotoAndPause(int frameIndex) {
  gotoAndPlay(frameIndex);
  // Has to come after the jump, which clears the pause flag. It also happens when the frame was
  // refused.
  pause();
}

void CCArmatureAnimation::update(float dt) {
  // Listeners may let go of the armature that holds this animation.
  retain();
  CCProcessBase::update(dt);
  // By index: a tween never leaves the list during its own update, but an
  // event callback below may replace the list's content.
  for (unsigned int i = 0; i < m_pTweenList->count(); ++i) {
    static_cast<CCTween*>(m_pTweenList->objectAtIndex(i))->update(dt);
  }

  // A listener may replace itself, or let go of the bone, while it runs: both
  // are held for the call.
  while (!m_sFrameEventQueue.empty()) {
    CCFrameEvent event = m_sFrameEventQueue.front();
    // Removed before the call, so a listener that starts a nested update cannot get the same event
    // twice. Events queued by a listener are delivered in this same loop.
    m_sFrameEventQueue.pop_front();
    m_bIgnoreFrameEvent = true;
    // Read anew for each event: a listener set during delivery gets the remaining ones, and with
    // none set they are dropped.
    CCObject* target = m_pFrameEventTarget;
    if (target != nullptr && m_pFrameEventCallFunc != nullptr) {
      target->retain();
      (target->*m_pFrameEventCallFunc)(event.bone, event.frameEventName.c_str(), event.originFrameIndex,
                                       event.currentFrameIndex);
      target->release();
    }
    CC_SAFE_RELEASE(event.bone);
    m_bIgnoreFrameEvent = false;
  }

  while (!m_sMovementEventQueue.empty()) {
    CCMovementEvent event = m_sMovementEventQueue.front();
    m_sMovementEventQueue.pop_front();
    CCObject* target = m_pMovementEventTarget;
    if (target != nullptr && m_pMovementEventCallFunc != nullptr) {
      target->retain();
      (target->*m_pMovementEventCallFunc)(event.armature, event.movementType, event.movementID.c_str());
      target->release();
    }
  }
  release();
}

// Acts only when the current span, lead-in or main pass, has been run through.
void CCArmatureAnimation::afterClockStep() {
  if (m_fCurrentPercent < 1) return;
  switch (m_eLoopType) {
    case ANIMATION_NO_LOOP: {
      m_eLoopType = ANIMATION_MAX;
      // Carries the overshoot of the lead-in into the main pass. With a lead-in of 10 frames and a
      // percent of 1.2, 2 frames are left over; for a tween duration of 40 the percent becomes
      // 0.05.
      m_fCurrentFrame = (m_fCurrentPercent - 1) * m_iNextFrameIndex;
      m_fCurrentPercent = m_iDurationTween != 0 ? m_fCurrentFrame / m_iDurationTween : 1;
      // The overshoot covers the whole main pass, or that pass has no length. The type is already
      // ANIMATION_MAX, so the next full step completes the movement, and no START is sent.
      if (m_fCurrentPercent >= 1) break;
      m_iNextFrameIndex = m_iDurationTween;
      queueMovementEvent(m_pArmature, START, m_strMovementID.c_str());
      break;
    }
    case ANIMATION_MAX:
    case SINGLE_FRAME:
      m_fCurrentPercent = 1;
      m_bIsComplete = true;
      m_bIsPlaying = false;
      // Queued before the next list entry starts, because play replaces m_strMovementID; the event
      // keeps its own copy.
      queueMovementEvent(m_pArmature, COMPLETE, m_strMovementID.c_str());
      playNextInMovementList();
      break;
    case ANIMATION_TO_LOOP_FRONT:
      m_eLoopType = ANIMATION_LOOP_FRONT;
      m_fCurrentPercent = std::fmod(m_fCurrentPercent, 1.0f);
      // The zero test is needed because fmod by 0 gives NaN.
      m_fCurrentFrame = m_iNextFrameIndex == 0 ? 0 : std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
      m_iNextFrameIndex = m_iDurationTween > 0 ? m_iDurationTween : 1;
      queueMovementEvent(m_pArmature, START, m_strMovementID.c_str());
      break;
    default:
      // Each later round keeps its overshoot: frame 43 of 40 goes on at 3.
      m_fCurrentFrame = std::fmod(m_fCurrentFrame, static_cast<float>(m_iNextFrameIndex));
      queueMovementEvent(m_pArmature, LOOP_COMPLETE, m_strMovementID.c_str());
      break;
  }
}

// The target is not retained here, only during a call, so its owner has to clear it before the
// target dies.
void CCArmatureAnimation::setMovementEventCallFunc(CCObject* target, SEL_MovementEventCallFunc callFunc) {
  m_pMovementEventTarget = target;
  m_pMovementEventCallFunc = callFunc;
}

void CCArmatureAnimation::setFrameEventCallFunc(CCObject* target, SEL_FrameEventCallFunc callFunc) {
  m_pFrameEventTarget = target;
  m_pFrameEventCallFunc = callFunc;
}

void CCArmatureAnimation::queueFrameEvent(CCBone* bone, const char* frameEventName, int originFrameIndex,
                                          int currentFrameIndex) {
  if (m_pFrameEventTarget == nullptr || m_pFrameEventCallFunc == nullptr) return;
  // Keeps the bone alive until the event is delivered or the animation is destroyed; both places
  // release it. With no listener set, nothing is queued or retained.
  CC_SAFE_RETAIN(bone);
  m_sFrameEventQueue.push_back({bone, frameEventName, originFrameIndex, currentFrameIndex});
}

void CCArmatureAnimation::queueMovementEvent(CCArmature* armature, MovementEventType movementType,
                                             const char* movementID) {
  if (m_pMovementEventTarget == nullptr || m_pMovementEventCallFunc == nullptr) return;
  m_sMovementEventQueue.push_back({armature, movementType, movementID});
}

}  // namespace cocostudio
