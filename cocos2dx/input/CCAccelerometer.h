#pragma once

#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/platform/host/AccelerometerSimulation.h"

namespace cocos2d {

// Interface orientations by which samples are turned before delivery; read
// from the setting "screen.orientation" (portrait, portraitUpsideDown,
// landscapeLeft, landscapeRight; portrait when missing or unknown).
enum class InterfaceOrientation {
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
};

InterfaceOrientation currentInterfaceOrientation();
// Rotates x and y of a device sample into the interface orientation; z stays.
void rotateForOrientation(CCAcceleration* sample, InterfaceOrientation orientation);

// The platform-side dispatcher between the simulation source and the engine
// delegate: keeps one sample object and turns each sample into the current
// interface orientation. One shared instance, main thread only.
class AccelerometerDispatcher : public AccelerometerSimulationDelegate {
 public:
  static AccelerometerDispatcher* sharedAccelerometerDispather();

  // Not owned. Null detaches the dispatcher from the source.
  void addDelegate(CCAccelerometerDelegate* delegate);
  CCAccelerometerDelegate* getDelegate() const { return delegate_; }
  void setAccelerometerInterval(float interval);

  void accelerometerDidAccelerate(const CCAcceleration& sample) override;

 private:
  CCAccelerometerDelegate* delegate_ = nullptr;
  CCAcceleration acceleration_;
};

// The engine's accelerometer, owned by the director: installs the one engine
// delegate that hears samples.
class CCAccelerometer {
 public:
  CCAccelerometer() = default;
  ~CCAccelerometer() = default;

  // Null removes the delegate.
  void setDelegate(CCAccelerometerDelegate* delegate);
  void setAccelerometerInterval(float interval);
};

}  // namespace cocos2d
