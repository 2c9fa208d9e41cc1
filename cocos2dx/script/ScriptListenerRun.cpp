#include "cocos2dx/script/ScriptListenerRun.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

struct GivenEvent {
  const void* listener;
  ScriptListenerEvent event;
};

// A listener runs while it has entries here; they go when its run ends. One
// list for every run keeps its capacity, so a listener called each frame
// allocates nothing after the first.
std::vector<GivenEvent>& givenEvents() {
  static auto* given = new std::vector<GivenEvent>();
  return *given;
}

// Not a number repeats not a number: a listener that sets one would
// otherwise never stop.
bool sameValue(double a, double b) { return a == b || (a != a && b != b); }

bool sameEvent(const ScriptListenerEvent& a, const ScriptListenerEvent& b) {
  return a.object == b.object && a.kind == b.kind &&
         std::equal(a.values.begin(), a.values.end(), b.values.begin(), sameValue);
}

}  // namespace

ScriptListenerRun::ScriptListenerRun(const void* listener, const ScriptListenerEvent& event) : listener_(listener) {
  if (listener == nullptr) return;
  std::vector<GivenEvent>& given = givenEvents();
  bool running = false;
  for (const GivenEvent& entry : given) {
    if (entry.listener != listener) continue;
    running = true;
    if (sameEvent(entry.event, event)) {
      delivers_ = false;
      return;
    }
  }
  startsRun_ = !running;
  given.push_back({listener, event});
}

ScriptListenerRun::~ScriptListenerRun() {
  if (!startsRun_) return;
  std::vector<GivenEvent>& given = givenEvents();
  given.erase(std::remove_if(given.begin(), given.end(),
                             [this](const GivenEvent& entry) { return entry.listener == listener_; }),
              given.end());
}

std::string ScriptListenerRun::nameOf(const char* className, int tag) {
  std::string name = className;
  if (tag != -1) name += " (tag " + std::to_string(tag) + ")";
  return name;
}

bool ScriptListenerRun::firstHeldBackFrom(unsigned int object) {
  static auto* logged = new std::unordered_set<unsigned int>();
  return logged->insert(object).second;
}

void ScriptListenerRun::logHeldBack(const std::string& object, const char* heldBackAnswer) {
  CCLog(
      "%s: an event that repeats one its script function was already given in the same run (from the function's "
      "outermost call until that call returns) is held back from it%s%s",
      object.c_str(), heldBackAnswer ? "; " : "", heldBackAnswer ? heldBackAnswer : "");
}

}  // namespace cocos2d
