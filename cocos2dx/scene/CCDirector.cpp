/*
 * Drives the engine frame by frame and keeps the stack of scenes. The platform layer calls
 * mainLoop through the installed bridge; it draws a frame or, once end has raised its flag, tears
 * the director down. A frame measures its time step, runs the scheduler, carries out a pending
 * scene switch, draws the scene and swaps buffers. Calls that push, replace or pop scenes edit the
 * stack and leave a pending scene with a cleanup flag, on which setNextScene acts inside
 * drawScene. The window size and projection fill the matrix stacks that the point conversions read
 * back.
 */
#include "cocos2dx/scene/CCDirector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/label/ccFPSImages.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccDrawTarget.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Set by sharedDirector before init runs and cleared at the very end of the destructor.
CCDirector* sharedInstance = nullptr;
// Null selects runLoopClock.
CCDirector::Clock frameClock = nullptr;

// The host's run loop is the engine's only clock: virtual (1/60 s per refresh)
// in headless runs, the monotonic clock in a window.
bool runLoopClock(cc_timeval* now) {
  double seconds = RunLoop::main().now();
  // Rounding down keeps the microseconds from going negative: 12.25 gives 12 s and 250000 us, and
  // -0.25 would give -1 s and 750000 us.
  double whole = std::floor(seconds);
  now->tv_sec = static_cast<int64_t>(whole);
  now->tv_usec = static_cast<int32_t>((seconds - whole) * 1000000.0);
  return true;
}

// Whether the clip transform is the flat projection's over the size, which
// only flips y. Read back through its float inverse, it would leave a whole
// point some units in the last place off (118 as 118.0000153), so the
// conversions flip y themselves there.
bool isFlatProjection(const ccMat4& clip, const CCSize& size) {
  ccMat4 flat;
  ccMat4Ortho(&flat, 0, size.width, 0, size.height, -1024, 1024);
  // The exact float comparison works because setProjection builds its 2D matrix with the same call
  // and arguments and leaves the modelview at identity. A differing size or a moved modelview
  // makes it false, and the conversions then take the general path.
  return std::equal(std::begin(clip.mat), std::end(clip.mat), std::begin(flat.mat));
}

double secondsBetween(const cc_timeval& from, const cc_timeval& to) {
  // The microsecond part may be negative and corrects the whole seconds: from 5 s 900000 us to 7 s
  // 100000 us is 2 - 0.8 = 1.2.
  return static_cast<double>(to.tv_sec - from.tv_sec) + (to.tv_usec - from.tv_usec) / 1000000.0;
}

void reloadDirectorDefaults() {
  if (sharedInstance != nullptr) sharedInstance->setDefaultValues();
}

}  // namespace

// The platform layer reaches the director through this adapter while it lives.
class CCDirector::Bridge : public DirectorBridge {
 public:
  explicit Bridge(CCDirector* director) : director_(director) {}
  void mainLoop() override { director_->mainLoop(); }
  void drawScene() override { director_->drawScene(); }
  void designResolutionChanged(const CCSize& designSize) override { director_->designResolutionChanged(designSize); }
  CCPoint convertToGL(const CCPoint& uiPoint) override { return director_->convertToGL(uiPoint); }

 private:
  // Not retained. The director owns this adapter and uninstalls and deletes it in its destructor.
  CCDirector* director_;
};

// The floors below the director read it through this adapter while it lives.
class CCDirector::Context : public DirectorContext {
 public:
  // Calls go through the director's getters and no result is kept here, so a scheduler or
  // dispatcher replaced by a setter shows through at once.
  explicit Context(CCDirector* director) : director_(director) {}
  CCScheduler* getScheduler() override { return director_->getScheduler(); }
  CCActionManager* getActionManager() override { return director_->getActionManager(); }
  CCTouchDispatcher* getTouchDispatcher() override { return director_->getTouchDispatcher(); }
  CCKeypadDispatcher* getKeypadDispatcher() override { return director_->getKeypadDispatcher(); }
  CCAccelerometer* getAccelerometer() override { return director_->getAccelerometer(); }
  float getContentScaleFactor() override { return director_->getContentScaleFactor(); }
  CCSize getWinSize() override { return director_->getWinSize(); }
  float getDeltaTime() override { return director_->getDeltaTime(); }
  unsigned int getTotalFrames() override { return director_->getTotalFrames(); }
  double getAnimationInterval() override { return director_->getAnimationInterval(); }
  int getProjection() override { return director_->getProjection(); }
  void setProjection(int projection) override {
    // A number other than the 2D and 3D values reaches the default branch of setProjection, which
    // leaves the matrices alone.
    director_->setProjection(static_cast<ccDirectorProjection>(projection));
  }
  void setViewport() override { director_->setViewport(); }
  CCSize getWinSizeInPixels() override { return director_->getWinSizeInPixels(); }

