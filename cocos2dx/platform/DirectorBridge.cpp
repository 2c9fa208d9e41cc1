/*
 * Holds the one installed bridge and forwards the platform's calls to it. The pointer is not
 * owned, so it must stay valid until another install replaces it.
 */
#include "cocos2dx/platform/DirectorBridge.h"

namespace cocos2d {

namespace {

DirectorBridge* s_bridge = nullptr;
CCSize s_designSizeWithoutDirector;

}  // namespace

void DirectorBridge::install(DirectorBridge* bridge) { s_bridge = bridge; }
DirectorBridge* DirectorBridge::installed() { return s_bridge; }

void directorMainLoop() {
  if (s_bridge) s_bridge->mainLoop();
}

void directorDrawScene() {
  if (s_bridge) s_bridge->drawScene();
}

void directorDesignResolutionChanged(const CCSize& designSize) {
  // Stored even with a bridge, so the fallback flip has a height after removal.
  s_designSizeWithoutDirector = designSize;
  if (s_bridge) s_bridge->designResolutionChanged(designSize);
}

CCPoint directorConvertToGL(const CCPoint& uiPoint) {
  if (s_bridge) return s_bridge->convertToGL(uiPoint);
  // With height 320, y 20 becomes 300.
  return CCPoint(uiPoint.x, s_designSizeWithoutDirector.height - uiPoint.y);
}

}  // namespace cocos2d
