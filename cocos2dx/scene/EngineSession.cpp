#include "cocos2dx/scene/EngineSession.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/host/HostMemory.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/host/egl/HeadlessBackend.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// The view takes the main screen's scale when it is made: a session of its own
// scale lends it to the settings for that moment only.
EAGLView* makeView(const CCRect& frame, float scale, GLuint depthFormat) {
  HostSettings& settings = HostSettings::shared();
  const bool lent = scale > 0;
  const bool hadScale = settings.has("screen.scale");
  const std::string previous = settings.getString("screen.scale");
  if (lent) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    settings.set("screen.scale", text);
  }
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EAGLView* view = EAGLView::viewWithFrame(frame, kEAGLColorFormatRGBA8, depthFormat, false, nullptr, false, 0);
  if (view != nullptr) {
    view->retain();
    view->addToWindow();
  }
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  if (lent) {
    if (hadScale)
      settings.set("screen.scale", previous);
    else
      settings.remove("screen.scale");
  }
  return view;
}

}  // namespace

bool EngineSession::start(const EngineSessionConfig& config) {
  if (view_ != nullptr) return false;
  config_ = config;
  RunLoop::main().reset();
  if (config.backend == EngineSessionConfig::Backend::Headless)
    HostBackend::setShared(std::make_unique<HeadlessBackend>());
  else
    HostBackend::setShared(HostBackend::createFromSettings());
  HostBackend::shared()->prepareContext();
  whileContextLoads();
  hostPrefaultHeap();
  prepareFontResolver();

  HostScreen screen = hostMainScreen();
  CCRect frame(0, 0, config.width > 0 ? config.width : screen.widthInPoints,
               config.height > 0 ? config.height : screen.heightInPoints);
  view_ = makeView(frame, config.scale, config.depthFormat);
  if (view_ == nullptr) {
    HostBackend::setShared(nullptr);
    RunLoop::main().reset();
    return false;
  }
  // The engine's view wrapper outlives views: it takes this one's pixels.
  CCEGLView::sharedOpenGLView()->setFrameSize(float(view_->getWidth()), float(view_->getHeight()));
  // The GL state cache may still describe an earlier context.
  ccGLCacheInvalidate();

  if (config.director) CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
  return true;
}

void EngineSession::installScriptEngine(CCScriptEngineProtocol* engine) {
  if (view_ == nullptr || engine == nullptr) return;
  scriptEngine_ = engine;
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);
}

void EngineSession::stop() {
  if (view_ == nullptr) return;
  view_->makeContextCurrent();
  // end() only asks; the next pass of the main loop takes the scenes down and
  // purges every cache.
  if (CCDirector* director = config_.director ? CCDirector::existingDirector() : nullptr) {
    director->end();
    director->mainLoop();
  } else {
    // GL objects go while their context is current.
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
  }
  CCDirectorCaller::destroy();
  // Someone may have installed another engine meanwhile; that one is theirs.
  if (scriptEngine_ != nullptr && CCScriptEngineHolder::installedEngine() == scriptEngine_)
    CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr);
  scriptEngine_ = nullptr;
  if (view_->isInWindow()) view_->removeFromSuperview();
  view_->release();
  view_ = nullptr;
  RunLoop::main().reset();
  HostBackend::setShared(nullptr);
  config_ = EngineSessionConfig();
}

CCEGLView* EngineSession::glView() const { return view_ != nullptr ? CCEGLView::sharedOpenGLView() : nullptr; }

CCDirector* EngineSession::director() const {
  return view_ != nullptr && config_.director ? CCDirector::existingDirector() : nullptr;
}

}  // namespace cocos2d
