#include "cocos2dx/script/ScriptListenerRun.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr size_t kNone = ~size_t{0};

// A function listening to one object.
struct Listener {
  const void* function;
  uint64_t object;
  bool operator==(const Listener& other) const { return function == other.function && object == other.object; }
};

struct ListenerHash {
  size_t operator()(const Listener& listener) const {
    return std::hash<const void*>()(listener.function) ^ (size_t{listener.object} * 0x9e3779b97f4a7c15u);
  }
};

// A delivered call still running.
struct Running {
  Listener listener;
  // The place of the outermost running call of a listener running more than
  // once, counting this call, or kNone: where a loop's count starts. It only
  // moves outward as calls nest, so each call keeps it for the calls below.
  size_t loopFrom;
};

// The running calls keep their capacity: a listener called each frame
// allocates nothing after the first. Left to the process's end, as a
// listener may run from code at exit.
struct RunState {
  std::vector<Running> running;
  // The place of the closed call while it runs: everything raised then is
  // raised inside it.
  size_t closed = kNone;
  // Closed on the engine's word that Lua's limit was reached: the next event
  // held back says so.
  bool limitUnsaid = false;
  bool limitClosedAReentered = false;
  // The listeners of cut loops, closed until the frame ends.
  std::unordered_set<Listener, ListenerHash> closedForTheFrame;
  int frames = 0;

  // The cut closes the call at place from: the listeners of the calls running
  // from there took part in its loop.
  void closeLoop(size_t from) {
    closed = from;
    for (size_t at = from; at < running.size(); ++at) closedForTheFrame.insert(running[at].listener);
  }
};

RunState& runState() {
  static auto* state = new RunState();
  return *state;
}

bool nearTheLimit() {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  return engine != nullptr && engine->nestedCallsNearTheLimit();
}

// Said once per listener, as every mistake is said once per cause and object.
bool firstTold(const Listener& listener) {
  return ccFirstMistakeOfObjectId(listener.object, ccFormat("listener cut %p", listener.function));
}

}  // namespace

ScriptListenerRun::ScriptListenerRun(const void* function, const ScriptListenerEvent& event) {
  if (function == nullptr) return;
  RunState& run = runState();
  const Listener listener{function, event.object};
  const size_t place = run.running.size();
  if (run.closed != kNone) {
    delivers_ = false;
    if (!run.limitUnsaid) return;
    run.limitUnsaid = false;
    cut_ = Cut::limitReached;
    closed_ = run.limitClosedAReentered ? Closed::reentered : Closed::outermost;
    depth_ = static_cast<int>(place);
  } else if (!run.closedForTheFrame.empty() && run.closedForTheFrame.count(listener) != 0) {
    delivers_ = false;
    return;
  } else {
    size_t loopFrom = place == 0 ? kNone : run.running.back().loopFrom;
    // An outer call of this listener starting a loop lies before the loop.
    for (size_t at = 0; at < place && at < loopFrom; ++at) {
      if (run.running[at].listener == listener) {
        loopFrom = at;
        break;
      }
    }
    if (loopFrom != kNone && place - loopFrom >= static_cast<size_t>(kLoopDepth)) {
      run.closeLoop(loopFrom);
      cut_ = Cut::loop;
      closed_ = Closed::reentered;
      depth_ = static_cast<int>(place - loopFrom);
    } else if (nearTheLimit()) {
      cut_ = Cut::nearTheLimit;
      depth_ = static_cast<int>(place);
      if (loopFrom != kNone) {
        run.closeLoop(loopFrom);
        closed_ = Closed::reentered;
      } else if (place > 0) {
        run.closed = 0;
        closed_ = Closed::outermost;
      }
    } else {
      run.running.push_back({listener, loopFrom});
      running_ = true;
      return;
    }
    delivers_ = false;
  }
  if (!firstTold(listener)) cut_ = Cut::none;
}

ScriptListenerRun::~ScriptListenerRun() {
  if (!running_) return;
  RunState& run = runState();
  // Runs are made and ended on the stack: the last running call is this one.
  run.running.pop_back();
  if (run.closed == run.running.size()) {
    run.closed = kNone;
    run.limitUnsaid = false;
  }
  if (run.running.empty() && run.frames == 0 && !run.closedForTheFrame.empty()) run.closedForTheFrame.clear();
}

void ScriptListenerRun::nestedCallsReachedTheLimit() {
  RunState& run = runState();
  if (run.running.empty() || run.closed != kNone) return;
  const size_t loopFrom = run.running.back().loopFrom;
  if (loopFrom != kNone)
    run.closeLoop(loopFrom);
  else
    run.closed = 0;
  run.limitClosedAReentered = loopFrom != kNone;
  run.limitUnsaid = true;
}

ScriptListenerRun::Frame::Frame() { ++runState().frames; }

ScriptListenerRun::Frame::~Frame() {
  RunState& run = runState();
  if (--run.frames == 0 && !run.closedForTheFrame.empty()) run.closedForTheFrame.clear();
}

std::string ScriptListenerRun::nameOf(const char* className, int tag, const std::string& untagged) {
  if (tag == -1 && !untagged.empty()) return std::string(className) + " (" + untagged + ")";
  return ccNameOf(className, std::string(), tag);
}

void ScriptListenerRun::logCut(const void* function, const ScriptListenerEvent& event, const std::string& object,
                               const std::string& heldBackAnswer) const {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  const std::string where = engine != nullptr ? engine->whereListenerIs(function) : std::string();
  std::string line = object + ": the " + event.name + " call of " +
                     (where.empty() ? std::string("its function") : "the function at " + where) + " is held back, " +
                     std::to_string(depth_) + " listener calls deep";
  switch (cut_) {
    case Cut::loop:
      line += " in calls that re-enter";
      break;
    case Cut::nearTheLimit:
      line += ", near Lua's limit of nested C calls";
      break;
    case Cut::limitReached:
      line += ", where a call reached Lua's limit of nested C calls";
      break;
    case Cut::none:
      return;
  }
  switch (closed_) {
    case Closed::reentered:
      line += cut_ == Cut::loop ? "; nothing raised inside the outermost of them"
                                : "; nothing raised inside the outermost of the calls that re-enter";
      line += " reaches a listener until it returns";
      break;
    case Closed::outermost:
      line += "; nothing raised inside the outermost running listener call reaches a listener until it returns";
      break;
    case Closed::none:
      break;
  }
  if (!heldBackAnswer.empty()) line += "; it takes " + heldBackAnswer;
  CCLog("%s", line.c_str());
}

}  // namespace cocos2d
