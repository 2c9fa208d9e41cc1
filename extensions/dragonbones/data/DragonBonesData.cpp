/*
 * Holds the parsed records as a tree in which a skeleton deletes its armatures, and these their
 * bones, skins and clips, down to displays and frames. The dispose methods empty the lists they
 * delete from, so the destructors can call them again. Lookups by name answer the first match in
 * list order and null for none. Timelines are the exception to plain ownership: a clip deletes
 * just those that name it as holder.
 */
#include "extensions/dragonbones/data/DragonBonesData.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace dragonBones {

SlotData::~SlotData() { dispose(); }

// The slot deletes data from now on, so it must come from new and have no other owner.
void SlotData::addDisplayData(DisplayData* data) { displayDataList.push_back(data); }

void SlotData::dispose() {
  for (DisplayData* data : displayDataList) delete data;
  displayDataList.clear();
}

SkinData::~SkinData() { dispose(); }

SlotData* SkinData::getSlotData(const std::string& slotName) const {
  for (SlotData* data : slotDataList) {
    if (data->name == slotName) return data;
  }
  return nullptr;
}

void SkinData::addSlotData(SlotData* data) { slotDataList.push_back(data); }

void SkinData::dispose() {
  for (SlotData* data : slotDataList) {
    data->dispose();
    delete data;
  }
  slotDataList.clear();
}

TransformFrame::~TransformFrame() { dispose(); }

void TransformFrame::dispose() {
  delete color;
  // Nulled so that the destructor's second dispose() deletes nothing.
  color = nullptr;
}

Timeline::~Timeline() {
  // Broken before the frames are deleted, so that linked states let go while the frames still
  // exist.
  links.breakAll();
  Timeline::dispose();
  // Script handles on a freed clip or timeline hold nothing from now on.
  if (Object::destroyListener != nullptr) Object::destroyListener(this);
}

void Timeline::dispose() {
  for (Frame* frame : frameList) {
    frame->dispose();
    delete frame;
  }
  frameList.clear();
}

TransformTimeline::~TransformTimeline() { TransformTimeline::dispose(); }

void TransformTimeline::dispose() {
  if (this == getHideTimeline()) return;
  Timeline::dispose();
}

TransformTimeline* TransformTimeline::getHideTimeline() {
  // Made on first use and never deleted, so clips destroyed at program exit can still compare
  // against it.
  static auto* hideTimeline = new TransformTimeline();
  return hideTimeline;
}

AnimationData::~AnimationData() { AnimationData::dispose(); }

void AnimationData::dispose() {
  // The states that play the clip point at its frames and timelines.
  linkTargets().breakAll();
  Timeline::dispose();
  for (auto& entry : timelines) {
    // A timeline with another holder or none is only dropped from the map. The test reads the
    // timeline itself, so an entry must still be alive here.
    if (entry.second != nullptr && entry.second->holder == this) {
      entry.second->dispose();
      delete entry.second;
    }
  }
  timelines.clear();
}

TransformTimeline* AnimationData::getTimeline(const std::string& timelineName) const {
  auto found = timelines.find(timelineName);
  return found == timelines.end() ? nullptr : found->second;
}

void AnimationData::addTimeline(TransformTimeline* timeline, const std::string& timelineName) {
  // A new name starts as a null entry. Storing the same timeline again deletes nothing, and
  // storing null leaves an entry that getTimeline() answers like a missing one.
  TransformTimeline*& slot = timelines[timelineName];
  if (slot != nullptr && slot != timeline && slot->holder == this) delete slot;
  slot = timeline;
  if (timeline != nullptr && timeline != TransformTimeline::getHideTimeline()) timeline->holder = this;
}

// NaN would spread through later arithmetic, so it is stored as 0.
void AnimationData::setFadeInTime(float time) { fadeInTime = isNaN(time) ? 0.0f : time; }

ArmatureData::~ArmatureData() { dispose(); }

BoneData* ArmatureData::getBoneData(const std::string& boneName) const {
  for (BoneData* data : boneDataList) {
    if (data->name == boneName) return data;
  }
  return nullptr;
}

