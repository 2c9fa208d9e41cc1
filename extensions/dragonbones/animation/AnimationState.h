#pragma once

#include <map>
#include <string>

#include "extensions/dragonbones/core/DBLink.h"

namespace dragonBones {

class AnimationData;
class Armature;
class Bone;
class Frame;
class TimelineState;

class Animation;

// One clip playing on a layer: its fade, loops, events and one timeline state
// per animated bone. Recycled through a process-wide pool; a state is in the
// layers of one animation at most, and is never pooled while it is. A state
// whose armature or clip goes forgets both, and its timeline states, and
// does nothing from then on.
class AnimationState final : private LinkWatcher {
 public:
  static AnimationState* borrowObject();
  // A state an animation still plays is refused with a log line.
  static void returnObject(AnimationState* state);
  // Frees every pooled state, then clears the timeline-state pool.
  static void clear();

  void clearAll();

  AnimationData* getClip() const { return clip; }
  Armature* getArmature() const { return armature; }
  const std::string& getName() const { return name; }
  const std::string& getGroup() const { return group; }
  int getLoopCount() const { return loopCount; }
  int getLoop() const { return loop; }
  unsigned int getLayer() const { return layer; }
  float getFadeInTime() const { return fadeInTime; }
  float getFadeOutTime() const { return fadeOutTime; }
  float getTotalTime() const { return totalTime; }
  float getCurrentTime() const { return currentTime; }
  float getTimeScale() const { return timeScale; }
  float getFadeWeight() const { return fadeWeight; }
  int getFadeState() const { return fadeState; }
  bool getIsPlaying() const { return playing && !complete; }
  bool getIsComplete() const { return complete; }
  bool getControlsDisplay() const { return controlsDisplay; }
  bool getUseTimelineOrigin() const { return useTimelineOrigin; }
  // In the layers of an animation, which gives it back to the pool.
  bool isPlayedByAnimation() const { return holder != nullptr; }

  // Negative or NaN becomes 0.
  void setCurrentTime(float value);
  // Negative becomes 0, NaN 1.
  void setTimeScale(float value);
  void play() { playing = true; }
  void stop() { playing = false; }

  void fadeIn(Armature* armature, AnimationData* clip, float fadeInTime, float timeScale, int loop, unsigned int layer,
              bool displayControl, bool pauseBeforeFadeInComplete);
  void fadeOut(float fadeOutTime, bool pausePlayhead);

  // The mixing type of a bone, -1 when not listed.
  int getMixingTransform(const std::string& timelineName) const;
  // Throws std::invalid_argument "argument error" when the clip has no such timeline.
  void addMixingTransform(const std::string& timelineName, int type = 2, bool recursive = true);
  void removeMixingTransform(const std::string& timelineName = std::string(), bool recursive = true);

  TimelineState* getTimelineState(const std::string& boneName) const;
  const std::map<std::string, TimelineState*>& getTimelineStates() const { return timelineStates; }
  // True when the fade-out has finished and the state must be removed.
  bool advanceTime(float passedTime);

  void updateTimelineStates();
  void addTimelineState(const std::string& timelineName);
  void removeTimelineState(const std::string& timelineName);

  LinkTargets& linkTargets() { return links; }

  std::string group;
  float weight = 0.0f;
  bool tweening = false;
  bool useTimelineOrigin = false;

 private:
  AnimationState() = default;
  ~AnimationState();

  void linkBroken() override;
  void returnTimelineStates();
  void addTimelineState(const std::string& timelineName, Bone* bone);

  void raise(const std::string& type);
  // played: the time within the pass numbered pass; ending: the last pass has
  // ended, and the walk runs on to the last frame.
  void walkClipFrames(float played, int pass, bool ending);

  std::map<std::string, TimelineState*> timelineStates;
  float fadeWeight = 0.0f;
  Link<Armature> armature{this};
  Frame* currentFrame = nullptr;
  size_t currentFrameIndex = 0;
  float currentFramePosition = 0.0f;
  float currentFrameDuration = 0.0f;
  // The pass the current frame was reached in.
  int currentFramePass = 0;
  std::map<std::string, int> mixingTransforms;
  int fadeState = 0;
  float fadeInTime = 0.0f;
  float fadeOutTime = 0.0f;
  float fadeOutBeginTime = 0.0f;
  float fadeOutWeight = 0.0f;
  bool fadeInPending = false;
  bool fadeOutPending = false;
  int fadeInHold = 0;
  std::string name;
  Link<AnimationData> clip{this};
  int loopCount = 0;
  int loop = 0;
  unsigned int layer = 0;
  bool playing = false;
  bool complete = false;
  float totalTime = 0.0f;
  // A clip of at most one frame (or of an infinite time scale) starts at its end.
  bool startsAtEnd = false;
  float currentTime = 0.0f;
  float timeScale = 0.0f;
  bool controlsDisplay = false;
  // The animation whose layers hold the state.
  const Animation* holder = nullptr;
  // In the pool's idle list: a state is listed there once.
  bool inPool = false;
  LinkTargets links;

  friend class Animation;
  friend struct AnimationStatePool;
};

}  // namespace dragonBones
