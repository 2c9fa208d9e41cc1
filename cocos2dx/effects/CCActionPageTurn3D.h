#pragma once

#include "cocos2dx/effects/CCActionGrid.h"

namespace cocos2d {

// Curls the picture around a cone, like a page being turned from its
// bottom-right corner; the cone's apex falls away faster after a quarter.
class CCPageTurn3D : public CCGrid3DAction {
 public:
  static CCPageTurn3D* create(float duration, const CCSize& gridSize);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
};

}  // namespace cocos2d
