#pragma once

// Effect tests: the grid fixture with a node to run effects on, driven by
// hand (start, then update at chosen times).

#include <cmath>

#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/node/CCGrid.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {

class EffectTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    node_ = ColorBoxes::create(quadrants(32, 32));
    node_->retain();
  }
  void TearDown() override {
    node_->release();
    GridFixture::TearDown();
  }

  // Starts the action on the node and runs one update at time.
  template <typename Action>
  Action* run(Action* action, float time) {
    action->startWithTarget(node_);
    action->update(time);
    return action;
  }

  CCGrid3D* grid3D() const { return dynamic_cast<CCGrid3D*>(node_->getGrid()); }
  CCTiledGrid3D* tiledGrid() const { return dynamic_cast<CCTiledGrid3D*>(node_->getGrid()); }

  ColorBoxes* node_ = nullptr;
};

inline bool isOff(const ccQuad3& q) {
  const float* f = &q.bl.x;
  for (int k = 0; k < 12; ++k)
    if (f[k] != 0.0f) return false;
  return true;
}

inline bool sameTile(const ccQuad3& a, const ccQuad3& b) {
  const float* x = &a.bl.x;
  const float* y = &b.bl.x;
  for (int k = 0; k < 12; ++k)
    if (std::fabs(x[k] - y[k]) > 1e-4f) return false;
  return true;
}

}  // namespace cocos2d::testing
