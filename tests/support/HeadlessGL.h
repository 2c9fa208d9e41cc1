#pragma once

// The engine brought up for a test through its session: Mesa's surfaceless
// EGL, a view of width x height pixels (content scale 1, RGBA8 colour,
// DEPTH24_STENCIL8), the shared CCEGLView sized to it and, when asked, the
// director with the view; and pixels read back from the renderer's
// framebuffer. Only one may exist at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/egl/HeadlessBackend.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/scene/EngineSession.h"

class HeadlessGL {
 public:
  using Pixel = std::array<std::uint8_t, 4>;

  struct WithDirector {};
  static constexpr WithDirector kWithDirector{};

  HeadlessGL(int width, int height, GLuint depthFormat = GL_DEPTH24_STENCIL8_OES) {
    start(width, height, depthFormat, false);
  }
  HeadlessGL(int width, int height, WithDirector) { start(width, height, GL_DEPTH24_STENCIL8_OES, true); }

  HeadlessGL(const HeadlessGL&) = delete;
  HeadlessGL& operator=(const HeadlessGL&) = delete;

  bool ok() const { return session_.isRunning(); }
  cocos2d::EAGLView* view() const { return session_.view(); }
  cocos2d::CCEGLView* glView() const { return cocos2d::CCEGLView::sharedOpenGLView(); }
  // The director with the view; null for a view alone.
  cocos2d::CCDirector* director() const { return session_.director(); }
  cocos2d::EngineSession& session() { return session_; }

  // RGBA rows of the renderer's framebuffer, bottom row first.
  std::vector<std::uint8_t> readPixels(int x, int y, int width, int height) const {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint previous = 0, alignment = 4;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glBindFramebuffer(GL_FRAMEBUFFER, view()->renderer()->defaultFrameBuffer());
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
  // Each view begins a run of its own: it hears every line said once as a
  // run does, whatever the tests before it said.
  void start(int width, int height, GLuint depthFormat, bool director) {
    cocos2d::ccForgetSaid("");
    cocos2d::EngineSessionConfig config;
    config.backend = cocos2d::EngineSessionConfig::Backend::Headless;
    config.width = float(width);
    config.height = float(height);
    config.scale = 1;
    config.depthFormat = depthFormat;
    config.director = director;
    session_.start(config);
  }

  cocos2d::EngineSession session_;
};
