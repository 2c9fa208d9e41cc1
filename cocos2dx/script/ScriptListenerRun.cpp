#include "cocos2dx/script/ScriptListenerRun.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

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
  // The latest earlier touched call of the same listener and event from the
  // same caller, which this one repeats; each links to the one before.
  unsigned int twin = kNoCall;
};

struct Closed {
  const void* listener;
  // The place on the running stack of the listener's outermost running call.
  size_t outermost;
};

// Not a number repeats not a number: a listener that sets one would
// otherwise never stop.
bool sameValue(double a, double b) { return a == b || (a != a && b != b); }

bool sameEvent(const ScriptListenerEvent& a, const ScriptListenerEvent& b) {
  return a.object == b.object && a.kind == b.kind &&
         std::equal(a.values.begin(), a.values.end(), b.values.begin(), sameValue);
}

// An event given to a listener (caller kNoCall), or the calls of a listener
// with an event from one caller.
struct Key {
  const void* listener;
  unsigned int caller;
  ScriptListenerEvent event;
};

struct KeyHash {
  size_t operator()(const Key& key) const {
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(key.listener);
    // Each part spread over every bit: values differ in their high bits.
    auto mix = [&hash](std::uint64_t part) {
      hash ^= part;
      hash ^= hash >> 33;
      hash *= 0xff51afd7ed558ccdu;
      hash ^= hash >> 33;
      hash *= 0xc4ceb9fe1a85ec53u;
      hash ^= hash >> 33;
    };
    mix(key.caller);
    mix(key.event.object);
    mix(static_cast<std::uint32_t>(key.event.kind));
    for (double value : key.event.values) {
      // Equal values hash alike: every not-a-number, and both zeros.
      if (value != value) value = std::numeric_limits<double>::quiet_NaN();
      if (value == 0) value = 0;
      std::uint64_t bits;
      std::memcpy(&bits, &value, sizeof bits);
      mix(bits);
    }
    return static_cast<size_t>(hash);
  }
};

struct KeyEqual {
  bool operator()(const Key& a, const Key& b) const {
    return a.listener == b.listener && a.caller == b.caller && sameEvent(a.event, b.event);
  }
};

// The calls in which touched calls that returned gave an event, at most one
// a giver, and the latest of them.
struct Given {
  unsigned int latest = 0;
  std::vector<unsigned int> calls;
};

// The run goes on while running holds an entry. A call that returns
// untouched keeps its own record (its caller gave it its event) but drops
// those of the calls nested in it: an untouched call gives nothing that may
// be held back. A touched call that returns enters what it gave into given,
// and itself into touchedCalls, so each check is a look-up, whatever the
// number of calls. The lists keep their capacity, so a listener called each
// frame allocates nothing after the first; left to the process's end, as a
// listener may run from code at exit.
struct RunState {
  std::vector<Call> calls;
  std::vector<unsigned int> running;
  std::vector<Closed> closed;
  std::unordered_map<Key, Given, KeyHash, KeyEqual> given;
  std::unordered_map<Key, unsigned int, KeyHash, KeyEqual> touchedCalls;
};

