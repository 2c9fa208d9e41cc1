/*
 * Starts an armature's clips as states on layers, steps those states with time and blends them
 * into the bones. gotoAndPlay fades out older states by mode, borrows a state from the pool,
 * starts it and puts it on a layer; advanceTime then steps the layers from the top and drops
 * states that have faded out. The holder mark on a state says which animation has it, and must be
 * cleared before the state goes back to the pool. playing is the switch that play and stop turn,
 * while active follows the states.
 */
#include "extensions/dragonbones/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/animation/TimelineState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

const std::string Animation::NONE = "none";
const std::string Animation::SAME_LAYER = "sameLayer";
const std::string Animation::SAME_GROUP = "sameGroup";
const std::string Animation::SAME_LAYER_AND_GROUP = "sameLayerAndGroup";
const std::string Animation::ALL = "all";

Animation::Animation(Armature* owner) { armature = owner; }

Animation::~Animation() {
  dispose();
  // Scripts may hold the animation of an armature that is going.
  if (Object::destroyListener != nullptr) Object::destroyListener(this);
}

void Animation::dispose() {
  playing = false;
  for (size_t l = layers.size(); l-- > 0;) {
    for (size_t s = layers[l].size(); s-- > 0;) {
      // returnObject refuses a state that still has a holder, so the mark goes first.
      layers[l][s]->holder = nullptr;
      AnimationState::returnObject(layers[l][s]);
    }
  }
  layers.clear();
  lastAnimationState = nullptr;
  animationList.clear();
  animationDataList.clear();
  // With no armature, later calls to gotoAndPlay and advanceTime return at once.
  armature = nullptr;
}

void Animation::setAnimationDataList(const std::vector<AnimationData*>& list) {
  animationDataList = list;
  animationList.clear();
  for (const AnimationData* data : animationDataList) animationList.push_back(data->name);
}

AnimationData* Animation::getAnimationData(const std::string& animationName) const {
  for (AnimationData* data : animationDataList) {
    if (data->name == animationName) return data;
  }
  return nullptr;
}

bool Animation::hasAnimation(const std::string& animationName) const {
  return getAnimationData(animationName) != nullptr;
}

std::string Animation::getLastAnimationName() const {
  return lastAnimationState != nullptr ? lastAnimationState->getName() : std::string();
}

// Needs a last state, so this is false before anything has played and after the last state has
// faded out and been removed. One unfinished state on any layer also makes it false.
bool Animation::getIsComplete() const {
  if (lastAnimationState == nullptr || !lastAnimationState->getIsComplete()) return false;
  for (const auto& layer : layers) {
    for (const AnimationState* state : layer) {
      if (!state->getIsComplete()) return false;
    }
  }
  return true;
}

void Animation::setTimeScale(float value) { timeScale = (value < 0.0f || isNaN(value)) ? 0.0f : value; }

// After stop() this resumes the last state where it was; while already playing it starts that clip
// again by name. With no last state it starts the first clip in the list.
void Animation::play() {
  if (animationDataList.empty()) return;
  if (lastAnimationState != nullptr) {
    if (!playing)
      playing = true;
    else
      gotoAndPlay(lastAnimationState->getName());
  } else {
    gotoAndPlay(animationDataList.front()->name);
  }
}

