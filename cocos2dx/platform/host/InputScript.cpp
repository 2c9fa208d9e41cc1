#include "cocos2dx/platform/host/InputScript.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"

namespace cocos2d {

namespace {

const struct {
  const char* name;
  HostTouchPhase phase;
} kTouchPhases[] = {{"began", HostTouchPhase::Began},
                    {"moved", HostTouchPhase::Moved},
                    {"ended", HostTouchPhase::Ended},
                    {"cancelled", HostTouchPhase::Cancelled}};

bool parsePhase(const std::string& word, HostTouchPhase& phase) {
  for (const auto& entry : kTouchPhases)
    if (word == entry.name) {
      phase = entry.phase;
      return true;
    }
  return false;
}

const char* phaseName(HostTouchPhase phase) {
  for (const auto& entry : kTouchPhases)
    if (entry.phase == phase) return entry.name;
  return "";
}

bool parseInteger(const std::string& word, long long low, long long high, long long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0' && errno != ERANGE && value >= low && value <= high;
}

bool parseCoordinate(const std::string& word, float& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && std::fabs(value) <= 1e6f;
}

bool parseKeyboardPhase(const std::string& word, HostKeyboardPhase& phase) {
  static const struct {
    const char* name;
    HostKeyboardPhase phase;
  } kPhases[] = {{"will-show", HostKeyboardPhase::WillShow},
                 {"did-show", HostKeyboardPhase::DidShow},
                 {"will-hide", HostKeyboardPhase::WillHide},
                 {"did-hide", HostKeyboardPhase::DidHide}};
  for (const auto& entry : kPhases)
    if (word == entry.name) {
      phase = entry.phase;
      return true;
    }
  return false;
}

bool parseLifecycle(const std::string& word, HostLifecycleEvent& event) {
  static const struct {
    const char* name;
    HostLifecycleEvent event;
  } kEvents[] = {{"resign", HostLifecycleEvent::WillResignActive},
                 {"active", HostLifecycleEvent::DidBecomeActive},
                 {"background", HostLifecycleEvent::DidEnterBackground},
                 {"foreground", HostLifecycleEvent::WillEnterForeground}};
  for (const auto& entry : kEvents)
    if (word == entry.name) {
      event = entry.event;
      return true;
    }
  return false;
}

// Everything after "<frame> <word> ", with \n and \\ decoded.
std::string typedText(const std::string& line, const std::string& word) {
  std::size_t at = line.find(word);
  std::size_t from = at + word.size();
  if (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  std::string out;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '\r') continue;
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
      out += line[i + 1] == 'n' ? '\n' : '\\';
      ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// A line of the text or keyboard kinds; false when the line is not one of them.
// Sets bad when it is one of them but malformed.
bool parseKeyLine(const std::string& line, const std::vector<std::string>& fields, long long frame,
                  InputScriptEvent& event, bool& bad) {
  bad = false;
  const std::string& word = fields[1];
  event = InputScriptEvent();
  event.frame = static_cast<std::uint32_t>(frame);
  if (word == "text" || word == "marked") {
    event.kind = word == "text" ? InputScriptKind::Text : InputScriptKind::MarkedText;
    event.text = typedText(line, word);
    bad = event.text.empty();
    return true;
  }
  if (word == "unmark") {
    event.kind = InputScriptKind::MarkedText;
    bad = fields.size() != 2;
    return true;
  }
  if (word == "backspace" || word == "return") {
    event.kind = word == "return" ? InputScriptKind::Text : InputScriptKind::Backspace;
    if (word == "return") event.text = "\n";
    bad = fields.size() != 2;
    return true;
  }
  if (word == "lifecycle") {
    event.kind = InputScriptKind::Lifecycle;
    bad = fields.size() != 3 || !parseLifecycle(fields[2], event.lifecycle);
    return true;
  }
  if (word == "keyboard") {
    event.kind = InputScriptKind::Keyboard;
    float v[9];
    bad = fields.size() != 12 || !parseKeyboardPhase(fields[2], event.keyboardPhase);
    for (int i = 0; !bad && i < 9; ++i) bad = !parseCoordinate(fields[3 + std::size_t(i)], v[i]);
    if (bad) return true;
    event.begin = HostRect{v[0], v[1], v[2], v[3]};
    event.end = HostRect{v[4], v[5], v[6], v[7]};
    event.duration = v[8];
    bad = v[8] < 0;
    return true;
  }
  return false;
}

}  // namespace

bool InputScript::loadFile(const std::string& path) {
  events_.clear();
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    CCLog("input script \"%s\" cannot be read: it is not a regular file", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CCLog("input script \"%s\" cannot be read", path.c_str());
    return false;
  }
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
      CCLog("input script \"%s\" is larger than %zu bytes", path.c_str(), kMaxBytes);
      return false;
    }
  }
  return loadText(text, path);
}

