#pragma once

#include "cocos2dx/platform/CCEGLViewProtocol.h"

namespace cocos2d {

// The engine's view object over the shared EAGLView; its frame size is that
// view's size in pixels when first asked for.
class CCEGLView : public CCEGLViewProtocol {
 public:
  static CCEGLView* sharedOpenGLView();

  // Stops the display-link caller and takes the EAGLView off the screen.
  void end() override;
  bool isOpenGLReady() override;
  void swapBuffers() override;
  void setIMEKeyboardState(bool open) override;
  // Sets both scales to the factor and lays the EAGLView out again; true.
  virtual bool setContentScaleFactor(float contentScaleFactor);

 private:
  CCEGLView();
};

}  // namespace cocos2d
