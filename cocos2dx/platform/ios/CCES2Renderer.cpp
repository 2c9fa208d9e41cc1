/*
 * Owns the GL context and decides where frames are drawn: straight into the host surface, which is
 * framebuffer 0, or into its own framebuffer with colour and depth renderbuffers. A
 * defaultFramebuffer_ of 0 marks the first case. create sets up the context through init,
 * resizeFromLayer then settles the size and allocates storage, and present hands the finished
 * frame to the host. A resize to a usable size chooses the target again, so the framebuffer may
 * come or go while the renderer lives.
 */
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
  // Set only once the context exists, so that after a failed creation the destructor does not try
  // to destroy one.
  context_ = backend;

  depthFormat_ = depthFormat;
  pixelFormat_ = pixelFormat;
  retainedBacking_ = layer.retainedBacking;
  // Multisampled framebuffers need APPLE_framebuffer_multisample, which GLES 2
  // on this host does not offer.
  if (multiSampling) {
    CCLog("multisampling was asked for (%u samples) but is not available; drawing without it", requestedSamples);
  }
  // Fixed before drawsIntoSurface runs, since it reads this flag along with the formats and the
  // retained backing.
  multiSampling_ = false;
  samplesToUse_ = 0;
  // The surface needs no framebuffer. Otherwise only the names are made here; their storage waits
  // for resizeFromLayer.
  if (drawsIntoSurface(layer.drawableWidth, layer.drawableHeight)) return true;
  return makeFramebuffer();
}

bool CCES2Renderer::makeFramebuffer() {
  if (defaultFramebuffer_) return true;
  glGenFramebuffers(1, &defaultFramebuffer_);
  CCAssert(defaultFramebuffer_, "Can't create default frame buffer");
  glGenRenderbuffers(1, &colorRenderbuffer_);
  CCAssert(colorRenderbuffer_, "Can't create default render buffer");
  // If just one name was made, deleteFramebuffer removes it and skips the other.
  if (!defaultFramebuffer_ || !colorRenderbuffer_) {
    deleteFramebuffer();
    return false;
  }

  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRenderbuffer_);
  CHECK_GL_ERROR_DEBUG();
  return true;
}

void CCES2Renderer::deleteFramebuffer() {
  if (defaultFramebuffer_) glDeleteFramebuffers(1, &defaultFramebuffer_);
  if (colorRenderbuffer_) glDeleteRenderbuffers(1, &colorRenderbuffer_);
  if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
  // The zeros make a second call do nothing and mark that frames now go to the surface.
  defaultFramebuffer_ = colorRenderbuffer_ = depthBuffer_ = 0;
}

// Only where the frame would look and read back the same: the surface's bits
// are those of the formats, and nothing asks the back buffer to outlive the
// frame's presentation (a retained backing) or to be multisampled.
bool CCES2Renderer::drawsIntoSurface(int width, int height) const {
  HostSurfaceBits bits;
  if (!context_ || retainedBacking_ || multiSampling_ || !context_->surfaceFramebuffer(width, height, &bits))
    return false;
  // A format outside the list leaves its flag false and so leads to a separate framebuffer.
  bool colour = false;
  if (pixelFormat_ == GL_RGBA8_OES)
    colour = bits.red == 8 && bits.green == 8 && bits.blue == 8 && bits.alpha == 8;
  else if (pixelFormat_ == GL_RGB565)
    colour = bits.red == 5 && bits.green == 6 && bits.blue == 5 && bits.alpha == 0;
  bool depth = false;
  // No depth format asks for a surface without depth and stencil, not for just any surface.
  if (depthFormat_ == 0)
    depth = bits.depth == 0 && bits.stencil == 0;
  else if (depthFormat_ == GL_DEPTH24_STENCIL8_OES)
    depth = bits.depth == 24 && bits.stencil == 8;
  else if (depthFormat_ == GL_DEPTH_COMPONENT24_OES)
    depth = bits.depth == 24 && bits.stencil == 0;
  else if (depthFormat_ == GL_DEPTH_COMPONENT16)
    depth = bits.depth == 16 && bits.stencil == 0;
  return colour && depth;
}