bool InputScript::loadText(const std::string& text, const std::string& sourceName) {
  events_.clear();
  if (text.size() > kMaxBytes) {
    CCLog("%s is larger than %zu bytes", sourceName.c_str(), kMaxBytes);
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  std::vector<InputScriptEvent> events;
  std::vector<TouchLine> touchLines;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream words(line.substr(0, line.find('#')));
    std::vector<std::string> fields;
    std::string word;
    while (fields.size() < 13 && words >> word) fields.push_back(word);
    if (fields.empty()) continue;

    long long frame = 0, id = 0;
    if (fields.size() >= 2 && parseInteger(fields[0], 0, kMaxFrame, frame)) {
      // Typed text keeps its '#': read the words again from the whole line.
      std::istringstream all(line);
      std::vector<std::string> full;
      while (full.size() < 13 && all >> word) full.push_back(word);
      InputScriptEvent keyEvent;
      bool bad = false;
      const bool typed = full.size() >= 2 && (full[1] == "text" || full[1] == "marked");
      if (parseKeyLine(line, typed ? full : fields, frame, keyEvent, bad)) {
        if (bad) {
          CCLog("%s:%d: malformed \"%s\" line", sourceName.c_str(), lineNumber, fields[1].c_str());
          return false;
        }
        events.push_back(std::move(keyEvent));
        continue;
      }
    }
    HostTouchPhase phase;
    HostTouch touch{};
    if (fields.size() != 5 || !parseInteger(fields[0], 0, kMaxFrame, frame) || !parsePhase(fields[1], phase) ||
        !parseInteger(fields[2], INT32_MIN, INT32_MAX, id) || !parseCoordinate(fields[3], touch.x) ||
        !parseCoordinate(fields[4], touch.y)) {
      CCLog("%s:%d: expected \"<frame> <began|moved|ended|cancelled> <id> <x> <y>\"", sourceName.c_str(), lineNumber);
      return false;
    }
    touch.id = id;
    touchLines.push_back(TouchLine{static_cast<std::uint32_t>(frame), phase, touch, lineNumber});
    InputScriptEvent* last = events.empty() ? nullptr : &events.back();
    if (last && last->kind == InputScriptKind::Touch && last->frame == frame && last->phase == phase) {
      last->touches.push_back(touch);
    } else {
      InputScriptEvent event;
      event.frame = static_cast<std::uint32_t>(frame);
      event.phase = phase;
      event.touches.push_back(touch);
      events.push_back(std::move(event));
    }
  }
  // Lines may come in any frame order; within a frame their order holds.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputScriptEvent& a, const InputScriptEvent& b) { return a.frame < b.frame; });
  events_ = std::move(events);
  reportLostTouches(std::move(touchLines), sourceName);
  return true;
}

void InputScript::reportLostTouches(std::vector<TouchLine> touches, const std::string& sourceName) const {
  // Played in frame order, as the events are.
  std::stable_sort(touches.begin(), touches.end(),
                   [](const TouchLine& a, const TouchLine& b) { return a.frame < b.frame; });
  std::set<long long> down;
  std::vector<const TouchLine*> notDown, outside;
  for (const TouchLine& entry : touches) {
    const long long id = entry.touch.id;
    if (entry.phase == HostTouchPhase::Began) {
      down.insert(id);
    } else if (down.count(id) == 0) {
      notDown.push_back(&entry);
    } else if (entry.phase != HostTouchPhase::Moved) {
      down.erase(id);
    }
    if (viewWidth_ > 0 && viewHeight_ > 0 &&
        !(entry.touch.x >= 0 && entry.touch.x < float(viewWidth_) && entry.touch.y >= 0 &&
          entry.touch.y < float(viewHeight_)))
      outside.push_back(&entry);
  }
  // The lines after the first, as the file numbers them.
  const auto others = [](const std::vector<const TouchLine*>& found) {
    if (found.size() < 2) return std::string();
    std::vector<int> numbers;
    for (size_t i = 1; i < found.size(); ++i) numbers.push_back(found[i]->line);
    std::sort(numbers.begin(), numbers.end());
    return " (also " + ccLineNumbers(numbers) + ")";
  };
  if (!notDown.empty()) {
    const TouchLine& first = *notDown.front();
    CCLog(
        "%s:%d: touch %lld \"%s\" while it is not down (no \"began\" of it before, or it ended already): "
        "nothing receives it%s",
        sourceName.c_str(), first.line, static_cast<long long>(first.touch.id), phaseName(first.phase),
        others(notDown).c_str());
  }
  if (!outside.empty()) {
    const TouchLine& first = *outside.front();
    CCLog("%s:%d: touch %lld at %g %g is outside the view of %dx%d pixels: no node on screen is under it%s",
          sourceName.c_str(), first.line, static_cast<long long>(first.touch.id), double(first.touch.x),
          double(first.touch.y), viewWidth_, viewHeight_, others(outside).c_str());
  }
}

InputScriptPlayer::InputScriptPlayer(const InputScript& script, HostEventSink* sink) : script_(script), sink_(sink) {}

InputScriptPlayer::~InputScriptPlayer() { stop(); }

void InputScriptPlayer::start(RunLoop& loop) {
  stop();
  loop_ = &loop;
  firstRefresh_ = loop.refreshCount();
  next_ = 0;
  loop.addSource(this);
}

void InputScriptPlayer::stop() {
  if (loop_) loop_->removeSource(this);
  loop_ = nullptr;
}

void InputScriptPlayer::beforeRefresh(std::uint64_t refreshIndex) {
  const std::vector<InputScriptEvent>& events = script_.events();
  while (next_ < events.size() && firstRefresh_ + events[next_].frame <= refreshIndex) {
    const InputScriptEvent& event = events[next_++];
    if (event.kind == InputScriptKind::Lifecycle) {
      HostLifecycle::post(event.lifecycle);
      continue;
    }
    if (!sink_) continue;
    switch (event.kind) {
      case InputScriptKind::Touch:
        sink_->hostTouches(event.phase, event.touches.data(), static_cast<int>(event.touches.size()));
        break;
      case InputScriptKind::Text:
        sink_->hostTextInput(event.text.c_str());
        break;
      case InputScriptKind::MarkedText:
        sink_->hostMarkedText(event.text.c_str());
        break;
      case InputScriptKind::Backspace:
        sink_->hostDeleteBackward();
        break;
      case InputScriptKind::Keyboard:
        sink_->hostKeyboard(event.keyboardPhase, event.begin, event.end, event.duration);
        break;
      case InputScriptKind::Lifecycle:
        break;
    }
  }
}

}  // namespace cocos2d
