#include "cocos2dx/script/ScriptListenerRun.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

constexpr unsigned int kNoCall = ~0u;

// A delivered call. Its records form the run's tree in the order the calls
// began, so a call's nested calls are the records from it to its end.
struct Call {
  const void* listener;
  ScriptListenerEvent event;
  // The running call it was raised from, the call that gave it the event.
  unsigned int caller;
  unsigned int end;
  bool question;
  bool touched = false;
  bool inLoop = false;
};

struct Closed {
  const void* listener;
  // The place on the running stack of the listener's outermost running call.
  size_t outermost;
};

// The run goes on while running holds an entry. A call that returns
// untouched keeps its own record (its caller gave it its event) but drops
// those of the calls nested in it: an untouched call gives nothing that may
// be held back. The lists keep their capacity, so a listener called each frame
// allocates nothing after the first; left to the process's end, as a listener
// may run from code at exit.
struct RunState {
  std::vector<Call> calls;
  std::vector<unsigned int> running;
  std::vector<Closed> closed;
};

RunState& runState() {
  static auto* state = new RunState();
  return *state;
}

// Not a number repeats not a number: a listener that sets one would
// otherwise never stop.
bool sameValue(double a, double b) { return a == b || (a != a && b != b); }

bool sameEvent(const ScriptListenerEvent& a, const ScriptListenerEvent& b) {
  return a.object == b.object && a.kind == b.kind &&
         std::equal(a.values.begin(), a.values.end(), b.values.begin(), sameValue);
}

bool isEvent(const Call& call, const void* listener, const ScriptListenerEvent& event) {
  return !call.question && call.listener == listener && sameEvent(call.event, event);
}

// Every running call is touched. A touched call's callers were running when
// it was touched, so the walk stops at the first one touched already.
void touchRunning(RunState& run) {
  for (auto at = run.running.rbegin(); at != run.running.rend(); ++at) {
    Call& call = run.calls[*at];
    if (call.touched) break;
    call.touched = true;
  }
}

// Whether a call after first and up to last gave the listener the event from
// a touched call other than except.
bool givenByTouchedCall(const RunState& run, unsigned int first, unsigned int last, const void* listener,
                        const ScriptListenerEvent& event, unsigned int except) {
  for (unsigned int at = first + 1; at <= last; ++at) {
    const Call& call = run.calls[at];
    if (call.caller != except && run.calls[call.caller].touched && isEvent(call, listener, event)) return true;
  }
  return false;
}

// Rule (b): the raising call is in a loop and a touched call nested in it
// gave the event already.
bool givenDeeper(const RunState& run, const void* listener, const ScriptListenerEvent& event) {
  const unsigned int raiser = run.running.back();
  if (!run.calls[raiser].inLoop || !run.calls[raiser].touched) return false;
  return givenByTouchedCall(run, raiser, static_cast<unsigned int>(run.calls.size()) - 1, listener, event, raiser);
}

// Rule (c): the raising call repeats an earlier touched call of its caller,
// which is in a loop, and that earlier call's touched calls gave the event.
bool givenInRepeatedCall(const RunState& run, const void* listener, const ScriptListenerEvent& event) {
  const unsigned int raiser = run.running.back();
  const Call& raising = run.calls[raiser];
  const unsigned int caller = raising.caller;
  if (caller == kNoCall || !run.calls[caller].inLoop) return false;
  for (unsigned int earlier = caller + 1; earlier < raiser; earlier = run.calls[earlier].end + 1) {
    const Call& call = run.calls[earlier];
    if (!call.touched || call.listener != raising.listener || call.question != raising.question ||
        !sameEvent(call.event, raising.event))
      continue;
    if (givenByTouchedCall(run, earlier, call.end, listener, event, kNoCall)) return true;
  }
  return false;
}

}  // namespace

