#pragma once

#include <thread>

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
  // Opens the display, which loads the GL driver: the larger part of start-up.
  void prepareContext() override;
  void destroyContext() override;
  bool makeCurrent() override;
  void clearCurrent() override;
  bool isCurrent() const override;
  bool hasContext() const override { return context_ != nullptr; }

  // Nothing is shown. Without a swap nothing holds the caller back, and the
  // driver would queue frame after frame (their commands and buffers) while
  // its rasteriser falls behind: so the frame's commands are flushed and the
  // frame before it is waited for, as a window's swap would.
  void present(unsigned framebuffer, int pixelWidth, int pixelHeight) override;
  void setEventSink(HostEventSink*) override {}
  void pumpEvents() override {}
  void showMessageBox(const char* title, const char* message) override;

 private:
  // EGLDisplay and EGLContext, kept opaque so that no user of this header
  // needs the EGL headers.
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::thread displayOpener_;
  // The fence after the last presented frame (EGLSyncKHR), when the display
  // has fences; without them every second frame finishes.
  void* lastFrame_ = nullptr;
  bool fences_ = false;
  unsigned presents_ = 0;
};

}  // namespace cocos2d
