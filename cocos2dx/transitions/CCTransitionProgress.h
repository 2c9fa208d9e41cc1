#pragma once

#include "cocos2dx/transitions/CCTransitionScene.h"

namespace cocos2d {

class CCProgressTimer;
class CCRenderTexture;

// The tag of the progress timer a progress transition shows over both scenes.
constexpr int kSceneProgressTag = 0xC001;

// A snapshot of one scene, taken when the transition starts, shown through a
// progress timer over both scenes: the outgoing scene's snapshot is eaten
// away over the live incoming scene, or (in-out) the incoming scene's grows
// over the outgoing one.
class CCTransitionProgress : public CCTransitionScene {
 public:
  void onEnter() override;
  void onExit() override;

 protected:
  void sceneOrder() override;
  // The timer over the snapshot, at its starting percentage.
  virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
  virtual void setupTransition();

  float m_fTo = 0.0f;
  float m_fFrom = 0.0f;
  CCScene* m_pSceneToBeModified = nullptr;  // not retained: one of the two scenes
};

// Sweeps counter-clockwise.
class CCTransitionProgressRadialCCW : public CCTransitionProgress {
 public:
  static CCTransitionProgressRadialCCW* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// Sweeps clockwise.
class CCTransitionProgressRadialCW : public CCTransitionProgress {
 public:
  static CCTransitionProgressRadialCW* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The snapshot shrinks towards the right edge.
class CCTransitionProgressHorizontal : public CCTransitionProgress {
 public:
  static CCTransitionProgressHorizontal* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The snapshot shrinks towards the bottom edge.
class CCTransitionProgressVertical : public CCTransitionProgress {
 public:
  static CCTransitionProgressVertical* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The incoming scene's snapshot grows from the centre.
class CCTransitionProgressInOut : public CCTransitionProgress {
 public:
  static CCTransitionProgressInOut* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
  void sceneOrder() override;
  void setupTransition() override;
};

// The outgoing scene's snapshot shrinks to the centre.
class CCTransitionProgressOutIn : public CCTransitionProgress {
 public:
  static CCTransitionProgressOutIn* create(float t, CCScene* scene);

 protected:
  CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

}  // namespace cocos2d
