#include "cocos2dx/platform/ios/CCDirectorCaller.h"

#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/EAGLView.h"

namespace cocos2d {

namespace {

CCDirectorCaller* s_sharedDirectorCaller = nullptr;

}  // namespace

CCDirectorCaller* CCDirectorCaller::sharedDirectorCaller() {
  if (!s_sharedDirectorCaller) s_sharedDirectorCaller = new CCDirectorCaller();
  return s_sharedDirectorCaller;
}

void CCDirectorCaller::destroy() {
  CCDirectorCaller* caller = s_sharedDirectorCaller;
  s_sharedDirectorCaller = nullptr;
  if (caller) caller->release();
}

int CCDirectorCaller::frameIntervalForSeconds(double seconds) { return ccTruncatedInt(seconds * 60.0); }

CCDirectorCaller::~CCDirectorCaller() {
  // The link calls back into this object; it must not outlive it.
  if (displayLink_) displayLink_->invalidate();
}

void CCDirectorCaller::setUpDisplayLink() {
  // Start-up asks for the loop and the interval several times; the live link
  // only takes the new interval.
  if (displayLink_ && displayLink_->isValid() && displayLink_->isInRunLoop()) {
    displayLink_->setFrameInterval(interval_);
    return;
  }
  if (displayLink_) displayLink_->invalidate();
  displayLink_.reset();

  // Only the current link can tick: replaced ones are invalidated above.
  displayLink_ = DisplayLink::create([this] { doCaller(displayLink_.get()); });
  displayLink_->setFrameInterval(interval_);
  displayLink_->addToRunLoop(RunLoop::main());
}

void CCDirectorCaller::startMainLoop() {
  setUpDisplayLink();
  // The loop starts with a frame whatever the interval, so a director paused
  // before its first scene shows it at once and the first input finds it.
  displayLink_->tickOnNextRefresh();
}

void CCDirectorCaller::setAnimationInterval(double seconds) {
  interval_ = frameIntervalForSeconds(seconds);
  setUpDisplayLink();
}

void CCDirectorCaller::doCaller(DisplayLink*) {
  if (EAGLView* view = EAGLView::sharedEGLView()) view->makeContextCurrent();
  directorMainLoop();
}

}  // namespace cocos2d
