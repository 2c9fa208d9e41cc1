#pragma once

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/transitions/CCTransitionScene.h"

namespace cocos2d {

// The tag of the colour layer the fades add over both scenes (bits FADEFADE).
constexpr int kSceneFadeTag = static_cast<int>(0xFADEFADEu);

// The outgoing scene shrinks away spinning; the incoming one spins in.
class CCTransitionRotoZoom : public CCTransitionScene {
 public:
  static CCTransitionRotoZoom* create(float t, CCScene* scene);
  void onEnter() override;
};

// The outgoing scene shrinks and jumps away; the incoming one jumps in and grows.
class CCTransitionJumpZoom : public CCTransitionScene {
 public:
  static CCTransitionJumpZoom* create(float t, CCScene* scene);
  void onEnter() override;
};

// The incoming scene moves in from the left over the outgoing one.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionMoveInL* create(float t, CCScene* scene);
  void onEnter() override;
  virtual void initScenes();
  virtual CCActionInterval* action();
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
 public:
  static CCTransitionMoveInR* create(float t, CCScene* scene);
  void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
 public:
  static CCTransitionMoveInT* create(float t, CCScene* scene);
  void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
 public:
  static CCTransitionMoveInB* create(float t, CCScene* scene);
  void initScenes() override;
};

// The incoming scene slides in from the left and pushes the outgoing one out.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionSlideInL* create(float t, CCScene* scene);
  void onEnter() override;
  virtual void initScenes();
  // Each call makes a new move of both scenes' distance.
  virtual CCActionInterval* action();
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;

 protected:
  void sceneOrder() override;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
 public:
  static CCTransitionSlideInR* create(float t, CCScene* scene);
  void initScenes() override;
  CCActionInterval* action() override;

 protected:
  void sceneOrder() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
 public:
  static CCTransitionSlideInB* create(float t, CCScene* scene);
  void initScenes() override;
  CCActionInterval* action() override;

 protected:
  void sceneOrder() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
 public:
  static CCTransitionSlideInT* create(float t, CCScene* scene);
  void initScenes() override;
  CCActionInterval* action() override;

 protected:
  void sceneOrder() override;
};

// The outgoing scene shrinks to its left third while the incoming one grows
// from its right third.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionShrinkGrow* create(float t, CCScene* scene);
  void onEnter() override;
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The flips turn the outgoing scene away through the first half and the
// incoming one in through the second, with the camera orbiting the scene.
class CCTransitionFlipX : public CCTransitionSceneOriented {
 public:
  // Default orientation: right over.
  static CCTransitionFlipX* create(float t, CCScene* scene);
  static CCTransitionFlipX* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

class CCTransitionFlipY : public CCTransitionSceneOriented {
 public:
  // Default orientation: up over.
  static CCTransitionFlipY* create(float t, CCScene* scene);
  static CCTransitionFlipY* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented {
 public:
  // Default orientation: right over.
  static CCTransitionFlipAngular* create(float t, CCScene* scene);
  static CCTransitionFlipAngular* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
 public:
  static CCTransitionZoomFlipX* create(float t, CCScene* scene);
  static CCTransitionZoomFlipX* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
 public:
  static CCTransitionZoomFlipY* create(float t, CCScene* scene);
  static CCTransitionZoomFlipY* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
 public:
  static CCTransitionZoomFlipAngular* create(float t, CCScene* scene);
  static CCTransitionZoomFlipAngular* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  void onEnter() override;
};

// Fades to a colour over the first half and from it over the second; the
// scenes swap at full cover.
class CCTransitionFade : public CCTransitionScene {
 public:
  // Black.
  static CCTransitionFade* create(float t, CCScene* scene);
  static CCTransitionFade* create(float t, CCScene* scene, const ccColor3B& color);
  // Black.
  bool initWithDuration(float t, CCScene* scene) override;
  virtual bool initWithDuration(float t, CCScene* scene, const ccColor3B& color);
  void onEnter() override;
  void onExit() override;

  const ccColor4B& getFadeColor() const { return m_tColor; }

 protected:
  ccColor4B m_tColor = {0, 0, 0, 0};
};

// Snapshots of both scenes, the outgoing one fading out over the incoming one.
class CCTransitionCrossFade : public CCTransitionScene {
 public:
  static CCTransitionCrossFade* create(float t, CCScene* scene);
  // Only the snapshots are seen.
  void draw() override;
  void onEnter() override;
  void onExit() override;
};

// The tiles of the outgoing scene switch off in a shuffled order.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionTurnOffTiles* create(float t, CCScene* scene);
  void onEnter() override;
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;

 protected:
  void sceneOrder() override;
};

// The picture splits into columns that slide apart and close on the new scene.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionSplitCols* create(float t, CCScene* scene);
  void onEnter() override;
  virtual CCActionInterval* action();
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionSplitRows : public CCTransitionSplitCols {
 public:
  static CCTransitionSplitRows* create(float t, CCScene* scene);
  CCActionInterval* action() override;
};

// The tiles of the outgoing scene fade out from the bottom-left towards the
// top-right; the others go the other way, upwards or downwards.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene {
 public:
  static CCTransitionFadeTR* create(float t, CCScene* scene);
  void onEnter() override;
  virtual CCActionInterval* actionWithSize(const CCSize& size);
  CCActionInterval* easeActionWithAction(CCActionInterval* action) override;

 protected:
  void sceneOrder() override;
};

class CCTransitionFadeBL : public CCTransitionFadeTR {
 public:
  static CCTransitionFadeBL* create(float t, CCScene* scene);
  CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeUp : public CCTransitionFadeTR {
 public:
  static CCTransitionFadeUp* create(float t, CCScene* scene);
  CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeDown : public CCTransitionFadeTR {
 public:
  static CCTransitionFadeDown* create(float t, CCScene* scene);
  CCActionInterval* actionWithSize(const CCSize& size) override;
};

}  // namespace cocos2d
