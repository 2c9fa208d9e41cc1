/*
 * Turns display data into the node a bone shows, and keeps that node up to date frame by frame.
 * The add path first stores a private copy of the data in the decorative display and then runs the
 * matching create step; createDisplay starts from data already stored there. Each create step
 * reads that stored data and puts its node back into the same decorative display. Afterwards
 * updateDisplay moves or advances the bone's current node and carries its collision polygons
 * along.
 */
#include "extensions/armature/display/CCDisplayFactory.h"

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/display/CCDecorativeDisplay.h"
#include "extensions/armature/display/CCDisplayManager.h"
#include "extensions/armature/display/CCSkin.h"
#include "extensions/armature/physics/CCColliderDetector.h"
#include "extensions/armature/utils/CCTransformHelp.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

constexpr float kVersionRelativePoses = 0.3f;

// "x.y.png" → "x.y"; a name without a dot stays whole.
std::string textureNameOf(const std::string& displayName) {
  // Only the last dot counts; ".png" gives an empty name, which createSpriteDisplay answers with a
  // skin that has no frame.
  const size_t dot = displayName.find_last_of('.');
  return dot == std::string::npos ? displayName : displayName.substr(0, dot);
}

// Data must be the class that fits displayType, since createSpriteDisplay casts the stored record
// without checking. The copy is autoreleased, and setDisplayData takes the reference that keeps
// it, so later changes to the stored record do not reach the one passed in.
template <typename Data>
void adoptCopy(CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData) {
  auto* copy = new Data();
  copy->autorelease();
  copy->copy(displayData);
  decoDisplay->setDisplayData(copy);
}

}  // namespace

void CCDisplayFactory::addDisplayFromData(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData) {
  if (displayData == nullptr) return;
  switch (displayData->displayType) {
    case CS_DISPLAY_SPRITE:
      addSpriteDisplay(bone, decoDisplay, displayData);
      break;
    case CS_DISPLAY_ARMATURE:
      addArmatureDisplay(bone, decoDisplay, displayData);
      break;
    case CS_DISPLAY_PARTICLE:
      addParticleDisplay(bone, decoDisplay, displayData);
      break;
    // CS_DISPLAY_MAX, the type of a plain CCDisplayData, ends here and leaves the decorative
    // display untouched.
    default:
      break;
  }
}

void CCDisplayFactory::createDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay) {
  CCDisplayData* data = decoDisplay->getDisplayData();
  if (data == nullptr) return;
  switch (data->displayType) {
    case CS_DISPLAY_SPRITE:
      createSpriteDisplay(bone, decoDisplay);
      break;
    case CS_DISPLAY_ARMATURE:
      createArmatureDisplay(bone, decoDisplay);
      break;
    case CS_DISPLAY_PARTICLE:
      createParticleDisplay(bone, decoDisplay);
      break;
    default:
      break;
  }
}

// The dirty flag holds back only the skin transform and the collider; particles and nested
// armatures advance by dt on every call, even while the bone stands still.
void CCDisplayFactory::updateDisplay(CCBone* bone, float dt, bool dirty) {
  CCNode* display = bone->getDisplayRenderNode();
  if (display == nullptr) return;

  switch (bone->getDisplayRenderNodeType()) {
    case CS_DISPLAY_SPRITE:
      // The cast relies on the render node type: a node reported as a sprite display has to be a
      // CCSkin.
      if (dirty) static_cast<CCSkin*>(display)->updateArmatureTransform();
      break;
    case CS_DISPLAY_PARTICLE:
      updateParticleDisplay(bone, static_cast<CCParticleSystem*>(display), dt);
      break;
    case CS_DISPLAY_ARMATURE: {
      auto* armature = static_cast<CCArmature*>(display);
      armature->sortAllChildren();
      armature->update(dt);
      break;
    }
    default:
      // A node of no known kind has no update of its own here, so it is simply handed the bone's
      // matrix.
      display->setAdditionalTransform(bone->nodeToArmatureTransform());
      break;
  }

  CCDecorativeDisplay* current = bone->getDisplayManager()->getCurrentDecorativeDisplay();
  if (dirty && current != nullptr && current->getColliderDetector() != nullptr) {
    // The polygons are placed relative to the anchor point, so the translation is replaced by
    // where the anchor lands. With scale 2, translation (100, 50) and an anchor at (10, 5) points,
    // the new translation is (120, 60).
    CCAffineTransform t = display->nodeToParentTransform();
    const CCPoint anchor = CCPointApplyAffineTransform(display->getAnchorPointInPoints(), t);
    t.tx = anchor.x;
    t.ty = anchor.y;
    // The display's transform applies first and the armature's second, which takes the polygons
    // from the armature's space into that of its parent.
    if (bone->getArmature() != nullptr) t = CCAffineTransformConcat(t, bone->getArmature()->nodeToParentTransform());
    current->getColliderDetector()->updateTransform(t);
  }
}

