#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCAccelerometer;
class CCActionManager;
class CCKeypadDispatcher;
class CCScheduler;
class CCTouchDispatcher;

// What the floors below the director read of the running engine. The director
// installs one when it is initialised and removes it when it goes away, so
// that reading these never creates a director (a node made before the
// director simply has no scheduler or action manager).
class DirectorContext {
 public:
  virtual ~DirectorContext() = default;
  virtual CCScheduler* getScheduler() = 0;
  virtual CCActionManager* getActionManager() = 0;
  virtual CCTouchDispatcher* getTouchDispatcher() = 0;
  virtual CCKeypadDispatcher* getKeypadDispatcher() = 0;
  virtual CCAccelerometer* getAccelerometer() = 0;
  virtual float getContentScaleFactor() = 0;
  virtual CCSize getWinSize() = 0;
  virtual float getDeltaTime() = 0;
  virtual unsigned int getTotalFrames() = 0;
  virtual double getAnimationInterval() = 0;
  // The projection kind (kCCDirectorProjection2D 0, 3D 1, custom 2) and the
  // director's own way of applying one; grids and render textures undo their
  // passes through these. A context that has no projection of its own keeps
  // the 3D kind, applies nothing and scales the window by the content scale.
  virtual int getProjection();
  virtual void setProjection(int projection);
  virtual void setViewport();
  virtual CCSize getWinSizeInPixels();

  static void install(DirectorContext* context);
  static DirectorContext* installed();
};

// Forwarders with the values of an engine that has no director: null
// objects, content scale 1, an empty window, no frames at 60 per second, the
// 3D projection, and projection and viewport requests that change nothing.
CCScheduler* directorScheduler();
CCActionManager* directorActionManager();
CCTouchDispatcher* directorTouchDispatcher();
CCKeypadDispatcher* directorKeypadDispatcher();
CCAccelerometer* directorAccelerometer();
float directorContentScaleFactor();
CCSize directorWinSize();
float directorDeltaTime();
unsigned int directorTotalFrames();
double directorAnimationInterval();
int directorProjection();
void directorSetProjection(int projection);
void directorSetViewport();
CCSize directorWinSizeInPixels();

}  // namespace cocos2d
