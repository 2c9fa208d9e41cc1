/*
 * Ties the host's surface and events to the engine. Creation fills in the layer, makes the
 * renderer from it, registers the view as the host's event sink and lays it out once. Later
 * changes of frame or scale go through layoutSubviews, which resizes the drawable and draws at
 * once. Touches come in through hostTouches, are filtered by the keyboard state and reach the
 * shared CCEGLView in batches, while finished frames leave through swapBuffers.
 */
#include "cocos2dx/platform/ios/EAGLView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/CustomUITextField.h"

namespace cocos2d {

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const kEAGLColorFormatRGB565 = "EAGLColorFormat565";

namespace {

// Not retained: the destructor resets it, and only if it still points to the view being destroyed.
EAGLView* s_sharedView = nullptr;

}  // namespace

EAGLView* EAGLView::viewWithFrame(const CCRect& frame) { return viewWithFrame(frame, kEAGLColorFormatRGB565); }

EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format) { return viewWithFrame(frame, format, 0); }

EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format, GLuint depth) {
  return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}

EAGLView* EAGLView::viewWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained,
                                  void* sharegroup, bool multisampling, unsigned int samples) {
  EAGLView* view = new EAGLView();
  if (!view->initWithFrame(frame, format, depth, retained, sharegroup, multisampling, samples)) {
    view->release();
    return nullptr;
  }
  // The caller gets no reference of its own; retain or addToWindow must follow for the view to
  // outlive the autorelease pool.
  view->autorelease();
  return view;
}

EAGLView* EAGLView::sharedEGLView() { return s_sharedView; }

// Compares the text, not the pointer. Null or any other name gives RGBA8 here, whereas
// initWithFrame turns a null format into RGB565 before it gets this far.
GLenum EAGLView::convertPixelFormat(const char* pixelFormat) {
  if (pixelFormat && std::strcmp(pixelFormat, kEAGLColorFormatRGB565) == 0) return GL_RGB565;
  return GL_RGBA8_OES;
}

bool EAGLView::initWithFrame(const CCRect& frame, const char* format, GLuint depth, bool retained, void* sharegroup,
                             bool multisampling, unsigned int samples) {
  frame_ = frame;
  pixelformat_ = format ? format : kEAGLColorFormatRGB565;
  depthFormat_ = depth;
  preserveBackbuffer_ = retained;
  multiSampling_ = multisampling;
  requestedSamples_ = samples;
  // The drawable gets the screen's native pixel count from the start: the
  // host's surface is made with its first size.
  contentScaleFactor_ = hostMainScreen().scale;
  // Frame, scale, formats and sample settings must all be stored by now, because the set-up reads
  // them from the members.
  if (!setupSurfaceWithSharegroup(sharegroup)) return false;

  // Set before the layout, which draws a frame at once, so code run by that draw already finds
  // this view.
  s_sharedView = this;
  originalRect_ = frame_;
  layoutSubviews();
  return true;
}

EAGLView::~EAGLView() {
  // Iterates over a copy because each field calls back into removeTextField on this view.
  // Detaching them also leaves no field with a pointer to a destroyed view.
  std::vector<CustomUITextField*> fields = textFields_;
  for (CustomUITextField* field : fields) field->removeFromSuperview();
  // The host must drop its pointer to this view while the renderer, which gives access to the
  // context, still exists.
  if (renderer_ && renderer_->context()) renderer_->context()->setEventSink(nullptr);
  renderer_.reset();
  if (s_sharedView == this) s_sharedView = nullptr;
}

void EAGLView::updateLayerSize() {
  layer_.drawableWidth = getWidth();
  layer_.drawableHeight = getHeight();
}

bool EAGLView::setupSurfaceWithSharegroup(void* sharegroup) {
  layer_.opaque = true;
  layer_.retainedBacking = preserveBackbuffer_;
  layer_.colorFormat = pixelformat_;
  updateLayerSize();

  renderer_.reset(CCES2Renderer::create(depthFormat_, convertPixelFormat(pixelformat_.c_str()), sharegroup,
                                        multiSampling_, requestedSamples_, layer_));
  if (!renderer_) {
    CCLog("OpenGL ES 2.O is required.");
    return false;
  }
  renderer_->context()->setEventSink(this);
  CHECK_GL_ERROR_DEBUG();
  return true;
}

// Points times scale, with the fraction cut off: 320.5 points at scale 1.5 give 480 pixels, not
// 481.
int EAGLView::getWidth() const { return static_cast<int>(frame_.size.width * contentScaleFactor_); }
int EAGLView::getHeight() const { return static_cast<int>(frame_.size.height * contentScaleFactor_); }

void EAGLView::setFrame(const CCRect& frame) {
  frame_ = frame;
  layoutSubviews();
}

void EAGLView::setContentScaleFactor(float scale) {
  // Written as a negation so that NaN is refused too; hostResized divides by this factor, so it
  // must never be zero.
  if (!(scale > 0)) {
    CCLog("content scale factor %g ignored: it must be positive", scale);
    return;
  }
  contentScaleFactor_ = scale;
  layoutSubviews();
}

void EAGLView::addToWindow() {
  // The flag keeps the window's hold to a single reference however often this is called.
  if (inWindow_) return;
  inWindow_ = true;
  retain();
}

void EAGLView::removeFromSuperview() {
  if (!inWindow_) return;
  // Cleared before the release, which may destroy the view; no member may be touched after it.
  inWindow_ = false;
  release();
}

