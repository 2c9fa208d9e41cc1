#pragma once

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCDirector;
class CCEGLView;
class CCScriptEngineProtocol;
class EAGLView;

// What a session brings up.
struct EngineSessionConfig {
  enum class Backend { FromSettings, Headless };
  Backend backend = Backend::FromSettings;
  // The view's frame in points and its pixels per point; 0: the main screen's.
  float width = 0;
  float height = 0;
  float scale = 0;
  GLuint depthFormat = GL_DEPTH24_STENCIL8_OES;
  // The director gets the view, and ends with the session.
  bool director = true;
};

// The engine over the host, brought up and taken down in the one order that
// works. Up: the back end, the view (and the shared CCEGLView sized to it), the
// director with the view, the script engine. Down: the director ends at once,
// so its scenes and caches go while the GL context is current and the script
// engine still hears about their objects; then the display link, the script
// engine, the view, the run loop's sources and the back end. One session at
// a time: the pieces it brings up are process-wide.
class EngineSession {
 public:
  EngineSession() = default;
  virtual ~EngineSession() { stop(); }
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // False (with a log line from the part that failed) when there is no view;
  // nothing stays up then.
  virtual bool start(const EngineSessionConfig& config = {});
  // The last step up: the engine is the script engine until the session
  // stops, which uninstalls (and so destroys) it.
  void installScriptEngine(CCScriptEngineProtocol* engine);
  void stop();

  bool isRunning() const { return view_ != nullptr; }
  EAGLView* view() const { return view_; }
  CCEGLView* glView() const;
  // Null without a director session.
  CCDirector* director() const;

 protected:
  // Runs on this thread between the back end and the view, while the back end
  // may be loading its GL driver on another: start-up work that needs no GL.
  virtual void whileContextLoads() {}

 private:
  EngineSessionConfig config_;
  EAGLView* view_ = nullptr;
  CCScriptEngineProtocol* scriptEngine_ = nullptr;
};

}  // namespace cocos2d