RunState& runState() {
  static auto* state = new RunState();
  return *state;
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

// Rule (b): the raising call is in a loop and a touched call nested in it
// gave the event already. The calls after the raising one are nested in it,
// and what it gave itself is entered only once it returns.
bool givenDeeper(const RunState& run, const void* listener, const ScriptListenerEvent& event) {
  const unsigned int raiser = run.running.back();
  if (!run.calls[raiser].inLoop || !run.calls[raiser].touched) return false;
  auto given = run.given.find(Key{listener, kNoCall, event});
  return given != run.given.end() && given->second.latest > raiser;
}

// Rule (c): the raising call repeats earlier touched calls of its caller,
// which is in a loop, and one of them, or a touched call nested in it, gave
// the event.
bool givenInRepeatedCall(const RunState& run, const void* listener, const ScriptListenerEvent& event) {
  const Call& raising = run.calls[run.running.back()];
  if (raising.twin == kNoCall || !run.calls[raising.caller].inLoop) return false;
  auto given = run.given.find(Key{listener, kNoCall, event});
  if (given == run.given.end()) return false;
  for (unsigned int twin = raising.twin; twin != kNoCall; twin = run.calls[twin].twin) {
    const unsigned int end = run.calls[twin].end;
    for (unsigned int call : given->second.calls)
      if (call > twin && call <= end) return true;
  }
  return false;
}

// A touched call returned: what it gave, and itself, may hold events back.
void enterTouched(RunState& run, unsigned int returned) {
  const Call& call = run.calls[returned];
  for (unsigned int nested = returned + 1; nested <= call.end; nested = run.calls[nested].end + 1) {
    const Call& givenCall = run.calls[nested];
    if (givenCall.question) continue;
    Given& given = run.given[Key{givenCall.listener, kNoCall, givenCall.event}];
    if (given.calls.empty() || run.calls[given.calls.back()].caller != returned) given.calls.push_back(nested);
    given.latest = std::max(given.latest, nested);
  }
  if (call.caller != kNoCall && !call.question)
    run.touchedCalls[Key{call.listener, call.caller, call.event}] = returned;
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
  unsigned int twin = kNoCall;
  if (caller != kNoCall && !question && run.calls[caller].touched) {
    auto earlier = run.touchedCalls.find(Key{listener, caller, event});
    if (earlier != run.touchedCalls.end()) twin = earlier->second;
  }
  call_ = static_cast<unsigned int>(run.calls.size());
  run.calls.push_back(Call{listener, event, caller, call_, question});
  run.calls.back().twin = twin;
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
    if (!run.running.empty()) enterTouched(run, call_);
  } else if (run.running.size() == 1) {
    // An untouched call of the outermost one holds nothing back: no call
    // around the outermost one looks for what it gave, and only touched
    // calls are repeated.
    run.calls.resize(call_);
  } else {
    run.calls.resize(call_ + 1);
    call.end = call_;
  }
  const size_t running = run.running.size();
  run.closed.erase(std::remove_if(run.closed.begin(), run.closed.end(),
                                  [running](const Closed& entry) { return entry.outermost >= running; }),
                   run.closed.end());
  if (running == 0) {
    run.calls.clear();
    run.given.clear();
    run.touchedCalls.clear();
  }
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
  if (tag == -1 && !untagged.empty()) return std::string(className) + " (" + untagged + ")";
  return ccNameOf(className, std::string(), tag);
}

bool ScriptListenerRun::firstTold(unsigned int object, int line) {
  return ccFirstMistakeOfObjectId(object, "listener held back " + std::to_string(line));
}

void ScriptListenerRun::logHeldBack(const std::string& object, Held held, const char* function,
                                    const std::string& answer) {
  switch (held) {
    case Held::reentry:
      ccSayMistake(ccFormat(
          "%s: an event its script function is still handling further up the stack is held back from it: given, "
          "the function would call itself with it again without end",
          object.c_str()));
      break;
    case Held::givenDeeper:
      ccSayMistake(ccFormat(
          "%s: an event is held back from its script function: the listener call raising it is in a loop of calls "
          "that re-enter, and a call nested in it that met that loop gave the function this event already",
          object.c_str()));
      break;
    case Held::repeatedCall:
      ccSayMistake(ccFormat(
          "%s: an event is held back from its script function: the listener call raising it repeats, from the same "
          "caller in a loop of calls that re-enter, an earlier call that met that loop and gave the function this "
          "event already",
          object.c_str()));
      break;
    case Held::closed:
      ccSayMistake(ccFormat(
          "%s: its script function's calls nested in each other until Lua's C stack ran out; nothing more reaches "
          "that function until its outermost running call returns",
          object.c_str()));
      break;
    case Held::asking:
      ccSayMistake(
          ccFormat("%s: %s is not asked again while it is still answering a question of this object; it takes %s",
                   object.c_str(), function, answer.c_str()));
      break;
    case Held::no:
      break;
  }
}

}  // namespace cocos2d
