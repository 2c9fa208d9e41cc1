/*
 * Keeps settings in two forms: the text as it was given for a key, and typed fields that start
 * from the key table's defaults. Text from a file or a caller is split into keys and values by
 * readLines; these and direct sets meet in apply, which records the text, raises the revision, has
 * misfit judge the value and has store parse it into its field. A value that does not fit leaves
 * the default in the field and does not fail the load. Keys outside the table are kept as text,
 * for getters that take the caller's fallback.
 */
#include "cocos2dx/platform/host/HostSettings.h"

#include <arpa/inet.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <variant>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"

namespace cocos2d {

namespace {

std::string trim(const std::string& s) {
  const char* space = " \t\r\n";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(space);
  return s.substr(begin, end - begin + 1);
}

// Compares the value with one piece between bars at a time, so a part of a choice does not match.
// For "a|b" and "b" the first pass compares "a", the second starts at 2, takes the end of the list
// as its bar and matches.
bool isChoice(const char* choices, const std::string& value) {
  std::string list = choices;
  for (size_t start = 0; start <= list.size();) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (list.compare(start, bar - start, value) == 0 && bar - start == value.size()) return true;
    start = bar + 1;
  }
  return false;
}

// Only the value is lowered, so the spelling must be given in lower case. The sizes are compared
// first because std::equal reads as many characters of the spelling as the value has.
bool sameLetters(const std::string& value, const char* spelling) {
  return value.size() == std::strlen(spelling) && std::equal(value.begin(), value.end(), spelling, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// False when the value is no spelling of a switch; letter case is not one.
bool switchValue(const std::string& value, bool* on) {
  for (const char* spelling : {"true", "yes", "on", "1"}) {
    if (sameLetters(value, spelling)) {
      *on = true;
      return true;
    }
  }
  for (const char* spelling : {"false", "no", "off", "0"}) {
    if (sameLetters(value, spelling)) {
      *on = false;
      return true;
    }
  }
  return false;
}

// digitBefore is true just after a digit, so a dot needs a number before it and the text must end
// in one. "10.0" passes; "", ".5", "10." and "1..2" do not.
bool isVersion(const std::string& value) {
  bool digitBefore = false;
  for (char c : value) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digitBefore = true;
    } else if (c == '.' && digitBefore) {
      digitBefore = false;
    } else {
      return false;
    }
  }
  return digitBefore;
}

bool isListenAddress(const std::string& value) {
  in_addr address;
  return value == "any" || value == "*" || inet_pton(AF_INET, value.c_str(), &address) == 1;
}

// A leading "~" is the home folder, as a shell reads it; "~name" is not.
std::string withHomeFolder(const std::string& folder) {
  if (folder == "~") return hostHomeFolder();
  // Dropping just the "~" keeps the slash as the separator: with the home /home/u, "~/saves"
  // becomes "/home/u/saves".
  if (folder.compare(0, 2, "~/") == 0) return hostHomeFolder() + folder.substr(1);
  return folder;
}

// "a|b|c" as "a, b or c".
std::string choiceList(const char* choices) {
  std::string list = choices;
  size_t last = list.rfind('|');
  // The last bar has to go first, while it can still be told from the others: "a|b|c" becomes "a|b
  // or c", and the loop then makes it "a, b or c".
  if (last != std::string::npos) list.replace(last, 1, " or ");
  for (size_t bar; (bar = list.find('|')) != std::string::npos;) list.replace(bar, 1, ", ");
  return list;
}

// The default as the README words it, in the words of a log line: "10552"
// in quotes, or a phrase such as (from scale and idiom).
std::string shownDefault(const SettingKey& key) {
  if (key.shown == nullptr) return "\"" + std::string(key.fallback) + "\"";
  std::string shown = key.shown;
  shown.erase(std::remove(shown.begin(), shown.end(), '`'), shown.end());
  return "(" + shown + ")";
}

bool isHexKey(const std::string& value) {
  if (value.size() != 32) return false;
  for (char c : value)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Why the value does not fit the key; empty when it does.
std::string misfit(const SettingKey& key, const std::string& value) {
  char text[128];
  switch (key.type) {
    case SettingType::Text:
    case SettingType::Folder:
      return "";
    case SettingType::Choice:
      return isChoice(key.choices, value) ? "" : "is unknown (" + choiceList(key.choices) + ")";
    case SettingType::FolderName:
      // The value must stay a single step of a path, so a slash is refused, and so are the two
      // names that mean the folder itself and its parent.
      return value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos
                 ? "is not one folder name"
                 : "";
    case SettingType::HexKey:
      return isHexKey(value) ? "" : "is not 32 hexadecimal digits";
    case SettingType::ListenAddress:
      return isListenAddress(value) ? "" : "is not an IPv4 address or \"any\"";
    case SettingType::Version:
      return isVersion(value) ? "" : "is not a version number (whole numbers joined by dots, as 10.0)";
    case SettingType::Switch: {
      bool on = false;
      return switchValue(value, &on) ? "" : "is not true or false (nor yes or no, on or off, 1 or 0)";
    }
    case SettingType::Number: {
      char* end = nullptr;
      double number = std::strtod(value.c_str(), &end);
      // The whole text must be the number, so "2x" fails at the "x". strtod also reads "nan" and
      // "inf", which isfinite turns away. An empty text would pass as 0, but apply replaces it
      // with the default before it gets here.
      if (*end == '\0' && std::isfinite(number) && number >= key.min && number <= key.max) return "";
      std::snprintf(text, sizeof text, "is not a number from %g to %g", key.min, key.max);
      return text;
    }
    case SettingType::WholeNumber: {
      char* end = nullptr;
      // strtoll reports overflow only through errno and does not reset it on success, so a value
      // left by an earlier call would refuse a good number.
      errno = 0;
      double whole = double(std::strtoll(value.c_str(), &end, 10));
      if (*end == '\0' && errno != ERANGE && whole >= key.min && whole <= key.max) return "";
      // With no upper limit of its own the key gets a message without one, as the sentinel would
      // mean nothing to the reader of the log.
      if (key.max >= kSettingUnbounded)
        std::snprintf(text, sizeof text, "is not a whole number of %.0f or more", key.min);
      else
        std::snprintf(text, sizeof text, "is not a whole number from %.0f to %.0f", key.min, key.max);
      return text;
    }
  }
  return "";
}

// What a value that fits its key may still not do as its writer meant;
// empty when nothing.
std::string remark(const SettingKey& key, const std::string& value) {
  if (key.type == SettingType::Folder && value.find('$') != std::string::npos)
    return "is used as written: no variable is expanded here (a leading \"~/\" stands for the home folder)";
  return "";
}

// Why a line holds no setting; None when it holds one.
enum class Malformed { None, ByteOrderMark, Section, NoEquals, NoKey };

// Expects trimmed text that is not empty, as front and back need a character. The order decides
// what is reported: "[a=b]" is a section heading here, although its "=" would otherwise make it a
// setting with the key "[a".
Malformed malformed(const std::string& content) {
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) return Malformed::ByteOrderMark;
  if (content.front() == '[' && content.back() == ']') return Malformed::Section;
  const size_t eq = content.find('=');
  if (eq == std::string::npos) return Malformed::NoEquals;
  if (trim(content.substr(0, eq)).empty()) return Malformed::NoKey;
  return Malformed::None;
}

// The result continues a sentence that readLines begins with the line numbers, hence the singular
// and plural forms.
const char* malformedWhy(Malformed kind, bool several) {
  switch (kind) {
    case Malformed::ByteOrderMark:
      return several ? "begin with a UTF-8 byte order mark; they are ignored (save the file without one)"
                     : "begins with a UTF-8 byte order mark; it is ignored (save the file without one)";
    case Malformed::Section:
      return several ? "are section headings, which a settings file does not have; they are ignored"
                     : "is a section heading, which a settings file does not have; it is ignored";
    case Malformed::NoEquals:
      return several ? "have no \"=\" (a line is \"key = value\"); they are ignored"
                     : "has no \"=\" (a line is \"key = value\"); it is ignored";
    case Malformed::NoKey:
      return several ? "have no key before \"=\"; they are ignored" : "has no key before \"=\"; it is ignored";
    case Malformed::None:
      break;
  }
  return "";
}

// Parses the value into its field; the caller has checked it.
void store(const SettingKey& key, const std::string& value, HostSettingValues* values) {
  // A visitor with one overload for each field type in the variant: the type of the member pointer
  // picks the parser, not the key's type. A new field type in SettingKey needs an overload here,
  // or std::visit does not compile.
  struct Store {
    const std::string& value;
    HostSettingValues* values;
    const SettingKey& key;
    void operator()(std::string HostSettingValues::*field) const {
      // Only folder keys get "~" expanded, and only in the typed field; the recorded text keeps it
      // as written.
      values->*field = key.type == SettingType::Folder ? withHomeFolder(value) : value;
    }
    void operator()(float HostSettingValues::*field) const { values->*field = std::strtof(value.c_str(), nullptr); }
    void operator()(std::int64_t HostSettingValues::*field) const {
      values->*field = std::strtoll(value.c_str(), nullptr, 10);
    }
    void operator()(bool HostSettingValues::*field) const {
      bool on = false;
      switchValue(value, &on);
      values->*field = on;
    }
  };
  std::visit(Store{value, values, key}, key.field);
}

}  // namespace

