/*
 * Looks up members and elements in parsed JSON and converts them to the type a caller asks for,
 * falling back to a default where the value does not fit. Reads pass through findMember or
 * elementOf, which guard the kind and index before touching RapidJSON, and numbers then go through
 * intOf or floatOf for clamping. Lookups that find nothing share one null value, so calls can be
 * chained without checks in between. A listener kept per thread hears of values of the wrong kind;
 * NumberListenerScope installs it and puts the previous one back.
 */
#include "extensions/editor_files/JsonReadHelper.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <rapidjson/error/en.h>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocostudio {

namespace {

// Made by the first shared() and deleted by purge(), after which pointers from earlier shared()
// calls are dangling.
JsonReadHelper* s_sharedHelper = nullptr;

// Not owned. Being per thread, a listener hears nothing of the reads other threads make.
thread_local JsonNumberListener* t_numberListener = nullptr;

// A present value that is no number: the listener hears of it.
template <typename Number>
Number unreadNumber(const char* key, const rapidjson::Value& value, Number defaultValue) {
  // The default goes along so that the listener can say what the read gave instead.
  if (t_numberListener != nullptr) t_numberListener->notANumber(key, value, defaultValue);
  return defaultValue;
}

// Scans in document order, so the first of duplicate keys wins: {"x":1,"x":2} gives 1 for "x".
// Lengths are compared too, since a JSON name may contain a zero byte. The kind is tested first
// because RapidJSON asserts when members are asked of anything but an object.
const rapidjson::Value* findMember(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject() || key == nullptr) return nullptr;
  const size_t length = std::strlen(key);
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
    const rapidjson::Value& name = it->name;
    if (name.GetStringLength() == length && std::memcmp(name.GetString(), key, length) == 0) return &it->value;
  }
  return nullptr;
}

// The member when present and not null.
const rapidjson::Value* presentMember(const rapidjson::Value& object, const char* key) {
  const rapidjson::Value* member = findMember(object, key);
  return member != nullptr && !member->IsNull() ? member : nullptr;
}

// The kind must be tested before Size(), which RapidJSON allows only on arrays, and a negative
// index before the cast to an unsigned type.
const rapidjson::Value& elementOf(const rapidjson::Value& array, int index) {
  if (!array.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size())
    return JsonReadHelper::nullValue();
  return array[static_cast<rapidjson::SizeType>(index)];
}

