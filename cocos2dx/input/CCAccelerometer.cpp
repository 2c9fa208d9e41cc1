/*
 * Passes device samples from the simulation source to one engine delegate, turned to suit the
 * interface orientation. CCAccelerometer forwards its calls to the shared dispatcher, which
 * registers itself with the source while a delegate is set. The orientation setting is read again
 * for each sample, so a change takes effect at the next one.
 */
#include "cocos2dx/input/CCAccelerometer.h"

#include <string>

#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

InterfaceOrientation currentInterfaceOrientation() {
  const std::string& name = HostSettings::shared().values().screenOrientation;
  if (name == "portraitUpsideDown") return InterfaceOrientation::PortraitUpsideDown;
  if (name == "landscapeLeft") return InterfaceOrientation::LandscapeLeft;
  if (name == "landscapeRight") return InterfaceOrientation::LandscapeRight;
  return InterfaceOrientation::Portrait;
}

// Both inputs are saved first because the assignments overwrite them. The landscape cases are
// opposite quarter turns: x 0.5, y 1 becomes -1, 0.5 for LandscapeRight and 1, -0.5 for
// LandscapeLeft.
void rotateForOrientation(CCAcceleration* sample, InterfaceOrientation orientation) {
  const double x = sample->x;
  const double y = sample->y;
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      sample->x = -y;
      sample->y = -x;
      break;
    case InterfaceOrientation::LandscapeRight:
      sample->x = -y;
      sample->y = x;
      break;
    case InterfaceOrientation::LandscapeLeft:
      sample->x = y;
      sample->y = -x;
      break;
    case InterfaceOrientation::Portrait:
      break;
  }
}

AccelerometerDispatcher* AccelerometerDispatcher::sharedAccelerometerDispather() {
  static AccelerometerDispatcher dispatcher;
  return &dispatcher;
}

void AccelerometerDispatcher::addDelegate(CCAccelerometerDelegate* delegate) {
  delegate_ = delegate;
  AccelerometerSimulation::getAccelerometer()->setDelegate(delegate != nullptr ? this : nullptr);
}

void AccelerometerDispatcher::setAccelerometerInterval(float interval) {
  AccelerometerSimulation::getAccelerometer()->setUpdateInterval(interval);
}

void AccelerometerDispatcher::accelerometerDidAccelerate(const CCAcceleration& sample) {
  if (delegate_ == nullptr) return;
  // The delegate gets a pointer to this one reused object, so it must copy values it wants to keep
  // beyond the next sample.
  acceleration_ = sample;
  rotateForOrientation(&acceleration_, currentInterfaceOrientation());
  delegate_->didAccelerate(&acceleration_);
}

void CCAccelerometer::setDelegate(CCAccelerometerDelegate* delegate) {
  AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(delegate);
}

void CCAccelerometer::setAccelerometerInterval(float interval) {
  AccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

}  // namespace cocos2d
