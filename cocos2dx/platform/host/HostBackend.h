#pragma once

#include <memory>
#include <string>

#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d {

enum class HostTouchPhase { Began, Moved, Ended, Cancelled };

// One platform touch: a stable id while the finger is down and its position
// on the drawable, in pixels from the top-left corner (y downward).
struct HostTouch {
  long long id;
  float x;
  float y;
};

enum class HostKeyboardPhase { WillShow, DidShow, WillHide, DidHide };

// A rectangle of the host's screen keyboard in view points, from the top-left
// corner (y downward), as the platform reports it.
struct HostRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The bits per pixel of a surface's own framebuffer.
struct HostSurfaceBits {
  int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
};

// Where a back end delivers what the user does; the platform view implements it.
class HostEventSink {
 public:
  virtual ~HostEventSink() = default;
  virtual void hostTouches(HostTouchPhase phase, const HostTouch* touches, int count) = 0;
  // The drawable changed size; in pixels.
  virtual void hostResized(int pixelWidth, int pixelHeight) = 0;

  // Committed UTF-8 text; the return key arrives as "\n".
  virtual void hostTextInput(const char* utf8) { (void)utf8; }
  // Text an input method is still composing; empty ends the composition and
  // commits what was composed.
  virtual void hostMarkedText(const char* utf8) { (void)utf8; }
  virtual void hostDeleteBackward() {}
  virtual void hostKeyboard(HostKeyboardPhase phase, const HostRect& begin, const HostRect& end, float duration) {
    (void)phase, (void)begin, (void)end, (void)duration;
  }
};

// The host's GL surface and event pump: a GLES 2 context, the place frames are
// presented, and the user's input. One back end serves the process.
//   host.backend = headless | window | auto   (headless)
// auto picks the window when a display is present (DISPLAY or WAYLAND_DISPLAY).
// The shared back end is a source of the main run loop (its events are pumped
// before every refresh) and sets whether that loop is paced.
class HostBackend : public RunLoopSource {
 public:
  static HostBackend* shared();
  // Replaces the shared back end (null drops it); the previous one is destroyed,
  // so no view may still draw through it.
  static void setShared(std::unique_ptr<HostBackend> backend);
  static std::unique_ptr<HostBackend> createFromSettings();

  virtual ~HostBackend() = default;

  virtual const char* name() const = 0;
  // A window is paced by the real clock; headless runs on the virtual clock.
  virtual bool isPaced() const = 0;

  // Creates the GLES 2 context over a drawable of that many pixels and makes it
  // current; false (with a log line) when the host cannot give one.
  virtual bool createContext(int pixelWidth, int pixelHeight) = 0;
  // Starts, on another thread, what createContext needs and what the caller
  // need not wait for; createContext waits for it.
  virtual void prepareContext() {}
  virtual void destroyContext() = 0;
  virtual bool makeCurrent() = 0;
  virtual void clearCurrent() = 0;
  virtual bool isCurrent() const = 0;
  virtual bool hasContext() const = 0;

  // Whether a drawable of that many pixels is the surface's own framebuffer
  // (name 0), shown as it stands, and with what bits; the renderer may then
  // draw straight into it. Headless there is none.
  virtual bool surfaceFramebuffer(int pixelWidth, int pixelHeight, HostSurfaceBits* bits) const {
    (void)pixelWidth, (void)pixelHeight, (void)bits;
    return false;
  }

  // Shows the colour of a framebuffer the renderer drew into; 0 is the
  // surface's own. Headless: nothing is shown.
  virtual void present(unsigned framebuffer, int pixelWidth, int pixelHeight) = 0;

  virtual void setEventSink(HostEventSink* sink) = 0;
  // Delivers pending input to the sink; called before each refresh.
  virtual void pumpEvents() = 0;
  void beforeRefresh(std::uint64_t) override { pumpEvents(); }

  virtual void showMessageBox(const char* title, const char* message) = 0;

  // Typed text is delivered only while the view has asked for the keyboard.
  virtual void setTextInputActive(bool active) { (void)active; }

 protected:
  // Mesa's DRI driver keeps some allocations only in its own statics. Unloaded
  // when the display or window closes, those become unreachable (LeakSanitizer
  // reports them from an unknown module) and the next context loads the 25 MB
  // driver again; so once loaded, the driver stays for the life of the process.
  static void keepGLDriversLoaded();
};

}  // namespace cocos2d
