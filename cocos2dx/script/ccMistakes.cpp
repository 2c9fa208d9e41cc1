#include "cocos2dx/script/ccMistakes.h"

#include <cxxabi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

namespace {

std::vector<ccObjectNamer>& namers() {
  static auto* all = new std::vector<ccObjectNamer>();
  return *all;
}

// The class as its source names it, without its namespaces: "CCSprite" for
// cocos2d::CCSprite, "Button" for cocos2d::ui::Button.
std::string classNameOf(const CCObject& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  const size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Names read from files and scripts may be of any length.
constexpr size_t kLongestName = 64;

// The cause a line's words tell: the words without their numbers, so that
// an index or a size the same mistake gives anew is the same cause, while
// names (of a function, a key, a file) tell causes apart.
std::string causeOf(const std::string& words) {
  std::string cause;
  cause.reserve(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const bool digit = words[i] >= '0' && words[i] <= '9';
    if (!digit) {
      cause += words[i];
    } else if (cause.empty() || cause.back() != '#') {
      cause += '#';
    }
  }
  return cause;
}

std::string key(const char* kind, const std::string& subject, const std::string& cause) {
  return std::string("mistake\n") + cause + '\n' + kind + subject;
}

}  // namespace

bool ccAddObjectNamer(ccObjectNamer namer) {
  namers().push_back(namer);
  return true;
}

std::string ccNameOf(const CCObject* object) {
  if (object == nullptr) return "nil";
  ccObjectName name;
  for (ccObjectNamer namer : namers()) namer(object, name);
  return ccNameOf(classNameOf(*object), name.name, name.tag);
}

namespace {

struct ShownParts {
  std::string before;  // what goes before the quoted part
  std::string shown;
  std::string after;
};

// A name of at most kLongestName characters whole. A longer one is cut to
// kLongestName: a path keeps its end, where the file's own name is, since its
// start is often only the folder a game lives in; any other name keeps its
// start.
ShownParts shownParts(const std::string& name) {
  const size_t total = ccUtf8CharacterCount(name);
  if (total <= kLongestName) return {"", name, ""};
  const std::string length = std::to_string(kLongestName) + " of its " + std::to_string(total) + " characters)";
  if (name.find('/') != std::string::npos)
    return {"...", name.substr(ccUtf8CharacterStart(name, total - kLongestName)), " (the last " + length};
  return {"", name.substr(0, ccUtf8CharacterStart(name, kLongestName)), "... (the first " + length};
}

}  // namespace

std::string ccQuoted(const std::string& name) {
  const ShownParts parts = shownParts(name);
  return parts.before + "\"" + parts.shown + "\"" + parts.after;
}

std::string ccShownName(const std::string& name) {
  const ShownParts parts = shownParts(name);
  return parts.before + parts.shown + parts.after;
}

std::string ccNameOf(const std::string& className, const std::string& name, int tag) {
  std::string words = className;
  if (!name.empty()) words += " " + ccQuoted(name);
  if (tag != -1) words += " (tag " + std::to_string(tag) + ")";
  return words;
}

std::string ccScriptPlace() { return CCScriptEngineHolder::sharedManager()->scriptCallPlace(); }

bool ccFirstMistakeOf(const CCObject* object, const std::string& cause) {
  return ccFirstMistakeOfObjectId(object != nullptr ? object->objectId : 0, cause);
}

bool ccFirstMistakeOfObjectId(uint64_t objectId, const std::string& cause) {
  // Forgotten as the object is freed.
  return ccFirstTimeSaidOfObject(objectId, "mistake\n" + cause);
}

bool ccFirstMistakeOfFile(const std::string& file, const std::string& cause) {
  return ccFirstTimeSaid(key("file ", file, cause));
}

bool ccFirstMistakeAt(const std::string& place, const std::string& cause) {
  return ccFirstTimeSaid(key("place ", place, cause));
}

std::string ccFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string words = ccFormatList(format, arguments);
  va_end(arguments);
  return words;
}

std::string ccFormatList(const char* format, va_list arguments) {
  char words[kMaxLogLength];
  std::vsnprintf(words, sizeof words, format, arguments);
  return words;
}

void ccSayOnceOf(const CCObject* object, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string words = ccFormatList(format, arguments);
  va_end(arguments);
  if (ccFirstMistakeOf(object, causeOf(words))) ccSayMistake(ccNameOf(object) + ": " + words);
}

void ccSayOnceHere(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string words = ccFormatList(format, arguments);
  va_end(arguments);
  const std::string place = ccScriptPlace();
  if (ccFirstMistakeAt(place, causeOf(words))) ccSayMistake(words, place);
}

bool ccSayOnceOfSource(const std::string& file, const std::string& words) {
  if (!file.empty()) return ccSayOnceOfFile(file, words);
  return ccSayOnceAt(ccScriptPlace(), words, [&] { return words; });
}

void ccSayMistake(const std::string& words, const std::string& place) {
  const std::string where = place.empty() ? ccScriptPlace() : place;
  if (where.empty())
    CCLog("%s", words.c_str());
  else
    CCLog("%s (called from %s)", words.c_str(), where.c_str());
}

}  // namespace cocos2d