ScriptListenerRun::ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, bool question) {
  if (listener == nullptr) return;
  RunState& run = runState();
  auto closed = std::find_if(run.closed.begin(), run.closed.end(),
                             [listener](const Closed& entry) { return entry.listener == listener; });
  if (closed != run.closed.end()) {
    held_ = Held::closed;
  } else {
    for (size_t place = 0; place < run.running.size(); ++place) {
      const Call& call = run.calls[run.running[place]];
      if (call.listener != listener || call.question != question) continue;
      if (question ? call.event.object == event.object : sameEvent(call.event, event)) {
        held_ = question ? Held::asking : Held::reentry;
        if (!question)
          for (size_t inLoop = place; inLoop < run.running.size(); ++inLoop)
            run.calls[run.running[inLoop]].inLoop = true;
        break;
      }
    }
    if (held_ == Held::no && !question && !run.running.empty()) {
      if (givenDeeper(run, listener, event))
        held_ = Held::givenDeeper;
      else if (givenInRepeatedCall(run, listener, event))
        held_ = Held::repeatedCall;
    }
  }
  if (held_ != Held::no) {
    touchRunning(run);
    return;
  }
  const unsigned int caller = run.running.empty() ? kNoCall : run.running.back();
  call_ = static_cast<unsigned int>(run.calls.size());
  run.calls.push_back(Call{listener, event, caller, call_, question});
  run.running.push_back(call_);
  handling_ = true;
}

ScriptListenerRun::~ScriptListenerRun() {
  if (!handling_) return;
  RunState& run = runState();
  // Runs are made and ended on the stack: the last running call is this one.
  run.running.pop_back();
  Call& call = run.calls[call_];
  if (call.touched) {
    call.end = static_cast<unsigned int>(run.calls.size()) - 1;
  } else {
    run.calls.resize(call_ + 1);
    call.end = call_;
  }
  const size_t running = run.running.size();
  run.closed.erase(std::remove_if(run.closed.begin(), run.closed.end(),
                                  [running](const Closed& entry) { return entry.outermost >= running; }),
                   run.closed.end());
  if (running == 0) run.calls.clear();
}

void ScriptListenerRun::nestedCallsReachedTheLimit() {
  RunState& run = runState();
  if (run.running.empty()) return;
  touchRunning(run);
  const void* listener = run.calls[run.running.back()].listener;
  if (std::any_of(run.closed.begin(), run.closed.end(),
                  [listener](const Closed& entry) { return entry.listener == listener; }))
    return;
  size_t outermost = 0;
  while (run.calls[run.running[outermost]].listener != listener) ++outermost;
  run.closed.push_back({listener, outermost});
}

std::string ScriptListenerRun::nameOf(const char* className, int tag, const std::string& untagged) {
  std::string name = className;
  if (tag != -1)
    name += " (tag " + std::to_string(tag) + ")";
  else if (!untagged.empty())
    name += " (" + untagged + ")";
  return name;
}

bool ScriptListenerRun::firstTold(unsigned int object, int line) {
  static auto* told = new std::unordered_set<std::uint64_t>();
  return told->insert(std::uint64_t{object} << 32 | static_cast<std::uint32_t>(line)).second;
}

void ScriptListenerRun::logHeldBack(const std::string& object, Held held, const char* function,
                                    const std::string& answer) {
  switch (held) {
    case Held::reentry:
      CCLog(
          "%s: an event its script function is still handling further up the stack is held back from it: given, "
          "the function would call itself with it again without end",
          object.c_str());
      break;
    case Held::givenDeeper:
      CCLog(
          "%s: an event is held back from its script function: the listener call raising it is in a loop of calls "
          "that re-enter, and a call nested in it that met that loop gave the function this event already",
          object.c_str());
      break;
    case Held::repeatedCall:
      CCLog(
          "%s: an event is held back from its script function: the listener call raising it repeats, from the same "
          "caller in a loop of calls that re-enter, an earlier call that met that loop and gave the function this "
          "event already",
          object.c_str());
      break;
    case Held::closed:
      CCLog(
          "%s: its script function's calls nested in each other until Lua's C stack ran out; nothing more reaches "
          "that function until its outermost running call returns",
          object.c_str());
      break;
    case Held::asking:
      CCLog("%s: %s is not asked again while it is still answering a question of this object; it takes %s",
            object.c_str(), function, answer.c_str());
      break;
    case Held::no:
      break;
  }
}

}  // namespace cocos2d
