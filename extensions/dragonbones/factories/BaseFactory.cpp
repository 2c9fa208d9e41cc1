/*
 * Keeps skeletons and texture atlases by name and builds armatures from them. buildArmature checks
 * the names, stores the current skeleton and atlas names and starts buildNested, which calls
 * itself for each display that is an armature; the inner ones use the same two stored names. One
 * BuildPass goes through the whole recursion to stop cycles and to collect images without a
 * SubTexture, which buildArmature then reports. Skeleton data is shared with the armatures and
 * slots built from it, while atlases belong to the registry alone.
 */
#include "extensions/dragonbones/factories/BaseFactory.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/events/Event.h"

namespace dragonBones {

// A virtual call from here could not reach a subclass any more, so the base version is named
// outright.
BaseFactory::~BaseFactory() { BaseFactory::dispose(true); }

namespace {

// Frees a skeleton unless the factory was told to forget its data only.
struct SkeletonDeleter {
  // Kept in the deleter because the registry and the armatures share it: once set, the data is not
  // deleted even when the last armature lets go much later.
  bool forgotten = false;
  void operator()(SkeletonData* data) const {
    if (!forgotten) delete data;
  }
};

// Starts every key of these reports, so that forgetReports can drop them without naming each one.
constexpr char kReported[] = "dragonBones\n";

}  // namespace

// The armatures being built, outer first, and the image displays whose
// SubTexture the atlas lacks.
struct BaseFactory::BuildPass {
  // Holds the path from the outermost armature to the current one, not everything built so far. An
  // armature may therefore appear twice side by side, but not inside itself.
  std::vector<std::string> building;
  // Counted over all nesting levels; only the first one is described in the log line.
  unsigned int unmatched = 0;
  std::string firstUnmatched;
  // Set by any display that is not an armature, so a skeleton without images is not reported for
  // lacking an atlas.
  bool madeImages = false;
};

bool BaseFactory::firstReport(const std::string& key) { return cocos2d::ccFirstTimeSaid(kReported + key); }

void BaseFactory::forgetReports() { cocos2d::ccForgetSaid(kReported); }

void BaseFactory::dispose(bool disposeData) {
  // Skeleton data goes with the map entry, or with the last armature built from
  // it; forgotten data is left to whoever owns it.
  if (!disposeData) {
    for (auto& entry : skeletonRegistry) {
      // get_deleter points into the block that all copies of the shared_ptr use, so this must
      // happen before the registry is cleared.
      if (auto* deleter = std::get_deleter<SkeletonDeleter>(entry.second)) deleter->forgotten = true;
    }
  }
  // Without disposeData the atlases are only dropped from the map, and their owner has to free
  // them.
  if (disposeData) {
    for (auto& entry : textureAtlases) {
      entry.second->dispose();
      delete entry.second;
    }
  }
  skeletonRegistry.clear();
  textureAtlases.clear();
  currentSkeletonName.clear();
  currentTextureAtlasName.clear();
}

// These defaults make nothing: buildNested gives up without an armature, skips a slot that is null
// and leaves a null display empty.
Armature* BaseFactory::makeArmature() { return nullptr; }

Slot* BaseFactory::makeSlot() { return nullptr; }

Object* BaseFactory::makeDisplay(ITextureAtlas* textureAtlas, const std::string& fullName, float pivotX, float pivotY) {
  (void)textureAtlas;
  (void)fullName;
  (void)pivotX;
  (void)pivotY;
  return nullptr;
}

SkeletonData* BaseFactory::getSkeletonData(const std::string& name) const {
  auto found = skeletonRegistry.find(name);
  return found == skeletonRegistry.end() ? nullptr : found->second.get();
}

// Takes ownership only on success; when it throws for a null or unnamed skeleton, the caller still
// owns the data. File a data object under one name only, since each entry would count its owners
// separately.
void BaseFactory::addSkeletonData(SkeletonData* data, const std::string& name) {
  if (data == nullptr) throw std::invalid_argument("data is null");
  const std::string key = name.empty() ? data->name : name;
  if (key.empty()) throw std::invalid_argument("Unnamed data!");
  std::shared_ptr<SkeletonData>& entry = skeletonRegistry[key];
  // Resetting to the pointer already held would delete the data and keep the dead pointer.
  // Replaced data lives on until the last armature built from it is gone.
  if (entry.get() != data) entry.reset(data, SkeletonDeleter());
}

// Drops only the registry's share; armatures already built keep the data.
void BaseFactory::removeSkeletonData(const std::string& name) { skeletonRegistry.erase(name); }

ITextureAtlas* BaseFactory::getTextureAtlas(const std::string& name) const {
  auto found = textureAtlases.find(name);
  return found == textureAtlases.end() ? nullptr : found->second;
}

void BaseFactory::addTextureAtlas(ITextureAtlas* textureAtlas, const std::string& name) {
  if (textureAtlas == nullptr) throw std::invalid_argument("textureAtlas is null");
  const std::string key = name.empty() ? textureAtlas->getName() : name;
  if (key.empty()) throw std::invalid_argument("Unnamed data!");
  ITextureAtlas*& entry = textureAtlases[key];
  // Atlases are not shared like skeletons: a replaced one is deleted at once. Adding the same
  // atlas again under its name changes nothing.
  if (entry != nullptr && entry != textureAtlas) delete entry;
  entry = textureAtlas;
}

void BaseFactory::removeTextureAtlas(const std::string& name) {
  auto found = textureAtlases.find(name);
  if (found == textureAtlases.end()) return;
  delete found->second;
  textureAtlases.erase(found);
}

Armature* BaseFactory::buildArmature(const std::string& armatureName, const std::string& animationName,
                                     const std::string& skeletonName, const std::string& textureAtlasName,
                                     const std::string& skinName) {
  SkeletonData* skeleton = getSkeletonData(skeletonName);
  // Checked before the current names are stored, so a failed request leaves those of the last
  // build in place.
  if (skeletonName.empty() || skeleton == nullptr || skeleton->getArmatureData(armatureName) == nullptr) {
    return nullptr;
  }
  currentSkeletonName = skeletonName;
  // Without an atlas name, the atlas filed under the skeleton's name is used.
  currentTextureAtlasName = textureAtlasName.empty() ? skeletonName : textureAtlasName;
  BuildPass pass;
  Armature* armature = buildNested(armatureName, animationName, skinName, pass);
  if (armature == nullptr) return nullptr;
  // Images without their piece draw nothing and are otherwise hard to tell from hidden ones.
  const std::string which = "dragonBones: armature \"" + armatureName + "\" of skeleton \"" + skeletonName + "\": ";
  // The atlas name is part of the key, so the same armature built with another atlas gets a report
  // of its own.
  const std::string key = "build\n" + skeletonName + "\n" + currentTextureAtlasName + "\n" + armatureName;
  // firstReport comes last because asking uses up the key. The two branches cannot both apply:
  // without an atlas nothing is counted as unmatched.
  if (pass.madeImages && getTextureAtlas(currentTextureAtlasName) == nullptr && firstReport(key)) {
    cocos2d::CCLog(
        "%sno texture atlas is filed under %s, so its images draw nothing; an atlas is filed under the name its "
        "file gives (said once per armature and atlas)",
        which.c_str(), cocos2d::ccQuoted(currentTextureAtlasName).c_str());
  } else if (pass.unmatched > 0 && firstReport(key)) {
    const std::string more = pass.unmatched > 1 ? cocos2d::ccMoreOf(pass.unmatched - 1, "display") + "; " : "";
    cocos2d::CCLog(
        "%s%s names a SubTexture that texture atlas %s does not have, so it draws nothing (%ssaid once "
        "per armature and atlas)",
        which.c_str(), pass.firstUnmatched.c_str(), cocos2d::ccQuoted(currentTextureAtlasName).c_str(), more.c_str());
  }
  return armature;
}

void BaseFactory::noteUnmatchedImages(const SlotData& slot, BuildPass& pass) const {
  ITextureAtlas* atlas = getTextureAtlas(currentTextureAtlasName);
  // Without an atlas this stays null, and the loop only notes that there are images.
  const TextureAtlasData* pieces = atlas != nullptr ? atlas->getData() : nullptr;
  for (const DisplayData* display : slot.displayDataList) {
    if (display->type == DisplayType::ARMATURE) continue;
    pass.madeImages = true;
    if (pieces != nullptr && pieces->rects.count(display->name) == 0 && pass.unmatched++ == 0)
      pass.firstUnmatched = "display " + cocos2d::ccQuoted(display->name) + " of slot " + cocos2d::ccQuoted(slot.name);
  }
}

Armature* BaseFactory::buildNested(const std::string& armatureName, const std::string& animationName,
                                   const std::string& skinName, BuildPass& pass) {
  std::vector<std::string>& building = pass.building;
  // The entry is kept, not just the data, because its shared_ptr goes to holdData below. The
  // registry must not lose this entry during the build.
  auto registered = skeletonRegistry.find(currentSkeletonName);
  if (registered == skeletonRegistry.end()) return nullptr;
  SkeletonData* skeleton = registered->second.get();
  ArmatureData* armatureData = skeleton->getArmatureData(armatureName);
  if (armatureData == nullptr) return nullptr;
  // An armature shown inside itself would be built forever.
  if (std::find(building.begin(), building.end(), armatureName) != building.end()) {
    cocos2d::ccSayOnceOfSource(
        "", cocos2d::ccFormat("dragonBones: armature \"%s\" contains itself; the inner display stays empty",
                              armatureName.c_str()));
    return nullptr;
  }
  // Each way out from here on has to pop the name again, or a second use beside this one would be
  // taken for a cycle.
  building.push_back(armatureName);

  // Frees the half-built armature on the early returns below.
  std::unique_ptr<Armature> armature(makeArmature());
  if (!armature) {
    building.pop_back();
    return nullptr;
  }
  armature->name = armatureName;
  // The display and animation records used below belong to the skeleton, so the armature keeps it
  // alive even after it leaves the registry.
  armature->holdData(registered->second);

  // Names are looked up in maps, as getBoneData and getBone would answer (the
  // first record, the last bone built of a name): a skeleton of many bones
  // builds in linear time.
  std::unordered_map<std::string, const BoneData*> records;
  for (const BoneData* boneData : armatureData->boneDataList) records.emplace(boneData->name, boneData);
  std::unordered_map<std::string, Bone*> built;
  // Has to be switched off again after the loop, before the bone list is read; no return may come
  // between.
  armature->setDeferBoneSort(true);
  // A bone finds its parent only if the parent is listed earlier. With "arm" before "hand", the
  // hand hangs under the arm; the other way round it becomes a root bone.
  for (const BoneData* boneData : armatureData->boneDataList) {
    auto* bone = new Bone();
    bone->name = boneData->name;
    bone->fixedRotation = boneData->fixedRotation;
    bone->scaleMode = boneData->scaleMode;
    bone->origin = boneData->transform;
    // A parent not built yet (a parent cycle in the data) makes a root bone.
    auto parent = records.count(boneData->parent) != 0 ? built.find(boneData->parent) : built.end();
    if (parent != built.end())
      parent->second->addChild(bone);
    else
      armature->addBone(bone, std::string());
    // Overwrites on a repeated name, so a later child attaches to the last bone built with that
    // name.
    built[bone->name] = bone;
  }
  armature->setDeferBoneSort(false);
  // After the sort, the bone of a name getBone answers is the last one listed.
  built.clear();
  for (Bone* bone : armature->getBoneList()) built[bone->name] = bone;

  // Set when animationName names another armature of this skeleton. Its slots are matched by name
  // and its displays by position, to choose the animationName of each nested build.
  SkinData* copySkin = nullptr;
  if (!animationName.empty() && animationName != armatureName) {
    if (ArmatureData* source = skeleton->getArmatureData(animationName)) copySkin = source->getSkinData("");
  }

  armature->getAnimation()->setAnimationDataList(armatureData->animationDataList);

  SkinData* skin = armatureData->getSkinData(skinName);
  if (skin == nullptr) {
    building.pop_back();
    // An armature without skins has no slots; a skin asked for by name must exist.
    if (!skinName.empty()) return nullptr;
  } else {
    for (SlotData* slotData : skin->slotDataList) {
      auto found = built.find(slotData->parent);
      // A slot whose bone does not exist is left out, and the rest of the armature is still built.
      if (found == built.end()) continue;
      Bone* bone = found->second;
      Slot* slot = makeSlot();
      if (slot == nullptr) continue;
      slot->name = slotData->name;
      slot->setBlendMode(slotData->blendMode);
      slot->originZOrder = slotData->zOrder;
      slot->displayDataList = slotData->displayDataList;
      // displayDataList holds pointers into the skeleton, so the slot takes its own share of it.
      slot->holdData(registered->second);

      noteUnmatchedImages(*slotData, pass);
      // Has one place for each display record, so indices stay in step with displayDataList; what
      // cannot be made stays null.
      std::vector<Object*> displays(slotData->displayDataList.size(), nullptr);
      // Counts down without going below zero, which size_t cannot hold: three displays give 2, 1,
      // 0, and an empty list skips the loop.
      for (size_t k = displays.size(); k-- > 0;) {
        const DisplayData* display = slotData->displayDataList[k];
        if (display->type == DisplayType::ARMATURE) {
          const DisplayData* copy = nullptr;
          if (copySkin != nullptr) {
            if (SlotData* copySlot = copySkin->getSlotData(slotData->name)) {
              if (k < copySlot->displayDataList.size()) copy = copySlot->displayDataList[k];
            }
          }
          // If this slot's display is "sword" and the matching one in copySkin is "axe", the inner
          // build makes "sword" with "axe" as its animationName. A cycle returns null and leaves
          // the place empty.
          displays[k] = buildNested(display->name, copy != nullptr ? copy->name : std::string(), std::string(), pass);
        } else {
          displays[k] =
              makeDisplay(getTextureAtlas(currentTextureAtlasName), display->name, display->pivot.x, display->pivot.y);
        }
      }
      // The list has to be in place before changeDisplay picks its first entry.
      slot->setDisplayList(displays);
      slot->changeDisplay(0);
      bone->addChild(slot);
    }
    building.pop_back();
  }

  // Bones are updated before slots, as a slot is placed by its bone, and the z-order is settled
  // last, once all slots exist.
  const std::vector<Bone*>& bones = armature->getBoneList();
  for (size_t i = bones.size(); i-- > 0;) bones[i]->update();
  const std::vector<Slot*>& slots = armature->getSlotList();
  for (size_t i = slots.size(); i-- > 0;) slots[i]->update();
  armature->updateSlotsZOrder();
  // Ownership passes to the caller, or to the outer display list in a nested build.
  return armature.release();
}

Object* BaseFactory::getTextureDisplay(const std::string& textureName, const std::string& textureAtlasName,
                                       float pivotX, float pivotY) {
  if (textureAtlasName.empty()) return nullptr;
  ITextureAtlas* atlas = getTextureAtlas(textureAtlasName);
  if (atlas == nullptr) return nullptr;
  // NaN stands for a pivot that was not given. If either value is NaN, both are replaced from the
  // skeleton that shares the atlas's name: (5, NaN) with a table entry of (12, 30) becomes (12,
  // 30).
  if (isNaN(pivotX) || isNaN(pivotY)) {
    if (SkeletonData* skeleton = getSkeletonData(textureAtlasName)) {
      auto found = skeleton->pivotTable.find(textureName);
      if (found != skeleton->pivotTable.end()) {
        pivotX = found->second.x;
        pivotY = found->second.y;
      }
    }
  }
  return makeDisplay(atlas, textureName, pivotX, pivotY);
}

}  // namespace dragonBones
