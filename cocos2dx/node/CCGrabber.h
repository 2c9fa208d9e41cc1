#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCTexture2D;

// An off-screen framebuffer that renders into a texture. beforeRender and
// afterRender must be paired: one saved binding and clear colour.
class CCGrabber : public CCObject {
 public:
  CCGrabber();
  ~CCGrabber() override;

  // Attaches the texture as the colour target, leaving the binding as it was.
  void grab(CCTexture2D* texture);
  // Binds the framebuffer and clears it to transparent black.
  void beforeRender(CCTexture2D* texture);
  // Binds the saved framebuffer and restores the saved clear colour.
  void afterRender(CCTexture2D* texture);

  GLuint getFramebuffer() const { return m_FBO; }

 protected:
  GLuint m_FBO = 0;
  GLint m_oldFBO = 0;
  GLfloat m_oldClearColor[4] = {0, 0, 0, 0};
};

}  // namespace cocos2d
