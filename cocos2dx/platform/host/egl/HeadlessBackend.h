#pragma once

#include <EGL/egl.h>

#include "cocos2dx/platform/host/HostBackend.h"

namespace cocos2d {

// A GLES 2 context on Mesa's surfaceless EGL platform: no window and no
// default framebuffer, so everything is drawn into the renderer's own
// framebuffer and read back from there. Input comes only from input scripts.
class HeadlessBackend : public HostBackend {
 public:
  HeadlessBackend() = default;
  ~HeadlessBackend() override;

  const char* name() const override { return "headless"; }
  bool isPaced() const override { return false; }

  bool createContext(int pixelWidth, int pixelHeight) override;
  void destroyContext() override;
  bool makeCurrent() override;
  void clearCurrent() override;
  bool isCurrent() const override;
  bool hasContext() const override { return context_ != EGL_NO_CONTEXT; }

  void present(unsigned, int, int) override {}
  void setEventSink(HostEventSink*) override {}
  void pumpEvents() override {}
  void showMessageBox(const char* title, const char* message) override;

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
};

}  // namespace cocos2d