AnimationState* Animation::gotoAndPlay(const std::string& animationName, float fadeInTime, float duration, float loop,
                                       unsigned int layer, const std::string& group, const std::string& fadeOutMode,
                                       bool displayControl, bool pauseFadeOut, bool pauseFadeIn) {
  if (armature == nullptr || animationDataList.empty() || !Armature::mayNest("gotoAndPlay", armature->name))
    return nullptr;
  Armature::NestedPass pass;
  AnimationData* clip = nullptr;
  // Searched from the end, so of several clips with one name the last listed plays.
  for (size_t i = animationDataList.size(); i-- > 0;) {
    if (animationDataList[i]->name == animationName) {
      clip = animationDataList[i];
      break;
    }
  }
  if (clip == nullptr) return nullptr;

  playing = true;
  // Written as a negated comparison so that NaN counts as not given, just like a negative value.
  if (!(fadeInTime >= 0.0f)) {
    fadeInTime = clip->fadeInTime;
    if (!(fadeInTime >= 0.0f)) fadeInTime = 0.3f;
  }
  float durationScale;
  if (!(duration >= 0.0f))
    durationScale = clip->scale < 0.0f ? 1.0f : clip->scale;
  else
    durationScale = duration / clip->duration;
  // A zero scale or length plays at an infinite speed, which fadeIn shows as the clip's end.
  float timeScale = 1.0f / durationScale;
  // Zero divided by zero, an asked length of 0 for a clip of length 0, ends up here as NaN and
  // plays at normal speed.
  if (isNaN(timeScale)) timeScale = 1.0f;
  if (!(std::fabs(timeScale) < kInfiniteTimeScale)) timeScale = kInfiniteTimeScale;
  if (isNaN(loop)) loop = static_cast<float>(clip->loop);

  // The layer may differ from the one asked for, so the fades and the new state below use the
  // returned index.
  layer = addLayer(layer);

  // fadeOut marks a state but leaves it on its layer, so these loops walk lists that do not
  // change. The new state is added afterwards and so is not faded out with the old ones. A mode
  // that matches no name falls to the last branch and acts as SAME_LAYER_AND_GROUP.
  if (fadeOutMode == NONE) {
  } else if (fadeOutMode == SAME_LAYER) {
    for (size_t s = layers[layer].size(); s-- > 0;) layers[layer][s]->fadeOut(fadeInTime, pauseFadeOut);
  } else if (fadeOutMode == SAME_GROUP || fadeOutMode == ALL) {
    const bool all = fadeOutMode == ALL;
    for (size_t l = layers.size(); l-- > 0;) {
      for (size_t s = layers[l].size(); s-- > 0;) {
        AnimationState* state = layers[l][s];
        if (all || state->getGroup() == group) state->fadeOut(fadeInTime, pauseFadeOut);
      }
    }
  } else {
    for (size_t s = layers[layer].size(); s-- > 0;) {
      AnimationState* state = layers[layer][s];
      if (state->getGroup() == group) state->fadeOut(fadeInTime, pauseFadeOut);
    }
  }

  AnimationState* state = AnimationState::borrowObject();
  lastAnimationState = state;
  // fadeIn does not set the group, so a state from the pool would otherwise keep its former one.
  state->group = group;
  state->fadeIn(armature, clip, fadeInTime, timeScale, clampToInt(loop), layer, displayControl, pauseFadeIn);
  // Must follow fadeIn, which gives the state the layer that addState files it under.
  addState(state);

  const std::vector<Slot*>& slots = armature->getSlotList();
  for (size_t i = slots.size(); i-- > 0;) {
    // Child armatures play their own clip of the same name with the fade time settled above; the
    // other arguments take their defaults. A child without such a clip returns null and is left as
    // it was.
    if (Armature* child = slots[i]->getChildArmature()) child->getAnimation()->gotoAndPlay(animationName, fadeInTime);
  }

  // A step of no time raises the fade-in event and sets the first pose now instead of at the next
  // tick.
  state->advanceTime(0.0f);
  return state;
}

// A layer beyond the last is taken as the last one. The search runs backwards, so the most
// recently added state of that name is found.
AnimationState* Animation::getState(const std::string& stateName, unsigned int layer) const {
  if (layers.empty()) return nullptr;
  if (layer >= layers.size()) layer = static_cast<unsigned int>(layers.size() - 1);
  const auto& states = layers[layer];
  for (size_t s = states.size(); s-- > 0;) {
    if (states[s]->getName() == stateName) return states[s];
  }
  return nullptr;
}

// Layers grow by one at a time without gaps: with 2 layers, asking for layer 5 creates and returns
// layer 2.
unsigned int Animation::addLayer(unsigned int layer) {
  if (layer < layers.size()) return layer;
  layers.emplace_back();
  return static_cast<unsigned int>(layers.size() - 1);
}

void Animation::addState(AnimationState* state) {
  if (state == nullptr) return;
  // Held twice, a state would go back to the pool (and be freed) while still played.
  if (state->holder != nullptr) {
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("dragonBones: animation state \"%s\" is already in an animation",
                                                     state->getName().c_str()));
    return;
  }
  if (state->getLayer() >= layers.size()) {
    cocos2d::ccSayOnceOfSource("", cocos2d::ccFormat("dragonBones: the animation has no layer %u for state \"%s\"",
                                                     state->getLayer(), state->getName().c_str()));
    return;
  }
  layers[state->getLayer()].push_back(state);
  state->holder = this;
}

void Animation::removeState(AnimationState* state) {
  if (state == nullptr || state->holder != this) return;
  const unsigned int layer = state->getLayer();
  if (layer >= layers.size()) return;
  auto& states = layers[layer];
  auto found = std::find(states.begin(), states.end(), state);
  if (found == states.end()) return;
  states.erase(found);
  state->holder = nullptr;
  // The state is about to be reused by others, so no pointer to it may stay behind.
  if (state == lastAnimationState) lastAnimationState = nullptr;
  AnimationState::returnObject(state);
  // Popping just the top layer keeps the indices stored in other states valid; an emptied layer in
  // the middle stays.
  if (states.empty() && layer + 1 == layers.size()) layers.pop_back();
}

