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
// returns. Nothing is held back until a re-entry is found: a listener called
// with an event it is still handling further up the stack, which plain code
// would repeat until the C stack ran out. Then, and only among the calls the
// re-entry touched (those running while something was held back or cut), an
// event is held back from listener L when
// (a) L is handling it further up the stack: the re-entry itself. The calls
//     from that frame down are in a loop, and every running call is touched;
// (b) the call raising it is in a loop, and a touched call nested in it has
//     already given it to L;
// (c) the call raising it repeats an earlier touched call of the same
//     listener and event from the same caller, that caller is in a loop, and
//     that earlier call, or a touched one nested in it, gave it to L.
// So a run without re-entry gives every listener what plain code gives, and
// listeners that refresh, clamp, step, round or seek each other's objects make
// calls in number linear in the objects, not in their orderings.
// A question is held back only while the same listener is still answering a
// question of the same object further up the stack: the re-entry that would
// ask it again without end.
// A listener whose nested calls reach the script engine's limit of nested
// calls hears nothing more until its outermost running call returns: each cut
// level would go on to raise events of its own, and their calls would double
// a level.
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
  // the listener of the innermost call still running hears nothing more until
  // its outermost running call returns.
  static void nestedCallsReachedTheLimit();

  // The class, and a node's tag unless it is -1 (none): "CCTableView (tag 7)";
  // without a tag, what tells it apart instead when given: "CCTableView
  // (60 x 40 at 0, 0)".
  static std::string nameOf(const char* className, int tag, const std::string& untagged = std::string());

 private:
  enum class Held { no, reentry, givenDeeper, repeatedCall, closed, asking };

  ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, bool question);
  // One line per object and cause; a question's per kind of question.
  static int lineOf(Held held, int kind) { return held == Held::asking ? 16 + kind : static_cast<int>(held); }
  static bool firstTold(unsigned int object, int line);
  static void logHeldBack(const std::string& object, Held held, const char* function, const std::string& answer);

  Held held_ = Held::no;
  // The call's place in the run's records while it is delivered.
  bool handling_ = false;
  unsigned int call_ = 0;
};

}  // namespace cocos2d
