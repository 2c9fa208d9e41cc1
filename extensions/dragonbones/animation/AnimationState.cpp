/*
 * Plays one clip on an armature: it keeps the clip's clock, its fade weight and one timeline state
 * per driven bone. fadeIn sets up a borrowed state and has to come before advanceTime, which moves
 * the clock, updates the timeline states, walks the clip's frames and then works out the fade
 * weight that Animation blends with. When advanceTime returns true the fade-out is over, and
 * Animation takes the state off its layer and returns it to the pool. Events are queued on the
 * armature along the way.
 */
#include "extensions/dragonbones/animation/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/FrameWalk.h"
#include "extensions/dragonbones/animation/TimelineState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/events/Event.h"

namespace dragonBones {

struct AnimationStatePool {
  std::vector<AnimationState*> idle;
  static AnimationStatePool& shared() {
    // The pool itself is not deleted, so states returned while static objects are being destroyed
    // still find it.
    static auto* pool = new AnimationStatePool();
    return *pool;
  }
};

AnimationState::~AnimationState() {
  links.breakAll();
  clearAll();
  // Script handles on a freed state hold nothing from now on.
  if (Object::destroyListener != nullptr) Object::destroyListener(this);
}

// A reused state keeps old values in the fields clearAll leaves alone; fadeIn has to set it up
// before use.
AnimationState* AnimationState::borrowObject() {
  auto& idle = AnimationStatePool::shared().idle;
  if (idle.empty()) return new AnimationState();
  AnimationState* state = idle.back();
  idle.pop_back();
  state->inPool = false;
  return state;
}

void AnimationState::returnObject(AnimationState* state) {
  if (state == nullptr) return;
  if (state->holder != nullptr) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat("dragonBones: animation state \"%s\" is still in an animation; not returned",
                              state->name.c_str()));
    return;
  }
  state->clearAll();
  // Pushing a state twice would lend it to two borrowers, or delete it twice in clear, so inPool
  // lets it in once.
  if (!state->inPool) AnimationStatePool::shared().idle.push_back(state);
  state->inPool = true;
}

void AnimationState::clear() {
  auto& idle = AnimationStatePool::shared().idle;
  for (size_t i = idle.size(); i-- > 0;) delete idle[i];
  idle.clear();
  // Comes last because the destructors above hand any timeline states they hold back to this other
  // pool.
  TimelineState::clear();
}

// Without armature and clip, advanceTime and fadeOut return early, so a cleared state does nothing
// until its next fadeIn.
void AnimationState::clearAll() {
  armature = nullptr;
  clip = nullptr;
  currentFrame = nullptr;
  currentFramePass = 0;
  mixingTransforms.clear();
  returnTimelineStates();
}

void AnimationState::returnTimelineStates() {
  for (auto& entry : timelineStates) TimelineState::returnObject(entry.second);
  timelineStates.clear();
}

// The timeline states point into the clip and at the armature's bones, and
// the current frame into the clip.
void AnimationState::linkBroken() { clearAll(); }

void AnimationState::setCurrentTime(float value) { currentTime = (value < 0.0f || isNaN(value)) ? 0.0f : value; }

void AnimationState::setTimeScale(float value) {
  if (isNaN(value))
    timeScale = 1.0f;
  else
    timeScale = value < 0.0f ? 0.0f : value;
}

