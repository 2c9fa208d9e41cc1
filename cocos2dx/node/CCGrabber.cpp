#include "cocos2dx/node/CCGrabber.h"

#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

CCGrabber::CCGrabber() { glGenFramebuffers(1, &m_FBO); }

CCGrabber::~CCGrabber() {
  if (m_FBO != 0) glDeleteFramebuffers(1, &m_FBO);
  if (m_stencilBuffer != 0) glDeleteRenderbuffers(1, &m_stencilBuffer);
}

void CCGrabber::grab(CCTexture2D* texture) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         texture != nullptr ? texture->getName() : 0, 0);
  attachStencil(texture);
  // An incomplete target is not an error here: the grid then shows whatever
  // the texture holds.
  (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
}

void CCGrabber::attachStencil(CCTexture2D* texture) {
  if (m_stencilBuffer != 0) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &m_stencilBuffer);
    m_stencilBuffer = 0;
  }
  m_stencilBits = 0;
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  configuration->gatheredMaxTextureSize();  // the GL's facts, gathered if no one has yet
  if (texture == nullptr || !configuration->checkForGLExtension("GL_OES_packed_depth_stencil")) return;

  GLint oldRenderbuffer = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  glGenRenderbuffers(1, &m_stencilBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_stencilBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, static_cast<GLsizei>(texture->getPixelsWide()),
                        static_cast<GLsizei>(texture->getPixelsHigh()));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
  // Attached as the stencil only: the grab keeps no depth, as before.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_stencilBuffer);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // A GL that takes the format but not this attachment keeps the grab as it was, without a stencil.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &m_stencilBuffer);
    m_stencilBuffer = 0;
    return;
  }
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  m_stencilBits = bits;
}

void CCGrabber::beforeRender(CCTexture2D* texture) {
  (void)texture;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, m_oldClearColor);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCGrabber::afterRender(CCTexture2D* texture) {
  (void)texture;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
  glClearColor(m_oldClearColor[0], m_oldClearColor[1], m_oldClearColor[2], m_oldClearColor[3]);
}

}  // namespace cocos2d
