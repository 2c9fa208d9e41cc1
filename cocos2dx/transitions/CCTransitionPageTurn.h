#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/transitions/CCTransitionScene.h"

namespace cocos2d {

// The outgoing scene curls away like a page over the incoming one, or, turned
// backwards, the incoming scene uncurls into place over the outgoing one.
class CCTransitionPageTurn : public CCTransitionScene {
 public:
  static CCTransitionPageTurn* create(float t, CCScene* scene, bool backwards);
  using CCTransitionScene::initWithDuration;
  virtual bool initWithDuration(float t, CCScene* scene, bool backwards);
  void onEnter() override;
  // The page turn over the whole duration, run backwards when turning back.
  CCActionInterval* actionWithSize(const CCSize& gridSize);

  bool isBack() const { return m_bBack; }

 protected:
  void sceneOrder() override;

  bool m_bBack = false;
};

}  // namespace cocos2d