 private:
  CCDirector* director_;
};

CCDirector* CCDirector::sharedDirector() {
  if (sharedInstance == nullptr) {
    sharedInstance = new CCDisplayLinkDirector();
    // The pointer is already set here, so code that asks for the director during init gets this
    // object instead of starting a second one.
    sharedInstance->init();
  }
  return sharedInstance;
}

// Null when there is no director; unlike sharedDirector it never creates one.
CCDirector* CCDirector::existingDirector() { return sharedInstance; }

void CCDirector::setClock(Clock clock) { frameClock = clock; }

bool CCDirector::readClock(cc_timeval* out) {
  cc_timeval now = {0, 0};
  bool ok = frameClock != nullptr ? frameClock(&now) : runLoopClock(&now);
  // On failure the caller's value stays as it was, so callers must check the result before using a
  // variable they did not initialise.
  if (ok) *out = now;
  return ok;
}

CCDirector::CCDirector() = default;

CCDirector::~CCDirector() {
  // The singleton stays this director until the end, so that destructors of
  // the objects released here never build a new one.
  CC_SAFE_RELEASE_NULL(m_pFPSLabel);
  CC_SAFE_RELEASE_NULL(m_pSPFLabel);
  CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
  CC_SAFE_RELEASE_NULL(m_pRunningScene);
  CC_SAFE_RELEASE_NULL(m_pNotificationNode);
  CC_SAFE_RELEASE_NULL(m_pobScenesStack);
  if (m_pActionManager != nullptr) {
    // Records retain their nodes and nodes retain the manager: break the cycle.
    m_pActionManager->removeAllActions();
    CC_SAFE_RELEASE_NULL(m_pActionManager);
  }
  CC_SAFE_RELEASE_NULL(m_pScheduler);
  CC_SAFE_RELEASE_NULL(m_pTouchDispatcher);
  CC_SAFE_RELEASE_NULL(m_pKeypadDispatcher);
  CC_SAFE_DELETE(m_pAccelerometer);

  // Comes after the releases above, so that objects autoreleased by those destructors still have a
  // pool to go to and are released with it.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::purgePoolManager();

  CC_SAFE_DELETE(m_pLastUpdate);
  CC_SAFE_DELETE_ARRAY(m_pszFPS);

  // Uninstalled only if it is still this director's own; an adapter installed since by someone
  // else stays.
  if (DirectorBridge::installed() == m_pBridge) DirectorBridge::install(nullptr);
  CC_SAFE_DELETE(m_pBridge);
  if (DirectorContext::installed() == m_pContext) DirectorContext::install(nullptr);
  CC_SAFE_DELETE(m_pContext);
  if (sharedInstance == this) {
    sharedInstance = nullptr;
    CCConfiguration::setDefaultsReloader(nullptr);
  }
}

bool CCDirector::init() {
  setDefaultValues();

  m_pNotificationNode = nullptr;
  m_pRunningScene = nullptr;
  m_pNextScene = nullptr;
  // The stack retains its scenes, while m_pNextScene is a bare pointer into it. The running scene
  // has a reference of its own, taken in setNextScene.
  m_pobScenesStack = new CCArray();
  m_pobScenesStack->initWithCapacity(15);
  m_fAccumDt = 0.0f;
  m_fFrameRate = 0.0f;
  m_uTotalFrames = 0;
  m_uFrames = 0;
  m_pszFPS = new char[32]();
  m_pLastUpdate = new cc_timeval{0, 0};
  m_fSecondsPerFrame = 0.0f;
  m_bPaused = false;
  m_bPurgeDirectorInNextLoop = false;
  m_obWinSizeInPoints = CCSizeZero;
  m_pobOpenGLView = nullptr;
  m_fContentScaleFactor = 1.0f;

  m_pScheduler = new CCScheduler();
  m_pActionManager = new CCActionManager();
  // The action manager is stepped by the scheduler like other update targets. The system priority
  // places it ahead of ordinary ones, so actions have moved their nodes before game updates run.
  m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);
  m_pTouchDispatcher = new CCTouchDispatcher();
  m_pTouchDispatcher->init();
  m_pKeypadDispatcher = new CCKeypadDispatcher();
  m_pAccelerometer = new CCAccelerometer();

  // Gives objects autoreleased before the first frame a pool; the destructor pops it.
  CCAutoreleasePoolStack::sharedPoolManager()->push();

  // The null tests let a repeated init keep the adapters it already has.
  if (m_pBridge == nullptr) m_pBridge = new Bridge(this);
  DirectorBridge::install(m_pBridge);
  if (m_pContext == nullptr) m_pContext = new Context(this);
  DirectorContext::install(m_pContext);
  CCConfiguration::setDefaultsReloader(reloadDirectorDefaults);
  return true;
}

