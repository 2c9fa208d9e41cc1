#pragma once

#include <limits>
#include <string>
#include <vector>

#include "extensions/dragonbones/core/DBLink.h"

namespace dragonBones {

class AnimationData;
class AnimationState;
class Armature;

// Plays an armature's clips as animation states on numbered layers and
// blends them into every bone's tween, higher layers first.
class Animation {
 public:
  static const std::string NONE;
  static const std::string SAME_LAYER;
  static const std::string SAME_GROUP;
  static const std::string SAME_LAYER_AND_GROUP;
  static const std::string ALL;

  explicit Animation(Armature* armature);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  void dispose();
  void setAnimationDataList(const std::vector<AnimationData*>& list);
  AnimationData* getAnimationData(const std::string& animationName) const;
  bool hasAnimation(const std::string& animationName) const;
  const std::vector<std::string>& getAnimationList() const { return animationList; }
  const std::vector<AnimationData*>& getAnimationDataList() const { return animationDataList; }

  AnimationState* getLastAnimationState() const { return lastAnimationState; }
  std::string getLastAnimationName() const;
  // A hidden slot's child armature starts over when it is shown again.
  void forgetLastAnimationState() { lastAnimationState = nullptr; }
  bool getIsPlaying() const { return playing && active; }
  bool getIsComplete() const;
  float getTimeScale() const { return timeScale; }
  // Negative and NaN values become 0.
  void setTimeScale(float value);

  void stop() { playing = false; }
  void play();
  // Null when there is no clip of that name. fadeInTime < 0 takes the clip's
  // (0.3 s when that is negative too); duration < 0 keeps the clip's speed;
  // a NaN loop takes the clip's.
  AnimationState* gotoAndPlay(const std::string& animationName, float fadeInTime = -1.0f, float duration = -1.0f,
                              float loop = std::numeric_limits<float>::quiet_NaN(), unsigned int layer = 0,
                              const std::string& group = std::string(),
                              const std::string& fadeOutMode = SAME_LAYER_AND_GROUP, bool displayControl = true,
                              bool pauseFadeOut = true, bool pauseFadeIn = true);
  AnimationState* getState(const std::string& name, unsigned int layer = 0) const;
  unsigned int addLayer(unsigned int layer);
  void addState(AnimationState* state);
  void removeState(AnimationState* state);
  void setActive(AnimationState* state, bool value);
  void advanceTime(float passedTime);

  unsigned int getLayerCount() const { return static_cast<unsigned int>(layers.size()); }
  const std::vector<AnimationState*>& getLayer(unsigned int layer) const { return layers[layer]; }
  Armature* getArmature() const { return armature; }

  bool tweening = true;

 private:
  void advanceLayer(unsigned int layer, float stateTime);

  std::vector<std::vector<AnimationState*>> layers;
  // Reused every tick; a nested tick (from a listener) steps with its own list.
  std::vector<AnimationState*> stepScratch;
  bool steppingStates = false;
  // Null once the armature is gone (a script may make an animation for an
  // armature it lets go of first).
  Link<Armature> armature;
  bool active = false;
  AnimationState* lastAnimationState = nullptr;
  std::vector<std::string> animationList;
  bool playing = false;
  std::vector<AnimationData*> animationDataList;
  float timeScale = 1.0f;
};

}  // namespace dragonBones