void CCDisplayFactory::addSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData) {
  adoptCopy<CCSpriteDisplayData>(decoDisplay, displayData);
  createSpriteDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay) {
  auto* data = static_cast<CCSpriteDisplayData*>(decoDisplay->getDisplayData());
  const std::string textureName = textureNameOf(data->displayName);
  const std::string frameName = textureName + ".png";
  // The frame is looked up by a name rebuilt with ".png", so "arm", "arm.png" and "arm.psd" all
  // ask for "arm.png".
  CCSkin* skin = textureName.empty() ? CCSkin::create() : CCSkin::createWithSpriteFrameName(frameName.c_str());
  decoDisplay->setDisplay(skin);
  // The second lookup separates a missing frame from a skin that failed for another reason; only
  // the missing frame is reported.
  if (skin == nullptr &&
      CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str()) == nullptr) {
    // The armature is still made, without this display: say what is missing.
    CCArmature* armature = bone->getArmature();
    const std::string owner = armature != nullptr ? "CCArmature \"" + armature->getName() + "\": bone" : "CCBone";
    ccSayOnceOfSource("",
                      ccFormat("%s %s shows nothing for its display %s: no sprite frame named %s (add the frame to the "
                               "CCSpriteFrameCache before the armature is made)",
                               owner.c_str(), ccQuoted(bone->getName()).c_str(), ccQuoted(data->displayName).c_str(),
                               ccQuoted(frameName).c_str()));
  }
  if (skin == nullptr) return;

  skin->setBone(bone);
  initSpriteDisplay(bone, decoDisplay, data->displayName.c_str(), skin);

  CCArmature* armature = bone->getArmature();
  if (armature != nullptr) {
    CCArmatureData* armatureData = armature->getArmatureData();
    // Version 0.3 itself already counts as relative, while a record left at its default of 0.1
    // takes the branch below.
    if (armatureData != nullptr && armatureData->dataVersion >= kVersionRelativePoses) {
      skin->setSkinData(data->skinData);
    } else {
      // Older data places displays at the bind pose.
      skin->setSkinData(*bone->getBoneData());
    }
  }
}

void CCDisplayFactory::initSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, const char* displayName,
                                         CCSkin* skin) {
  const std::string textureName = textureNameOf(displayName != nullptr ? displayName : "");
  CCTextureData* textureData = CCArmatureDataManager::sharedArmatureDataManager()->getTextureData(textureName);
  // Without texture data the skin keeps the anchor point it was created with and gets no detector.
  if (textureData == nullptr) return;
  skin->setAnchorPoint(CCPoint(textureData->pivotX, textureData->pivotY));
  // A texture without contours gets no detector, and updateDisplay then skips the collider step
  // for this display.
  if (textureData->contourDataList.count() > 0) {
    CCColliderDetector* detector = CCColliderDetector::create(bone);
    detector->addContourDataList(&textureData->contourDataList);
    decoDisplay->setColliderDetector(detector);
  }
}

void CCDisplayFactory::addArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData) {
  adoptCopy<CCArmatureDisplayData>(decoDisplay, displayData);
  createArmatureDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay) {
  CCDisplayData* data = decoDisplay->getDisplayData();
  // The display name is the name of the armature to build, and the bone is passed along as the one
  // that will show it.
  decoDisplay->setDisplay(CCArmature::create(data->displayName.c_str(), bone));
}

void CCDisplayFactory::addParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData) {
  adoptCopy<CCParticleDisplayData>(decoDisplay, displayData);
  createParticleDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay) {
  CCDisplayData* data = decoDisplay->getDisplayData();
  CCParticleSystem* system = CCParticleSystemQuad::create(data->displayName.c_str());
  if (system != nullptr) {
    // The bone advances it (updateParticleDisplay); the scheduler would do it
    // a second time and keep it alive.
    system->unscheduleUpdate();
    system->removeFromParent();
    // Drawn by the armature, not its child: the link alone puts free
    // particles where the armature is in the world.
    if (bone->getArmature() != nullptr) system->setDrawingParent(bone->getArmature());
  }
  // Reached with null as well when the system could not be made, so the previous display does not
  // stay behind.
  decoDisplay->setDisplay(system);
}

// Passes on the position and scale found in the bone's matrix; the skews in pose are not used. The
// placement comes before update, so particles emitted in this step start from the bone's current
// position.
void CCDisplayFactory::updateParticleDisplay(CCBone* bone, CCParticleSystem* particleSystem, float dt) {
  CCBaseData pose;
  baseDataFromMatrix(bone->nodeToArmatureTransform(), &pose);
  particleSystem->setPosition(CCPoint(pose.x, pose.y));
  particleSystem->setScaleX(pose.scaleX);
  particleSystem->setScaleY(pose.scaleY);
  particleSystem->update(dt);
}

}  // namespace cocostudio
