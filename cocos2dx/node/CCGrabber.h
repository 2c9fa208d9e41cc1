#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCTexture2D;

// An off-screen framebuffer that renders into a texture, with a stencil
// wherever the GL offers a packed depth-stencil buffer, so that clips hold in
// it as on the screen. beforeRender and afterRender must be paired: one saved
// binding and clear colour.
class CCGrabber : public CCObject {
 public:
  CCGrabber();
  ~CCGrabber() override;

  // Attaches the texture as the colour target, and a stencil of its size
  // where the GL has one, leaving the bindings as they were.
  void grab(CCTexture2D* texture);
  // Binds the framebuffer and clears it to transparent black.
  void beforeRender(CCTexture2D* texture);
  // Binds the saved framebuffer and restores the saved clear colour.
  void afterRender(CCTexture2D* texture);

  GLuint getFramebuffer() const { return m_FBO; }
  // The stencil bits of the framebuffer: 0 without a stencil.
  int getStencilBits() const { return m_stencilBits; }
  // The binding beforeRender saved.
  GLint getPreviousFramebuffer() const { return m_oldFBO; }

 protected:
  void attachStencil(CCTexture2D* texture);

  GLuint m_FBO = 0;
  GLuint m_stencilBuffer = 0;
  int m_stencilBits = 0;
  GLint m_oldFBO = 0;
  GLfloat m_oldClearColor[4] = {0, 0, 0, 0};
};

}  // namespace cocos2d
