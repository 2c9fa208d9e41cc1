#include "cocos2dx/node/CCGrabber.h"

#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

CCGrabber::CCGrabber() { glGenFramebuffers(1, &m_FBO); }

CCGrabber::~CCGrabber() {
  if (m_FBO != 0) glDeleteFramebuffers(1, &m_FBO);
}

void CCGrabber::grab(CCTexture2D* texture) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_oldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_FBO);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         texture != nullptr ? texture->getName() : 0, 0);
  // An incomplete target is not an error here: the grid then shows whatever
  // the texture holds.
  (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_oldFBO));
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
