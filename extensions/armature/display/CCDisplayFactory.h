#pragma once

#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocos2d {
class CCParticleSystem;
}

namespace cocostudio {

class CCBone;
class CCDecorativeDisplay;
class CCSkin;

// Makes display nodes from display data and places them every frame.
class CCDisplayFactory {
 public:
  // Copies the data into the decorative display, then builds its node.
  static void addDisplayFromData(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
  // Builds the node from the decorative display's own data.
  static void createDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
  static void updateDisplay(CCBone* bone, float dt, bool dirty);

  static void addSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
  static void createSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
  static void initSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, const char* displayName, CCSkin* skin);

  static void addArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
  static void createArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);

  static void addParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
  static void createParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
  static void updateParticleDisplay(CCBone* bone, cocos2d::CCParticleSystem* particleSystem, float dt);
};

}  // namespace cocostudio
