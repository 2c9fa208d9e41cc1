#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/CCTime.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/math/ccMat4.h"

namespace cocos2d {

class CCAccelerometer;
class CCArray;
class CCEGLView;
class CCKeypadDispatcher;
class CCLabelAtlas;
class CCTouchDispatcher;
class CCNode;
class CCScene;
class CCScheduler;
class CCActionManager;

// Fixed to int so that any number a script passes is a valid value: one that
// is neither 2D nor 3D is stored and leaves the matrices as they are.
enum ccDirectorProjection : int {
  kCCDirectorProjection2D = 0,
  kCCDirectorProjection3D = 1,
  kCCDirectorProjectionCustom = 2,
  kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

// The process-wide engine runner: the running scene and the scene stack, the
// scheduler, the projection, one frame per display-link tick, coordinate
// conversion between the view (UI, y down) and GL (y up), and shutdown.
// CCDisplayLinkDirector is the concrete class. Main thread only.
class CCDirector : public CCObject, public TypeInfo {
 public:
  // Where the director reads the time of each frame; false when the clock
  // fails (the frame then gets a zero time step).
  typedef bool (*Clock)(cc_timeval* now);

  // Creates the CCDisplayLinkDirector on first use.
  static CCDirector* sharedDirector();
  // The shared director when one exists; never makes one.
  static CCDirector* existingDirector();
  // The host run loop's clock by default (virtual in headless runs); null
  // restores the default.
  static void setClock(Clock clock);

  CCDirector();
  ~CCDirector() override;

  virtual bool init();
  uint32_t getClassTypeInfo() override;

  virtual void setAnimationInterval(double interval) = 0;
  virtual void stopAnimation() = 0;
  virtual void startAnimation() = 0;
  virtual void mainLoop() = 0;

  virtual CCScheduler* getScheduler() { return m_pScheduler; }
  // Retains the new scheduler and releases the old one.
  virtual void setScheduler(CCScheduler* scheduler);
  virtual CCActionManager* getActionManager() { return m_pActionManager; }
  // Retains the new action manager and releases the old one.
  virtual void setActionManager(CCActionManager* actionManager);
  // The view's touches go to the touch dispatcher; setting another one also
  // hands it to the view, so the view never keeps a released dispatcher.
  virtual CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
  virtual void setTouchDispatcher(CCTouchDispatcher* touchDispatcher);
  virtual CCKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
  virtual void setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher);
  // Owned: setting another one deletes the old one.
  virtual CCAccelerometer* getAccelerometer() { return m_pAccelerometer; }
  virtual void setAccelerometer(CCAccelerometer* accelerometer);
  virtual float getDeltaTime() { return m_fDeltaTime; }

  // Reads the "cocos2d.x." settings of the configuration.
  void setDefaultValues();

  CCEGLView* getOpenGLView() { return m_pobOpenGLView; }
  // Gathers the GPU facts, takes the view's design size as the window size and
  // sets the GL defaults. The view is process-wide: the director does not own it.
  void setOpenGLView(CCEGLView* view);

  void setGLDefaultValues();
  void setAlphaBlending(bool on);
  void setDepthTest(bool on);
  // 2D, 3D or custom; custom and unknown kinds leave the matrices alone.
  void setProjection(ccDirectorProjection projection);
  ccDirectorProjection getProjection() const { return m_eProjection; }
  void setViewport();

  // A scale that is not positive (NaN included) is refused with a log line.
  void setContentScaleFactor(float scaleFactor);
  float getContentScaleFactor() const { return m_fContentScaleFactor; }

  void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }
  bool isDisplayStats() const { return m_bDisplayStats; }
  float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
  unsigned int getTotalFrames() const { return m_uTotalFrames; }
  double getAnimationInterval() const { return m_dAnimationInterval; }

  // Draws at 4 frames per second without scheduler updates until resume.
  void pause();
  void resume();
  bool isPaused() const { return m_bPaused; }
  void setNextDeltaTimeZero(bool nextDeltaTimeZero) { m_bNextDeltaTimeZero = nextDeltaTimeZero; }
  bool isNextDeltaTimeZero() const { return m_bNextDeltaTimeZero; }

