#include "cocos2dx/platform/ios/CCES2Renderer.h"

#include <cstdio>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/platform/host/HostBackend.h"

namespace cocos2d {

namespace {

// Renderbuffers larger than this are refused rather than requested from GL.
constexpr int kMaxDrawableSide = 16384;

}  // namespace

CCES2Renderer* CCES2Renderer::create(GLuint depthFormat, GLuint pixelFormat, void* sharegroup, bool multiSampling,
                                     unsigned int requestedSamples, const EAGLLayer& layer) {
  if (sharegroup) CCLog("a share group was given; this host keeps one context and shares nothing");
  CCES2Renderer* renderer = new CCES2Renderer();
  if (!renderer->init(depthFormat, pixelFormat, multiSampling, requestedSamples, layer)) {
    delete renderer;
    return nullptr;
  }
  return renderer;
}

bool CCES2Renderer::init(GLuint depthFormat, GLuint pixelFormat, bool multiSampling, unsigned int requestedSamples,
                         const EAGLLayer& layer) {
  HostBackend* backend = HostBackend::shared();
  if (!backend || !backend->createContext(layer.drawableWidth, layer.drawableHeight)) return false;
  context_ = backend;

  depthFormat_ = depthFormat;
  pixelFormat_ = pixelFormat;
  // Multisampled framebuffers need APPLE_framebuffer_multisample, which GLES 2
  // on this host does not offer.
  if (multiSampling) {
    CCLog("multisampling was asked for (%u samples) but is not available; drawing without it", requestedSamples);
  }
  multiSampling_ = false;
  samplesToUse_ = 0;

  glGenFramebuffers(1, &defaultFramebuffer_);
  CCAssert(defaultFramebuffer_, "Can't create default frame buffer");
  glGenRenderbuffers(1, &colorRenderbuffer_);
  CCAssert(colorRenderbuffer_, "Can't create default render buffer");
  if (!defaultFramebuffer_ || !colorRenderbuffer_) return false;

  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);
  CHECK_GL_ERROR_DEBUG();
  return true;
}

CCES2Renderer::~CCES2Renderer() {
  CCLog("deallocing %s", description().c_str());
  if (!context_) return;
  if (context_->makeCurrent()) {
    if (defaultFramebuffer_) glDeleteFramebuffers(1, &defaultFramebuffer_);
    if (colorRenderbuffer_) glDeleteRenderbuffers(1, &colorRenderbuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (msaaColorbuffer_) glDeleteRenderbuffers(1, &msaaColorbuffer_);
    if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
  }
  context_->clearCurrent();
  context_->destroyContext();
}

bool CCES2Renderer::framebufferComplete() {
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    CCLog("Failed to make complete framebuffer object 0x%X", status);
    return false;
  }
  return true;
}

bool CCES2Renderer::resizeFromLayer(const EAGLLayer& layer) {
  if (!context_ || !context_->makeCurrent()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  int width = layer.drawableWidth, height = layer.drawableHeight;
  if (width <= 0 || height <= 0 || width > kMaxDrawableSide || height > kMaxDrawableSide) {
    CCLog("failed to call context");
    CCLog("a drawable of %dx%d pixels cannot be made", width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, pixelFormat_, width, height);
    if (glGetError() != GL_NO_ERROR) CCLog("failed to call context");
  }

  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);
  std::printf("cocos2d: surface size: %dx%d\n", backingWidth_, backingHeight_);
  std::fflush(stdout);
  CHECK_GL_ERROR_DEBUG();

  if (depthFormat_ && backingWidth_ > 0 && backingHeight_ > 0) {
    // The name is made once; later layouts only reallocate its storage.
    if (!depthBuffer_) {
      glGenRenderbuffers(1, &depthBuffer_);
      CCAssert(depthBuffer_, "Can't create depth buffer");
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (depthFormat_ == GL_DEPTH24_STENCIL8_OES)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  }
  CHECK_GL_ERROR_DEBUG();
  return framebufferComplete();
}

void CCES2Renderer::present() {
  if (context_) context_->present(defaultFramebuffer_, backingWidth_, backingHeight_);
}

std::string CCES2Renderer::description() const {
  char text[96];
  std::snprintf(text, sizeof text, "<CCES2Renderer = %p | size = %ix%i>", static_cast<const void*>(this), backingWidth_,
                backingHeight_);
  return text;
}

}  // namespace cocos2d
