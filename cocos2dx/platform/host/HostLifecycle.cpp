/*
 * Records whether the application is active and whether it is in the background, and passes events
 * to one handler. post records and delivers whatever it is given. The window and focus functions
 * check the record first, so a repeated report posts nothing, and hiding an active window gives
 * WillResignActive before DidEnterBackground.
 */
#include "cocos2dx/platform/host/HostLifecycle.h"

#include <utility>

namespace cocos2d {

namespace {

struct LifecycleState {
  HostLifecycle::Handler handler;
  bool active = true;
  bool background = false;
};

LifecycleState& state() {
  // Never deleted, so a post made while static destructors run still finds it.
  static auto* shared = new LifecycleState();
  return *shared;
}

}  // namespace

void HostLifecycle::setHandler(Handler handler) { state() = LifecycleState{std::move(handler)}; }

void HostLifecycle::post(HostLifecycleEvent event) {
  LifecycleState& s = state();
  switch (event) {
    case HostLifecycleEvent::WillResignActive:
      s.active = false;
      break;
    case HostLifecycleEvent::DidBecomeActive:
      s.active = true;
      break;
    case HostLifecycleEvent::DidEnterBackground:
      s.background = true;
      break;
    case HostLifecycleEvent::WillEnterForeground:
      s.background = false;
      break;
  }
  // A copy: the handler may replace itself.
  if (Handler handler = s.handler) handler(event);
}

void HostLifecycle::windowHidden() {
  if (state().background) return;
  focusLost();
  post(HostLifecycleEvent::DidEnterBackground);
}

void HostLifecycle::windowShown() {
  if (!state().background) return;
  post(HostLifecycleEvent::WillEnterForeground);
  // focusGained posts nothing while background is set, so WillEnterForeground has to be posted
  // first.
  focusGained();
}

void HostLifecycle::focusLost() {
  if (state().active) post(HostLifecycleEvent::WillResignActive);
}

void HostLifecycle::focusGained() {
  if (!state().active && !state().background) post(HostLifecycleEvent::DidBecomeActive);
}

}  // namespace cocos2d