  // The stack operations take effect at the start of the next frame's drawing.
  void runWithScene(CCScene* scene);
  void pushScene(CCScene* scene);
  void replaceScene(CCScene* scene);
  // Popping the last scene shuts the director down.
  void popScene();
  void popToRootScene();
  // 0 shuts down; a level at or above the stack size does nothing.
  void popToSceneStackLevel(int level);
  CCScene* getRunningScene() { return m_pRunningScene; }
  bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }

  // Drawn after the running scene; retained.
  void setNotificationNode(CCNode* node);
  CCNode* getNotificationNode() { return m_pNotificationNode; }

  // Asks for an orderly shutdown at the next tick.
  void end();
  void purgeCachedData();

  const CCSize& getWinSize() const { return m_obWinSizeInPoints; }
  CCSize getWinSizeInPixels() const;
  CCSize getVisibleSize() const;
  CCPoint getVisibleOrigin() const;
  CCPoint convertToGL(const CCPoint& uiPoint);
  CCPoint convertToUI(const CCPoint& glPoint);
  // Projection × model-view, the tops of the matrix stacks.
  void getClipTransform(ccMat4* transform) const;

  // One frame: time step, scheduler, pending scene switch, visit, present.
  void drawScene();
  // Called by the view when its design resolution changes.
  void designResolutionChanged(const CCSize& designSize);

 protected:
  void purgeDirector();
  void calculateDeltaTime();
  void setNextScene();
  void showStats();
  void createStatsLabel();
  void dropStatsLabel();
  // Reads the clock into out; false when it fails.
  static bool readClock(cc_timeval* out);

  CCScheduler* m_pScheduler = nullptr;
  CCActionManager* m_pActionManager = nullptr;
  CCTouchDispatcher* m_pTouchDispatcher = nullptr;
  CCKeypadDispatcher* m_pKeypadDispatcher = nullptr;
  CCAccelerometer* m_pAccelerometer = nullptr;
  float m_fDeltaTime = 0.0f;
  bool m_bPurgeDirectorInNextLoop = false;
  CCEGLView* m_pobOpenGLView = nullptr;
  double m_dAnimationInterval = 1.0 / 60;
  double m_dOldAnimationInterval = 1.0 / 60;
  bool m_bDisplayStats = false;
  float m_fAccumDt = 0.0f;
  float m_fFrameRate = 0.0f;
  bool m_bPaused = false;
  unsigned int m_uTotalFrames = 0;
  unsigned int m_uFrames = 0;
  float m_fSecondsPerFrame = 0.0f;
  CCScene* m_pRunningScene = nullptr;
  CCScene* m_pNextScene = nullptr;  // not retained: the stack holds it
  bool m_bSendCleanupToScene = false;
  CCArray* m_pobScenesStack = nullptr;
  cc_timeval* m_pLastUpdate = nullptr;
  bool m_bNextDeltaTimeZero = false;
  ccDirectorProjection m_eProjection = kCCDirectorProjectionDefault;
  CCSize m_obWinSizeInPoints;
  float m_fContentScaleFactor = 1.0f;
  char* m_pszFPS = nullptr;
  CCLabelAtlas* m_pFPSLabel = nullptr;
  CCLabelAtlas* m_pSPFLabel = nullptr;
  CCLabelAtlas* m_pDrawsLabel = nullptr;
  bool m_bStatsLabelMade = false;
  CCNode* m_pNotificationNode = nullptr;

 private:
  class Bridge;
  Bridge* m_pBridge = nullptr;
  class Context;
  Context* m_pContext = nullptr;
};

// The director the display link drives: mainLoop runs one frame per tick
// unless the animation is stopped.
class CCDisplayLinkDirector : public CCDirector {
 public:
  CCDisplayLinkDirector() = default;

  void mainLoop() override;
  // Restarts the display link at the new interval unless stopped.
  void setAnimationInterval(double interval) override;
  void startAnimation() override;
  void stopAnimation() override;
  bool isAnimationStopped() const { return m_bInvalid; }

 private:
  bool m_bInvalid = false;
};

}  // namespace cocos2d
