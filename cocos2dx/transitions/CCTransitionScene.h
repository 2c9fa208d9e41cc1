#pragma once

#include "cocos2dx/scene/CCScene.h"

namespace cocos2d {

class CCActionInterval;
class CCFiniteTimeAction;

// Which side the new scene comes over from; the horizontal and vertical
// pairs share their values. Fixed to int so that any number a script passes
// is a valid value: a flip turns its other way for every number it does not
// test for.
enum CCTransitionOrientation : int {
  kCCTransitionOrientationLeftOver = 0,
  kCCTransitionOrientationRightOver = 1,
  kCCTransitionOrientationUpOver = 0,
  kCCTransitionOrientationDownOver = 1,
};

// What a transition adds to its bases to have its actions eased.
class CCTransitionEaseScene {
 public:
  virtual ~CCTransitionEaseScene() = default;
  virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

// A scene the director runs in place of the current one for a fixed time: it
// holds the incoming and the outgoing scene (neither is its child), draws
// both in its order while actions animate them, and at the end hands the
// incoming scene to the director. Touch dispatch is off while it runs. A
// transition runs once.
class CCTransitionScene : public CCScene {
 public:
  CCTransitionScene() = default;
  ~CCTransitionScene() override;

  // False (logged) without a director, for a null scene, or for the scene
  // that is running now. The outgoing scene is the running one, or a new
  // empty scene when none runs.
  virtual bool initWithDuration(float t, CCScene* scene);

  void draw() override;
  // Touch dispatch off, the outgoing scene starts to exit, the incoming one enters.
  void onEnter() override;
  // Touch dispatch on, the outgoing scene exits, the incoming one has finished entering.
  void onExit() override;
  // Reaches the outgoing scene only when the director cleaned up on hand-over.
  void cleanup() override;
  bool isTransitionScene() const override { return true; }

  // Puts both scenes back to rest (the outgoing one hidden) and hands over
  // at the next scheduler update.
  void finish();
  void hideOutShowIn();

  CCScene* getInScene() const { return m_pInScene; }
  CCScene* getOutScene() const { return m_pOutScene; }
  float getDuration() const { return m_fDuration; }
  bool isInSceneOnTop() const { return m_bIsInSceneOnTop; }

 protected:
  virtual void sceneOrder();
  void setNewScene(float dt);
  // A call of finish, for the last step of a sequence.
  CCFiniteTimeAction* finishAction();
  CCFiniteTimeAction* hideOutShowInAction();
  // For a set-up that cannot be made (no render texture): the incoming scene
  // is shown at once and the hand-over comes after the duration, so the
  // game never stays with touches off.
  void handOverWithoutEffect();

  CCHeldPart<CCScene> m_pInScene{this, "incoming scene"};
  CCHeldPart<CCScene> m_pOutScene{this, "outgoing scene"};
  float m_fDuration = 0.0f;
  bool m_bIsInSceneOnTop = false;
  bool m_bIsSendCleanupToScene = false;

 private:
  // addChild refuses a transition under one of its own scenes, which it holds;
  // should a walk over its scenes reach the transition again all the same,
  // that inner pass does nothing.
  bool m_bWalkingScenes = false;
  friend class TransitionSceneWalk;
};

// A transition with an orientation.
class CCTransitionSceneOriented : public CCTransitionScene {
 public:
  // Autoreleased; null when the initialiser fails.
  static CCTransitionSceneOriented* create(float t, CCScene* scene, CCTransitionOrientation orientation);
  using CCTransitionScene::initWithDuration;
  virtual bool initWithDuration(float t, CCScene* scene, CCTransitionOrientation orientation);

  CCTransitionOrientation getOrientation() const { return m_eOrientation; }

 protected:
  CCTransitionOrientation m_eOrientation = kCCTransitionOrientationLeftOver;
};

}  // namespace cocos2d