void AnimationState::fadeIn(Armature* owner, AnimationData* data, float fadeIn, float scale, int requestedLoop,
                            unsigned int layerIndex, bool displayControl, bool pauseBeforeFadeInComplete) {
  // Timeline states of an earlier fade-in point into that clip, which this
  // state no longer follows.
  returnTimelineStates();
  if (data == nullptr) {
    cocos2d::ccSayOnceOfSource("",
                               cocos2d::ccFormat("dragonBones: animation state fade-in without a clip; nothing plays"));
    clearAll();
    return;
  }
  armature = owner;
  clip = data;
  name = data->name;
  layer = layerIndex;
  totalTime = data->duration;
  currentFrame = nullptr;
  currentFrameIndex = 0;
  currentFramePass = 0;
  // A clip of 0.5 seconds at 2 frames a second has one frame, which is below 2, and takes this
  // branch.
  if (scale == kInfiniteTimeScale || toNearestInt(data->duration * static_cast<float>(data->frameRate)) < 2.0f) {
    // A clip of at most one frame starts at its end.
    timeScale = 1.0f;
    currentTime = totalTime;
    // The clock already stands at the end, so the first step that plays finds one whole pass done
    // and completes. The sign is kept because a negative loop means fading out on completion.
    loop = requestedLoop >= 0 ? 1 : -1;
    startsAtEnd = true;
  } else {
    timeScale = scale;
    currentTime = 0.0f;
    loop = requestedLoop;
    startsAtEnd = false;
  }
  // -1 shows the first pose once and then holds, 0 holds until the fade-in is over, and 1 lets the
  // clip run.
  fadeInHold = pauseBeforeFadeInComplete ? -1 : 1;
  // The clock runs in scaled time, so the fade length is scaled as well: 0.3 seconds at a scale of
  // 2 is stored as 0.6, which the clock reaches after 0.3 real seconds.
  fadeInTime = fadeIn * timeScale;
  // -1 means that no pass has begun, which lets advanceTime raise START once.
  loopCount = -1;
  fadeState = 1;
  fadeOutBeginTime = 0.0f;
  // A negative weight marks a state that is not fading out; fadeOut tests for it.
  fadeOutWeight = -1.0f;
  fadeWeight = 0.0f;
  playing = true;
  complete = false;
  fadeInPending = true;
  fadeOutPending = false;
  controlsDisplay = displayControl;
  weight = 1.0f;
  tweening = true;
  useTimelineOrigin = true;
  updateTimelineStates();
}

void AnimationState::fadeOut(float time, bool pausePlayhead) {
  // A fade-out already under way is not restarted, so repeated calls neither lengthen nor shorten
  // it.
  if (armature == nullptr || fadeOutWeight >= 0.0f) return;
  // Starts from the weight reached so far, so a state caught at 0.4 while fading in falls from 0.4
  // without a jump.
  fadeOutWeight = fadeWeight;
  fadeState = -1;
  fadeOutTime = timeScale * time;
  fadeOutBeginTime = currentTime;
  playing = !pausePlayhead;
  fadeOutPending = true;
  controlsDisplay = false;
  for (auto& entry : timelineStates) entry.second->fadeOut();
}

int AnimationState::getMixingTransform(const std::string& timelineName) const {
  auto found = mixingTransforms.find(timelineName);
  return found == mixingTransforms.end() ? -1 : found->second;
}

namespace {

// The bones below the root, found once: asking the root whether it contains
// each bone would walk a long chain for every bone.
std::unordered_set<const Bone*> bonesBelow(const Bone* root) {
  std::unordered_set<const Bone*> below;
  std::vector<const Bone*> pending{root};
  while (!pending.empty()) {
    const Bone* bone = pending.back();
    pending.pop_back();
    for (const DBObject* child : bone->getChildren()) {
      auto* childBone = dynamic_cast<const Bone*>(child);
      // A bone already in the set is not queued again, so the walk ends even if a bone can be
      // reached twice.
      if (childBone != nullptr && below.insert(childBone).second) pending.push_back(childBone);
    }
  }
  return below;
}

// Calls act on the first bone of the name (from the end of the list) and on
// the bones after it that lie below it.
template <typename Act>
void forBoneAndBelow(const std::vector<Bone*>& bones, const std::string& name, Act act) {
  const Bone* root = nullptr;
  std::unordered_set<const Bone*> below;
  for (size_t i = bones.size(); i-- > 0;) {
    Bone* bone = bones[i];
    if (root == nullptr && bone->name == name) {
      root = bone;
      below = bonesBelow(root);
    }
    if (root != nullptr && (bone == root || below.count(bone) != 0)) act(bone);
  }
}

}  // namespace

void AnimationState::addMixingTransform(const std::string& timelineName, int type, bool recursive) {
  // The clip must have a timeline of this name, and that is checked before anything changes. Bones
  // below it that have no timeline are accepted and get no timeline state.
  if (clip == nullptr || clip->getTimeline(timelineName) == nullptr) throw std::invalid_argument("argument error");
  if (recursive && armature != nullptr) {
    forBoneAndBelow(armature->getBoneList(), timelineName, [&](Bone* bone) { mixingTransforms[bone->name] = type; });
  } else {
    mixingTransforms[timelineName] = type;
  }
  updateTimelineStates();
}

