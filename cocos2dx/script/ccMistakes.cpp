#include "cocos2dx/script/ccMistakes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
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
// start is often only the folder a game lives in, and begins it at a whole
// folder name where one fits; any other name keeps its start.
ShownParts shownParts(const std::string& name) {
  const size_t total = ccUtf8CharacterCount(name);
  if (total <= kLongestName) return {"", name, ""};
  const std::string of = " of its " + std::to_string(total) + " characters)";
  if (name.find('/') != std::string::npos) {
    size_t start = ccUtf8CharacterStart(name, total - kLongestName);
    // A slash ends a folder's name where the cut falls inside one; a file's
    // own name longer than the cut is cut as any name.
    const size_t slash = name.find('/', start > 0 ? start - 1 : 0);
    if (slash != std::string::npos && slash + 1 < name.size()) start = slash + 1;
    const std::string kept = name.substr(start);
    return {"...", kept, " (the last " + std::to_string(ccUtf8CharacterCount(kept)) + of};
  }
  return {"", name.substr(0, ccUtf8CharacterStart(name, kLongestName)),
          "... (the first " + std::to_string(kLongestName) + of};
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

bool ccFirstMistakeOfAnyAt(const CCObject* object, const std::string& cause) {
  if (!ccFirstMistakeOf(object, cause)) return false;
  const std::string place = ccScriptPlace();
  return place.empty() || ccFirstMistakeAt(place, "of an object\n" + cause);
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

namespace {

// Edits from one text to the other, letter case aside.
size_t editsBetween(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same =
          std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Names from scripts and files may be of any length; a slip is in a short one.
constexpr size_t kLongestNameMeant = 256;

}  // namespace

std::string ccNameMeant(const std::string& name, const std::vector<std::string>& names) {
  if (name.size() > kLongestNameMeant) return "";
  std::string nearest;
  size_t fewest = std::max<size_t>(2, name.size() / 3) + 1;
  for (const std::string& known : names) {
    // The edits are at least the difference in length.
    const size_t apart = known.size() > name.size() ? known.size() - name.size() : name.size() - known.size();
    if (apart >= fewest || known == name) continue;
    const size_t edits = editsBetween(name, known);
    if (edits < fewest) {
      fewest = edits;
      nearest = known;
    }
  }
  return nearest;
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
