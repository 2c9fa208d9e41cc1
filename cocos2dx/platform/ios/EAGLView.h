#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/ios/CCES2Renderer.h"

namespace cocos2d {

// Colour formats of the drawable.
extern const char* const kEAGLColorFormatRGBA8;   // "EAGLColorFormatRGBA8"
extern const char* const kEAGLColorFormatRGB565;  // "EAGLColorFormat565"

// The platform view: configures the drawable, owns the renderer, receives the
// host's touches and presents each frame. Its frame and bounds are in points;
// the drawable has bounds x content scale factor pixels.
class CustomUITextField;

class EAGLView : public CCObject, public HostEventSink {
 public:
  // Autoreleased views; the short forms use RGB565, no depth, no preserved
  // back buffer, no share group, no multisampling, 0 samples. Null (with a log
  // line) when the host gives no GLES 2 surface.
  static EAGLView* viewWithFrame(const CCRect& frame);
  static EAGLView* viewWithFrame(const CCRect& frame, const char* format);
  static EAGLView* viewWithFrame(const CCRect& frame, const char* format, GLuint depth);
  static EAGLView* viewWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained, void* sharegroup,
                                 bool multisampling, unsigned int samples);

  // The last view whose set-up succeeded, while it lives.
  static EAGLView* sharedEGLView();

  static GLenum convertPixelFormat(const char* pixelFormat);

  ~EAGLView() override;

  int getWidth() const;
  int getHeight() const;
  const CCRect& frame() const { return frame_; }
  CCRect bounds() const { return CCRect(0, 0, frame_.size.width, frame_.size.height); }
  // A new frame lays the view out again, as a rotation or a window resize would.
  void setFrame(const CCRect& frame);
  float contentScaleFactor() const { return contentScaleFactor_; }
  void setContentScaleFactor(float scale);

  CCSize surfaceSize() const { return surfaceSize_; }
  const char* pixelFormat() const { return pixelformat_.c_str(); }
  GLuint depthFormat() const { return depthFormat_; }
  bool multiSampling() const { return multiSampling_; }
  void setMultiSampling(bool on) { multiSampling_ = on; }
  CCES2Renderer* renderer() const { return renderer_.get(); }
  HostBackend* context() const { return renderer_ ? renderer_->context() : nullptr; }
  const EAGLLayer& layer() const { return layer_; }

  CCPoint convertPointFromViewToSurface(const CCPoint& point) const;
  CCRect convertRectFromViewToSurface(const CCRect& rect) const;

  // The shell's window keeps the view (one reference) while it is on screen.
  void addToWindow();
  void removeFromSuperview();
  bool isInWindow() const { return inWindow_; }

  // Resizes the drawable from the layer, records the surface size and has the
  // director draw a frame at once.
  void layoutSubviews();
  bool makeContextCurrent();
  void swapBuffers();

  // The keyboard of the engine's own text input: while it is shown, began and
  // moved touches are dropped (a began one also dismisses it).
  bool isKeyboardShown() const { return keyboardShown_; }
  void setKeyboardShown(bool shown) { keyboardShown_ = shown; }
  // The view takes the keyboard only while an engine text field asked for it.
  bool canBecomeFirstResponder();
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const { return firstResponder_; }
  bool isUseUITextField() const { return useUITextField_; }

  // Text input: typed text and backspaces go to the input-method dispatcher;
  // composed text goes once, when its composition ends.
  bool hasText() const { return false; }
  void insertText(const char* utf8);
  void deleteBackward();
  void setMarkedText(const char* utf8);
  void unmarkText();
  bool hasMarkedText() const { return hasMarkedText_; }
  const std::string& markedText() const { return markedText_; }
  const CCRect& caretRect() const { return caretRect_; }

  // A keyboard notification of the platform, frames in view points: converted
  // to design units and broadcast to every input-method delegate.
  void onUIKeyboardNotification(HostKeyboardPhase phase, const HostRect& begin, const HostRect& end, float duration);
  bool hasKeyboardShowNotification() const { return hasKeyboardShowNotification_; }
  // Slides the view up by distance design units (0 returns it to its first frame).
  void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
  float lastMoveDuration() const { return lastMoveDuration_; }
  // Has every listener hear the stored keyboard-will-show again.
  void doAnimationWhenAnotherEditBeClicked();
  // The same, once the text field taking the keyboard has it (the previous
  // one has ended its editing by then).
  void doAnimationWhenAnotherEditBeClickedLater() { anotherEditClicked_ = true; }

  // Host text fields laid over the view (edit boxes). While one of them is
  // first responder it takes the typed text instead of the dispatcher.
  void addTextField(CustomUITextField* field);
  void removeTextField(CustomUITextField* field);
  const std::vector<CustomUITextField*>& textFields() const { return textFields_; }
  CustomUITextField* firstResponderTextField() const;
  void textFieldKeyboardChanged(bool open);
  // A touch while the keyboard is shown dismisses the field that has it; true when one did.
  bool handleTouchesAfterKeyboardShow();

  // One event of platform touches, positions in drawable pixels. Events of more
  // than kMaxTouchesPerEvent touches are passed on in parts of that size.
  static constexpr int kMaxTouchesPerEvent = 10;
  void touchesBegan(const HostTouch* touches, int count);
  void touchesMoved(const HostTouch* touches, int count);
  void touchesEnded(const HostTouch* touches, int count);
  void touchesCancelled(const HostTouch* touches, int count);

  void hostTouches(HostTouchPhase phase, const HostTouch* touches, int count) override;
  void hostResized(int pixelWidth, int pixelHeight) override;
  void hostTextInput(const char* utf8) override;
  void hostMarkedText(const char* utf8) override;
  void hostDeleteBackward() override;
  void hostKeyboard(HostKeyboardPhase phase, const HostRect& begin, const HostRect& end, float duration) override {
    onUIKeyboardNotification(phase, begin, end, duration);
  }

 private:
  EAGLView() = default;
  bool initWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained, void* sharegroup,
                     bool multisampling, unsigned int samples);
  bool setupSurfaceWithSharegroup(void* sharegroup);
  void updateLayerSize();
  void passTouches(HostTouchPhase phase, const HostTouch* touches, int count);

  std::unique_ptr<CCES2Renderer> renderer_;
  std::string pixelformat_;
  GLuint depthFormat_ = 0;
  bool preserveBackbuffer_ = false;
  bool multiSampling_ = false;
  unsigned int requestedSamples_ = 0;
  CCSize surfaceSize_;
  CCRect frame_;
  CCRect originalRect_;
  float contentScaleFactor_ = 1;
  EAGLLayer layer_;
  bool keyboardShown_ = false;
  bool firstResponder_ = false;
  bool useUITextField_ = true;
  bool hasMarkedText_ = false;
  std::string markedText_;
  CCRect caretRect_;
  bool hasKeyboardShowNotification_ = false;
  HostRect shownBegin_, shownEnd_;
  float shownDuration_ = 0;
  float lastMoveDuration_ = 0;
  std::vector<CustomUITextField*> textFields_;
  bool anotherEditClicked_ = false;
  bool inWindow_ = false;
};

}  // namespace cocos2d