void AnimationState::removeMixingTransform(const std::string& timelineName, bool recursive) {
  if (!timelineName.empty()) {
    if (recursive && armature != nullptr) {
      forBoneAndBelow(armature->getBoneList(), timelineName, [&](Bone* bone) { mixingTransforms.erase(bone->name); });
    } else {
      mixingTransforms.erase(timelineName);
    }
  }
  // Once the last mixing entry is gone, this brings back all of the clip's timelines that have a
  // bone. An empty name removes nothing and just refreshes.
  updateTimelineStates();
}

TimelineState* AnimationState::getTimelineState(const std::string& boneName) const {
  auto found = timelineStates.find(boneName);
  return found == timelineStates.end() ? nullptr : found->second;
}

// An empty mixing map means no filter: every timeline of the clip is wanted. Otherwise just the
// listed names are, and the rest go back to the pool. Timeline states already present and still
// wanted are kept, so adding a name does not restart the others.
void AnimationState::updateTimelineStates() {
  if (clip == nullptr) return;
  // The bones by name, as the armature's getBone answers (the last listed of
  // a name), looked up once per timeline instead of walking every bone.
  std::unordered_map<std::string, Bone*> bones;
  if (armature != nullptr) {
    for (Bone* bone : armature->getBoneList()) bones[bone->name] = bone;
  }
  auto add = [&](const std::string& timelineName) {
    auto bone = bones.find(timelineName);
    if (bone != bones.end()) addTimelineState(timelineName, bone->second);
  };
  if (!mixingTransforms.empty()) {
    for (auto it = timelineStates.begin(); it != timelineStates.end();) {
      if (mixingTransforms.count(it->first) == 0) {
        TimelineState::returnObject(it->second);
        it = timelineStates.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& entry : mixingTransforms) {
      if (timelineStates.count(entry.first) == 0) add(entry.first);
    }
  } else {
    for (const auto& entry : clip->timelines) {
      if (timelineStates.count(entry.first) == 0) add(entry.first);
    }
  }
}

void AnimationState::addTimelineState(const std::string& timelineName) {
  if (armature == nullptr || clip == nullptr) return;
  addTimelineState(timelineName, armature->getBone(timelineName));
}

void AnimationState::addTimelineState(const std::string& timelineName, Bone* bone) {
  if (armature == nullptr || clip == nullptr) return;
  TransformTimeline* timeline = clip->getTimeline(timelineName);
  if (bone == nullptr || timeline == nullptr) return;
  TimelineState* state = TimelineState::borrowObject();
  timelineStates[timelineName] = state;
  state->fadeIn(bone, this, timeline);
}

void AnimationState::removeTimelineState(const std::string& timelineName) {
  auto found = timelineStates.find(timelineName);
  if (found == timelineStates.end()) return;
  TimelineState::returnObject(found->second);
  timelineStates.erase(found);
}

void AnimationState::raise(const std::string& type) {
  // Without a listener for this type no event is created at all.
  if (armature == nullptr || !armature->hasListener(type)) return;
  auto* event = new AnimationEvent(type);
  event->animationState = this;
  armature->queueEvent(event);
}

void AnimationState::walkClipFrames(float played, int pass, bool ending) {
  FrameWalkTarget target = FrameWalkTarget::kPlayedTime;
  if (ending) {
    target = FrameWalkTarget::kLastFrame;
  } else if (currentFrame != nullptr && pass > currentFramePass) {
    // A new pass has begun since the last walk, so the frames left in the old round are visited
    // before those of the new one. On the very first walk there is no current frame and nothing to
    // finish.
    target = FrameWalkTarget::kRoundThenPlayedTime;
  }
  currentFramePass = pass;
  const bool entered =
      walkFrames(clip->frameList, played, target, currentFrame, currentFrameIndex, currentFramePosition,
                 currentFrameDuration, [this](Frame* left) { armature->arriveAtFrame(left, nullptr, this, true); });
  if (entered) armature->arriveAtFrame(currentFrame, nullptr, this, false);
}

// Returns true just when a fade-out has ended. The pending flags defer the fade events to this
// step, so they come before any event of playback.
bool AnimationState::advanceTime(float passedTime) {
  if (armature == nullptr || clip == nullptr) return false;
  Animation* animation = armature->getAnimation();
  if (fadeInPending) {
    fadeInPending = false;
    animation->setActive(this, true);
    raise(AnimationEvent::FADE_IN);
  }
  if (fadeOutPending) {
    fadeOutPending = false;
    animation->setActive(this, true);
    raise(AnimationEvent::FADE_OUT);
  }

  // The clock also runs while the clip is held or paused, because both fades are measured on it.
  currentTime += timeScale * passedTime;

  bool completedNow = false;
  if (playing && !complete && fadeInHold != 0) {
    float progress;
    int loopIndex;
    int pass = 0;
    // This tick shows the start of the clip; the following ones skip the block until the fade-in
    // has finished.
    if (fadeInHold == -1) {
      fadeInHold = 0;
      progress = 0.0f;
      loopIndex = 0;
    } else {
      // A clip without length stays at its start.
      progress = totalTime > 0.0f ? currentTime / totalTime : 0.0f;
      if (!std::isfinite(progress)) progress = 0.0f;
      // The whole part counts finished passes: a clock at 2.5 on a clip of length 1 gives pass 2.
      loopIndex = clampToInt(progress);
      pass = loopIndex;
      if (loopIndex != loopCount) {
        if (loopCount == -1) {
          animation->setActive(this, true);
          raise(AnimationEvent::START);
        }
        loopCount = loopIndex;
        const long long index = loopIndex;
        const long long plays = loop;
        // Comparing squares makes a loop of -2 complete like 2: pass 1 gives 1, below 4 - 1 = 3,
        // and pass 2 gives 4, which completes. A loop of 0 runs on without end. The factors are
        // long long because the square of a large int would overflow.
        if (loopIndex != 0 && loop != 0 && index * index >= plays * plays - 1) {
          completedNow = true;
          // Clamps to the exact end; with loopIndex at 0 the frame walk below gets the full
          // totalTime.
          progress = 1.0f;
          loopIndex = 0;
          raise(AnimationEvent::COMPLETE);
        } else if (loopIndex != 0) {
          raise(AnimationEvent::LOOP_COMPLETE);
        }
      }
    }
    // Frame actions only fade states out and queue events: the map stays as it is.
    // A clip that starts at its end plays no frames: its bones stay on their first.
    for (auto& entry : timelineStates) entry.second->update(progress, completedNow && !startsAtEnd);

    // Timelines get progress with its passes included, while the clip's frames get the time within
    // the pass: progress 2.5 in pass 2 becomes half of totalTime.
    if (!clip->frameList.empty())
      walkClipFrames((progress - static_cast<float>(loopIndex)) * totalTime, pass, completedNow);
  }

  if (fadeState > 0) {
    bool fadedIn = false;
    if (fadeInTime == 0.0f) {
      fadeWeight = 1.0f;
      fadeState = 0;
      fadeInHold = 1;
      fadedIn = true;
    } else {
      fadeWeight = currentTime / fadeInTime;
      if (!(fadeWeight < 1.0f)) {
        fadeWeight = 1.0f;
        fadeState = 0;
        // The clip was held while the clock measured the fade, so that time is taken off again.
        // With a fade of 0.3 and a clock at 0.35, the clip starts from 0.05.
        if (fadeInHold == 0) currentTime -= fadeInTime;
        fadeInHold = 1;
        fadedIn = true;
      }
    }
    if (fadedIn) {
      animation->setActive(this, false);
      raise(AnimationEvent::FADE_IN_COMPLETE);
    }
  } else if (fadeState < 0) {
    if (fadeOutTime == 0.0f) {
      fadeWeight = 0.0f;
    } else {
      // Falls in a straight line: from 0.8, begun at 2.0 with a length of 0.4, a clock at 2.1
      // gives 0.8 * 0.75 = 0.6.
      fadeWeight = fadeOutWeight * (1.0f - (currentTime - fadeOutBeginTime) / fadeOutTime);
    }
    if (!(fadeWeight > 0.0f)) {
      fadeWeight = 0.0f;
      fadeState = 0;
      animation->setActive(this, false);
      raise(AnimationEvent::FADE_OUT_COMPLETE);
      return true;
    }
  }

  if (completedNow) {
    complete = true;
    // A loop of zero or more keeps the finished state on its layer, still blending its end pose,
    // until something fades it out.
    if (loop >= 0) {
      animation->setActive(this, false);
    } else {
      float duration = fadeOutTime != 0.0f ? fadeOutTime : fadeInTime;
      // The stored fade times are already scaled and fadeOut scales its argument again, so this
      // undoes the first: 0.6 at a scale of 2 is passed as 0.3.
      if (timeScale != 0.0f) duration /= timeScale;
      fadeOut(duration, true);
    }
  }
  return false;
}

}  // namespace dragonBones