uint32_t CCDirector::getClassTypeInfo() {
  static const uint32_t id = ccHashTypeName(typeid(CCDirector));
  return id;
}

void CCDirector::setScheduler(CCScheduler* scheduler) {
  if (m_pScheduler == scheduler) return;
  // The new object is retained before the old one is released, in case the old one held the last
  // other reference to it. The setters below follow the same order.
  CC_SAFE_RETAIN(scheduler);
  CC_SAFE_RELEASE(m_pScheduler);
  m_pScheduler = scheduler;
}

void CCDirector::setActionManager(CCActionManager* actionManager) {
  if (m_pActionManager == actionManager) return;
  CC_SAFE_RETAIN(actionManager);
  CC_SAFE_RELEASE(m_pActionManager);
  m_pActionManager = actionManager;
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher* touchDispatcher) {
  if (m_pTouchDispatcher == touchDispatcher) return;
  CC_SAFE_RETAIN(touchDispatcher);
  CC_SAFE_RELEASE(m_pTouchDispatcher);
  m_pTouchDispatcher = touchDispatcher;
  // The view holds its own pointer to the dispatcher, so it has to be told of the new one.
  if (m_pobOpenGLView != nullptr) m_pobOpenGLView->setTouchDelegate(touchDispatcher);
}

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher) {
  // There is no test for the same object here: retaining first means that passing the current
  // dispatcher leaves its count unchanged.
  CC_SAFE_RETAIN(keypadDispatcher);
  CC_SAFE_RELEASE(m_pKeypadDispatcher);
  m_pKeypadDispatcher = keypadDispatcher;
}

void CCDirector::setAccelerometer(CCAccelerometer* accelerometer) {
  if (m_pAccelerometer == accelerometer) return;
  // The accelerometer is owned outright and deleted, not reference counted. The test above keeps
  // the director from deleting the object it is about to store.
  delete m_pAccelerometer;
  m_pAccelerometer = accelerometer;
}

// Runs from init and again through the reloader registered with the configuration. It writes
// fields and texture defaults only; the interval goes to the display link in startAnimation, and
// the projection takes effect in setProjection.
void CCDirector::setDefaultValues() {
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();

  double fps = configuration->getNumber("cocos2d.x.fps", 60);
  // Written as a negation so that NaN, which fails every comparison, is caught too; infinity needs
  // the second test, as it would give an interval of zero.
  if (!(fps > 0) || !std::isfinite(fps)) {
    CCLog("cocos2d.x.fps %g ignored: it must be a positive number; 60 is used", fps);
    fps = 60;
  }
  m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / fps;

  m_bDisplayStats = configuration->getBool("cocos2d.x.display_fps", false);

  const char* projection = configuration->getCString("cocos2d.x.gl.projection", "3d");
  // The names must match exactly, lower case included. An unknown one leaves the projection as it
  // was; the pixel format below behaves the same way.
  if (std::strcmp(projection, "3d") == 0)
    m_eProjection = kCCDirectorProjection3D;
  else if (std::strcmp(projection, "2d") == 0)
    m_eProjection = kCCDirectorProjection2D;
  else if (std::strcmp(projection, "custom") == 0)
    m_eProjection = kCCDirectorProjectionCustom;

  const char* pixelFormat = configuration->getCString("cocos2d.x.texture.pixel_format_for_png", "rgba8888");
  if (std::strcmp(pixelFormat, "rgba8888") == 0)
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
  else if (std::strcmp(pixelFormat, "rgba4444") == 0)
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  else if (std::strcmp(pixelFormat, "rgba5551") == 0)
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGB5A1);

  CCTexture2D::PVRImagesHavePremultipliedAlpha(
      configuration->getBool("cocos2d.x.texture.pvrv2_has_alpha_premultiplied", false));
}

void CCDirector::setOpenGLView(CCEGLView* view) {
  CCAssert(view != nullptr, "setOpenGLView needs a view");
  if (view == nullptr || view == m_pobOpenGLView) return;

  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  // Asks the GPU for its limits, so the view's GL context must be current by the time a view is
  // set.
  configuration->gatherGPUInfo();
  configuration->dumpInfo();

  // The view outlives directors: the old one must not keep this dispatcher.
  if (m_pobOpenGLView != nullptr) m_pobOpenGLView->setTouchDelegate(nullptr);
  // Stored without a retain. The view and window size must both be in place before
  // setGLDefaultValues, because setProjection reads them for the viewport and the matrices.
  m_pobOpenGLView = view;
  m_obWinSizeInPoints = view->getDesignResolutionSize();
  dropStatsLabel();
  setGLDefaultValues();
  view->setTouchDelegate(m_pTouchDispatcher);
  if (m_pTouchDispatcher != nullptr) m_pTouchDispatcher->setDispatchEvents(true);
  CHECK_GL_ERROR_DEBUG();
}

