#pragma once

#include <functional>

namespace cocos2d {

// What the platform tells the application delegate about its life.
enum class HostLifecycleEvent { WillResignActive, DidBecomeActive, DidEnterBackground, WillEnterForeground };

// The process's one lifecycle handler (the application's delegate) and the
// places that report to it: input-script lines post raw messages, a window
// reports what it sees and gets the platform's order.
class HostLifecycle {
 public:
  using Handler = std::function<void(HostLifecycleEvent)>;

  // Null drops the handler; a new one starts from an active application.
  static void setHandler(Handler handler);
  static void post(HostLifecycleEvent event);

  // A window hidden goes inactive, then to the background; shown again it
  // comes to the foreground, then goes active. Focus alone toggles active.
  // Nothing is posted twice in a row.
  static void windowHidden();
  static void windowShown();
  static void focusLost();
  static void focusGained();
};

}  // namespace cocos2d
