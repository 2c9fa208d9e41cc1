#pragma once

#include <array>
#include <string>

namespace cocos2d {

// An event as a script listener is told it: the object that raised it (its
// objectId, never reused), the kind of event, and the values it reports.
// Kinds and values mean what the object's class makes them mean; unused
// values stay 0. A question (a data source's) is one too: its values say
// what is asked, a table's index.
struct ScriptListenerEvent {
  unsigned int object = 0;
  int kind = 0;
  std::array<double, 8> values{};
};

// The calls of the script listeners whose own calls can raise their events
// again. A run lasts from the outermost call of any of them until that call
// returns. Within it an event is held back from a listener only when it tells
// the listener nothing new:
// - it repeats the last event that listener was given in the run for the
//   same object and kind; or
// - it repeats one that listener is still handling further up the stack.
// So a listener that clamps, steps, rounds, reloads or seeks its own object
// hears each new state once and then stops; listeners that refresh each
// other's objects hear each object once; and anything new arrives in order
// (0, 50, then 0 again arrives three times).
// A question is held back only while the same listener is still answering a
// question of the same object further up the stack: the re-entry that would
// ask it again without end.
// A listener whose nested calls reach the script engine's limit of nested
// calls hears nothing more in the run: each cut level would go on to raise
// events of its own, and their calls would double a level.
// A listener is what CCScriptEngineProtocol::listenerOf answers: its function.
// The first hold of each cause names the object in the log.
//
// Made where the listener would be called, which it is only when the run
// delivers. Main thread only, like every script call.
class ScriptListenerRun {
 public:
  // An event. With a null listener it is delivered and nothing is kept.
  // nameOfObject() names the object for the log; asked only for a log line.
  template <typename NameOfObject>
  ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, NameOfObject nameOfObject)
      : ScriptListenerRun(listener, event, false) {
    if (held_ != Held::no && firstTold(event.object, lineOf(held_, event.kind)))
      logHeldBack(nameOfObject(), held_, nullptr, std::string());
  }

  // A question of the object to the listener: function names it ("its
  // kNumberOfCellsInTableView function"), heldBackAnswer() what the object
  // takes instead when it is held back.
  template <typename NameOfObject, typename HeldBackAnswer>
  ScriptListenerRun(const void* listener, const ScriptListenerEvent& question, NameOfObject nameOfObject,
                    const char* function, HeldBackAnswer heldBackAnswer)
      : ScriptListenerRun(listener, question, true) {
    if (held_ != Held::no && firstTold(question.object, lineOf(held_, question.kind)))
      logHeldBack(nameOfObject(), held_, function, heldBackAnswer());
  }

  ~ScriptListenerRun();
  ScriptListenerRun(const ScriptListenerRun&) = delete;
  ScriptListenerRun& operator=(const ScriptListenerRun&) = delete;

  bool delivers() const { return held_ == Held::no; }

  // The script engine's word that a call failed on its limit of nested calls:
  // the listener of the innermost call still running hears nothing more in
  // this run.
  static void nestedCallsReachedTheLimit();

  // The class, and a node's tag unless it is -1 (none): "CCTableView (tag 7)";
  // without a tag, what tells it apart instead when given: "CCTableView
  // (60 x 40 at 0, 0)".
  static std::string nameOf(const char* className, int tag, const std::string& untagged = std::string());

 private:
  enum class Held { no, repeats, closed, asking };

  ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, bool question);
  // One line per object and cause; a question's per kind of question.
  static int lineOf(Held held, int kind) { return held == Held::asking ? 16 + kind : static_cast<int>(held); }
  static bool firstTold(unsigned int object, int line);
  static void logHeldBack(const std::string& object, Held held, const char* function, const std::string& answer);

  Held held_ = Held::no;
  bool handling_ = false;
};

}  // namespace cocos2d