// Converting a double outside the int range is undefined in C++, so the limits are tested first;
// what remains is cut toward zero, -2.9 to -2.
int clampToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Integers are tried first to stay exact: 3000000000 is no int but fits 64 bits, and clamps to
// 2147483647. Fractions and integers past the signed 64-bit range go through double.
int intOf(const rapidjson::Value& value, int defaultValue) {
  if (value.IsInt()) return value.GetInt();
  if (value.IsInt64()) {
    const int64_t wide = value.GetInt64();
    if (wide > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (wide < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(wide);
  }
  if (value.IsNumber()) return clampToInt(value.GetDouble());
  return defaultValue;
}

float floatOf(const rapidjson::Value& value, float defaultValue) {
  if (value.IsInt()) return static_cast<float>(value.GetInt());
  if (!value.IsNumber()) return defaultValue;
  // Narrowed inside the float range: a double past it has no float value.
  const double wide = value.GetDouble();
  // A number such as 1e300 ends at the largest float.
  if (wide > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (wide < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(wide);
}

}  // namespace

JsonReadHelper* JsonReadHelper::shared() {
  if (s_sharedHelper == nullptr) s_sharedHelper = new JsonReadHelper();
  return s_sharedHelper;
}

// Clearing the pointer lets a later shared() make a new helper instead of returning the deleted
// one.
void JsonReadHelper::purge() {
  delete s_sharedHelper;
  s_sharedHelper = nullptr;
}

bool JsonReadHelper::parse(rapidjson::Document& document, const char* bytes, size_t length, const char* fileName) {
  const char* name = fileName != nullptr ? fileName : "";
  if (bytes == nullptr || length == 0) {
    cocos2d::ccSayOnceOfFile(name, cocos2d::ccFormat("JSON file %s: empty", name));
    // Both failure paths leave the document null, so a caller that reads it anyway gets defaults
    // from the typed reads.
    document.SetNull();
    return false;
  }
  document.Parse<rapidjson::kParseIterativeFlag>(bytes, length);
  if (document.HasParseError()) {
    cocos2d::ccSayOnceOfFile(
        name, cocos2d::ccFormat("JSON file %s: %s at offset %zu", name,
                                rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset()));
    document.SetNull();
    return false;
  }
  return true;
}

const rapidjson::Value& JsonReadHelper::nullValue() {
  // A function-local static: created once, thread-safely, on first need.
  static const rapidjson::Value* const s_null = new rapidjson::Value();
  // As the value is never deleted, references to it stay valid even while static objects are
  // destroyed at exit.
  return *s_null;
}

// An absent key and a key holding null look alike here; hasMember tells them apart.
const rapidjson::Value& JsonReadHelper::getMember(const rapidjson::Value& object, const char* key) const {
  const rapidjson::Value* member = findMember(object, key);
  return member != nullptr ? *member : nullValue();
}

// Needs no check in between: an absent key gives the null value, which is no array, so elementOf
// answers with the null value again.
const rapidjson::Value& JsonReadHelper::getArrayElement(const rapidjson::Value& object, const char* key,
                                                        int index) const {
  return elementOf(getMember(object, key), index);
}

const rapidjson::Value& JsonReadHelper::getArrayElementAt(const rapidjson::Value& object, const char* key,
                                                          int index) const {
  return getArrayElement(object, key, index);
}

const rapidjson::Value& JsonReadHelper::getElement(const rapidjson::Value& array, int index) const {
  return elementOf(array, index);
}

// Absent and null give the default silently; another kind gives it too but is reported. The text
// "12" is not converted, so with a default of 5 it reads as 5.
int JsonReadHelper::getInt(const rapidjson::Value& object, const char* key, int defaultValue) const {
  const rapidjson::Value* member = presentMember(object, key);
  if (member == nullptr) return defaultValue;
  return member->IsNumber() ? intOf(*member, defaultValue) : unreadNumber(key, *member, defaultValue);
}

float JsonReadHelper::getFloat(const rapidjson::Value& object, const char* key, float defaultValue) const {
  const rapidjson::Value* member = presentMember(object, key);
  if (member == nullptr) return defaultValue;
  return member->IsNumber() ? floatOf(*member, defaultValue) : unreadNumber(key, *member, defaultValue);
}

// The default serves only an absent or null member. The number 1 or the text "true" reads as false
// even when the default is true, and the listener is told.
bool JsonReadHelper::getBool(const rapidjson::Value& object, const char* key, bool defaultValue) const {
  const rapidjson::Value* member = presentMember(object, key);
  if (member == nullptr) return defaultValue;
  if (!member->IsBool() && t_numberListener != nullptr) t_numberListener->notABoolean(key, *member);
  return member->IsTrue();
}

// A value of another kind gives the default without a word to the listener. The default pointer is
// returned as it is, so it may be null.
const char* JsonReadHelper::getString(const rapidjson::Value& object, const char* key, const char* defaultValue) const {
  const rapidjson::Value* member = presentMember(object, key);
  return member != nullptr && member->IsString() ? member->GetString() : defaultValue;
}

// An empty array gives 0, not the default, which stands for a member that is absent or no array.
int JsonReadHelper::getArraySize(const rapidjson::Value& object, const char* key, int defaultValue) const {
  const rapidjson::Value* member = presentMember(object, key);
  return member != nullptr && member->IsArray() ? static_cast<int>(member->Size()) : defaultValue;
}

// A null element and an index outside the array both give the default silently. For another kind
// the listener receives the array's key, without the index.
float JsonReadHelper::getFloatAt(const rapidjson::Value& object, const char* key, int index, float defaultValue) const {
  const rapidjson::Value& element = getArrayElement(object, key, index);
  if (element.IsNull()) return defaultValue;
  return element.IsNumber() ? floatOf(element, defaultValue) : unreadNumber(key, element, defaultValue);
}

// Scopes nest by each remembering the listener before it, so they must end in reverse order and on
// the thread that made them. A null listener silences reports for the scope's lifetime.
JsonReadHelper::NumberListenerScope::NumberListenerScope(JsonNumberListener* listener) : outer_(t_numberListener) {
  t_numberListener = listener;
}

JsonReadHelper::NumberListenerScope::~NumberListenerScope() { t_numberListener = outer_; }

const char* JsonReadHelper::getStringAt(const rapidjson::Value& object, const char* key, int index,
                                        const char* defaultValue) const {
  const rapidjson::Value& element = getArrayElement(object, key, index);
  return element.IsString() ? element.GetString() : defaultValue;
}

std::string JsonReadHelper::describe(const rapidjson::Value& value) {
  if (value.IsString()) {
    // Built with the explicit length so that a zero byte inside the text does not cut it short.
    return "the text \"" + cocos2d::ccShortenedText(std::string(value.GetString(), value.GetStringLength()), 40) + "\"";
  }
  if (value.IsBool()) return value.IsTrue() ? "true" : "false";
  if (value.IsObject()) return "an object";
  if (value.IsArray()) return "an array";
  if (value.IsNull()) return "null";
  // Only numbers are left here, so GetDouble is allowed. With %g the longest result, such as "the
  // number -1.79769e+308", fits the 32 bytes.
  char number[32];
  std::snprintf(number, sizeof(number), "the number %g", value.GetDouble());
  return number;
}

// For example, what "width", the text "12" and a default of 0 give: width is the text "12" where a
// number is needed, so it reads as 0.
std::string JsonReadHelper::notANumber(const std::string& what, const rapidjson::Value& value, double defaultValue) {
  char fallback[32];
  std::snprintf(fallback, sizeof(fallback), "%g", defaultValue);
  return what + " is " + describe(value) + " where a number is needed, so it reads as " + fallback;
}

bool JsonReadHelper::hasMember(const rapidjson::Value& object, const char* key) const {
  return findMember(object, key) != nullptr;
}

// The same test as in elementOf, so true means getElement reaches a real element, though that
// element may itself be null.
bool JsonReadHelper::isValidIndex(const rapidjson::Value& value, int index) const {
  return value.IsArray() && index >= 0 && static_cast<rapidjson::SizeType>(index) < value.Size();
}

}  // namespace cocostudio
