#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

// What the platform layer needs of the director. The director installs one
// (DirectorBridge::install(this-adapter)) when it is created and removes it
// (install(nullptr)) when it goes away:
//   mainLoop                 one display-link tick (CCDirectorCaller::doCaller)
//   drawScene                a frame drawn at once after the view's layout
//   designResolutionChanged  the view's setDesignResolutionSize, last step: set
//                            the window size in points, drop the statistics
//                            labels (made again when next shown),
//                            setGLDefaultValues
//   convertToGL              CCTouch::getLocation
class DirectorBridge {
 public:
  virtual ~DirectorBridge() = default;
  virtual void mainLoop() = 0;
  virtual void drawScene() = 0;
  virtual void designResolutionChanged(const CCSize& designSize) = 0;
  virtual CCPoint convertToGL(const CCPoint& uiPoint) = 0;

  static void install(DirectorBridge* bridge);
  static DirectorBridge* installed();
};

// Forwarders used by the platform classes. Without a director, mainLoop and
// drawScene do nothing, and convertToGL flips y in the last design size set.
void directorMainLoop();
void directorDrawScene();
void directorDesignResolutionChanged(const CCSize& designSize);
CCPoint directorConvertToGL(const CCPoint& uiPoint);

}  // namespace cocos2d
