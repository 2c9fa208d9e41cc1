/*
 * Finds the screen density once, preferring a positive host override, and keeps it for later
 * calls.
 */
#include "cocos2dx/platform/CCDevice.h"

#include "cocos2dx/platform/host/HostDevice.h"

namespace cocos2d {

int CCDevice::getDPI() {
  static int dpi = -1;
  if (dpi < 0) {
    int forced = hostDPIOverride();
    dpi = forced > 0 ? forced : densityForScreen(hostMainScreen().scale, hostDeviceIdiom());
  }
  return dpi;
}

}  // namespace cocos2d
