/*
 * Keeps one process-wide list of the view and listener pairs now being called, and uses it to hold
 * back nested events. The constructor adds its pair or, when the pair is already listed, refuses
 * delivery; the destructor takes out what its own run added.
 */
#include "scripting/lua/delegates/LuaScrollListenerRun.h"

#include <iterator>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

struct RunningListener {
  const void* view;
  const void* listener;
  bool loggedInThisRun;
};

// The listeners running now, outermost first.
std::vector<RunningListener>& runningListeners() {
  static std::vector<RunningListener> running;
  return running;
}

}  // namespace

LuaScrollListenerRun::LuaScrollListenerRun(const void* view, const void* listener) : view_(view), listener_(listener) {
  for (RunningListener& running : runningListeners()) {
    if (running.view != view || running.listener != listener) continue;
    delivers_ = false;
    firstHeldBack_ = !running.loggedInThisRun;
    running.loggedInThisRun = true;
    return;
  }
  runningListeners().push_back({view, listener, false});
}

LuaScrollListenerRun::~LuaScrollListenerRun() {
  // A run that was held back added no entry; erasing here would end the outer run's hold too
  // early.
  if (!delivers_) return;
  std::vector<RunningListener>& running = runningListeners();
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    if (it->view != view_ || it->listener != listener_) continue;
    // it.base() points one past the element, so the base of the next reverse iterator is the
    // element itself.
    running.erase(std::next(it).base());
    return;
  }
}

void LuaScrollListenerRun::logHeldBack(const std::string& view) {
  CCLog(
      "%s: scroll events it raises while its scroll listener runs are not delivered to that listener again "
      "(a listener that reloads, resizes or moves its own view would call itself without end)",
      view.c_str());
}

}  // namespace cocos2d
