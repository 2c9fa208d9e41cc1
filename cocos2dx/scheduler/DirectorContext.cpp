/*
 * Keeps one process-wide context pointer and answers engine queries through it. Each free function
 * tests the pointer at call time, then forwards to the context or falls back to a fixed value, so
 * results follow whichever context is installed at that moment.
 */
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d {

namespace {

// Not owned: installing only overwrites the pointer, so a context must be replaced or cleared with
// null before it is destroyed.
DirectorContext* s_context = nullptr;

}  // namespace

void DirectorContext::install(DirectorContext* context) { s_context = context; }
DirectorContext* DirectorContext::installed() { return s_context; }

int DirectorContext::getProjection() { return 1; }
void DirectorContext::setProjection(int projection) { (void)projection; }
void DirectorContext::setViewport() {}
// Built from the two virtual getters, so overriding those is enough: 480 x 320 at scale 2 gives
// 960 x 640.
CCSize DirectorContext::getWinSizeInPixels() {
  const CCSize size = getWinSize();
  const float scale = getContentScaleFactor();
  return CCSize(size.width * scale, size.height * scale);
}

// Null without a context, so check the result before use.
CCScheduler* directorScheduler() { return s_context ? s_context->getScheduler() : nullptr; }
CCActionManager* directorActionManager() { return s_context ? s_context->getActionManager() : nullptr; }
CCTouchDispatcher* directorTouchDispatcher() { return s_context ? s_context->getTouchDispatcher() : nullptr; }
CCKeypadDispatcher* directorKeypadDispatcher() { return s_context ? s_context->getKeypadDispatcher() : nullptr; }
CCAccelerometer* directorAccelerometer() { return s_context ? s_context->getAccelerometer() : nullptr; }
float directorContentScaleFactor() { return s_context ? s_context->getContentScaleFactor() : 1.0f; }
CCSize directorWinSize() { return s_context ? s_context->getWinSize() : CCSizeZero; }
float directorDeltaTime() { return s_context ? s_context->getDeltaTime() : 0.0f; }
unsigned int directorTotalFrames() { return s_context ? s_context->getTotalFrames() : 0; }
// The 1.0 forces floating-point division; 1 / 60 would be zero.
double directorAnimationInterval() { return s_context ? s_context->getAnimationInterval() : 1.0 / 60; }
// The fallback must match the base class's getProjection.
int directorProjection() { return s_context ? s_context->getProjection() : 1; }
void directorSetProjection(int projection) {
  if (s_context) s_context->setProjection(projection);
}
void directorSetViewport() {
  if (s_context) s_context->setViewport();
}
CCSize directorWinSizeInPixels() { return s_context ? s_context->getWinSizeInPixels() : CCSizeZero; }

}  // namespace cocos2d