SkinData* ArmatureData::getSkinData(const std::string& skinName) const {
  if (skinName.empty()) return skinDataList.empty() ? nullptr : skinDataList.front();
  for (SkinData* data : skinDataList) {
    if (data->name == skinName) return data;
  }
  return nullptr;
}

AnimationData* ArmatureData::getAnimationData(const std::string& animationName) const {
  for (AnimationData* data : animationDataList) {
    if (data->name == animationName) return data;
  }
  return nullptr;
}

void ArmatureData::addBoneData(BoneData* data) { boneDataList.push_back(data); }
void ArmatureData::addSkinData(SkinData* data) { skinDataList.push_back(data); }
void ArmatureData::addAnimationData(AnimationData* data) { animationDataList.push_back(data); }

// Compares depth alone; the stable sort then keeps bones of equal depth in their earlier order.
bool ArmatureData::sortBone(const std::pair<int, BoneData*>& a, const std::pair<int, BoneData*>& b) {
  return a.first < b.first;
}

void ArmatureData::sortBonesByDepth() {
  std::unordered_map<std::string, BoneData*> byName;
  // The first bone of a name wins, as getBoneData answers.
  for (BoneData* data : boneDataList) byName.emplace(data->name, data);

  // Depths are remembered per bone, so a long chain is walked once; a bone met
  // twice on one walk closes a parent cycle, which ends the walk.
  std::unordered_map<const BoneData*, int> depths;
  std::vector<const BoneData*> chain;
  std::unordered_set<const BoneData*> onWalk;
  auto depthOf = [&](const BoneData* bone) {
    chain.clear();
    onWalk.clear();
    // Starts at -1 so that the topmost bone gets 0. For c under b under a the chain is c, b, a and
    // the depths are 2, 1, 0; a later d under b stops at the known 1 and gets 2.
    int depth = -1;
    for (const BoneData* b = bone; b != nullptr;) {
      auto known = depths.find(b);
      if (known != depths.end()) {
        depth = known->second;
        break;
      }
      // With a under b and b under a, the walk from a ends on meeting a again, which gives b 0 and
      // a 1.
      if (!onWalk.insert(b).second) break;
      chain.push_back(b);
      if (b->parent.empty()) break;
      auto parent = byName.find(b->parent);
      // An unknown parent name ends the walk, so the bone counts as a root.
      b = parent == byName.end() ? nullptr : parent->second;
    }
    // Runs from the top of the chain down, as each depth is one more than its parent's.
    for (size_t k = chain.size(); k-- > 0;) depths[chain[k]] = ++depth;
    return depths[bone];
  };
  std::vector<std::pair<int, BoneData*>> pairs;
  pairs.reserve(boneDataList.size());
  for (BoneData* data : boneDataList) pairs.emplace_back(depthOf(data), data);
  std::stable_sort(pairs.begin(), pairs.end(), sortBone);
  for (size_t i = 0; i < pairs.size(); ++i) boneDataList[i] = pairs[i].second;
}

void ArmatureData::dispose() {
  for (BoneData* data : boneDataList) delete data;
  boneDataList.clear();
  for (SkinData* data : skinDataList) {
    data->dispose();
    delete data;
  }
  skinDataList.clear();
  for (AnimationData* data : animationDataList) {
    data->dispose();
    delete data;
  }
  animationDataList.clear();
}

SkeletonData::~SkeletonData() { dispose(); }

ArmatureData* SkeletonData::getArmatureData(const std::string& armatureName) const {
  for (ArmatureData* data : armatureDataList) {
    if (data->name == armatureName) return data;
  }
  return nullptr;
}

void SkeletonData::addArmatureData(ArmatureData* data) { armatureDataList.push_back(data); }

Point& SkeletonData::addSubTexturePivot(float x, float y, const std::string& displayName) {
  // A repeated name overwrites its earlier pivot. The returned reference stays valid while other
  // names are added, as map nodes do not move, and ends when dispose() clears the table.
  Point& pivot = pivotTable[displayName];
  pivot.x = x;
  pivot.y = y;
  return pivot;
}

void SkeletonData::dispose() {
  for (ArmatureData* data : armatureDataList) {
    data->dispose();
    delete data;
  }
  armatureDataList.clear();
  pivotTable.clear();
}

}  // namespace dragonBones