// Fills the fields from the key table, so the initial values in HostSettingValues do not outlast
// construction.
HostSettings::HostSettings() { clear(); }

// The instance is created on the first call and not deleted, so code that runs while the process
// exits can still read settings.
HostSettings& HostSettings::shared() {
  static auto* instance = new HostSettings();
  return *instance;
}

bool HostSettings::loadFile(const std::string& path) {
  // Asked before opening: a FIFO would block the open, and a folder opens as
  // an empty file.
  struct stat status;
  // When stat itself fails, as for a missing path, the open below fails in its turn and reports
  // it.
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    CCLog("settings file \"%s\" cannot be read: %s", path.c_str(),
          S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CCLog("settings file \"%s\" cannot be read", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The count of malformed lines is dropped: a file that could be read counts as loaded, and its
  // faults are only logged.
  readLines(text.str(), "settings file \"" + path + "\"");
  return true;
}

int HostSettings::loadText(const std::string& text) { return readLines(text, "settings"); }

int HostSettings::readLines(const std::string& text, const std::string& origin) {
  std::istringstream lines(text);
  std::string line;
  std::map<Malformed, std::vector<int>> malformedLines;
  std::map<std::string, std::vector<int>> keyLines;
  std::vector<std::string> keysInOrder;
  for (int number = 1; std::getline(lines, line); ++number) {
    // "#" cuts the line wherever it stands, so a value read from lines cannot contain one; set can
    // still give it. Trimming also removes the "\r" of files with Windows line ends.
    std::string content = trim(line.substr(0, line.find('#')));
    // A byte order mark alone on its line hides no setting, so it is passed over without a report.
    if (content.empty() || content == "\xEF\xBB\xBF") continue;
    const Malformed kind = malformed(content);
    if (kind != Malformed::None) {
      malformedLines[kind].push_back(number);
      continue;
    }
    size_t eq = content.find('=');
    std::string key = trim(content.substr(0, eq));
    std::string where = origin + ", line " + std::to_string(number);
    // An unknown key is reported but still applied, which keeps its text for the getters. It takes
    // no part in the report on repeated keys.
    if (findHostSettingKey(key) == nullptr) {
      CCLog("%s: the key %s is unknown", where.c_str(), key.c_str());
    } else {
      std::vector<int>& given = keyLines[key];
      if (given.empty()) keysInOrder.push_back(key);
      given.push_back(number);
    }
    apply(key, trim(content.substr(eq + 1)), where);
  }
  int bad = 0;
  // Malformed lines are gathered by kind, so many faults of one kind make one log line. Unknown
  // keys and values that do not fit are not in the returned count.
  for (const auto& [kind, numbers] : malformedLines) {
    bad += static_cast<int>(numbers.size());
    CCLog("%s: %s %s", origin.c_str(), ccLineNumbers(numbers).c_str(), malformedWhy(kind, numbers.size() > 1));
  }
  for (const std::string& key : keysInOrder) {
    const std::vector<int>& given = keyLines[key];
    if (given.size() > 1)
      CCLog("%s: %s is given on %s; the last, line %d, is the one read", origin.c_str(), key.c_str(),
            ccLineNumbers(given).c_str(), given.back());
  }
  return bad;
}

void HostSettings::set(const std::string& key, const std::string& value) { apply(key, value, "settings"); }

void HostSettings::apply(const std::string& key, const std::string& value, const std::string& where) {
  // The text is recorded before the check, so has and getString also answer for a value that is
  // refused below. The revision rises even when the same value is set again.
  text_[key] = value;
  ++revision_;
  const SettingKey* entry = findHostSettingKey(key);
  if (entry == nullptr) return;
  // An empty value stands for the default; only text keys hold an empty text.
  if (value.empty() && entry->type != SettingType::Text) {
    store(*entry, entry->fallback, &values_);
    return;
  }
  std::string why = misfit(*entry, value);
  if (why.empty()) {
    const std::string note = remark(*entry, value);
    if (!note.empty()) CCLog("%s: %s = \"%s\" %s", where.c_str(), key.c_str(), value.c_str(), note.c_str());
    store(*entry, value, &values_);
    return;
  }
  CCLog("%s: %s = \"%s\" %s; the default %s is kept", where.c_str(), key.c_str(), value.c_str(), why.c_str(),
        shownDefault(*entry).c_str());
  // This also replaces an earlier good value: after "2" and then "abc" for a number key, the field
  // holds the table's default, not 2.
  store(*entry, entry->fallback, &values_);
}

void HostSettings::remove(const std::string& key) {
  text_.erase(key);
  ++revision_;
  if (const SettingKey* entry = findHostSettingKey(key)) store(*entry, entry->fallback, &values_);
}

// Defaults go to store without passing misfit, here and in remove and apply, so a fallback in the
// key table must itself be a value that fits its key.
void HostSettings::clear() {
  text_.clear();
  ++revision_;
  for (const SettingKey& entry : hostSettingKeys()) store(entry, entry.fallback, &values_);
}

bool HostSettings::has(const std::string& key) const { return text_.count(key) != 0; }

std::string HostSettings::getString(const std::string& key, const std::string& fallback) const {
  auto it = text_.find(key);
  return it == text_.end() ? fallback : it->second;
}

int HostSettings::getInt(const std::string& key, int fallback) const {
  auto it = text_.find(key);
  if (it == text_.end()) return fallback;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(it->second.c_str(), &end, 10);
  // The whole text must be one number that fits 32 bits. "12px" stops at the "p" and "3000000000"
  // is above INT32_MAX, so both give the fallback. The explicit limits matter where long has 64
  // bits.
  if (end == it->second.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<int>(v);
}

float HostSettings::getFloat(const std::string& key, float fallback) const {
  auto it = text_.find(key);
  if (it == text_.end()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  if (end == it->second.c_str() || *end != '\0') return fallback;
  return v;
}

bool HostSettings::getBool(const std::string& key, bool fallback) const {
  auto it = text_.find(key);
  bool on = fallback;
  if (it == text_.end() || !switchValue(it->second, &on)) return fallback;
  return on;
}

std::string hostHomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd* entry = getpwuid(getuid());
  // The entry belongs to the C library and a later lookup may overwrite it; returning a
  // std::string copies the path out.
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return entry->pw_dir;
  return "/tmp";
}

}  // namespace cocos2d
