#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/input/CCKeypadDelegate.h"
#include "cocos2dx/platform/host/HostBackend.h"
#include "cocos2dx/platform/host/HostLifecycle.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d {

// Timed input events for headless runs, one per line:
//   <frame> <began|moved|ended|cancelled> <id> <x> <y>     # comment
//   <frame> text <typed text>          (to the end of the line; \n is a line
//   <frame> marked <composed text>      feed, \\ a backslash; no comment)
//   <frame> unmark                      (commits the composed text)
//   <frame> backspace
//   <frame> return
//   <frame> keyboard <will-show|did-show|will-hide|did-hide> <begin x y w h> <end x y w h> <seconds>
//   <frame> lifecycle <resign|active|background|foreground>   (to the application's delegate)
//   <frame> accelerometer <x> <y> <z>   (in g; one sample, timed at its frame)
//   <frame> keypad <back|menu>          (to the director's keypad dispatcher)
// frame counts refreshes from when the script starts playing; touch x and y
// are drawable pixels from the top-left corner, keyboard frames view points
// from the top-left corner. Consecutive touch lines of one frame and phase
// form one multi-touch event.
enum class InputScriptKind { Touch, Text, MarkedText, Backspace, Keyboard, Lifecycle, Accelerometer, Keypad };

struct InputScriptEvent {
  std::uint32_t frame = 0;
  HostTouchPhase phase = HostTouchPhase::Began;
  std::vector<HostTouch> touches;
  InputScriptKind kind = InputScriptKind::Touch;
  std::string text;
  HostKeyboardPhase keyboardPhase = HostKeyboardPhase::WillShow;
  HostRect begin, end;
  float duration = 0;
  HostLifecycleEvent lifecycle = HostLifecycleEvent::WillResignActive;
  // x, y and z; the timestamp is the time of the refresh that plays it.
  CCAcceleration acceleration;
  ccKeypadMSGType keypad = kTypeBackClicked;
};

class InputScript {
 public:
  // Files and texts past these sizes are refused rather than read.
  static constexpr std::size_t kMaxBytes = 4 * 1024 * 1024;
  static constexpr std::uint32_t kMaxFrame = 60u * 60 * 60 * 24;

  // False with a log line naming the file and line of the first fault; the
  // script is then empty. Touch lines that reach no touch (not down, or
  // outside the view) are kept and logged, once per cause, with their lines.
  bool loadFile(const std::string& path);
  bool loadText(const std::string& text, const std::string& sourceName = "input script");

  // The view's size in drawable pixels, which touches are checked against
  // as they load; unknown (0) by default.
  void setViewPixels(int width, int height) {
    viewWidth_ = width;
    viewHeight_ = height;
  }

  const std::vector<InputScriptEvent>& events() const { return events_; }

 private:
  struct TouchLine {
    std::uint32_t frame;
    HostTouchPhase phase;
    HostTouch touch;
    int line;
  };
  void reportLostTouches(std::vector<TouchLine> touches, const std::string& sourceName) const;
  // The line for a malformed line, which refuses the whole script.
  static void refuse(const std::string& sourceName, int lineNumber, const std::string& why);

  std::vector<InputScriptEvent> events_;
  int viewWidth_ = 0;
  int viewHeight_ = 0;
};

// Feeds a script's events to a sink, each before the refresh its frame names.
// Lifecycle lines go to the lifecycle handler, accelerometer lines through the
// accelerometer's queue of samples (after the datagrams waiting in it) and
// keypad lines to the running director's keypad dispatcher.
class InputScriptPlayer : public RunLoopSource {
 public:
  InputScriptPlayer(const InputScript& script, HostEventSink* sink);
  ~InputScriptPlayer() override;

  // Frame 0 is the next refresh of the loop.
  void start(RunLoop& loop);
  void stop();
  bool finished() const { return next_ >= script_.events().size() && waiting_.empty(); }

  // Until ready first answers true, every line but a lifecycle one waits
  // (the player's: until the first scene has entered); the lines that waited
  // are played in their order right after the refresh on which it does.
  // Without it nothing waits.
  void setReady(std::function<bool()> ready) {
    ready_ = std::move(ready);
    wasReady_ = false;
  }

  void beforeRefresh(std::uint64_t refreshIndex) override;
  void afterRefresh(std::uint64_t refreshIndex) override;

 private:
  bool isReady();
  void playWaiting();
  void play(const InputScriptEvent& event);

  const InputScript& script_;
  HostEventSink* sink_;
  RunLoop* loop_ = nullptr;
  std::uint64_t firstRefresh_ = 0;
  std::size_t next_ = 0;
  std::function<bool()> ready_;
  bool wasReady_ = false;
  // Indices of the events that are due but wait for ready.
  std::vector<std::size_t> waiting_;
};

}  // namespace cocos2d
