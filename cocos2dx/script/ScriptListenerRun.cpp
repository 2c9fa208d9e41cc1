#include "cocos2dx/script/ScriptListenerRun.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

struct Handling {
  const void* listener;
  ScriptListenerEvent event;
  bool question;
};

struct Given {
  const void* listener;
  ScriptListenerEvent event;
};

// The run goes on while handling holds an entry. Its lists keep their
// capacity, so a listener called each frame allocates nothing after the
// first; left to the process's end, as a listener may run from code at exit.
struct RunState {
  std::vector<Handling> handling;
  // One entry per listener, object and kind.
  std::vector<Given> lastGiven;
  std::vector<const void*> closed;
};

RunState& runState() {
  static auto* state = new RunState();
  return *state;
}

// Not a number repeats not a number: a listener that sets one would
// otherwise never stop.
bool sameValue(double a, double b) { return a == b || (a != a && b != b); }

bool sameValues(const ScriptListenerEvent& a, const ScriptListenerEvent& b) {
  return std::equal(a.values.begin(), a.values.end(), b.values.begin(), sameValue);
}

bool sameEvent(const ScriptListenerEvent& a, const ScriptListenerEvent& b) {
  return a.object == b.object && a.kind == b.kind && sameValues(a, b);
}

}  // namespace

ScriptListenerRun::ScriptListenerRun(const void* listener, const ScriptListenerEvent& event, bool question) {
  if (listener == nullptr) return;
  RunState& run = runState();
  if (std::find(run.closed.begin(), run.closed.end(), listener) != run.closed.end()) {
    held_ = Held::closed;
    return;
  }
  for (const Handling& entry : run.handling) {
    if (entry.listener != listener || entry.question != question) continue;
    if (question ? entry.event.object == event.object : sameEvent(entry.event, event)) {
      held_ = question ? Held::asking : Held::repeats;
      return;
    }
  }
  if (!question) {
    auto last = std::find_if(run.lastGiven.begin(), run.lastGiven.end(), [&](const Given& given) {
      return given.listener == listener && given.event.object == event.object && given.event.kind == event.kind;
    });
    if (last == run.lastGiven.end()) {
      run.lastGiven.push_back({listener, event});
    } else if (sameValues(last->event, event)) {
      held_ = Held::repeats;
      return;
    } else {
      last->event = event;
    }
  }
  run.handling.push_back({listener, event, question});
  handling_ = true;
}

ScriptListenerRun::~ScriptListenerRun() {
  if (!handling_) return;
  RunState& run = runState();
  // Runs are made and ended on the stack: the last entry is this one's.
  run.handling.pop_back();
  if (!run.handling.empty()) return;
  run.lastGiven.clear();
  run.closed.clear();
}

void ScriptListenerRun::nestedCallsReachedTheLimit() {
  RunState& run = runState();
  if (run.handling.empty()) return;
  const void* listener = run.handling.back().listener;
  if (std::find(run.closed.begin(), run.closed.end(), listener) == run.closed.end()) run.closed.push_back(listener);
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
    case Held::repeats:
      CCLog(
          "%s: an event that repeats the last one its script function was given for this object, or one that "
          "function is still handling, is held back from it",
          object.c_str());
      break;
    case Held::closed:
      CCLog(
          "%s: its script function's calls nested in each other until Lua's C stack ran out; nothing more reaches "
          "that function until the outermost listener call returns",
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
