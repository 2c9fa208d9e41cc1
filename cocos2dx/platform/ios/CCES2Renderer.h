#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class HostBackend;

// The drawable the renderer's colour storage comes from: the view's surface
// on the host, sized in pixels by the view.
struct EAGLLayer {
  bool opaque = false;
  bool retainedBacking = false;
  std::string colorFormat;
  int drawableWidth = 0;
  int drawableHeight = 0;
};

class CCESRenderer {
 public:
  virtual ~CCESRenderer() = default;
  virtual bool resizeFromLayer(const EAGLLayer& layer) = 0;
  virtual HostBackend* context() const = 0;
  virtual CCSize backingSize() const = 0;
  virtual GLuint colorRenderBuffer() const = 0;
  virtual GLuint defaultFrameBuffer() const = 0;
  virtual GLuint msaaFrameBuffer() const = 0;
  virtual GLuint msaaColorBuffer() const = 0;
};

// Owns the GLES 2 context (through the host back end) and the framebuffer the
// engine draws into. Where the host's surface is the drawable itself (a window
// shown pixel for pixel, with the bits the formats ask for) that is the
// surface's own framebuffer, name 0; otherwise one of the renderer's: a colour
// renderbuffer sized from the layer and, when a depth format is given, one
// depth (and stencil) renderbuffer.
class CCES2Renderer : public CCESRenderer {
 public:
  // Null when the host gives no GLES 2 context or the framebuffer cannot be made.
  static CCES2Renderer* create(GLuint depthFormat, GLuint pixelFormat, void* sharegroup, bool multiSampling,
                               unsigned int requestedSamples, const EAGLLayer& layer);
  ~CCES2Renderer() override;

  bool resizeFromLayer(const EAGLLayer& layer) override;
  // Shows the frame: the host presents the framebuffer's colour.
  void present();
  // Reads the frame's colour, bottom row first, RGBA, backing size; the bound
  // framebuffer is kept. False when there is no frame to read.
  bool readFrame(std::vector<unsigned char>* rgba);
  // The next present first reads its frame into capturedFrame(): a window keeps
  // nothing of its own framebuffer once the frame is shown.
  void captureNextFrame() { captureNext_ = true; }
  // The frame the last capture read (empty when none did) and its size.
  const std::vector<unsigned char>& capturedFrame() const { return captured_; }
  CCSize capturedSize() const { return capturedSize_; }

  HostBackend* context() const override { return context_; }
  CCSize backingSize() const override { return CCSize(float(backingWidth_), float(backingHeight_)); }
  GLuint colorRenderBuffer() const override { return colorRenderbuffer_; }
  GLuint defaultFrameBuffer() const override { return defaultFramebuffer_; }
  GLuint msaaFrameBuffer() const override { return msaaFramebuffer_; }
  GLuint msaaColorBuffer() const override { return msaaColorbuffer_; }
  GLuint colorRenderbuffer() const { return colorRenderbuffer_; }
  GLuint defaultFramebuffer() const { return defaultFramebuffer_; }
  GLuint msaaFramebuffer() const { return msaaFramebuffer_; }
  GLuint msaaColorbuffer() const { return msaaColorbuffer_; }
  GLuint depthRenderbuffer() const { return depthBuffer_; }
  GLuint depthFormat() const { return depthFormat_; }
  GLuint pixelFormat() const { return pixelFormat_; }
  bool multiSampling() const { return multiSampling_; }

  // "<CCES2Renderer = 0x... | size = WxH>"
  std::string description() const;

 private:
  CCES2Renderer() = default;
  bool init(GLuint depthFormat, GLuint pixelFormat, bool multiSampling, unsigned int requestedSamples,
            const EAGLLayer& layer);
  bool framebufferComplete();
  // Whether the host's surface can serve as the drawable of that size.
  bool drawsIntoSurface(int width, int height) const;
  bool makeFramebuffer();
  void deleteFramebuffer();

  int backingWidth_ = 0;
  int backingHeight_ = 0;
  unsigned int samplesToUse_ = 0;
  bool multiSampling_ = false;
  GLuint depthFormat_ = 0;
  GLuint pixelFormat_ = 0;
  GLuint defaultFramebuffer_ = 0;
  GLuint colorRenderbuffer_ = 0;
  GLuint depthBuffer_ = 0;
  GLuint msaaFramebuffer_ = 0;
  GLuint msaaColorbuffer_ = 0;
  HostBackend* context_ = nullptr;
  bool retainedBacking_ = false;
  bool captureNext_ = false;
  std::vector<unsigned char> captured_;
  CCSize capturedSize_;
};

}  // namespace cocos2d
