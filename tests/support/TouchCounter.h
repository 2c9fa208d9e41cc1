#pragma once

// A touch-enabled node of a given size that claims and counts the touches
// that begin on it.

#include "cocos2dx/node/CCNode.h"

namespace cocos2d::testing {

class TouchCounter : public CCNode {
 public:
  static TouchCounter* create(const CCSize& size) {
    auto* node = new TouchCounter();
    node->init();
    node->setContentSize(size);
    node->setTouchEnabled(true);
    node->autorelease();
    return node;
  }
  bool ccTouchBegan(CCTouch*, CCEvent*) override {
    ++began;
    return true;
  }
  int began = 0;
};

}  // namespace cocos2d::testing