void CCDirector::designResolutionChanged(const CCSize& designSize) {
  m_obWinSizeInPoints = designSize;
  // Without a view only the size is remembered, and no GL call is made.
  if (m_pobOpenGLView == nullptr) return;
  dropStatsLabel();
  setGLDefaultValues();
}

void CCDirector::setGLDefaultValues() {
  setAlphaBlending(true);
  setDepthTest(false);
  setProjection(m_eProjection);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::setAlphaBlending(bool on) {
  if (on)
    ccGLCacheBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  else
    ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
}

void CCDirector::setDepthTest(bool on) {
  if (on) {
    glClearDepthf(1.0f);
    glEnable(GL_DEPTH_TEST);
    // Equal depths pass, so among nodes in the same plane the one drawn later still covers the
    // earlier one.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

// Replaces the top of both matrix stacks and leaves the modelview stack selected. The custom
// projection falls to the default branch: its matrices are left to the caller, and only the
// viewport, the stored mode and the cache notice are handled here.
void CCDirector::setProjection(ccDirectorProjection projection) {
  const CCSize size = m_obWinSizeInPoints;
  if (m_pobOpenGLView != nullptr) m_pobOpenGLView->setViewPortInPoints(0, 0, size.width, size.height);
  // Without a window size (no view yet) the matrices stay the identity
  // rather than dividing by zero.
  const bool hasSize = size.width > 0 && size.height > 0;

  switch (projection) {
    case kCCDirectorProjection2D: {
      ccMatrixStackSelect(CC_GL_PROJECTION);
      ccMatrixStackLoadIdentity();
      if (hasSize) {
        ccMat4 ortho;
        // One unit is one point, with the origin at the bottom left and y upwards; z from -1024 to
        // 1024 stays visible.
        ccMat4Ortho(&ortho, 0, size.width, 0, size.height, -1024, 1024);
        ccMatrixStackMultiply(&ortho);
      }
      ccMatrixStackSelect(CC_GL_MODELVIEW);
      ccMatrixStackLoadIdentity();
      break;
    }
    case kCCDirectorProjection3D: {
      // The eye distance at which a 60 degree field of view just about spans the window height at
      // z = 0. For height 640 it is 553.3, and 553.3 * tan(30) is about 319.5, close to the half
      // height of 320. Flat nodes therefore appear at nearly the same size as in the 2D
      // projection.
      float zeye = size.height / 1.1566f;
      ccMatrixStackSelect(CC_GL_PROJECTION);
      ccMatrixStackLoadIdentity();
      if (hasSize) {
        ccMat4 perspective;
        // The far plane lies at twice the eye distance, so a node may recede behind z = 0 about as
        // far as the eye stands in front of it before it is cut off.
        if (ccMat4Perspective(&perspective, 60, size.width / size.height, 0.1f, zeye * 2))
          ccMatrixStackMultiply(&perspective);
      }
      ccMatrixStackSelect(CC_GL_MODELVIEW);
      ccMatrixStackLoadIdentity();
      if (hasSize) {
        ccVec3 eye, center, up;
        ccVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
        ccVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
        ccVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        ccMat4 lookAt;
        ccMat4LookAt(&lookAt, &eye, &center, &up);
        ccMatrixStackMultiply(&lookAt);
      }
      break;
    }
    default:
      break;
  }
  m_eProjection = projection;
  // Comes after the matrices have changed, so that state derived from the old projection is not
  // kept.
  ccGLCacheProjectionChanged();
}

void CCDirector::setViewport() {
  if (m_pobOpenGLView != nullptr)
    m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
}

void CCDirector::setContentScaleFactor(float scaleFactor) {
  // Sizes in points are sizes in pixels divided by the scale.
  if (!(scaleFactor > 0)) {
    ccSayOnceOf(this, "content scale factor %g ignored: it must be positive", scaleFactor);
    return;
  }
  if (scaleFactor == m_fContentScaleFactor) return;
  m_fContentScaleFactor = scaleFactor;
  dropStatsLabel();
}

CCSize CCDirector::getWinSizeInPixels() const {
  // With a scale of 2, a window of 480 x 320 points is 960 x 640 pixels.
  return CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor, m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

CCSize CCDirector::getVisibleSize() const {
  return m_pobOpenGLView != nullptr ? m_pobOpenGLView->getVisibleSize() : CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() const {
  return m_pobOpenGLView != nullptr ? m_pobOpenGLView->getVisibleOrigin() : CCPointZero;
}

void CCDirector::getClipTransform(ccMat4* transform) const {
  ccMat4 projection, modelView;
  ccMatrixStackGet(CC_GL_PROJECTION, &projection);
  ccMatrixStackGet(CC_GL_MODELVIEW, &modelView);
  // Projection times modelview: a point goes through the modelview first.
  ccMat4Multiply(transform, &projection, &modelView);
}

CCPoint CCDirector::convertToGL(const CCPoint& uiPoint) {
  const CCSize size = m_pobOpenGLView != nullptr ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
  // With no size there is nothing to flip against or divide by, so y is merely negated.
  if (!(size.width > 0 && size.height > 0)) return CCPoint(uiPoint.x, -uiPoint.y);
  ccMat4 clip, inverse;
  getClipTransform(&clip);
  // In a window 320 high, a touch at y = 100 from the top becomes 220 from the bottom.
  if (isFlatProjection(clip, size)) return CCPoint(uiPoint.x, size.height - uiPoint.y);
  if (ccMat4Inverse(&inverse, &clip) == nullptr) {
    CCLog("convertToGL: the projection cannot be inverted");
    return CCPointZero;
  }
  // The last matrix column is where the origin lands, so this quotient is the clip depth of the
  // origin. A screen point alone has no depth; using this one puts the result on the z = 0 plane
  // when the camera looks straight at it, as setProjection arranges.
  float zClip = clip.mat[14] / clip.mat[15];
  ccVec3 clipCoord, glCoord;
  // Maps the window to -1..1 with y turned upwards. In a window of 480 x 320, (360, 80) becomes
  // (0.5, 0.5).
  ccVec3Fill(&clipCoord, 2.0f * uiPoint.x / size.width - 1.0f, 1.0f - 2.0f * uiPoint.y / size.height, zClip);
  ccVec3TransformCoord(&glCoord, &clipCoord, &inverse);
  return CCPoint(glCoord.x, glCoord.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) {
  const CCSize size = m_pobOpenGLView != nullptr ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
  ccMat4 clip;
  getClipTransform(&clip);
  if (size.width > 0 && size.height > 0 && isFlatProjection(clip, size))
    return CCPoint(glPoint.x, size.height - glPoint.y);
  ccVec3 glCoord, clipCoord;
  // The point is taken to lie on the z = 0 plane, matching the depth convertToGL picks.
  ccVec3Fill(&glCoord, glPoint.x, glPoint.y, 0.0f);
  ccVec3TransformCoord(&clipCoord, &glCoord, &clip);
  // The inverse of the mapping in convertToGL: clip (0.5, 0.5) in 480 x 320 gives 480 * 0.75 = 360
  // and 320 * 0.25 = 80.
  double x = size.width * (clipCoord.x * 0.5 + 0.5);
  double y = size.height * (0.5 - clipCoord.y * 0.5);
  return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

void CCDirector::drawScene() {
  calculateDeltaTime();

  // Pausing stops the updates only; the scene below is still drawn.
  if (!m_bPaused && m_pScheduler != nullptr) m_pScheduler->update(m_fDeltaTime);

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Sits between the updates and the drawing: a switch requested by an update shows in this same
  // frame, and no scene is replaced while it is being visited.
  if (m_pNextScene != nullptr) setNextScene();

  ccMatrixStackSelect(CC_GL_MODELVIEW);
  // The push and the pop below bracket the visits, so the matrix from setProjection is still on
  // top for touch conversions between frames.
  ccMatrixStackPush();
  if (m_pRunningScene != nullptr) m_pRunningScene->visit();
  if (m_pNotificationNode != nullptr) m_pNotificationNode->visit();
  if (m_bDisplayStats) showStats();
  ccMatrixStackPop();
  ccEndDrawTargetsLeftOpen();

  m_uTotalFrames++;

  if (m_pobOpenGLView != nullptr) m_pobOpenGLView->swapBuffers();

  if (m_bDisplayStats) {
    cc_timeval now;
    // Measured from the start of the frame, which calculateDeltaTime stored, to after the swap. It
    // is the cost of the frame, not the spacing between frames.
    if (readClock(&now)) m_fSecondsPerFrame = static_cast<float>(secondsBetween(*m_pLastUpdate, now));
  }
}

void CCDirector::calculateDeltaTime() {
  cc_timeval now;
  if (!readClock(&now)) {
    // The last update time is left alone, so the next successful reading covers this frame's time
    // as well.
    m_fDeltaTime = 0;
    return;
  }
  if (m_bNextDeltaTimeZero) {
    m_fDeltaTime = 0;
    m_bNextDeltaTimeZero = false;
  } else {
    double step = secondsBetween(*m_pLastUpdate, now);
    // A clock that steps backwards yields zero, so the scheduler is not given a negative step.
    m_fDeltaTime = step > 0 ? static_cast<float>(step) : 0.0f;
  }
  *m_pLastUpdate = now;
}

void CCDirector::setNextScene() {
  bool runningIsTransition = m_pRunningScene != nullptr && m_pRunningScene->isTransitionScene();
  bool nextIsTransition = m_pNextScene->isTransitionScene();
  // The exit calls below run script handlers, which may take the scene off
  // the stack meanwhile.
  CCScene* switchingTo = m_pNextScene;
  // The stack may hold the only reference, and an exit handler may remove it there; this one keeps
  // the scene alive until the switch is done.
  switchingTo->retain();

  // When a transition comes in, the outgoing scene is neither exited nor cleaned up here, since
  // the transition still shows it.
  if (m_pRunningScene != nullptr && !nextIsTransition) {
    // A scene that popToSceneStackLevel already took off the screen is not
    // told to exit twice.
    if (m_pRunningScene->isRunning()) {
      m_pRunningScene->onExitTransitionDidStart();
      m_pRunningScene->onExit();
    }
    // Set by replaceScene and popScene, where the old scene leaves the stack, and clear after
    // pushScene, where it may come back.
    if (m_bSendCleanupToScene) m_pRunningScene->cleanup();
  }
  CC_SAFE_RELEASE(m_pRunningScene);

  // A handler that popped the last scene has ended the director: the switch
  // completes, and the scene runs until the end, as after any such pop.
  m_pRunningScene = m_pNextScene != nullptr ? m_pNextScene : switchingTo;
  m_pRunningScene->retain();
  // Cleared before the enter calls, so that a scene requested from an enter handler stays pending
  // for the next frame instead of being wiped.
  m_pNextScene = nullptr;
  switchingTo->release();

  // After a transition the incoming scene has already been entered by the transition, and a second
  // onEnter would start it twice.
  if (!runningIsTransition) {
    m_pRunningScene->onEnter();
    m_pRunningScene->onEnterTransitionDidFinish();
  }
}

void CCDirector::runWithScene(CCScene* scene) {
  if (scene == nullptr) {
    ccSayOnceOf(this, "runWithScene: the scene is null");
    return;
  }
  // The scene only becomes pending here; it is entered in the first drawScene after the loop
  // starts.
  pushScene(scene);
  startAnimation();
}

void CCDirector::pushScene(CCScene* scene) {
  if (scene == nullptr) {
    ccSayOnceOf(this, "pushScene: the scene is null");
    return;
  }
  // The outgoing scene stays on the stack beneath the new one, so its actions and schedules must
  // survive.
  m_bSendCleanupToScene = false;
  m_pobScenesStack->addObject(scene);
  m_pNextScene = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
  if (scene == nullptr) {
    ccSayOnceOf(this, "replaceScene: the scene is null");
    return;
  }
  unsigned int count = m_pobScenesStack->count();
  if (count == 0) {
    ccSayOnceOf(this, "replaceScene: no scene to replace; the scene is pushed instead");
    pushScene(scene);
    return;
  }
  m_bSendCleanupToScene = true;
  // Only the top changes: [A, B] with C becomes [A, C]. The old scene lives on while it is
  // running, through the director's own reference.
  m_pobScenesStack->replaceObjectAtIndex(count - 1, scene);
  m_pNextScene = scene;
}

void CCDirector::popScene() {
  if (m_pobScenesStack->count() == 0) {
    ccSayOnceOf(this, "popScene: there is no scene to pop");
    return;
  }
  m_pobScenesStack->removeLastObject();
  if (m_pobScenesStack->count() == 0) {
    // The popped scene may be gone already: nothing may switch to it.
    m_pNextScene = nullptr;
    end();
  } else {
    m_bSendCleanupToScene = true;
    m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
  }
}

void CCDirector::popToRootScene() { popToSceneStackLevel(1); }

// Cuts the stack down to the given number of scenes. With [A, B, C, D] and level 2, D and then C
// are taken off and B becomes pending. A level at or above the count, an empty stack included,
// changes nothing.
void CCDirector::popToSceneStackLevel(int level) {
  if (level == 0) {
    end();
    return;
  }
  if (level < 0) {
    ccSayOnceOf(this, "popToSceneStackLevel: level %d ignored", level);
    return;
  }
  unsigned int count = m_pobScenesStack->count();
  if (static_cast<unsigned int>(level) >= count) return;

  while (count > static_cast<unsigned int>(level)) {
    auto* current = static_cast<CCScene*>(m_pobScenesStack->lastObject());
    if (current->isRunning()) {
      current->onExitTransitionDidStart();
      current->onExit();
    }
    // Must precede the removal, which may drop the last reference to the scene.
    current->cleanup();
    m_pobScenesStack->removeLastObject();
    --count;
  }
  m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
  // The loop has already cleaned up what it removed; leaving the flag set would make setNextScene
  // clean up the running scene a second time.
  m_bSendCleanupToScene = false;
}

void CCDirector::setNotificationNode(CCNode* node) {
  // Only the reference changes hands: no enter or exit call is sent to either node. The node is
  // visited after the running scene and so is drawn over it.
  if (node == m_pNotificationNode) return;
  CC_SAFE_RETAIN(node);
  CC_SAFE_RELEASE(m_pNotificationNode);
  m_pNotificationNode = node;
}

void CCDirector::pause() {
  // A second pause must not save the slow paused interval as the one to restore.
  if (m_bPaused) return;
  m_dOldAnimationInterval = m_dAnimationInterval;
  // The loop keeps drawing, at four frames per second.
  setAnimationInterval(1.0 / 4.0);
  m_bPaused = true;
}

void CCDirector::resume() {
  if (!m_bPaused) return;
  setAnimationInterval(m_dOldAnimationInterval);
  // While the loop is stopped, setAnimationInterval stores the value without touching the clock.
  // Reading it here keeps the time before the resume out of the next step.
  readClock(m_pLastUpdate);
  m_bPaused = false;
  m_fDeltaTime = 0;
}

// Only raises a flag, so the caller and the current frame can finish; the teardown waits for the
// next mainLoop.
void CCDirector::end() { m_bPurgeDirectorInNextLoop = true; }

// Scheduled callbacks and touch delegates go first, so that none is invoked while the scenes are
// taken down. The stack is emptied only after the running scene has exited.
void CCDirector::purgeDirector() {
  if (m_pScheduler != nullptr) m_pScheduler->unscheduleAll();
  if (m_pTouchDispatcher != nullptr) m_pTouchDispatcher->removeAllDelegates();

  if (m_pRunningScene != nullptr) {
    if (m_pRunningScene->isRunning()) {
      m_pRunningScene->onExitTransitionDidStart();
      m_pRunningScene->onExit();
    }
    m_pRunningScene->cleanup();
    m_pRunningScene->release();
  }
  m_pRunningScene = nullptr;
  m_pNextScene = nullptr;
  m_pobScenesStack->removeAllObjects();

  stopAnimation();
  CC_SAFE_RELEASE_NULL(m_pFPSLabel);
  CC_SAFE_RELEASE_NULL(m_pSPFLabel);
  CC_SAFE_RELEASE_NULL(m_pDrawsLabel);

  // Runs while the view is still attached; the view is ended after it.
  ccRunSharedPurges();
  ccGLCacheInvalidate();

  if (m_pobOpenGLView != nullptr) {
    m_pobOpenGLView->setTouchDelegate(nullptr);
    m_pobOpenGLView->end();
  }
  m_pobOpenGLView = nullptr;

  // Gives up the reference from creation. If it is the last, the object is destroyed here, so
  // nothing may touch a member afterwards.
  release();
}

void CCDirector::purgeCachedData() { ccRunCacheTrims(m_pobOpenGLView != nullptr); }

namespace {

const char* const kStatsTextureKey = "cc_fps_images";

CCLabelAtlas* newStatsLabel(const char* text, CCTexture2D* texture) {
  auto* label = new CCLabelAtlas();
  label->setIgnoreContentScaleFactor(true);
  // The character cells are 12 x 32 and start at '.', so '.' is cell 0, '/' cell 1 and '0' cell 2;
  // digits and the point are covered. The label is returned with one reference, owned by the
  // caller.
  if (!label->initWithString(text, texture, 12, 32, '.')) {
    label->release();
    return nullptr;
  }
  label->setScale(1.0f);
  return label;
}

}  // namespace

// The labels (and their texture, which compiles the texture shaders) are made
// by the first frame that shows them, so a game without statistics never pays
// for them; a new view, design size or scale makes them again.
void CCDirector::dropStatsLabel() {
  // Cleared even when there are no labels, so that a failed attempt is tried again after a new
  // view, size or scale.
  m_bStatsLabelMade = false;
  if (m_pFPSLabel == nullptr || m_pSPFLabel == nullptr) return;
  CC_SAFE_RELEASE_NULL(m_pFPSLabel);
  CC_SAFE_RELEASE_NULL(m_pSPFLabel);
  CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
  CCTextureCache::sharedTextureCache()->removeTextureForKey(kStatsTextureKey);
  CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

void CCDirector::createStatsLabel() {
  dropStatsLabel();
  // Set before the attempt, so a failure is not repeated on every frame.
  m_bStatsLabelMade = true;
  CCTextureCache* textures = CCTextureCache::sharedTextureCache();

  const CCTexture2DPixelFormat format = CCTexture2D::defaultAlphaPixelFormat();
  // The default format is global: it is changed for this one texture and put back below, before
  // the early return.
  CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
  auto* image = new CCImage();
  CCTexture2D* texture = nullptr;
  if (image->initWithImageData(const_cast<unsigned char*>(cc_fps_images_png), static_cast<int>(cc_fps_images_len)))
    texture = textures->addUIImage(image, kStatsTextureKey);
  image->release();
  if (texture == nullptr) {
    CCLog("the statistics display has no character map; it stays empty");
  } else {
    m_pFPSLabel = newStatsLabel("00.0", texture);
    m_pSPFLabel = newStatsLabel("0.000", texture);
    m_pDrawsLabel = newStatsLabel("000", texture);
  }
  CCTexture2D::setDefaultAlphaPixelFormat(format);
  if (m_pFPSLabel == nullptr || m_pSPFLabel == nullptr || m_pDrawsLabel == nullptr) return;

  const CCPoint origin = getVisibleOrigin();
  // The three lines stack upwards from the visible corner, 17 points apart, with the frame rate at
  // the bottom.
  m_pDrawsLabel->setPosition(CCPoint(origin.x, origin.y + 34));
  m_pSPFLabel->setPosition(CCPoint(origin.x, origin.y + 17));
  m_pFPSLabel->setPosition(origin);
}

void CCDirector::showStats() {
  m_uFrames++;
  m_fAccumDt += m_fDeltaTime;
  if (m_bDisplayStats && !m_bStatsLabelMade && m_pobOpenGLView != nullptr) createStatsLabel();
  if (m_bDisplayStats && m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr) {
    // The text changes about twice a second to stay readable. With frames of 0.2 s the third one
    // brings the sum to 0.6, and the rate shown is 3 / 0.6 = 5.0.
    if (m_fAccumDt > 0.5f) {
      std::snprintf(m_pszFPS, 32, "%.3f", m_fSecondsPerFrame);
      m_pSPFLabel->setString(m_pszFPS);
      m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
      m_uFrames = 0;
      m_fAccumDt = 0;
      std::snprintf(m_pszFPS, 32, "%.1f", m_fFrameRate);
      m_pFPSLabel->setString(m_pszFPS);
      std::snprintf(m_pszFPS, 32, "%4lu", static_cast<unsigned long>(g_uNumberOfDraws));
      m_pDrawsLabel->setString(m_pszFPS);
    }
    m_pDrawsLabel->visit();
    m_pFPSLabel->visit();
    m_pSPFLabel->visit();
  }
  // The count is read before the labels draw and cleared after, so their own draws stay out of the
  // figure.
  g_uNumberOfDraws = 0;
}

void CCDisplayLinkDirector::mainLoop() {
  // A frame also where the loop is called without the run loop.
  ScriptListenerRun::Frame frame;
  if (m_bPurgeDirectorInNextLoop) {
    // Lowered before the purge, because the director may no longer exist when purgeDirector
    // returns.
    m_bPurgeDirectorInNextLoop = false;
    purgeDirector();
  } else if (!m_bInvalid) {
    drawScene();
    // Releases what the frame autoreleased, once nothing in the frame uses it any more.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
}

void CCDisplayLinkDirector::setAnimationInterval(double interval) {
  if (!(interval > 0) || !std::isfinite(interval)) {
    ccSayOnceOf(this, "setAnimationInterval: %g ignored; the interval must be a positive number of seconds", interval);
    return;
  }
  m_dAnimationInterval = interval;
  // A running loop is restarted to pass the interval on; a stopped one only remembers it until
  // startAnimation.
  if (!m_bInvalid) {
    stopAnimation();
    startAnimation();
  }
}

void CCDisplayLinkDirector::startAnimation() {
  // Time spent stopped must not arrive as one huge step in the first frame.
  readClock(m_pLastUpdate);
  m_bInvalid = false;
  // The application object reconfigures the display link; a process without
  // one (a tool or a test) reaches the caller itself.
  if (CCApplication* application = CCApplication::sharedApplication())
    application->setAnimationInterval(m_dAnimationInterval);
  else
    CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(m_dAnimationInterval);
}

// The display link is not touched. mainLoop may still be called and then draws nothing, yet it
// still carries out a requested end.
void CCDisplayLinkDirector::stopAnimation() { m_bInvalid = true; }

}  // namespace cocos2d
