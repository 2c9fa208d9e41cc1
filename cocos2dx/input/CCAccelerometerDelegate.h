#pragma once

namespace cocos2d {

// One accelerometer sample: x, y, z in units of gravity, timestamp in seconds.
struct CCAcceleration {
  double x = 0;
  double y = 0;
  double z = 0;
  double timestamp = 0;
};

// Receives the samples of the engine's accelerometer on the main thread.
class CCAccelerometerDelegate {
 public:
  virtual void didAccelerate(CCAcceleration* accelerationValue) = 0;

 protected:
  ~CCAccelerometerDelegate() = default;
};

}  // namespace cocos2d
