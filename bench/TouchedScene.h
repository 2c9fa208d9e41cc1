#pragma once

// The running scene the touch benchmarks touch.

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"

namespace cocos2d {

// Enters a scene, built in the autorelease pool on top, and draws it once so
// its draw orders are stamped; touches go in through the director's touch
// dispatcher. Without a view, a touch at (x, -y) is at (x, y) in points.
class TouchedScene {
 public:
  explicit TouchedScene(CCScene* built) : scene(built) {
    scene->retain();
    scene->onEnter();
    scene->visit();
    touch = new CCTouch();
    touches = new CCSet();
    touches->addObject(touch);
    ccMatrixStackFreeAll();
  }
  ~TouchedScene() {
    scene->onExit();
    scene->cleanup();
    scene->release();
    touches->release();
    touch->release();
    ccMatrixStackFreeAll();
  }
  TouchedScene(const TouchedScene&) = delete;
  TouchedScene& operator=(const TouchedScene&) = delete;

  void began(float x, float y) {
    touch->setTouchInfo(0, x, -y);
    dispatcher()->touchesBegan(touches, nullptr);
  }
  void moved(float x, float y) {
    touch->setTouchInfo(0, x, -y);
    dispatcher()->touchesMoved(touches, nullptr);
  }
  void ended() { dispatcher()->touchesEnded(touches, nullptr); }

  CCScene* scene;

 private:
  static CCTouchDispatcher* dispatcher() { return CCDirector::sharedDirector()->getTouchDispatcher(); }

  CCTouch* touch = nullptr;
  CCSet* touches = nullptr;
};

}  // namespace cocos2d
