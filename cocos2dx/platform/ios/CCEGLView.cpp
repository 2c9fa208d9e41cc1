/*
 * Passes the engine's view calls on to the shared EAGLView, which is looked up anew on each call
 * instead of being stored. When there is none, that step is skipped, and the constructor takes a
 * size of 0 x 0.
 */
#include "cocos2dx/platform/ios/CCEGLView.h"

#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/platform/ios/EAGLView.h"

namespace cocos2d {

CCEGLView::CCEGLView() {
  EAGLView* view = EAGLView::sharedEGLView();
  float width = view ? float(view->getWidth()) : 0;
  float height = view ? float(view->getHeight()) : 0;
  m_obScreenSize = CCSize(width, height);
  m_obDesignResolutionSize = m_obScreenSize;
}

CCEGLView* CCEGLView::sharedOpenGLView() {
  // Built on first use, so the EAGLView has to exist by then for the size to be real.
  static auto* instance = new CCEGLView();
  return instance;
}

void CCEGLView::end() {
  // The caller goes first, so that no further tick draws into a view being taken down.
  CCDirectorCaller::destroy();
  // Off the screen: the view no longer presents, and its owner decides when it goes.
  if (EAGLView* view = EAGLView::sharedEGLView()) view->removeFromSuperview();
}

bool CCEGLView::isOpenGLReady() { return EAGLView::sharedEGLView() != nullptr; }

void CCEGLView::swapBuffers() {
  if (EAGLView* view = EAGLView::sharedEGLView()) view->swapBuffers();
}

void CCEGLView::setIMEKeyboardState(bool open) {
  EAGLView* view = EAGLView::sharedEGLView();
  if (!view) return;
  if (open)
    view->becomeFirstResponder();
  else
    view->resignFirstResponder();
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor) {
  m_fScaleX = m_fScaleY = contentScaleFactor;
  if (EAGLView* view = EAGLView::sharedEGLView()) view->layoutSubviews();
  return true;
}

}  // namespace cocos2d