void Animation::setActive(AnimationState* state, bool value) {
  (void)state;
  if (value) {
    active = true;
    return;
  }
  // Turning one state off does not settle the matter: the animation stays active while some state
  // on any layer still plays.
  active = false;
  for (const auto& layer : layers) {
    for (const AnimationState* other : layer) {
      if (other->getIsPlaying()) {
        active = true;
        return;
      }
    }
  }
}

void Animation::advanceLayer(unsigned int layer, float stateTime) {
  // Only the states the layer held when its turn came: states that frame
  // actions start meanwhile had their first step in gotoAndPlay, and stepping
  // them here too could start clips without end within one tick.
  std::vector<AnimationState*> local;
  std::vector<AnimationState*>& states = steppingStates ? local : stepScratch;
  const bool outermost = !steppingStates;
  steppingStates = true;
  // A copy is walked because removeState erases from the layer itself during the loop.
  states.assign(layers[layer].begin(), layers[layer].end());
  for (AnimationState* state : states) {
    if (state->advanceTime(stateTime)) removeState(state);
  }
  states.clear();
  // Cleared by the outermost call alone; a nested one clearing it would let a further nested tick
  // overwrite the list still being walked here.
  if (outermost) steppingStates = false;
}

void Animation::advanceTime(float passedTime) {
  if (armature == nullptr) return;
  const float stateTime = passedTime * timeScale;
  const std::vector<Bone*>& bones = armature->getBoneList();
  if (bones.empty()) return;

  // Layers from the top: each bone takes what weight is left to it, and a bone
  // whose weight is used up takes nothing from lower layers. States advance
  // only while the first bone (the last in the list) still takes weight.
  for (Bone* bone : bones) {
    bone->blend = Bone::Blend();
    bone->blend.sum.scaleX = bone->blend.sum.scaleY = 0.0f;
  }
  const Bone* firstBone = bones.back();
  for (size_t l = layers.size(); l-- > 0;) {
    // Stepping a layer can remove layers, so the index is checked before the step and again after
    // it.
    if (l >= layers.size()) continue;
    if (!firstBone->blend.done) advanceLayer(static_cast<unsigned int>(l), stateTime);
    if (l >= layers.size()) continue;
    for (Bone* bone : bones) bone->blend.layerWeight = 0.0f;
    for (const AnimationState* state : layers[l]) {
      const float stateWeight = state->getFadeWeight() * state->weight;
      for (const auto& entry : state->getTimelineStates()) {
        const TimelineState* timeline = entry.second;
        Bone* bone = timeline->getBone();
        // Timelines of bones that now belong to another armature, or to none, are left out of the
        // blend.
        if (!timeline->active || bone == nullptr || bone->blend.done || bone->getArmature() != armature) continue;
        Bone::Blend& blend = bone->blend;
        // All states of a layer draw on the same remaining weight, which is lowered after the
        // whole layer is summed. Their order within the layer therefore does not change their
        // shares.
        const float w = blend.remaining * stateWeight;
        const DBTransform& t = timeline->transform;
        blend.sum.x += w * t.x;
        blend.sum.y += w * t.y;
        blend.sum.skewX += w * t.skewX;
        blend.sum.skewY += w * t.skewY;
        blend.sum.scaleX += w * t.scaleX;
        blend.sum.scaleY += w * t.scaleY;
        blend.pivot.x += w * timeline->pivot.x;
        blend.pivot.y += w * timeline->pivot.y;
        blend.layerWeight += w;
      }
    }
    for (Bone* bone : bones) {
      Bone::Blend& blend = bone->blend;
      if (blend.done) continue;
      // With 1 remaining, states of weight 0.25 and 0.5 give a layer weight of 0.75 and leave 0.25
      // for the layers below. At or above what remains, the bone is done; the shares are not
      // scaled down to fit.
      if (blend.layerWeight >= blend.remaining)
        blend.done = true;
      else
        blend.remaining -= blend.layerWeight;
    }
  }
  // Written after the last layer, so the bones receive the finished sum and not a partial one.
  for (Bone* bone : bones) {
    bone->tween = bone->blend.sum;
    bone->pivotOffset = bone->blend.pivot;
  }
}

}  // namespace dragonBones
