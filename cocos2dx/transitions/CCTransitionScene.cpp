/*
 * Runs a scene change from start to hand-over. initWithDuration holds the incoming scene and the
 * running one, onEnter and onExit pass the scene events on to them with touches off in between,
 * and draw visits both in the order sceneOrder chose. Effects end their actions with finishAction;
 * finish then resets both scenes and schedules setNewScene, which asks the director to replace the
 * transition with the incoming scene. The methods that walk the scenes open a TransitionSceneWalk,
 * so a nested pass returns at once.
 */
#include "cocos2dx/transitions/CCTransitionScene.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/transitions/TransitionSupport.h"

namespace cocos2d {

CCTransitionScene::~CCTransitionScene() = default;

bool CCTransitionScene::initWithDuration(float t, CCScene* scene) {
  CCDirector* director = CCDirector::existingDirector();
  if (director == nullptr) {
    CCLog("CCTransitionScene: no director");
    return false;
  }
  if (scene == nullptr) {
    ccSayOnceHere("CCTransitionScene: the incoming scene is null");
    return false;
  }
  if (scene == director->getRunningScene()) {
    ccSayOnceHere("CCTransitionScene: the incoming scene is the running scene");
    return false;
  }
  if (!CCScene::init()) return false;

  // Actions of a negative or NaN length never reach their end, and touches
  // stay off while a transition runs: such a transition would hold the game.
  if (!(t >= 0)) {
    // The negated test above also catches NaN, which compares false with every number; -2 and NaN
    // both end as 0.
    char value[32] = "NaN";
    if (!std::isnan(t)) std::snprintf(value, sizeof value, "%g", static_cast<double>(t));
    ccSayOnceHere("CCTransitionScene: a duration of %s is no length of time; the transition runs as a duration of 0",
                  value);
    t = 0;
  }
  m_fDuration = t;
  if (!m_pInScene.hold(scene)) return false;
  CCScene* outScene = director->getRunningScene();
  if (outScene == nullptr) outScene = CCScene::create();
  if (outScene == nullptr || !m_pOutScene.hold(outScene)) return false;
  // Virtual and called from here, so whatever a subclass bases its order on must be set before
  // this initialiser runs.
  sceneOrder();
  return true;
}

void CCTransitionScene::sceneOrder() { m_bIsInSceneOnTop = true; }

// Marks a transition as walking its scenes for one scope; entered() is false
// when the transition was already walking them.
class TransitionSceneWalk {
 public:
  explicit TransitionSceneWalk(CCTransitionScene* transition)
      : transition_(transition), entered_(!transition->m_bWalkingScenes) {
    transition_->m_bWalkingScenes = true;
  }
  ~TransitionSceneWalk() {
    // Only the walk that set the flag clears it; an inner one leaves it to the outer.
    if (entered_) transition_->m_bWalkingScenes = false;
  }
  bool entered() const { return entered_; }

 private:
  CCTransitionScene* transition_;
  bool entered_;
};

void CCTransitionScene::draw() {
  TransitionSceneWalk walk(this);
  if (!walk.entered()) return;
  CCScene::draw();
  if (m_pInScene == nullptr || m_pOutScene == nullptr) return;
  // The scene visited last covers the other.
  if (m_bIsInSceneOnTop) {
    m_pOutScene->visit();
    m_pInScene->visit();
  } else {
    m_pInScene->visit();
    m_pOutScene->visit();
  }
}

void CCTransitionScene::onEnter() {
  TransitionSceneWalk walk(this);
  if (!walk.entered()) return;
  CCScene::onEnter();
  setTouchDispatch(false);
  if (m_pOutScene != nullptr) m_pOutScene->onExitTransitionDidStart();
  if (m_pInScene != nullptr) m_pInScene->onEnter();
}

void CCTransitionScene::onExit() {
  TransitionSceneWalk walk(this);
  if (!walk.entered()) return;
  CCScene::onExit();
  setTouchDispatch(true);
  if (m_pOutScene != nullptr) m_pOutScene->onExit();
  if (m_pInScene != nullptr) m_pInScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
  TransitionSceneWalk walk(this);
  if (!walk.entered()) return;
  CCScene::cleanup();
  // The flag is false until setNewScene copies the director's answer into it.
  if (m_bIsSendCleanupToScene && m_pOutScene != nullptr) m_pOutScene->cleanup();
}

namespace {

// Undoes what an effect may have left on a scene, since both scenes can live on after the
// transition.
void putToRest(CCScene* scene, bool visible) {
  scene->setVisible(visible);
  scene->setPosition(CCPointZero);
  scene->setScale(1.0f);
  scene->setRotation(0.0f);
  scene->getCamera()->restore();
}

}  // namespace

void CCTransitionScene::finish() {
  if (m_pInScene != nullptr) putToRest(m_pInScene, true);
  if (m_pOutScene != nullptr) putToRest(m_pOutScene, false);
  // Not inside the action step that called finish: the director's replace
  // must not release this transition while its actions still run.
  schedule(schedule_selector(CCTransitionScene::setNewScene), 0.0f);
}

void CCTransitionScene::setNewScene(float dt) {
  (void)dt;
  // An interval of 0 means every frame, so the callback takes itself off first and the hand-over
  // happens once.
  unschedule(schedule_selector(CCTransitionScene::setNewScene));
  CCDirector* director = CCDirector::existingDirector();
  if (director == nullptr || m_pInScene == nullptr) return;
  // Stored before the replace, because cleanup() reads it afterwards.
  m_bIsSendCleanupToScene = director->isSendCleanupToScene();
  director->replaceScene(m_pInScene);
  // Takes back the hiding done by finish, so whoever still keeps the outgoing scene finds it
  // visible.
  if (m_pOutScene != nullptr) m_pOutScene->setVisible(true);
}

void CCTransitionScene::hideOutShowIn() {
  if (m_pInScene != nullptr) m_pInScene->setVisible(true);
  if (m_pOutScene != nullptr) m_pOutScene->setVisible(false);
}

CCFiniteTimeAction* CCTransitionScene::finishAction() {
  return CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish));
}

CCFiniteTimeAction* CCTransitionScene::hideOutShowInAction() {
  return CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn));
}

void CCTransitionScene::handOverWithoutEffect() {
  hideOutShowIn();
  runAction(CCSequence::create(CCDelayTime::create(m_fDuration), finishAction(), nullptr));
}

CCTransitionSceneOriented* CCTransitionSceneOriented::create(float t, CCScene* scene,
                                                             CCTransitionOrientation orientation) {
  return createWithDuration<CCTransitionSceneOriented>(t, scene, orientation);
}

bool CCTransitionSceneOriented::initWithDuration(float t, CCScene* scene, CCTransitionOrientation orientation) {
  if (!CCTransitionScene::initWithDuration(t, scene)) return false;
  // Set after the base initialiser, so a sceneOrder called from there still sees the default
  // orientation.
  m_eOrientation = orientation;
  return true;
}

}  // namespace cocos2d
