/*
 * Gathers the faults met while one interface file is read and says them when the report is
 * destroyed, one line per cause. A report makes itself the thread's current one and remembers the
 * one before it, so reports nest and must end in the reverse order of their start. Readers set a
 * place and call the note functions, which put that place into their words; faulty numbers and
 * booleans arrive through the listener scope instead. Both routes end in faults_, indexed by
 * cause.
 */
#include "extensions/studio/reader/InterfaceFileReport.h"

#include <cstdio>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocostudio {

namespace {

// The innermost report of this thread; the reports around it are reached through outer_.
thread_local InterfaceFileReport* t_current = nullptr;

using Cause = InterfaceFileReport::Cause;

// What each cause counts, in the order of the causes.
cocos2d::ccFaultCount faultsOf(Cause cause) {
  // Number and Boolean fall to the default and are counted as "value", as would a new cause that
  // gets no case of its own.
  switch (cause) {
    case Cause::SpriteFrame:
    case Cause::ImageEntry:
      return cocos2d::ccFaultCount("image");
    case Cause::Children:
      return cocos2d::ccFaultCount("widget");
    case Cause::FontSize:
      return cocos2d::ccFaultCount("font size");
    case Cause::LeavesResources:
      return cocos2d::ccFaultCount("name");
    case Cause::NegativeSize:
      return cocos2d::ccFaultCount("size");
    case Cause::NodeClass:
      return cocos2d::ccFaultCount("node");
    case Cause::FrameType:
    case Cause::TimelineWithoutNode:
      return cocos2d::ccFaultCount("timeline");
    case Cause::FrameIndexBelowZero:
    case Cause::FrameIndexPastDuration:
      return cocos2d::ccFaultCount("frame");
    default:
      return cocos2d::ccFaultCount("value");
  }
}

// With %g a whole number loses its decimals: 12.0 is shown as 12 and -0.5 as -0.5. At most six
// significant digits are kept, so 32 characters are ample.
std::string shown(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

}  // namespace

// outer_ takes the current report before the body replaces it. listening_ is the last member
// declared, so it starts after the others are built and, at the end, stops before they are
// destroyed.
InterfaceFileReport::InterfaceFileReport(std::string prefix)
    : prefix_(std::move(prefix)), outer_(t_current), listening_(this) {
  // One entry per cause in enum order, which is what lets the other methods index faults_ by the
  // cause's number. Count itself gets none.
  for (int i = 0; i < static_cast<int>(Cause::Count); ++i) faults_.push_back(faultsOf(static_cast<Cause>(i)));
  t_current = this;
}

// The outer report is current again before the lines are said. Each line is keyed by its cause's
// number, not by its words, so a second reading with other counts does not make it a new line.
InterfaceFileReport::~InterfaceFileReport() {
  t_current = outer_;
  for (size_t cause = 0; cause < faults_.size(); ++cause) {
    const cocos2d::ccFaultCount& fault = faults_[cause];
    if (fault.count == 0) continue;
    cocos2d::ccSayOnceOfFile(prefix_, "report " + std::to_string(cause), [&] {
      // A single fault is said by its first line alone; from two on, the text of more() follows in
      // brackets.
      const std::string more = fault.count > 1 ? " (" + fault.more() + ")" : "";
      return prefix_ + ": " + fault.first + more;
    });
  }
}

InterfaceFileReport* InterfaceFileReport::current() { return t_current; }

// Goes past faults_, so a line said here is neither counted nor seen by has().
void InterfaceFileReport::sayNow(const std::string& words) const {
  cocos2d::ccSayOnceOfFile(prefix_, prefix_ + ": " + words);
}

void InterfaceFileReport::sayOfCurrentFile(const char* outside, const std::string& words) {
  if (InterfaceFileReport* report = current())
    report->sayNow(words);
  else
    cocos2d::ccSayOnceAt(cocos2d::ccScriptPlace(), words, [&] { return std::string(outside) + ": " + words; });
}

// The null default keeps a missing name apart from an empty one.
std::string InterfaceFileReport::widgetPlace(const rapidjson::Value& options, const char* className) {
  return widgetPlace(JsonReadHelper::shared()->getString(options, "name", nullptr), className);
}

// An empty name gives: of widget "" (Button). A null name gives: of a widget without "name"
// (Button). A null class name leaves the brackets empty.
std::string InterfaceFileReport::widgetPlace(const char* name, const char* className) {
  const std::string kind = std::string(" (") + (className != nullptr ? className : "") + ")";
  return name != nullptr ? "of widget \"" + std::string(name) + "\"" + kind : "of a widget without \"name\"" + kind;
}

// Values are told apart by address, so the JSON document must stay in place while the report
// lives. When the first faulty value is read again, the set refuses it, its new words replace
// fault.first, and the count stays at 1. A second reading of a later value changes nothing.
bool InterfaceFileReport::firstHearing(Cause cause, const rapidjson::Value& value, const std::string& words) {
  const int kind = cause == Cause::Number ? 0 : 1;
  cocos2d::ccFaultCount& fault = faults_[static_cast<int>(cause)];
  if (!heardValues_.insert(&value).second) {
    if (firstValue_[kind] == &value) fault.first = words;
    return false;
  }
  // The count is still 0 here because the caller calls note only after this returns true; that
  // marks the value as the cause's first.
  if (fault.count == 0) firstValue_[kind] = &value;
  return true;
}

void InterfaceFileReport::notANumber(const char* key, const rapidjson::Value& value, double defaultValue) {
  // Made before the value is known to be new, since firstHearing may need the words to replace
  // those of an earlier read.
  const std::string words = JsonReadHelper::notANumber("\"" + std::string(key) + "\" " + place_, value, defaultValue);
  if (firstHearing(Cause::Number, value, words)) note(Cause::Number, [&] { return words; });
}

void InterfaceFileReport::notABoolean(const char* key, const rapidjson::Value& value) {
  const std::string words = "\"" + std::string(key) + "\" " + place_ + " is " + JsonReadHelper::describe(value) +
                            " where true or false is needed, so it reads as false";
  if (firstHearing(Cause::Boolean, value, words)) note(Cause::Boolean, [&] { return words; });
}

void InterfaceFileReport::noteMissingSpriteFrame(const char* key, const std::string& frame) {
  note(Cause::SpriteFrame, [&] {
    return "\"" + std::string(key) + "\" " + place_ + " names the sprite frame \"" + frame +
           "\" (resource type 1), which the sprite-frame cache does not have, so the widget draws nothing for "
           "it; a sheet the file names in \"textures\", or one loaded before it, adds its frames";
  });
}

void InterfaceFileReport::noteImageNotAnEntry(const char* key, const rapidjson::Value& value) {
  note(Cause::ImageEntry, [&] {
    // A bare string is put into the example, so "start.png" is answered with an entry whose path
    // is start.png; other kinds of value show button.png.
    const std::string example = value.IsString() ? value.GetString() : "button.png";
    return "\"" + std::string(key) + "\" " + place_ + " is " + JsonReadHelper::describe(value) +
           " where an image entry, an object such as {\"path\": \"" + example +
           "\", \"resourceType\": 0}, is needed, so the widget has no image for it";
  });
}

void InterfaceFileReport::noteChildrenNotListed(const rapidjson::Value& children) {
  note(Cause::Children, [&] {
    return "\"children\" " + place_ + " is " + JsonReadHelper::describe(children) +
           " where an array of widget nodes is needed, so none of its child widgets is read";
  });
}

void InterfaceFileReport::noteFontSizeNotAboveZero(const char* key, double size) {
  note(Cause::FontSize, [&] {
    return "\"" + std::string(key) + "\" " + place_ + " is " + shown(size) + ": font size " + shown(size) +
           " is 0 or below; using 1 pixel, so its text is a speck";
  });
}

void InterfaceFileReport::noteLeavesResources(const char* key, const std::string& name) {
  note(Cause::LeavesResources, [&] {
    return "\"" + std::string(key) + "\" " + place_ + " names '" + name +
           "', which leaves the resource folders, so it is not used";
  });
}

void InterfaceFileReport::noteNegativeSize(const char* key, double size) {
  note(Cause::NegativeSize, [&] {
    return "\"" + std::string(key) + "\" " + place_ + " is " + shown(size) +
           ", below 0: the widget keeps it, so no touch falls inside it";
  });
}

}  // namespace cocostudio
