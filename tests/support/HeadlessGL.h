#pragma once

// Brings up the headless GL view for a test: Mesa's surfaceless EGL, an
// EAGLView of width x height pixels (content scale 1, RGBA8 colour,
// DEPTH24_STENCIL8), the shared CCEGLView sized to it; and reads pixels back
// from the renderer's framebuffer. Only one may exist at a time.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/egl/HeadlessBackend.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"

class HeadlessGL {
 public:
  using Pixel = std::array<std::uint8_t, 4>;

  HeadlessGL(int width, int height, GLuint depthFormat = GL_DEPTH24_STENCIL8_OES) {
    using namespace cocos2d;
    HostBackend::setShared(std::make_unique<HeadlessBackend>());
    HostSettings& settings = HostSettings::shared();
    bool hadScale = settings.has("screen.scale");
    std::string previousScale = settings.getString("screen.scale");
    settings.set("screen.scale", "1");

    CCAutoreleasePoolStack::sharedPoolManager()->push();
    view_ = EAGLView::viewWithFrame(CCRect(0, 0, float(width), float(height)), kEAGLColorFormatRGBA8, depthFormat,
                                    false, nullptr, false, 0);
    if (view_) view_->addToWindow();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();

    if (hadScale)
      settings.set("screen.scale", previousScale);
    else
      settings.remove("screen.scale");
    if (view_) CCEGLView::sharedOpenGLView()->setFrameSize(float(width), float(height));
  }

  ~HeadlessGL() {
    if (view_) view_->removeFromSuperview();
    cocos2d::HostBackend::setShared(nullptr);
  }

  HeadlessGL(const HeadlessGL&) = delete;
  HeadlessGL& operator=(const HeadlessGL&) = delete;

  bool ok() const { return view_ != nullptr; }
  cocos2d::EAGLView* view() const { return view_; }
  cocos2d::CCEGLView* glView() const { return cocos2d::CCEGLView::sharedOpenGLView(); }

  // RGBA rows of the renderer's framebuffer, bottom row first.
  std::vector<std::uint8_t> readPixels(int x, int y, int width, int height) const {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, view_->renderer()->defaultFrameBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return rgba;
  }

  Pixel pixel(int x, int y) const {
    std::vector<std::uint8_t> rgba = readPixels(x, y, 1, 1);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  // True when every channel is within tolerance of the expected one.
  static bool near(const Pixel& actual, const Pixel& expected, int tolerance = 1) {
    for (int i = 0; i < 4; ++i) {
      int difference = int(actual[i]) - int(expected[i]);
      if (difference < -tolerance || difference > tolerance) return false;
    }
    return true;
  }

 private:
  cocos2d::EAGLView* view_ = nullptr;
};
