#pragma once

#include <string>

namespace cocos2d {

// A scroll listener that reloads, resizes or moves its own view makes the
// view raise scroll events while the listener runs. Delivered, each would run
// the listener again inside itself, and as a reload raises two events and a
// list's refresh three, the calls would multiply until Lua's C stack gave out,
// and the frame would never end. So while a view's scroll listener runs, a
// scroll event of that view is not delivered to that listener again; the
// first one held back in a run is logged, naming the view.
//
// One run of a listener for one event: made before the listener is called,
// which it is only when the run delivers. Main thread only, like every Lua call.
class LuaScrollListenerRun {
 public:
  // nameOfView() gives the view's name for the log; it is asked only when the
  // event is held back.
  template <typename NameOfView>
  LuaScrollListenerRun(const void* view, const void* listener, NameOfView nameOfView)
      : LuaScrollListenerRun(view, listener) {
    if (firstHeldBack_) logHeldBack(nameOfView());
  }
  ~LuaScrollListenerRun();
  LuaScrollListenerRun(const LuaScrollListenerRun&) = delete;
  LuaScrollListenerRun& operator=(const LuaScrollListenerRun&) = delete;

  bool delivers() const { return delivers_; }

 private:
  LuaScrollListenerRun(const void* view, const void* listener);
  static void logHeldBack(const std::string& view);

  const void* view_;
  const void* listener_;
  bool delivers_ = true;
  bool firstHeldBack_ = false;
};

}  // namespace cocos2d
