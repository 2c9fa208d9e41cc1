/*
 * Turns a text script of timed input into events sorted by frame, and plays them as a run loop
 * refreshes. Loading reads a line first as a text, keyboard or device line and then as a touch
 * line; one malformed line refuses the whole script and leaves it empty, while doubtful touches
 * are only logged. The player registers with the loop as a source, counts frames from the refresh
 * at which it started, and holds events back until its ready callback agrees. Lifecycle events
 * skip that wait. Touches, text and keyboard changes go to the sink; the other kinds go straight
 * to their own receivers.
 */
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
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/platform/host/AccelerometerSimulation.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Read in both directions, by parsePhase for loading and by phaseName for reports, so a phase is
// spelled the same in a script and in the log.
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

// An empty word is refused up front because strtoll would take it as 0 with end at the terminator.
// value is written even when the result is false, so callers must not use it then.
bool parseInteger(const std::string& word, long long low, long long high, long long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(word.c_str(), &end, 10);
  return *end == '\0' && errno != ERANGE && value >= low && value <= high;
}

// A number too large for a float, such as "1e99", becomes infinity and is refused with "nan" by
// isfinite. The bound of a million matches the range that kCoordinate names in the messages.
bool parseCoordinate(const std::string& word, float& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtof(word.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && std::fabs(value) <= 1e6f;
}

// Accelerations keep double precision, as a datagram's do.
bool parseAcceleration(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && std::fabs(value) <= 1e6;
}

bool parseKeypad(const std::string& word, ccKeypadMSGType& message) {
  if (word == "back") {
    message = kTypeBackClicked;
    return true;
  }
  if (word == "menu") {
    message = kTypeMenuClicked;
    return true;
  }
  return false;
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
  // The frame before the word has already been read as a whole number, so it holds no letters and
  // the first match is the word itself.
  std::size_t at = line.find(word);
  std::size_t from = at + word.size();
  // Just one separator is dropped; further blanks belong to the text, so two spaces before "hi"
  // type " hi".
  if (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  std::string out;
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '\r') continue;
    // Both characters of a pair are consumed together, so two backslashes followed by "n" give one
    // backslash and an "n", not a line break. Another pair, such as a backslash and "t", stays as
    // written, and so does a backslash at the end of the line.
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
      out += line[i + 1] == 'n' ? '\n' : '\\';
      ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// A field as a refusal quotes it, as every line quotes a name, so a line of
// any length makes a short refusal.
std::string quotedField(const std::string& word) { return ccQuoted(word); }

// "the x "nan" is not a number from -1000000 to 1000000": what is wrong with
// one field of a line.
std::string wrongField(const char* field, const std::string& word, const char* wanted) {
  return std::string("the ") + field + " " + quotedField(word) + " is not " + wanted;
}

// "it has 4 fields where a touch line has 5"; kind is "a touch" or what
// quotedKind makes.
std::string fieldCount(std::size_t count, std::size_t wanted, const std::string& kind) {
  return "it has " + std::to_string(count) + (count == 1 ? " field" : " fields") + " where " + kind + " line has " +
         std::to_string(wanted);
}

// a "keypad", an "unmark"
std::string quotedKind(const std::string& word) {
  const bool vowel = !word.empty() && std::string("aeiou").find(word[0]) != std::string::npos;
  return std::string(vowel ? "an" : "a") + " \"" + word + "\"";
}

// These must be the same words that parseKeyLine handles: touchLineFault uses the list to tell
// that such a line got as far as the touch reader only because of its frame.
const char* const kKeyKinds[] = {"text",     "marked",    "unmark",        "backspace", "return",
                                 "keyboard", "lifecycle", "accelerometer", "keypad"};

bool isKeyKind(const std::string& word) {
  for (const char* kind : kKeyKinds)
    if (word == kind) return true;
  return false;
}

const char* const kCoordinate = "a number from -1000000 to 1000000";

// A line of the text or keyboard kinds; false when the line is not one of them.
// Sets why to what is wrong when it is one of them but malformed.
bool parseKeyLine(const std::string& line, const std::vector<std::string>& fields, long long frame,
                  InputScriptEvent& event, std::string& why) {
  why.clear();
  // Needs at least two fields and a frame already in range; loadText checks both before the call.
  const std::string& word = fields[1];
  event = InputScriptEvent();
  event.frame = static_cast<std::uint32_t>(frame);
  if (word == "text" || word == "marked") {
    event.kind = word == "text" ? InputScriptKind::Text : InputScriptKind::MarkedText;
    event.text = typedText(line, word);
    if (event.text.empty()) why = "it has no text after \"" + word + "\"";
    return true;
  }
  if (word == "unmark" || word == "backspace" || word == "return") {
    // Two of these words are short forms of other kinds: "return" types a line break, and "unmark"
    // is marked text that is empty. That is why an empty "marked" line is refused above instead of
    // clearing the mark by accident.
    event.kind = word == "return"      ? InputScriptKind::Text
                 : word == "backspace" ? InputScriptKind::Backspace
                                       : InputScriptKind::MarkedText;
    if (word == "return") event.text = "\n";
    if (fields.size() != 2) why = fieldCount(fields.size(), 2, quotedKind(word));
    return true;
  }
  if (word == "lifecycle") {
    event.kind = InputScriptKind::Lifecycle;
    if (fields.size() != 3) {
      why = fieldCount(fields.size(), 3, quotedKind(word));
    } else if (!parseLifecycle(fields[2], event.lifecycle)) {
      why = wrongField("message", fields[2], "resign, active, background or foreground");
    }
    return true;
  }
  if (word == "keypad") {
    event.kind = InputScriptKind::Keypad;
    if (fields.size() != 3) {
      why = fieldCount(fields.size(), 3, quotedKind(word));
    } else if (!parseKeypad(fields[2], event.keypad)) {
      why = wrongField("key", fields[2], "back or menu");
    }
    return true;
  }
  if (word == "accelerometer") {
    event.kind = InputScriptKind::Accelerometer;
    static const char* const kAxes[] = {"x", "y", "z"};
    double v[3] = {0, 0, 0};
    if (fields.size() != 5) why = fieldCount(fields.size(), 5, quotedKind(word));
    // A wrong field count has set why already, so the loop does not start and the indices 2 to 4
    // stay inside fields. The first bad axis ends it too, and that is the one reported.
    for (int i = 0; why.empty() && i < 3; ++i) {
      const std::string& field = fields[2 + std::size_t(i)];
      if (!parseAcceleration(field, v[i])) why = wrongField(kAxes[i], field, kCoordinate);
    }
    event.acceleration.x = v[0];
    event.acceleration.y = v[1];
    event.acceleration.z = v[2];
    return true;
  }
  if (word == "keyboard") {
    event.kind = InputScriptKind::Keyboard;
    static const char* const kNames[] = {"begin x", "begin y",   "begin width", "begin height", "end x",
                                         "end y",   "end width", "end height",  "seconds"};
    float v[9];
    // Twelve fields are the frame, the word, the phase and nine numbers: two rectangles of four
    // and the seconds.
    if (fields.size() != 12) {
      why = fieldCount(fields.size(), 12, quotedKind(word));
    } else if (!parseKeyboardPhase(fields[2], event.keyboardPhase)) {
      why = wrongField("phase", fields[2], "will-show, did-show, will-hide or did-hide");
    }
    for (int i = 0; why.empty() && i < 9; ++i) {
      const std::string& field = fields[3 + std::size_t(i)];
      // The last number is a duration and so must not be negative, while the coordinates and sizes
      // before it may be.
      if (!parseCoordinate(field, v[i]) || (i == 8 && v[i] < 0))
        why = wrongField(kNames[i], field, i == 8 ? "a number from 0 to 1000000" : kCoordinate);
    }
    // v has no initial values and may be filled only in part after a fault, so it must not be read
    // before this return.
    if (!why.empty()) return true;
    event.begin = HostRect{v[0], v[1], v[2], v[3]};
    event.end = HostRect{v[4], v[5], v[6], v[7]};
    event.duration = v[8];
    return true;
  }
  return false;
}

// What is wrong with a line that is no line of the other kinds, read as a touch.
std::string touchLineFault(const std::vector<std::string>& fields) {
  // Repeats the caller's checks to find which one failed, so the two must be changed together: a
  // fault known only to the caller would give an empty reason.
  long long number = 0;
  float coordinate = 0;
  HostTouchPhase phase;
  const std::string frameWanted = "a whole number from 0 to " + std::to_string(InputScript::kMaxFrame);
  // A line of another kind comes here only for its frame.
  if (fields.size() >= 2 && isKeyKind(fields[1])) return wrongField("frame", fields[0], frameWanted.c_str());
  // The kind is judged before the field count, so "5 tap 1 2" is reported for "tap" and not for
  // having 4 fields.
  if (fields.size() >= 2 && !parsePhase(fields[1], phase))
    return wrongField("kind", fields[1],
                      "began, moved, ended or cancelled (nor text, marked, unmark, backspace, return, keyboard, "
                      "lifecycle, accelerometer or keypad)");
  if (fields.size() != 5) return fieldCount(fields.size(), 5, "a touch");
  if (!parseInteger(fields[0], 0, InputScript::kMaxFrame, number))
    return wrongField("frame", fields[0], frameWanted.c_str());
  if (!parseInteger(fields[2], INT32_MIN, INT32_MAX, number))
    return wrongField("touch id", fields[2], "a whole number of 32 bits");
  if (!parseCoordinate(fields[3], coordinate)) return wrongField("x", fields[3], kCoordinate);
  if (!parseCoordinate(fields[4], coordinate)) return wrongField("y", fields[4], kCoordinate);
  return "";
}

}  // namespace

bool InputScript::loadFile(const std::string& path) {
  // Cleared before the first possible failure, so a load that fails does not leave the events of
  // an earlier script to be played.
  events_.clear();
  struct stat status;
  // Asked before the open, which would block on a FIFO that has no writer.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    CCLog("input script %s cannot be read: it is not a regular file", ccQuoted(path).c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CCLog("input script %s cannot be read", ccQuoted(path).c_str());
    return false;
  }
  std::string text;
  char buffer[4096];
  // The last read usually comes up short and so counts as failed, yet gcount says how much it got;
  // without that test the end of the file would be lost.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so a huge file is given up at most one buffer past the limit
    // instead of being read whole.
    if (text.size() > kMaxBytes) {
      CCLog("input script %s is larger than %zu bytes", ccQuoted(path).c_str(), kMaxBytes);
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
  // Events are gathered here and reach events_ only after the last line has passed, so a refused
  // script stays empty.
  std::vector<InputScriptEvent> events;
  std::vector<TouchLine> touchLines;
  while (std::getline(lines, line)) {
    ++lineNumber;
    std::istringstream words(line.substr(0, line.find('#')));
    // Reading stops at 13 fields. The longest line with a fixed count has 12, so one more is
    // enough to show that there are too many.
    std::vector<std::string> fields;
    std::string word;
    while (fields.size() < 13 && words >> word) fields.push_back(word);
    if (fields.empty()) continue;

    long long frame = 0, id = 0;
    // When the frame is wrong this block is skipped, and the touch check below reports the line
    // whatever its kind.
    if (fields.size() >= 2 && parseInteger(fields[0], 0, kMaxFrame, frame)) {
      // Typed text keeps its '#': read the words again from the whole line.
      std::istringstream all(line);
      std::vector<std::string> full;
      while (full.size() < 13 && all >> word) full.push_back(word);
      InputScriptEvent keyEvent;
      std::string why;
      const bool typed = full.size() >= 2 && (full[1] == "text" || full[1] == "marked");
      if (parseKeyLine(line, typed ? full : fields, frame, keyEvent, why)) {
        if (!why.empty()) {
          refuse(sourceName, lineNumber, "\"" + fields[1] + "\" line: " + why);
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
      // The phase is read again because the condition above stops at its first failure and may not
      // have reached it. Only a line that names a touch phase gets the reminder of the touch
      // format.
      const bool touchLine = fields.size() >= 2 && parsePhase(fields[1], phase);
      refuse(sourceName, lineNumber,
             std::string(touchLine ? "touch line: " : "line: ") + touchLineFault(fields) +
                 (touchLine ? " (a touch line is \"<frame> <began|moved|ended|cancelled> <id> <x> <y>\")" : ""));
      return false;
    }
    touch.id = id;
    touchLines.push_back(TouchLine{static_cast<std::uint32_t>(frame), phase, touch, lineNumber});
    // Touches join the event before them when frame and phase agree: "10 began 1 5 5" and "10
    // began 2 9 9" on following lines are delivered in one call. A line of another kind, phase or
    // frame between them makes separate events.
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
  // Runs after the script has been accepted: what it finds is logged and does not change the
  // result.
  reportLostTouches(std::move(touchLines), sourceName);
  return true;
}

void InputScript::refuse(const std::string& sourceName, int lineNumber, const std::string& why) {
  CCLog("%s:%d: malformed %s; the whole script is refused, and the player does not start", sourceName.c_str(),
        lineNumber, why.c_str());
}

void InputScript::reportLostTouches(std::vector<TouchLine> touches, const std::string& sourceName) const {
  // Played in frame order, as the events are.
  std::stable_sort(touches.begin(), touches.end(),
                   [](const TouchLine& a, const TouchLine& b) { return a.frame < b.frame; });
  // The ids that are down at this point of the replay. For began, moved, ended, moved of one id,
  // the last line finds the set empty and is reported. A second "began" of an id that is down
  // changes nothing and is not reported.
  std::set<long long> down;
  // These point into touches, which must not be sorted or resized from here on.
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
    // Without a known view size there is nothing to compare with. The far edges are outside: in a
    // view 960 wide, x 959.5 is inside and 960 is not. One line can be in both lists.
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
    // The found lines are in order of play, which can differ from their order in the file.
    std::sort(numbers.begin(), numbers.end());
    return " (also " + ccLineNumbers(numbers) + ")";
  };
  if (!notDown.empty()) {
    const TouchLine& first = *notDown.front();
    CCLog(
        "%s:%d: touch %lld %s while it is not down (no \"began\" of it before, or it ended already): "
        "nothing receives it%s",
        sourceName.c_str(), first.line, static_cast<long long>(first.touch.id),
        ccQuoted(phaseName(first.phase)).c_str(), others(notDown).c_str());
  }
  if (!outside.empty()) {
    const TouchLine& first = *outside.front();
    CCLog("%s:%d: touch %lld at %g %g is outside the view of %dx%d pixels: no node on screen is under it%s",
          sourceName.c_str(), first.line, static_cast<long long>(first.touch.id), double(first.touch.x),
          double(first.touch.y), viewWidth_, viewHeight_, others(outside).c_str());
  }
}

InputScriptPlayer::InputScriptPlayer(const InputScript& script, HostEventSink* sink) : script_(script), sink_(sink) {}

// Leaves the loop, which would otherwise keep a pointer to a destroyed player.
InputScriptPlayer::~InputScriptPlayer() { stop(); }

void InputScriptPlayer::start(RunLoop& loop) {
  // Leaving the old loop first keeps a second start from registering the player twice. The script
  // then begins again from its first event, but readiness once reached is remembered.
  stop();
  loop_ = &loop;
  firstRefresh_ = loop.refreshCount();
  next_ = 0;
  waiting_.clear();
  loop.addSource(this);
}

void InputScriptPlayer::stop() {
  if (loop_) loop_->removeSource(this);
  loop_ = nullptr;
}

bool InputScriptPlayer::isReady() {
  // An unset callback counts as ready. Once the answer has been yes the callback is not asked
  // again, so a later no cannot hold back the rest of the script.
  if (!wasReady_) wasReady_ = !ready_ || ready_();
  return wasReady_;
}

void InputScriptPlayer::playWaiting() {
  if (waiting_.empty() || !isReady()) return;
  for (std::size_t index : waiting_) play(script_.events()[index]);
  waiting_.clear();
}

void InputScriptPlayer::beforeRefresh(std::uint64_t refreshIndex) {
  // Events held from earlier refreshes must go before those that fall due now.
  playWaiting();
  const std::vector<InputScriptEvent>& events = script_.events();
  // Frames count from the start: with firstRefresh_ 100, an event of frame 5 is due at refresh
  // 105. The comparison also catches up on events whose refresh was skipped, and the sorted order
  // lets the loop stop at the first one not yet due.
  while (next_ < events.size() && firstRefresh_ + events[next_].frame <= refreshIndex) {
    const std::size_t index = next_++;
    // A non-empty queue holds back later events even if the player has become ready since, or they
    // would overtake those waiting. Lifecycle events pass the queue and can therefore play before
    // input of an earlier frame.
    if (events[index].kind != InputScriptKind::Lifecycle && (!waiting_.empty() || !isReady()))
      waiting_.push_back(index);
    else
      play(events[index]);
  }
}

// If the player became ready during the refresh, the held events are played now and do not wait
// for the next one.
void InputScriptPlayer::afterRefresh(std::uint64_t) { playWaiting(); }

void InputScriptPlayer::play(const InputScriptEvent& event) {
  if (event.kind == InputScriptKind::Lifecycle) {
    HostLifecycle::post(event.lifecycle);
    return;
  }
  if (event.kind == InputScriptKind::Accelerometer) {
    // Without a source no layer listens: a datagram would be dropped too.
    if (AccelerometerSimulation* accelerometer = AccelerometerSimulation::existingAccelerometer()) {
      CCAcceleration sample = event.acceleration;
      // The time is that of delivery, so a sample that was held back carries the moment it is
      // played and not that of its frame.
      sample.timestamp = loop_ != nullptr ? loop_->now() : 0;
      accelerometer->deliverSample(sample);
    }
    return;
  }
  if (event.kind == InputScriptKind::Keypad) {
    if (CCKeypadDispatcher* keypad = directorKeypadDispatcher()) keypad->dispatchKeypadMSG(event.keypad);
    return;
  }
  // The kinds handled above do not need a sink; without one the remaining events are dropped
  // silently.
  if (!sink_) return;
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
    // These have returned above and are listed so that the switch names them.
    case InputScriptKind::Lifecycle:
    case InputScriptKind::Accelerometer:
    case InputScriptKind::Keypad:
      break;
  }
}

}  // namespace cocos2d