void EAGLView::layoutSubviews() {
  if (!renderer_) return;
  updateLayerSize();
  renderer_->resizeFromLayer(layer_);
  // Taken from the renderer after the resize, so the conversions below follow the size it really
  // has; the draw comes last and sees the new size.
  surfaceSize_ = renderer_->backingSize();
  directorDrawScene();
}

bool EAGLView::makeContextCurrent() { return renderer_ && renderer_->context()->makeCurrent(); }

void EAGLView::swapBuffers() {
  if (renderer_) renderer_->present();
}

// Scales by surface size over bounds: on a 640 pixel surface with 320 point bounds, x = 100
// becomes 200. The bounds must not be empty, as their size is the divisor.
CCPoint EAGLView::convertPointFromViewToSurface(const CCPoint& point) const {
  CCRect b = bounds();
  return CCPoint(surfaceSize_.width * (point.x - b.origin.x) / b.size.width,
                 surfaceSize_.height * (point.y - b.origin.y) / b.size.height);
}

CCRect EAGLView::convertRectFromViewToSurface(const CCRect& rect) const {
  CCRect b = bounds();
  return CCRect(surfaceSize_.width * (rect.origin.x - b.origin.x) / b.size.width,
                surfaceSize_.height * (rect.origin.y - b.origin.y) / b.size.height,
                rect.size.width * surfaceSize_.width / b.size.width,
                rect.size.height * surfaceSize_.height / b.size.height);
}

// Asking has a side effect: any composition in progress is discarded, whatever the answer.
bool EAGLView::canBecomeFirstResponder() {
  hasMarkedText_ = false;
  markedText_.clear();
  return !useUITextField_;
}

bool EAGLView::becomeFirstResponder() {
  // Must come before the check, which refuses for as long as this flag is set.
  useUITextField_ = false;
  if (!canBecomeFirstResponder()) return false;
  firstResponder_ = true;
  if (HostBackend* host = context()) host->setTextInputActive(true);
  return true;
}

bool EAGLView::resignFirstResponder() {
  useUITextField_ = true;
  // Remembered so that the host is told to stop text input only if the view really had the
  // keyboard.
  bool was = firstResponder_;
  firstResponder_ = false;
  if (was)
    if (HostBackend* host = context()) host->setTextInputActive(false);
  return true;
}

void EAGLView::passTouches(HostTouchPhase phase, const HostTouch* touches, int count) {
  if (!touches || count <= 0) return;
  CCEGLView* view = CCEGLView::sharedOpenGLView();
  int ids[kMaxTouchesPerEvent];
  float xs[kMaxTouchesPerEvent];
  float ys[kMaxTouchesPerEvent];
  // An event of 23 touches goes on as parts of 10, 10 and 3, so the fixed arrays never overflow.
  for (int first = 0; first < count; first += kMaxTouchesPerEvent) {
    int n = std::min(kMaxTouchesPerEvent, count - first);
    for (int i = 0; i < n; ++i) {
      const HostTouch& touch = touches[first + i];
      // Only the low 32 bits identify a platform touch.
      ids[i] = static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(touch.id)));
      xs[i] = touch.x;
      ys[i] = touch.y;
    }
    switch (phase) {
      case HostTouchPhase::Began:
        view->handleTouchesBegin(n, ids, xs, ys);
        break;
      case HostTouchPhase::Moved:
        view->handleTouchesMove(n, ids, xs, ys);
        break;
      case HostTouchPhase::Ended:
        view->handleTouchesEnd(n, ids, xs, ys);
        break;
      case HostTouchPhase::Cancelled:
        view->handleTouchesCancel(n, ids, xs, ys);
        break;
    }
  }
}

void EAGLView::touchesBegan(const HostTouch* touches, int count) {
  // Only an edit box's field gives the keyboard up here; the engine's own text
  // field keeps it (and stays attached) until it detaches itself.
  if (keyboardShown_) {
    handleTouchesAfterKeyboardShow();
    return;
  }
  passTouches(HostTouchPhase::Began, touches, count);
}

void EAGLView::touchesMoved(const HostTouch* touches, int count) {
  if (keyboardShown_) return;
  passTouches(HostTouchPhase::Moved, touches, count);
}

// Ends and cancels pass even while the keyboard is shown, so a touch that began before it appeared
// can still finish.
void EAGLView::touchesEnded(const HostTouch* touches, int count) { passTouches(HostTouchPhase::Ended, touches, count); }

void EAGLView::touchesCancelled(const HostTouch* touches, int count) {
  passTouches(HostTouchPhase::Cancelled, touches, count);
}

void EAGLView::hostTouches(HostTouchPhase phase, const HostTouch* touches, int count) {
  switch (phase) {
    case HostTouchPhase::Began:
      touchesBegan(touches, count);
      break;
    case HostTouchPhase::Moved:
      touchesMoved(touches, count);
      break;
    case HostTouchPhase::Ended:
      touchesEnded(touches, count);
      break;
    case HostTouchPhase::Cancelled:
      touchesCancelled(touches, count);
      break;
  }
}

void EAGLView::hostResized(int pixelWidth, int pixelHeight) {
  // Ignoring empty sizes keeps the bounds usable as divisors in the conversions.
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  // The frame is in points, so pixels are divided by the scale: 960 pixels at scale 2 become 480
  // points, and the layout multiplies them back for the drawable.
  setFrame(
      CCRect(frame_.origin.x, frame_.origin.y, pixelWidth / contentScaleFactor_, pixelHeight / contentScaleFactor_));
}

}  // namespace cocos2d
