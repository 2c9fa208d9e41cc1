#include "cocos2dx/platform/host/egl/HeadlessBackend.h"

#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

// Mesa's DRI driver keeps some allocations only in its own statics. Unloaded
// at eglTerminate, those become unreachable (LeakSanitizer reports them from an
// unknown module) and the next display loads the 25 MB driver again, so the
// driver stays loaded for the life of the process once it has been used.
void keepDriDriversLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        const std::string suffix = "_dri.so";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &drivers);
  // Outside the walk: the loader's lock is held during it.
  for (const std::string& driver : drivers)
    if (void* handle = dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

}  // namespace

HeadlessBackend::~HeadlessBackend() { destroyContext(); }

bool HeadlessBackend::createContext(int, int) {
  if (context_ != EGL_NO_CONTEXT) return makeCurrent();

  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    CCLog("headless GL: eglGetPlatformDisplayEXT is missing");
    return false;
  }
  display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
    CCLog("headless GL: cannot open Mesa's surfaceless EGL display (error 0x%04X)", eglGetError());
    display_ = EGL_NO_DISPLAY;
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    CCLog("headless GL: OpenGL ES is not available (error 0x%04X)", eglGetError());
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
  keepDriDriversLoaded();
  return true;
}

void HeadlessBackend::destroyContext() {
  if (display_ == EGL_NO_DISPLAY) return;
  if (context_ != EGL_NO_CONTEXT) {
    if (eglGetCurrentContext() == context_)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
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

bool HeadlessBackend::isCurrent() const {
  return context_ != EGL_NO_CONTEXT && eglGetCurrentContext() == context_;
}

void HeadlessBackend::showMessageBox(const char* title, const char* message) {
  CCLog("message box \"%s\": %s", title ? title : "", message ? message : "");
}

}  // namespace cocos2d
