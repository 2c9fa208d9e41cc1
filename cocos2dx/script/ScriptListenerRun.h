#pragma once

#include <array>
#include <string>

namespace cocos2d {

// An event as a script listener is told it: the object that raised it (its
// objectId, never reused), the kind of event, and the values it reports.
// Kinds and values mean what the object's class makes them mean; unused
// values stay 0.
struct ScriptListenerEvent {
  unsigned int object = 0;
  int kind = 0;
  std::array<double, 7> values{};
};

// During one run of a script listener, from its outermost call until that
// call returns, each distinct event reaches it once: an event that repeats
// one already given in that run is held back. A listener whose own calls
// raise events again (one that clamps, steps, reloads or refreshes its own
// view or control, or seeks its own timeline) so sees every new state, and
// then stops: delivered, the repeats would run it inside itself again and
// again, several times a call, until Lua's C stack gave out. The first event
// held back from an object is logged, naming the object.
//
// Made where the listener would be called, which it is only when the run
// delivers. Main thread only, like every Lua call.
class ScriptListenerRun {
 public:
  // listener: what CCScriptEngineProtocol::listenerOf answers for the
  // handler; with null the event is delivered and nothing is kept.
  // nameOfObject() names the object for the log; asked only for a log line.
  // A question (a data source's) is answered even when held back: the log
  // then says with what.
  template <typename NameOfObject>
  ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, NameOfObject nameOfObject,
                    const char* heldBackAnswer = nullptr)
      : ScriptListenerRun(listener, event) {
    if (!delivers_ && firstHeldBackFrom(event.object)) logHeldBack(nameOfObject(), heldBackAnswer);
  }
  ~ScriptListenerRun();
  ScriptListenerRun(const ScriptListenerRun&) = delete;
  ScriptListenerRun& operator=(const ScriptListenerRun&) = delete;

  bool delivers() const { return delivers_; }

  // The class, and a node's tag unless it is -1 (none): "CCTableView (tag 7)".
  static std::string nameOf(const char* className, int tag);

 private:
  ScriptListenerRun(const void* listener, const ScriptListenerEvent& event);
  static bool firstHeldBackFrom(unsigned int object);
  static void logHeldBack(const std::string& object, const char* heldBackAnswer);

  const void* listener_;
  bool delivers_ = true;
  // The outermost call: the run ends with it.
  bool startsRun_ = false;
};

}  // namespace cocos2d