CCES2Renderer::~CCES2Renderer() {
  CCLog("deallocing %s", description().c_str());
  if (!context_) return;
  // GL deletes names in the current context only. If it cannot be made current, they go with the
  // context itself.
  if (context_->makeCurrent()) {
    deleteFramebuffer();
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
  int width = layer.drawableWidth, height = layer.drawableHeight;
  // For a usable size the surface test picks the target; otherwise the present target stays. With
  // 0 x 480 while drawing into the surface, the surface path runs, logs the refusal and keeps the
  // old backing size.
  const bool drawable = width > 0 && height > 0 && width <= kMaxDrawableSide && height <= kMaxDrawableSide;
  // A size that cannot be made keeps the drawable as it is, whichever it is.
  if (drawable ? drawsIntoSurface(width, height) : defaultFramebuffer_ == 0) {
    if (drawable) {
      deleteFramebuffer();
      backingWidth_ = width;
      backingHeight_ = height;
    } else {
      CCLog("failed to call context");
      CCLog("a drawable of %dx%d pixels cannot be made", width, height);
    }
    // framebufferComplete looks at whatever is bound, so the target must be bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::printf("cocos2d: surface size: %dx%d\n", backingWidth_, backingHeight_);
    std::fflush(stdout);
    CHECK_GL_ERROR_DEBUG();
    return framebufferComplete();
  }

  // Makes the framebuffer when the last layout used the surface; an existing one is kept.
  if (!makeFramebuffer()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  if (!drawable) {
    CCLog("failed to call context");
    CCLog("a drawable of %dx%d pixels cannot be made", width, height);
  } else {
    glRenderbufferStorage(GL_RENDERBUFFER, pixelFormat_, width, height);
    if (glGetError() != GL_NO_ERROR) CCLog("failed to call context");
  }

  // The size is read back from GL rather than taken from the request, so the fields describe the
  // storage the buffer has, even when the layer's size was refused above.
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
    // Depth takes the colour buffer's actual size, because GLES 2 treats attachments of different
    // sizes as incomplete.
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // The packed format holds both, so one renderbuffer serves as depth and stencil.
    if (depthFormat_ == GL_DEPTH24_STENCIL8_OES)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
  }
  CHECK_GL_ERROR_DEBUG();
  return framebufferComplete();
}

void CCES2Renderer::present() {
  if (!context_) return;
  if (captureNext_) {
    // Cleared before the read, so one request gives one attempt, even if it fails.
    captureNext_ = false;
    // Read before the frame is handed over, as a surface need not keep its pixels after
    // presentation.
    if (readFrame(&captured_)) {
      capturedSize_ = CCSize(float(backingWidth_), float(backingHeight_));
    } else {
      // A failed read also drops the previous capture, so old pixels are not taken for this frame.
      captured_.clear();
      capturedSize_ = CCSize();
    }
  }
  context_->present(defaultFramebuffer_, backingWidth_, backingHeight_);
}

bool CCES2Renderer::readFrame(std::vector<unsigned char>* rgba) {
  if (!context_ || !rgba || backingWidth_ <= 0 || backingHeight_ <= 0 || !context_->makeCurrent()) return false;
  rgba->resize(std::size_t(backingWidth_) * std::size_t(backingHeight_) * 4);
  GLint previous = 0, alignment = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
  // Rows must be packed tightly to fit the vector: with an alignment of 8, a 3-pixel row of 12
  // bytes would be padded to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL returns the bottom row first, and the rows are not flipped here.
  glReadPixels(0, 0, backingWidth_, backingHeight_, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  // The earlier alignment and binding are put back, so a capture does not disturb later GL calls.
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  return true;
}

std::string CCES2Renderer::description() const {
  char text[96];
  std::snprintf(text, sizeof text, "<CCES2Renderer = %p | size = %ix%i>", static_cast<const void*>(this), backingWidth_,
                backingHeight_);
  return text;
}

}  // namespace cocos2d
