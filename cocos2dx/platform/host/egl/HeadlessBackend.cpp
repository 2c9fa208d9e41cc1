/*
 * Provides an OpenGL ES 2 context without any window or surface, on Mesa's surfaceless EGL
 * display. prepareContext() may open the display early on a helper thread, which createContext()
 * and the destructor join before they touch EGL. present() shows nothing; it submits the frame's
 * commands and holds the caller back so that unfinished frames don't pile up. It does so with
 * fences where the display has them and with glFinish() otherwise.
 */
#include "cocos2dx/platform/host/egl/HeadlessBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

namespace {

PFNEGLCREATESYNCKHRPROC createSync = nullptr;
PFNEGLCLIENTWAITSYNCKHRPROC clientWaitSync = nullptr;
PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;

bool hasExtension(EGLDisplay display, const char* name) {
  const char* list = eglQueryString(display, EGL_EXTENSIONS);
  const std::size_t length = std::strlen(name);
  // Accepts whole names only: a hit must start the list or follow a space, and end at a space or
  // the terminator. A longer name that merely contains this one is passed over, and a null list
  // gives false.
  for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

EGLDisplay surfacelessDisplay(bool report) {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    if (report) CCLog("headless GL: eglGetPlatformDisplayEXT is missing");
    return EGL_NO_DISPLAY;
  }
  return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

HeadlessBackend::~HeadlessBackend() {
  // A std::thread destroyed while joinable ends the program, and the opener must be done with the
  // display before it is terminated.
  if (displayOpener_.joinable()) displayOpener_.join();
  destroyContext();
}

// The display is the same EGLDisplay on every thread, and initialising it
// again in createContext only returns its version.
void HeadlessBackend::prepareContext() {
  if (context_ != EGL_NO_CONTEXT || displayOpener_.joinable()) return;
  displayOpener_ = std::thread([] {
    EGLDisplay display = surfacelessDisplay(false);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY) eglInitialize(display, &major, &minor);
    // Drops only this thread's EGL state; the display stays initialised for createContext().
    eglReleaseThread();
  });
}

bool HeadlessBackend::createContext(int, int) {
  // Waits for an opener still at work. Its result isn't passed on: the steps below repeat the
  // opening and log what fails.
  if (displayOpener_.joinable()) displayOpener_.join();
  if (context_ != EGL_NO_CONTEXT) return makeCurrent();

  display_ = surfacelessDisplay(true);
  if (display_ == EGL_NO_DISPLAY) return false;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display_, &major, &minor)) {
    CCLog("headless GL: cannot open Mesa's surfaceless EGL display (error 0x%04X)", eglGetError());
    display_ = EGL_NO_DISPLAY;
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    CCLog("headless GL: OpenGL ES is not available (error 0x%04X)", eglGetError());
    // Works without a context too, and here undoes the eglInitialize() above.
    destroyContext();
    return false;
  }
  // No surface, so no config is needed (EGL_KHR_no_config_context).
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context_ == EGL_NO_CONTEXT) {
    CCLog("headless GL: cannot create an OpenGL ES 2 context (error 0x%04X)", eglGetError());
    destroyContext();
    return false;
  }
  if (!makeCurrent()) {
    destroyContext();
    return false;
  }
  fences_ = hasExtension(display_, "EGL_KHR_fence_sync");
  if (fences_ && !createSync) {
    createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  }
  // All three entry points are needed; if one is missing, present() takes the path without fences.
  fences_ = fences_ && createSync && clientWaitSync && destroySync;
  presents_ = 0;
  keepGLDriversLoaded();
  return true;
}

void HeadlessBackend::destroyContext() {
  if (display_ == EGL_NO_DISPLAY) return;
  // A stored fence implies that destroySync was loaded, as present() creates fences only when
  // fences_ is set. It has to go while the display is still initialised.
  if (lastFrame_ != EGL_NO_SYNC_KHR) destroySync(display_, lastFrame_);
  lastFrame_ = EGL_NO_SYNC_KHR;
  if (context_ != EGL_NO_CONTEXT) {
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = EGL_NO_CONTEXT;
  }
  eglTerminate(display_);
  eglReleaseThread();
  display_ = EGL_NO_DISPLAY;
}

bool HeadlessBackend::makeCurrent() {
  if (context_ == EGL_NO_CONTEXT) return false;
  if (eglGetCurrentContext() == context_) return true;
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
    CCLog("headless GL: cannot make the context current (error 0x%04X)", eglGetError());
    return false;
  }
  return true;
}

void HeadlessBackend::clearCurrent() {
  if (display_ != EGL_NO_DISPLAY) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool HeadlessBackend::isCurrent() const { return context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_; }

void HeadlessBackend::showMessageBox(const char* title, const char* message) {
  CCLog("message box \"%s\": %s", title ? title : "", message ? message : "");
}

void HeadlessBackend::present(unsigned, int, int) {
  if (!isCurrent()) return;
  if (!fences_) {
    // Without fences every second frame waits for the GPU: present 1 flushes, 2 finishes, 3
    // flushes.
    if (++presents_ % 2 == 0)
      glFinish();
    else
      glFlush();
    return;
  }
  // One frame is rasterised while the next is built; no more.
  EGLSyncKHR frame = createSync(display_, EGL_SYNC_FENCE_KHR, nullptr);
  // With no fence to wait on later, this frame is finished now, and the next present finds nothing
  // to wait for.
  if (frame == EGL_NO_SYNC_KHR)
    glFinish();
  else
    glFlush();
  if (lastFrame_ != EGL_NO_SYNC_KHR) {
    // Waits for the previous frame, not the one just submitted, so the first present doesn't
    // block. No flush flag is needed, since the glFlush() of the present that made this fence has
    // already submitted it.
    clientWaitSync(display_, lastFrame_, 0, EGL_FOREVER_KHR);
    destroySync(display_, lastFrame_);
  }
  lastFrame_ = frame;
}

}  // namespace cocos2d
