#pragma once

#include <cstdint>
#include <string>

namespace cocos2d {

// An event as a script listener is told it, or a question a listener answers
// (a data source's): the object that raised it (its objectId, never reused)
// and its name as scripts know it ("CCControlEventValueChanged",
// "kNumberOfCellsInTableView"), for the log.
struct ScriptListenerEvent {
  uint64_t object = 0;
  const char* name = "";
};

// The calls of the script listeners whose own calls can raise their events
// again. A listener is a function listening to one object: a closure's calls
// for one control, or one function's calls for two controls, are two
// listeners (CCScriptEngineProtocol::listenerOf names the function by a key
// no other function is given, one made where it was collected among them; the
// event names its object). A listener is called whenever plain code would
// call it: nothing is held back for what the event is, what it reports or
// where it comes from. The one hold is made for where plain code runs out of
// the C stack, and counts nesting:
// - when a listener is running more than once (it re-entered), every listener
//   call nested from its outermost running call is counted, other listeners'
//   below it too; the call that would take that count past kLoopDepth cuts
//   the loop: it closes that outermost call. So a chain that plain code ends
//   is cut where it nests that deep below a listener that re-entered: a
//   slider that snaps itself once, at the head of 64 linked sliders each
//   setting the next, makes 65 calls in plain code and 40 here;
// - where the script engine says its nested calls are near their limit first
//   (a runaway that began deep, a chain of distinct listeners), the outermost
//   running call of a listener running more than once closes, cutting its
//   loop, or else the outermost running call.
// Everything raised inside a closed call is held back until it returns: an
// event is not given, and a question takes what the asker puts in its place
// (a table's last answer, or an empty cell, which the table keeps until it
// asks for that row again, as a reload does). Then delivery is plain code's
// again, but for the listeners that had calls in a cut loop (running inside
// the call it closed): they stay closed for the rest of the frame, so that the
// calls around the loop, which go on, cannot start it again. A later event
// for them in that frame is not given, where plain code gives it: a set made
// after the cut by a scheduled function, a button's listener or the rest of
// the start-up. A frame is a refresh of the run loop, a pass of the director's
// main loop or the game's start-up (Frame); where none runs (code at exit, a
// test calling listeners), the frame ends when the outermost running listener
// call returns.
// A runaway is thus cut within kLoopDepth nested calls: its calls are the
// passes of its loop that fit in that depth, each making what its listeners
// make in plain code, which grows with its objects only as plain code's pass
// does, exponentially for some (a rounding slider that first reloads the
// first of 8 tables, each table's listener reloading the next, which tells it
// twice: 511 calls a pass, 16,360 in all). Counted from the runaway's own
// start, the same runaway is cut at the same step wherever the code that
// started it runs. Each cut is said once per listener.
//
// Made where the listener would be called, which it is only when the run
// delivers. Main thread only, like every script call.
class ScriptListenerRun {
 public:
  // Listener calls nested from the outermost running call of a listener that
  // re-entered before that call closes: below what every build nests before
  // Lua's limit of nested C calls (200, two a listener call, three when its
  // body runs in a pcall) or its native stack runs out.
  static constexpr int kLoopDepth = 40;

  // An event to the function. With a null function it is delivered and
  // nothing is kept.
  // nameOfObject() names the object for the log; asked only for a log line.
  template <typename NameOfObject>
  ScriptListenerRun(const void* function, const ScriptListenerEvent& event, NameOfObject nameOfObject)
      : ScriptListenerRun(function, event) {
    if (cut_ != Cut::none) logCut(function, event, nameOfObject(), std::string());
  }

  // A question of the object to the listener: heldBackAnswer() is what the
  // object takes instead when it is held back ("its last answer, 3 cells").
  template <typename NameOfObject, typename HeldBackAnswer>
  ScriptListenerRun(const void* function, const ScriptListenerEvent& question, NameOfObject nameOfObject,
                    HeldBackAnswer heldBackAnswer)
      : ScriptListenerRun(function, question) {
    if (cut_ != Cut::none) logCut(function, question, nameOfObject(), heldBackAnswer());
  }

  ~ScriptListenerRun();
  ScriptListenerRun(const ScriptListenerRun&) = delete;
  ScriptListenerRun& operator=(const ScriptListenerRun&) = delete;

  bool delivers() const { return delivers_; }

  // The script engine's word that a call failed on its limit of nested calls
  // all the same (calls nested through code that is no listener): the call
  // the rule would close for nearing the limit closes.
  static void nestedCallsReachedTheLimit();

  // A frame, made by the loops that run frames for as long as one runs: the
  // listeners a cut closed open again when the outermost frame ends.
  class Frame {
   public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
  };

  // The class, and a node's tag unless it is -1 (none): "CCTableView (tag 7)";
  // without a tag, what tells it apart instead when given: "CCTableView
  // (60 x 40 at 0, 0)".
  static std::string nameOf(const char* className, int tag, const std::string& untagged = std::string());

 private:
  // Why this call closed a running call; none when it did not, or when a cut
  // was already said for this listener and object.
  enum class Cut { none, loop, nearTheLimit, limitReached };
  // The call a cut closed: the outermost of the calls that re-enter, else
  // the outermost running call, else none was running and only this call is
  // held back.
  enum class Closed { reentered, outermost, none };

  ScriptListenerRun(const void* function, const ScriptListenerEvent& event);
  void logCut(const void* function, const ScriptListenerEvent& event, const std::string& object,
              const std::string& heldBackAnswer) const;

  bool delivers_ = true;
  bool running_ = false;
  Cut cut_ = Cut::none;
  Closed closed_ = Closed::none;
  // Listener calls nested where the cut was made, this one among them: from
  // the closed call for a loop, in all near the limit.
  int depth_ = 0;
};

}  // namespace cocos2d
