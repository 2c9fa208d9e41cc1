#pragma once

namespace cocos2d {

class CCDevice {
 public:
  // Dots per inch of the main screen; computed once, then cached.
  static int getDPI();

  CCDevice() = delete;
};

}  // namespace cocos2d
