#pragma once

// The records the XML parser builds: skeletons, armatures, bones, skins,
// slots, displays, clips with their timelines, and texture atlases. Times are
// seconds, angles radians.

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extensions/dragonbones/core/DBGeometry.h"

namespace dragonBones {

class AnimationData;

// Nine floats in file order; the spare component is never used.
struct ColorTransform {
  float alphaMultiplier = 0.0f;
  float alphaOffset = 0.0f;
  float blueMultiplier = 0.0f;
  float blueOffset = 0.0f;
  float color = 0.0f;
  float greenMultiplier = 0.0f;
  float greenOffset = 0.0f;
  float redMultiplier = 0.0f;
  float redOffset = 0.0f;
};

struct BoneData {
  std::string name;
  std::string parent;
  float length = 0.0f;
  DBTransform global;
  DBTransform transform;
  int scaleMode = 1;
  bool fixedRotation = false;
};

struct DisplayData {
  std::string name;
  std::string type;
  DBTransform transform;
  Point pivot;
};

class SlotData {
 public:
  virtual ~SlotData();
  void addDisplayData(DisplayData* data);
  void dispose();

  std::string name;
  std::string parent;
  float zOrder = 0.0f;
  std::string blendMode = "normal";
  std::vector<DisplayData*> displayDataList;
};

class SkinData {
 public:
  virtual ~SkinData();
  SlotData* getSlotData(const std::string& slotName) const;
  void addSlotData(SlotData* data);
  void dispose();

  std::string name;
  std::vector<SlotData*> slotDataList;
};

class Frame {
 public:
  virtual ~Frame() = default;
  virtual void dispose() {}

  float position = 0.0f;
  float duration = 0.0f;
  std::string action;
  std::string event;
  std::string sound;
};

class TransformFrame : public Frame {
 public:
  ~TransformFrame() override;
  void dispose() override;

  // NaN: the frame does not tween to the next.
  float tweenEasing = 0.0f;
  int tweenRotate = 0;
  int displayIndex = 0;
  bool visible = true;
  float zOrder = 0.0f;
  DBTransform global;
  DBTransform transform;
  Point pivot;
  ColorTransform* color = nullptr;
};

class Timeline {
 public:
  Timeline() = default;
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;
  virtual ~Timeline();
  virtual void dispose();

  // The animation states that play the clip: they let go of it when it is
  // disposed or goes.
  LinkTargets& linkTargets() { return links; }

  std::vector<Frame*> frameList;
  float duration = 0.0f;
  float scale = 1.0f;

 private:
  LinkTargets links;
};

class TransformTimeline : public Timeline {
 public:
  ~TransformTimeline() override;
  void dispose() override;

  // The one frameless timeline every clip shares for the bones it does not
  // animate; never disposed with a clip.
  static TransformTimeline* getHideTimeline();

  // The clip that deletes the timeline; none for the hide timeline and for
  // one a script took out of its clip.
  const AnimationData* holder = nullptr;
  bool transformed = false;
  DBTransform restTransform;
  Point restPivot;
  float offset = 0.0f;
};

class AnimationData : public Timeline {
 public:
  ~AnimationData() override;
  void dispose() override;

  TransformTimeline* getTimeline(const std::string& timelineName) const;
  // Replaces (and frees, unless shared) a timeline stored under the same name.
  void addTimeline(TransformTimeline* timeline, const std::string& timelineName);
  void setFadeInTime(float time);

  unsigned int frameRate = 0;
  std::string name;
  int loop = 0;
  float tweenEasing = std::numeric_limits<float>::quiet_NaN();
  std::map<std::string, TransformTimeline*> timelines;
  float fadeInTime = 0.0f;
};

class ArmatureData {
 public:
  virtual ~ArmatureData();

  BoneData* getBoneData(const std::string& boneName) const;
  // An empty name asks for the first skin; none when there are no skins.
  SkinData* getSkinData(const std::string& skinName) const;
  AnimationData* getAnimationData(const std::string& animationName) const;
  void addBoneData(BoneData* data);
  void addSkinData(SkinData* data);
  void addAnimationData(AnimationData* data);
  // Parents before children; a parent cycle counts each bone once.
  void sortBonesByDepth();
  static bool sortBone(const std::pair<int, BoneData*>& a, const std::pair<int, BoneData*>& b);
  void dispose();

  std::string name;
  std::vector<BoneData*> boneDataList;
  std::vector<SkinData*> skinDataList;
  std::vector<AnimationData*> animationDataList;
};

class SkeletonData {
 public:
  virtual ~SkeletonData();

  ArmatureData* getArmatureData(const std::string& armatureName) const;
  void addArmatureData(ArmatureData* data);
  Point& addSubTexturePivot(float x, float y, const std::string& displayName);
  void dispose();

  std::string name;
  std::map<std::string, Point> pivotTable;
  std::vector<ArmatureData*> armatureDataList;
};

struct TextureAtlasData {
  std::string imagePath;
  std::string name;
  std::map<std::string, Rectangle> rects;
};

}  // namespace dragonBones
